// The page " Daten " of the data window; see data_page.h.
#include "app/data_page.h"

#include "app/data_window.h"
#include "widgets/grid_view.h"
#include "app/page_widgets.h"
#include "app/record_form_binder.h"
#include "common/string_grid.h"
#include "study/definition_store.h"
#include "study/study_session.h"
#include "study/work_elements.h"

#include <QGroupBox>
#include <QScrollArea>
#include <QSplitter>
#include <QVBoxLayout>

DataPage::DataPage(TZemkvidF &xWindow) : QObject(&xWindow), m_w(xWindow) {
    StudySession &s = m_w.session();
    QVBoxLayout *layout = nullptr;
    m_page = PageWidgets::newPage(&m_w, "tsDaten", layout);
    auto *split = new QSplitter(Qt::Vertical, m_page);
    split->setChildrenCollapsible(false);

    m_scrollA1 = PageWidgets::formArea(s.store(), QStringLiteral("ScrollBoxA1"),
                                       QStringLiteral("ZEMKZT10"), split);
    m_scrollA2 = PageWidgets::formArea(s.store(), QStringLiteral("ScrollBoxA2"),
                                       QStringLiteral("ZEMKSV12"), split);
    split->addWidget(m_scrollA1);
    split->addWidget(m_scrollA2);
    m_scrollA2->hide();
    m_formZT10 = new RecordFormBinder(m_scrollA1->widget(), QStringLiteral("10"), &m_w);
    m_formSV12 = new RecordFormBinder(m_scrollA2->widget(), QStringLiteral("12"), &m_w);
    WorkElements &we = m_w.workElements();
    for (RecordFormBinder *form : {m_formZT10, m_formSV12}) {
        connect(form, &RecordFormBinder::controlEntered, this,
                [&we](const QString &name, const QString &text) { we.fxx_Enter(name, text); });
        connect(form, &RecordFormBinder::controlLeft, this,
                [this, &we](const QString &name, const QString &text) {
                    m_w.editStudy(QStringLiteral("Datensatz ändern"),
                                  [&] { we.fxx_Exit(name, text); });
                });
    }

    // The work-element group box comes here while the page is shown.
    auto *aaSlot = new QWidget(split);
    m_aaSlot = new QVBoxLayout(aaSlot);
    m_aaSlot->setContentsMargins(0, 0, 0, 0);
    // Empty when the splitter first divides the page, it would get no
    // height at all, and the elements whose points the page shows could not
    // be chosen.
    aaSlot->setMinimumHeight(aaSlot->fontMetrics().height() * 10);
    split->addWidget(aaSlot);

    auto *mwd = new QGroupBox(QStringLiteral("Messwerte"), split);
    auto *ml = new QVBoxLayout(mwd);
    ml->setContentsMargins(4, 4, 4, 4);
    m_vMWD = m_w.makeView(s.StringGridMWD);
    ml->addWidget(m_vMWD);
    split->addWidget(mwd);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 3);
    split->setStretchFactor(2, 3);
    split->setStretchFactor(3, 2);
    layout->addWidget(split);
}

void DataPage::opened(QWidget *xElements) {
    m_aaSlot->addWidget(xElements);
    const bool svz = m_w.session().analysis() == StudySession::Analysis::SV;
    m_scrollA1->setVisible(!svz);
    m_scrollA2->setVisible(svz);
    showElementForm();
}

void DataPage::showElementForm() {
    StudySession &s = m_w.session();
    const bool svz = s.analysis() == StudySession::Analysis::SV;
    RecordFormBinder *binder = svz ? m_formSV12 : m_formZT10;
    const QString table = svz ? QStringLiteral("ZEMKSV12") : QStringLiteral("ZEMKZT10");
    // The cells are taken by field name: a structured work plan in the grid
    // shares the element form of ZEMKZT10.
    StringGrid &aa = s.StringGridAA;
    QStringList values;
    for (const QString &field : s.store().fieldList(table)) {
        const int col = s.store().gridColumn(aa.objectName(), field);
        values << (col >= 0 ? aa.cell(aa.currentRow(), col) : QString());
    }
    s.FormReadSatz(binder->form(), values, table, 0);
    binder->showForm();
}
