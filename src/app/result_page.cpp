#include "app/result_page.h"

#include "app/data_window.h"
#include "app/grid_view.h"
#include "app/record_form_binder.h"
#include "common/installation.h"
#include "common/numbers.h"
#include "common/user_dialogs.h"
#include "evaluation/element_statistics.h"
#include "evaluation/result_command.h"
#include "study/data_module.h"
#include "study/definition_store.h"
#include "study/study_session.h"

#include <QApplication>
#include <QBoxLayout>
#include <QPushButton>
#include <QTabWidget>

ResultPage::ResultPage(TZemkvidF &xWindow) : QObject(&xWindow), m_w(xWindow) {
    StudySession &s = m_w.session();
    m_pointers.load(s.dataModule().installation().IniDir, s.dataModule().definitionLines());

    if (auto *button = m_w.findChild<QPushButton *>(QStringLiteral("gbErgebnis"))) {
        button->setEnabled(true);
        connect(button, &QPushButton::clicked, this, [this] { gbErgebnisClick(); });
    }
    addDetailButtons();

    // The detail grid follows the element row while the page " Daten " is
    // shown; the window fills it from the measured values when the page opens.
    connect(&s.StringGridAA, &StringGrid::currentCellChanged, this, [this] {
        if (onDataPage()) showElementDetail();
    });
    connect(m_w.pageControl1(), &QTabWidget::currentChanged, this, [this] {
        if (onDataPage()) showElementDetail();
    });
}

bool ResultPage::onDataPage() const {
    return m_w.pageControl1()->currentIndex() == TZemkvidF::PageDaten;
}

void ResultPage::addDetailButtons() {
    GridView *view = m_w.viewOf(m_w.session().StringGridMWD);
    auto *box = view ? qobject_cast<QBoxLayout *>(view->parentWidget()->layout()) : nullptr;
    if (!box) return;
    auto *row = new QWidget(view->parentWidget());
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    struct ButtonDef {
        const char *name, *caption, *hint;
        int (ResultPage::*run)();
    };
    const ButtonDef buttons[] = {
        {"agbMin", "Min", "kleinste EZ", &ResultPage::btMinClick},
        {"agbMax", "Max", "größte EZ", &ResultPage::btMaxClick},
        {"agbMPos", "MPos", "markierte Ausreißer", &ResultPage::btMPosClick}};
    for (const ButtonDef &def : buttons) {
        auto *b = new QPushButton(QString::fromUtf8(def.caption), row);
        b->setObjectName(QLatin1String(def.name));
        b->setToolTip(QString::fromUtf8(def.hint));
        const auto run = def.run;
        connect(b, &QPushButton::clicked, this, [this, run] { (this->*run)(); });
        h->addWidget(b);
    }
    h->addStretch(1);
    box->insertWidget(0, row);
}

bool ResultPage::gbErgebnisClick() {
    StudySession &s = m_w.session();
    const bool svz = s.analysis() == StudySession::Analysis::SV;
    RecordFormBinder *binder = m_w.shownHeaderTable().isEmpty() ? nullptr : m_w.headerForm(svz);
    if (binder) binder->readControls();

    ResultCommand command(s, m_pointers);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = command.gbErgebnisClick(binder ? &binder->form() : nullptr);
    QApplication::restoreOverrideCursor();
    if (binder) binder->showForm();
    if (ok && !svz) {
        const StudyTotals &t = command.totals();
        s.dialogs().status(
            QStringLiteral("Ergebnis: te = %1 min, tr = %2 min, Epsilon %3 %")
                .arg(FloatToStrDez(4, t.GTE), FloatToStrDez(2, t.GTR), FloatToStrDez(2, t.G_EPS)));
    }
    if (onDataPage()) showElementDetail();
    return ok;
}

void ResultPage::showElementDetail() {
    StudySession &s = m_w.session();
    const DefinitionStore &store = s.store();
    const int row = s.StringGridAA.currentRow();
    if (row < 1) return;
    filterDetail(s.StringGridMWD, store.measuredColumns(),
                 detailElementNumber(s.StringGridAA, store, row));
}

int ResultPage::btMinClick() {
    return selectSmallestTime(m_w.session().StringGridMWD, m_w.session().store().measuredColumns());
}

int ResultPage::btMaxClick() {
    return selectLargestTime(m_w.session().StringGridMWD, m_w.session().store().measuredColumns());
}

int ResultPage::btMPosClick() {
    return selectNextOutlier(m_w.session().StringGridMWD, m_w.session().store().measuredColumns());
}
