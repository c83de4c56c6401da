/*
 * Builds the result page: save, evaluate and export buttons above two header forms, one for each
 * kind of analysis. connectPage must follow the constructor before the evaluation and export
 * buttons act. opened picks the form for the session's analysis and keeps its table in
 * m_shownHeader, which showHeaderForm, storeHeaderForm and fillRememberedAllowances read. m_filled
 * holds the allowances shown only from remembered defaults, so storing leaves them blank. Each
 * change to the study goes through editStudy as one named edit.
 */
#include "app/result_page.h"

#include "app/data_window.h"
#include "widgets/grid_view.h"
#include "app/page_widgets.h"
#include "app/record_form_binder.h"
#include "app/report_actions.h"
#include "common/installation.h"
#include "common/numbers.h"
#include "common/user_dialogs.h"
#include "evaluation/element_statistics.h"
#include "evaluation/result_command.h"
#include "study/data_module.h"
#include "study/definition_store.h"
#include "study/study_session.h"
#include "workbench/study_change.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>

ResultPage::ResultPage(TZemkvidF &xWindow) : QObject(&xWindow), m_w(xWindow) {
    StudySession &s = m_w.session();
    QVBoxLayout *layout = nullptr;
    m_page = PageWidgets::newPage(&m_w, "tsErgebnis", layout);

    QPushButton *save = PageWidgets::button(m_page, QStringLiteral("agbSpeichern3"),
                                            QStringLiteral("Daten Speichern"));
    connect(save, &QPushButton::clicked, this, [this] { m_w.agbSpeichernClick(); });
    // The evaluation and the spreadsheet export are enabled once the page
    // is connected to the study.
    m_result = PageWidgets::button(m_page, QStringLiteral("gbErgebnis"),
                                   QStringLiteral("Ergebnis  berechnen"));
    m_result->setEnabled(false);
    m_excel =
        PageWidgets::button(m_page, QStringLiteral("gbExcel"), QStringLiteral("Excel-Export"));
    m_excel->setEnabled(false);
    layout->addWidget(PageWidgets::hBox(m_page, {save, m_result, m_excel}));

    m_scrollZA = PageWidgets::formArea(s.store(), QStringLiteral("ScrollBoxZA"),
                                       QStringLiteral("ZEMKZT00"), m_page);
    m_scrollSVZ = PageWidgets::formArea(s.store(), QStringLiteral("ScrollBoxSVZ"),
                                        QStringLiteral("ZEMKSV02"), m_page);
    layout->addWidget(m_scrollZA, 1);
    layout->addWidget(m_scrollSVZ, 1);
    // Only the ZA form shows until opened() finds an SV analysis.
    m_scrollSVZ->hide();
    // The suffixes are the tables' last two digits, the same ones fillRememberedAllowances uses to
    // build control names.
    m_formZT00 = new RecordFormBinder(m_scrollZA->widget(), QStringLiteral("00"), &m_w);
    m_formSV02 = new RecordFormBinder(m_scrollSVZ->widget(), QStringLiteral("02"), &m_w);
}

void ResultPage::connectPage() {
    StudySession &s = m_w.session();
    m_result->setEnabled(true);
    // Each call adds these connections and the detail buttons again, so the page is connected
    // once.
    connect(m_result, &QPushButton::clicked, this, [this] { gbErgebnisClick(); });
    // The result workbook and the suite's export file (report_actions.h).
    m_excel->setEnabled(true);
    connect(m_excel, &QPushButton::clicked, this, [this] { excelExportClick(m_w); });
    addDetailButtons();
    addProcessOption();

    // The detail grid follows the element row while the page " Daten " is
    // shown; the window fills it from the measured values when the page opens.
    connect(&s.StringGridAA, &StringGrid::currentCellChanged, this, [this] {
        if (onDataPage()) showElementDetail();
    });
    // An undone or redone "Merker": the detail grid shows the marks again;
    // the header form shows the record as the undo or redo left it.
    connect(&m_w, &TZemkvidF::studyRestored, this, [this](const StudyDelta &xDelta) {
        // The detail grid is refreshed only when the undone or redone change touches StringGrid1,
        // the grid toggleOutlierMark writes the marks to.
        if (onDataPage() && xDelta.touches(m_w.session().StringGrid1)) showElementDetail();
        showHeaderForm();
        if (m_w.pageControl1()->currentIndex() == TZemkvidF::PageErgebnis)
            fillRememberedAllowances();
    });
    connect(m_w.pageControl1(), &QTabWidget::currentChanged, this, [this](int page) {
        if (page == TZemkvidF::PageErgebnis) fillRememberedAllowances();
        if (onDataPage()) showElementDetail();
    });
}

void ResultPage::opened() {
    const bool svz = m_w.session().analysis() == StudySession::Analysis::SV;
    m_scrollZA->setVisible(!svz);
    m_scrollSVZ->setVisible(svz);
    const QString table = svz ? QStringLiteral("ZEMKSV02") : QStringLiteral("ZEMKZT00");
    // The form is reloaded only when the table changes, so reopening the page keeps text typed but
    // not yet stored.
    if (m_shownHeader != table) {
        m_shownHeader = table;
        showHeaderForm();
    }
}

void ResultPage::showHeaderForm() {
    // Before the first opened() no table is known and nothing is shown.
    if (m_shownHeader.isEmpty()) return;
    StudySession &s = m_w.session();
    RecordFormBinder *binder = headerForm(m_shownHeader == QLatin1String("ZEMKSV02"));
    const QStringList values = s.recordValues(m_shownHeader);
    s.FormReadSatz(binder->form(), values, m_shownHeader, 0);
    binder->showForm();
    // The form now shows the record itself, so no shown value is a remembered default any more.
    m_filled.clear();
}

bool ResultPage::storeHeaderForm() {
    if (m_shownHeader.isEmpty()) return false;
    StudySession &s = m_w.session();
    RecordFormBinder *binder = headerForm(m_shownHeader == QLatin1String("ZEMKSV02"));
    QStringList values = s.recordValues(m_shownHeader);
    binder->readControls();
    // Allowances only shown from the ones used last are no typed change:
    // the record keeps them blank (the evaluation fills them).
    RecordForm typed = binder->form();
    // Example: a remembered allowance "5" shown in an empty field and still reading "5" is cleared
    // before writing, so the record stays blank; if the user typed "6" it is kept.
    for (auto filled = m_filled.cbegin(); filled != m_filled.cend(); ++filled) {
        auto control = typed.controls.find(filled.key());
        if (control != typed.controls.end() && control->text == filled.value())
            control->text.clear();
    }
    // If the form cannot be written into the values, the study is left unchanged and no edit is
    // recorded.
    if (!s.FormWriteSatz(typed, values, m_shownHeader, 0)) return false;
    m_w.editStudy(QStringLiteral("Kopfsatz ändern"),
                  [&] { s.setRecordValues(m_shownHeader, values); });
    return true;
}

void ResultPage::addProcessOption() {
    QPushButton *excel = m_excel;
    auto *row = qobject_cast<QBoxLayout *>(excel->parentWidget()->layout());
    if (!row) return;
    // Kept in the parameters like every check box of the window (which
    // restores it by its name); the evaluation reads it there.
    auto *box = new QCheckBox(QStringLiteral("Tg + Prozess (%)"), excel->parentWidget());
    box->setObjectName(QStringLiteral("cbProzess"));
    box->setToolTip(QStringLiteral("Zuschläge auf Grundzeit plus Zuschlag auf die "
                                   "unbeeinflussbare Zeit"));
    connect(box, &QCheckBox::clicked, this, [this](bool on) {
        m_w.session().parameters().setCheckBoxState(QStringLiteral("cbProzess"), on);
    });
    // The box goes right after the Excel button in the same row.
    row->insertWidget(row->indexOf(excel) + 1, box);
}

void ResultPage::fillRememberedAllowances() {
    StudySession &s = m_w.session();
    const QString table = m_shownHeader;
    if (table.isEmpty()) return;
    const QStringList old = s.recordValues(table);
    QStringList header = old;
    // If no default was filled, the form is left as it is.
    if (!fillRememberedDefaults(header, s.store(), s.parameters(), table)) return;
    // Showing a page changes nothing in the study: the filled allowances are
    // shown in the form only, where nothing has been typed; the evaluation
    // writes them into the record.
    RecordFormBinder *binder = headerForm(table == QLatin1String("ZEMKSV02"));
    binder->readControls();
    const QStringList fields = s.store().fieldList(table);
    // For table "ZEMKZT00" the prefix is "f00_", so a field X is looked up as control "f00_X".
    const QString prefix = QLatin1String("f") + table.right(2) + u'_';
    for (qsizetype i = 0; i < fields.size() && i < header.size(); ++i) {
        auto control = binder->form().controls.find(prefix + fields.at(i));
        // Fields whose value did not change, that have no control or whose control already holds
        // text are skipped, so typed text is never overwritten.
        if (header.at(i) == old.value(i) || control == binder->form().controls.end() ||
            !control->text.trimmed().isEmpty())
            continue;
        control->text = header.at(i);
        m_filled.insert(control.key(), header.at(i));
    }
    binder->showForm();
}

bool ResultPage::onDataPage() const {
    return m_w.pageControl1()->currentIndex() == TZemkvidF::PageDaten;
}

void ResultPage::addDetailButtons() {
    GridView *view = m_w.viewOf(m_w.session().StringGridMWD);
    // Without a grid view for StringGridMWD, or without a box layout around it, no detail buttons
    // are added.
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
        {"agbMPos", "MPos", "markierte Ausreißer", &ResultPage::btMPosClick},
        {"btnMerker", "Merker", "Messpunkt als Ausreißer markieren oder die Markierung aufheben",
         &ResultPage::btnMerkerClick}};
    for (const ButtonDef &def : buttons) {
        auto *b = new QPushButton(QString::fromUtf8(def.caption), row);
        b->setObjectName(QLatin1String(def.name));
        b->setToolTip(QString::fromUtf8(def.hint));
        const auto run = def.run;
        // The row or count a button returns is not used by the click.
        connect(b, &QPushButton::clicked, this, [this, run] { (this->*run)(); });
        h->addWidget(b);
    }
    h->addStretch(1);
    // Index 0 puts the button row above the grid.
    box->insertWidget(0, row);
}

bool ResultPage::gbErgebnisClick() {
    StudySession &s = m_w.session();
    const bool svz = s.analysis() == StudySession::Analysis::SV;
    // Before opened() no form is chosen, and the command gets nullptr instead of a form.
    RecordFormBinder *binder = m_shownHeader.isEmpty() ? nullptr : headerForm(svz);
    if (binder) binder->readControls();

    ResultCommand command(s, m_w.timeTypePointers());
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool ok = false;
    m_w.editStudy(QStringLiteral("Ergebnis berechnen"),
                  [&] { ok = command.gbErgebnisClick(binder ? &binder->form() : nullptr); });
    QApplication::restoreOverrideCursor();
    // The form is shown again because the evaluation got the form to fill and may have changed it.
    if (binder) binder->showForm();
    // The totals go to the status line only after a successful evaluation that is not an SV
    // analysis.
    if (ok && !svz) {
        const StudyTotals &t = command.totals();
        s.dialogs().status(
            m_w.tx(QStringLiteral("Ergebnis")) +
            QStringLiteral(": te = %1 min, tr = %2 min, Epsilon %3 %")
                .arg(FloatToStrDez(4, t.GTE), FloatToStrDez(2, t.GTR), FloatToStrDez(2, t.G_EPS)));
    }
    if (onDataPage()) showElementDetail();
    return ok;
}

void ResultPage::showElementDetail() {
    StudySession &s = m_w.session();
    const DefinitionStore &store = s.store();
    const int row = s.StringGridAA.currentRow();
    // A current row below 1 gives no detail.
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

int ResultPage::btnMerkerClick() {
    StudySession &s = m_w.session();
    const int row = s.StringGridMWD.currentRow();
    bool marked = false;
    // The evaluation recomputes the measured values from the marked time.
    m_w.editStudy(QStringLiteral("Merker"), [&] {
        marked =
            toggleOutlierMark(s.StringGridMWD, s.StringGrid1, s.store().measuredColumns(), row);
    });
    // The row is returned only when toggleOutlierMark reports it marked; unmarking or a failure
    // gives 0.
    return marked ? row : 0;
}
