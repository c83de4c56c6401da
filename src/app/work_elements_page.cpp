// The work elements of the data window; see work_elements_page.h.
#include "app/work_elements_page.h"

#include "app/data_window.h"
#include "widgets/grid_view.h"
#include "common/string_grid.h"
#include "study/study_session.h"
#include "study/work_elements.h"

#include <QGroupBox>
#include <QVBoxLayout>

// The panel is a QObject child of the window, so it is deleted with it. The group box goes into
// xParent, and its view shows the session's StringGridAA.
WorkElementsPanel::WorkElementsPanel(TZemkvidF &xWindow, QWidget *xParent)
    : QObject(&xWindow), m_w(xWindow) {
    m_gbAA = new QGroupBox(QStringLiteral("Ablaufabschnitte"), xParent);
    m_gbAA->setObjectName(QStringLiteral("gbAA"));
    auto *aa = new QVBoxLayout(m_gbAA);
    aa->setContentsMargins(4, 4, 4, 4);
    m_vAA = m_w.makeView(m_w.session().StringGridAA);
    m_vAA->setAcceptDrops(true);
    aa->addWidget(m_vAA);
}

// The lambdas hold references to the session's grid and the window's work elements. The
// connections use this panel as context, so they end when the panel is deleted.
void WorkElementsPanel::connectPage() {
    StringGrid &aa = m_w.session().StringGridAA;
    WorkElements &we = m_w.workElements();
    m_w.attachGrid(m_vAA, aa);
    m_vAA->keyHandler = m_w.gridKeys(aa);
    m_vAA->doubleClickHandler = m_w.cellChoices(aa);
    connect(m_vAA, &GridView::cellSelected, this,
            [&we, &aa](int row, int col) { we.StringGrid1SelectCell(aa, col, row); });
    connect(&aa, &StringGrid::currentCellChanged, this, [this, &we](int row, int) {
        // The work elements follow the row before elementRowChanged is emitted, so listeners
        // already see the new row.
        we.StringGridAARowChanging(row);
        emit elementRowChanged();
    });
    connect(m_vAA, &GridView::cellClicked, this,
            [&we](int row, int col) { we.StringGridAAClick(row, col); });
    connect(m_vAA, &GridView::fixedCellClicked, this, [this, &we, &aa](int col, int row) {
        // The insertion runs inside editStudy as one edit named "Zeile einfügen"; the edit action
        // is refreshed after it.
        m_w.editStudy(QStringLiteral("Zeile einfügen"), [&] { we.fixedCellClick(aa, col, row); });
        m_w.updateEditAction();
    });
}

void WorkElementsPanel::showDefaultTitle() {
    const QString title = m_w.msg("PGMV36");
    // An empty message text falls back to the fixed title.
    m_gbAA->setTitle(title.isEmpty() ? QStringLiteral("Ablaufabschnitte") : title);
}
