/*
 * Builds and drives the data window's total-optimisation page: a splitter with a slot for the work
 * elements, the value-add grid and one read-only field per header-record total, above a row of
 * three study charts. The constructor builds the widgets; connectPage() must follow, adding the
 * result page's charts and tying page switches, applied settings and restored studies to opened(),
 * closed() and showStudyCharts(). opened() moves the window's work-element group into the slot,
 * filters the session's StringGridAA to rows with a positive RPP and refreshes the display;
 * closed() lifts that filter again. showStudyCharts() fills every chart and total field, on both
 * pages, from the header record.
 */
#include "app/total_optimization_page.h"

#include "app/data_window.h"
#include "widgets/grid_view.h"
#include "app/optimization_page.h"
#include "app/result_page.h"
#include "app/value_add_view.h"
#include "charts/charts.h"
#include "common/messages.h"
#include "common/numbers.h"
#include "study/data_module.h"
#include "study/definition_store.h"
#include "study/study_session.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The record whose fields feed the total fields, the charts and the value-add split of this page.
const char *const kHeader = "ZEMKZT00";
// Each pair is a header-record field and its caption; build() names the field's edit "gopt_" plus
// the field, e.g. "gopt_GIK", and keys m_totals by the bare field so showStudyCharts() can fill it
// from the record.
const std::pair<const char *, const char *> kTotals[] = {
    {"GIK", "Investitionskosten"},
    {"GFK_ST", "FK/Stück (€)"},
    {"GFK", "Summe FK  (€)"},
    {"GRP", "Ratiopotential"},
    {"GFK_O", "Summe FK (Opt.)"},
    {"GJMENGE", "Jahresmenge"},
    {"GAMORT", "  Amortisationsdauer (Jahre):"}};

} // namespace

TotalOptimizationPage::TotalOptimizationPage(TZemkvidF &xWindow, OptimizationPage &xElementPage)
    : QObject(&xWindow), m_w(xWindow), m_element(xElementPage) {
    // Built at once so page() has a widget to hand out before connectPage() runs.
    build();
}

void TotalOptimizationPage::connectPage() {
    // The result page's charts go into the same m_charts list, so every later showStudyCharts()
    // redraws them together with this page's three.
    buildResultCharts();
    // Every switch to another page calls closed(), which only acts when opened() had set a row
    // filter; the result page additionally gets its charts redrawn.
    connect(m_w.pageControl1(), &QTabWidget::currentChanged, this, [this](int page) {
        if (page == TZemkvidF::PageGesamt)
            opened();
        else
            closed();
        if (page == TZemkvidF::PageErgebnis) showStudyCharts();
    });
    // New colours in the settings, or the results as an undo or redo left
    // them: the study's split and charts drawn again.
    const auto redraw = [this] {
        // Only the page in view is redrawn now; the other one is brought up to date by the
        // currentChanged handler when it is switched to.
        const int page = m_w.pageControl1()->currentIndex();
        if (page == TZemkvidF::PageGesamt)
            opened();
        else if (page == TZemkvidF::PageErgebnis)
            showStudyCharts();
    };
    connect(&m_w, &TZemkvidF::settingsApplied, this, redraw);
    connect(&m_w, &TZemkvidF::studyRestored, this, redraw);
    // After the evaluation the header record is shown again.
    connect(m_w.resultPage()->resultButton(), &QPushButton::clicked, this,
            &TotalOptimizationPage::showStudyCharts);
}

void TotalOptimizationPage::build() {
    auto *page = new QWidget(&m_w);
    page->setObjectName(QStringLiteral("tsGesamtOptimierung"));
    m_page = page;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    const ValueAddSplit split =
        makeValueAddSplit(page, m_element.valueAddGrid(), m_element.look(),
                          QStringLiteral("Kosten gesamt"), QStringLiteral("gbKostenGesamt"));
    m_aaSlot = split.elementSlot;
    split.view->setObjectName(QStringLiteral("StringGridWSG"));
    split.view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The false makes each total field read-only: these are outputs of the evaluation, not inputs.
    for (const auto &[field, caption] : kTotals)
        m_totals.insert(QLatin1String(field),
                        addCostField(split, QStringLiteral("gopt_") + QLatin1String(field),
                                     QString::fromUtf8(caption), false));
    m_split = split.split;
    layout->addWidget(m_split, 3);

    // The chart row gets the same stretch (3) as the splitter, so the two share the page's height
    // equally.
    layout->addWidget(
        chartRow(QStringList{QStringLiteral("ChartGWSOpt"), QStringLiteral("ChartGFKOpt"),
                             QStringLiteral("ChartGIKOpt")},
                 m_w.session().dialogs(), m_charts, page),
        3);
}

void TotalOptimizationPage::buildResultCharts() {
    // Beside the header form of the result page.
    QScrollArea *area = m_w.resultPage()->headerArea(false);
    // When the result page's header area does not sit in a box layout, no result charts are added
    // and m_charts holds only this page's three.
    auto *box = qobject_cast<QBoxLayout *>(area->parentWidget()->layout());
    if (!box) return;
    QWidget *charts = chartRow(QStringList{QStringLiteral("ChartWS"), QStringLiteral("ChartZart")},
                               m_w.session().dialogs(), m_charts, area->parentWidget());
    charts->setObjectName(QStringLiteral("pnResultCharts"));
    // Inserted right after the header area, so the charts appear beside the header form.
    box->insertWidget(box->indexOf(area) + 1, charts, 1);
}

void TotalOptimizationPage::showStudyCharts() {
    StudySession &s = m_w.session();
    const auto field = [&](const QString &f) { return s.recordValue(QLatin1String(kHeader), f); };
    const ValueAddLook look = currentValueAddLook(s);
    for (ChartPanel *chart : std::as_const(m_charts)) {
        chart->setTranslator(m_w.translator()); // known once the window is shown
        chart->showData(
            chartOfRecord(chart->objectName(), field, s.dataModule().definitionLines(), look));
    }
    // Each total field takes the text of the header-record field of the same name.
    for (auto it = m_totals.cbegin(); it != m_totals.cend(); ++it)
        it.value()->setText(field(it.key()));
}

void TotalOptimizationPage::opened() {
    // The elements take the most room the first time, when the page has its size.
    if (m_split && !m_sized) {
        // The sizes are 5:4:3 of the width, e.g. 1200 px gives 500, 400 and 300 px for elements,
        // value-add grid and costs; m_sized keeps later openings from undoing the user's own
        // split.
        const int w = m_split->width();
        m_split->setSizes({w * 5 / 12, w * 4 / 12, w * 3 / 12});
        m_sized = true;
    }
    StudySession &s = m_w.session();
    // Adding the group to this page's slot takes it out of where it sat before, so the work
    // elements appear on whichever page was opened last.
    if (QGroupBox *gb = m_w.workElementsBox()) {
        m_aaSlot->addWidget(gb);
        // An empty message leaves the group's current title in place.
        const QString title = s.dataModule().messages().GetMsg(QStringLiteral("PGMV37"));
        if (!title.isEmpty()) gb->setTitle(title);
    }
    // Only the elements that promise a saving.
    StringGrid &aa = s.StringGridAA;
    // A negative column means the grid has no RPP column: then no filter is set and m_filtered
    // stays false, so closed() leaves the grid untouched.
    const int rpp = s.store().gridColumn(aa.objectName(), QStringLiteral("RPP"));
    if (rpp >= 0) {
        // Rows whose RPP parses to a value above zero stay visible; a row with 0 or a negative
        // potential is hidden while this page is open.
        aa.setRowFilter([&aa, rpp](int r) { return StrToFloatAny(aa.cell(r, rpp)) > 0; });
        m_filtered = true;
    }
    m_element.refreshLook();
    // The split of the whole study comes from the header record's GS_WS field.
    m_element.valueAddGrid().showSplit(
        s.recordValue(QLatin1String(kHeader), QStringLiteral("GS_WS")));
    showStudyCharts();
}

void TotalOptimizationPage::closed() {
    // Only a filter this page set is cleared, so another page's filter on the same grid is not
    // removed by a mere page switch.
    if (!m_filtered) return;
    m_w.session().StringGridAA.clearRowFilter();
    m_filtered = false;
}
