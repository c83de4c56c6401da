#include "app/optimization_page.h"

#include "app/data_window.h"
#include "widgets/grid_view.h"
#include "app/page_widgets.h"
#include "app/value_add_view.h"
#include "charts/charts.h"
#include "study/data_module.h"
#include "study/definition_store.h"
#include "study/study_session.h"
#include "study/work_elements.h"
#include "workbench/study_change.h"

#include <QFocusEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The cost figures of an element: typed in, then computed.
const char *const kInputs[] = {"KSTD_V", "JMENGE", "IK", "RPP"};
const char *const kResults[] = {"FK_ST", "FK", "RP", "FK_O", "AMORT"};
const char *const kCaptions[] = {
    "Stundensatz (€)",    "Jahresmenge",     "Investitionskosten",
    "Ratiopotential (%)", "FK/Stück (€)",    "Summe FK  (€)",
    "Ratiopotential",     "Summe FK (Opt.)", "  Amortisationsdauer (Jahre):"};

// How the focus last came to a widget (the filter sees it before the widget).
class FocusReason : public QObject {
public:
    explicit FocusReason(QWidget *xWidget) : QObject(xWidget) { xWidget->installEventFilter(this); }
    // A click, Tab or a shortcut: the user's own move.
    bool byUser() const {
        return m_reason == Qt::MouseFocusReason || m_reason == Qt::TabFocusReason ||
               m_reason == Qt::BacktabFocusReason || m_reason == Qt::ShortcutFocusReason;
    }

protected:
    bool eventFilter(QObject *xWatched, QEvent *xEvent) override {
        if (xEvent->type() == QEvent::FocusIn)
            m_reason = static_cast<QFocusEvent *>(xEvent)->reason();
        return QObject::eventFilter(xWatched, xEvent);
    }

private:
    Qt::FocusReason m_reason = Qt::OtherFocusReason;
};

} // namespace

OptimizationPage::OptimizationPage(TZemkvidF &xWindow)
    : QObject(&xWindow), m_w(xWindow), m_look(currentValueAddLook(xWindow.session())) {
    refreshLook();
    build();
}

void OptimizationPage::connectMeasures() {
    StudySession &s = m_w.session();
    WorkElements &we = m_w.workElements();
    m_w.attachGrid(m_measures, s.StringGridO);
    // Entering the measures of an element without one starts one: an edit,
    // when the user enters them. The focus that showing the page hands on
    // to them is no entering: showing a page changes nothing.
    auto *entering = new FocusReason(m_measures);
    connect(m_measures, &GridView::entered, this, [this, &we, entering] {
        if (!entering->byUser()) return;
        m_w.editStudy(QStringLiteral("Maßnahme anlegen"), [&] { we.StringGridOEnter(); });
    });
    m_measures->keyHandler = [this, &we](int key) {
        bool used = false;
        m_w.editStudy(QStringLiteral("Zeile anhängen"), [&] { used = we.StringGridOKeyDown(key); });
        return used;
    };
}

void OptimizationPage::connectPage() {
    StudySession &s = m_w.session();
    connect(&s.StringGridAA, &StringGrid::currentCellChanged, this, [this](int row) {
        if (shown()) showElement(row);
    });
    connect(m_w.pageControl1(), &QTabWidget::currentChanged, this, [this] {
        if (shown()) opened();
    });
    // The elements' codes and shares in the category colours, in whichever
    // table the grid holds.
    connect(&s.StringGridAA, &QAbstractItemModel::modelReset, this,
            &OptimizationPage::paintElementGrid);
    paintElementGrid();
    // New colours in the settings show at once wherever a category is painted.
    // Undone or done again: the fields show the element's values as they are now.
    connect(&m_w, &TZemkvidF::studyRestored, this, [this](const StudyDelta &xDelta) {
        const StringGrid &aa = m_w.session().StringGridAA;
        if (shown() && xDelta.touches(aa, aa.currentRow())) showElement(aa.currentRow());
    });
    connect(&m_w, &TZemkvidF::settingsApplied, this, [this] {
        refreshLook();
        if (shown()) showElement(m_w.session().StringGridAA.currentRow());
        if (GridView *aa = m_w.viewOf(m_w.session().StringGridAA)) aa->viewport()->update();
        if (m_view) m_view->viewport()->update();
    });
}

void OptimizationPage::paintElementGrid() {
    StudySession &s = m_w.session();
    GridView *view = m_w.viewOf(s.StringGridAA);
    if (!view) return;
    for (int col : std::as_const(m_paintedColumns))
        view->setItemDelegateForColumn(col, nullptr);
    m_paintedColumns.clear();
    const int ws = s.store().gridColumn(s.StringGridAA.objectName(), QStringLiteral("WS"));
    const int pws = s.store().gridColumn(s.StringGridAA.objectName(), QStringLiteral("PWS"));
    if (ws < 0 || pws < 0) return;
    if (!m_elementDelegate) {
        m_elementDelegate = new ValueAddDelegate(m_look, ws, view);
        WorkElements &we = m_w.workElements();
        m_elementDelegate->setEditorKinds(
            [&we, &s](int xCol) { return we.editgridGetEditorType(s.StringGridAA, xCol); });
    }
    m_elementDelegate->setCodeColumn(ws);
    for (int col : {ws, pws}) {
        view->setItemDelegateForColumn(col, m_elementDelegate);
        m_paintedColumns += col;
    }
}

ValueAddGrid &OptimizationPage::valueAddGrid() {
    return m_w.session().StringGridWS();
}

void OptimizationPage::refreshLook() {
    StudySession &s = m_w.session();
    m_look = currentValueAddLook(s);
    valueAddGrid().ReadWSDef(s.store().ReadGridTabTitel(valueAddGrid().objectName(),
                                                        QStringLiteral("ZEMKZTWS"), s.parameters()),
                             m_look.categories);
}

void OptimizationPage::build() {
    QVBoxLayout *layout = nullptr;
    QWidget *page = PageWidgets::newPage(&m_w, "tsOptimierung", layout);
    m_page = page;

    // The measures of the element, below the element's split and costs.
    auto *box = new QGroupBox(QStringLiteral("Maßnahmen"), page);
    auto *bl = new QVBoxLayout(box);
    bl->setContentsMargins(4, 4, 4, 4);
    m_measures = m_w.makeView(m_w.session().StringGridO);
    bl->addWidget(m_measures);
    QPushButton *calc =
        PageWidgets::button(box, QStringLiteral("agbRechAmort"), QStringLiteral("Berechnen"),
                            QStringLiteral("Investitionen der Maßnahmen summieren"));
    bl->addWidget(PageWidgets::hBox(box, {calc}));
    layout->addWidget(box, 1);
    connect(calc, &QPushButton::clicked, this, &OptimizationPage::agbRechAmortClick);

    const ValueAddSplit split = makeValueAddSplit(
        page, valueAddGrid(), m_look, QStringLiteral("Kosten"), QStringLiteral("gbKosten"));
    m_aaSlot = split.elementSlot;
    m_view = split.view;
    int i = 0;
    const auto addField = [&](const char *field, bool input) {
        QLineEdit *edit = addCostField(split, QStringLiteral("opt_") + QLatin1String(field),
                                       QString::fromUtf8(kCaptions[i++]), input);
        if (input)
            connect(edit, &QLineEdit::editingFinished, this,
                    [this, f = QLatin1String(field)] { costEdited(f); });
        m_costs.insert(QLatin1String(field), edit);
    };
    for (const char *f : kInputs)
        addField(f, true);
    for (const char *f : kResults)
        addField(f, false);
    m_split = split.split;
    layout->insertWidget(0, m_split, 3);

    layout->addWidget(
        chartRow(QStringList{QStringLiteral("ChartWSOpt"), QStringLiteral("ChartFKOpt"),
                             QStringLiteral("ChartIKOpt")},
                 m_w.session().dialogs(), m_charts, page),
        3);
}

bool OptimizationPage::shown() const {
    return m_w.pageControl1()->currentIndex() == TZemkvidF::PageOptimierung;
}

void OptimizationPage::opened() {
    // The elements take the most room the first time, when the page has its size.
    if (m_split && !m_sized) {
        const int w = m_split->width();
        m_split->setSizes({w * 5 / 12, w * 4 / 12, w * 3 / 12});
        m_sized = true;
    }
    // The work elements come along to the page, to choose the element.
    m_aaSlot->addWidget(m_w.workElementsBox());
    // Colours or categories changed in the settings show at once.
    refreshLook();
    showElement(m_w.session().StringGridAA.currentRow());
}

void OptimizationPage::costEdited(const QString &xField) {
    StudySession &s = m_w.session();
    const int row = s.StringGridAA.currentRow();
    const int col = s.store().gridColumn(s.StringGridAA.objectName(), xField);
    const QString text = m_costs.value(xField)->text().trimmed();
    if (row < 1 || col < 0 || s.StringGridAA.cell(row, col) == text) return;
    m_w.editStudy(QStringLiteral("Kosten ändern"), [&] { s.StringGridAA.setCell(row, col, text); });
}

void OptimizationPage::agbRechAmortClick() {
    if (QLineEdit *amort = m_costs.value(QStringLiteral("AMORT"))) amort->setFocus();
    // Refused (no standard time yet): the typed shares stay in the grid.
    bool done = false;
    m_w.editStudy(QStringLiteral("Berechnen"),
                  [&] { done = ValueAddCommand(m_w.session()).agbRechAmortClick(); });
    if (!done) return;
    showElement(m_w.session().StringGridAA.currentRow());
}

void OptimizationPage::showElement(int xRow) {
    StudySession &s = m_w.session();
    const StringGrid &aa = s.StringGridAA;
    ValueAddCommand(s).showElement(xRow);
    const auto field = [&](const QString &f) {
        const int col = s.store().gridColumn(aa.objectName(), f);
        return col < 0 || xRow < 1 ? QString() : aa.cell(xRow, col);
    };
    for (auto it = m_costs.cbegin(); it != m_costs.cend(); ++it)
        it.value()->setText(field(it.key()));
    for (ChartPanel *chart : std::as_const(m_charts)) {
        chart->setTranslator(m_w.translator()); // known once the window is shown
        chart->showData(
            chartOfRecord(chart->objectName(), field, s.dataModule().definitionLines(), m_look));
    }
}
