#include "charts/charts.h"

#include "common/messages.h"
#include "common/user_dialogs.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFileInfo>
#include <QImage>
#include <QLayout>
#include <QLegendMarker>
#include <QMenu>
#include <QPainter>
#include <QPdfWriter>
#include <QPieSeries>
#include <QPieSlice>
#include <QScrollArea>
#include <QStackedBarSeries>
#include <QSvgGenerator>
#include <QToolTip>
#include <QValueAxis>

#include <algorithm>
#include <vector>

namespace {

QColor colourOf(int xColour) {
    // r + 256 g + 65536 b
    return QColor(xColour & 0xff, (xColour >> 8) & 0xff, (xColour >> 16) & 0xff);
}

// Marks the scroll area of a chart row (whatever its name).
const char *const kRowProperty = "zzChartRow";

QString elided(const QString &xText, int xChars) {
    if (xText.size() <= xChars) return xText;
    return xText.left(xChars - 1) + QChar(0x2026);
}

// The decimals a value text carries ("0.012" has 3).
int decimalsOf(const QString &xText) {
    const qsizetype dot = xText.indexOf(u'.');
    return dot < 0 ? 0 : int(std::min<qsizetype>(xText.size() - dot - 1, 6));
}

// What a chart shows whole beside its plot: the pie's or the bars' legend
// (marker and text per line) and the title above.
// A few legend entries go in one line below the plot, more one below the
// other beside it.
constexpr int kLegendBelowMax = 4;

// What a chart's legend needs to show every text whole: beside the plot the
// widest entry by the lines of all, below it the entries side by side.
QSize legendRoom(const QChart &xChart) {
    const QFontMetrics legend(xChart.legend()->font());
    // Marker, gaps and the legend's own margins around each text.
    const int entryExtra = legend.height() / 2 + 28;
    int widest = 0, sum = 0, lines = 0;
    if (xChart.legend()->isVisible()) {
        for (const QLegendMarker *marker : xChart.legend()->markers()) {
            if (!marker->isVisible()) continue;
            const int w = legend.horizontalAdvance(marker->label()) + entryExtra;
            widest = std::max(widest, w);
            sum += w;
            ++lines;
        }
    }
    if (lines == 0) return QSize();
    if (xChart.legend()->alignment() == Qt::AlignBottom)
        return QSize(sum + 12, legend.lineSpacing() + 18);
    return QSize(widest, lines * (legend.lineSpacing() + 6) + 12);
}

} // namespace

ChartData drawableChart(const ChartData &xData, const QString &xOthers) {
    ChartData chart = xData;
    QList<ChartPoint> &points = chart.points;
    if (points.size() > kChartMaxPoints) {
        // The largest points stay in their order; what the smallest leave
        // (found in linear time, ties in the order of the data) becomes one.
        const qsizetype keep = kChartMaxPoints - 1;
        std::vector<double> values;
        values.reserve(size_t(points.size()));
        for (const ChartPoint &p : std::as_const(points))
            values.push_back(p.value);
        std::nth_element(values.begin(), values.begin() + (keep - 1), values.end(),
                         std::greater<double>());
        const double least = values[size_t(keep - 1)];
        qsizetype above = 0;
        for (double v : values)
            if (v > least) ++above;
        qsizetype equalLeft = keep - above;
        QList<ChartPoint> kept;
        ChartPoint others;
        others.label = xOthers;
        others.colour = 0x909090;
        int decimals = 0;
        for (const ChartPoint &p : std::as_const(points)) {
            if (p.value > least || (p.value == least && equalLeft-- > 0)) {
                kept += p;
            } else {
                others.value += p.value;
                decimals = std::max(decimals, decimalsOf(p.valueText));
            }
        }
        others.valueText = QString::number(others.value, 'f', decimals);
        kept += others;
        points = kept;
    }
    for (ChartPoint &p : points) {
        p.label = elided(p.label, kChartLabelChars);
        p.valueText = elided(p.valueText, kChartValueChars);
    }
    return chart;
}

QChart *makeChart(const ChartData &xFullData, Translator *xTranslator) {
    auto tx = [xTranslator](const QString &xText) {
        return xTranslator ? xTranslator->translate(xText) : xText;
    };
    const ChartData xData = drawableChart(xFullData, tx(QStringLiteral("Sonstige")));
    auto *chart = new QChart;
    chart->setTitle(tx(xData.title));
    chart->setAnimationOptions(QChart::NoAnimation);
    // Every text in the legend, beside the plot one line each or below it
    // side by side for a few, so that none runs over another or over the
    // edge; the chart panels make room for it (chartMinimumSize).
    chart->legend()->setAlignment(Qt::AlignRight);
    chart->legend()->setShowToolTips(true);
    QFont titleFont = chart->titleFont();
    titleFont.setBold(true);
    chart->setTitleFont(titleFont);
    if (xData.pie) {
        auto *series = new QPieSeries;
        double sum = 0;
        for (const ChartPoint &p : xData.points)
            sum += p.value;
        for (const ChartPoint &p : xData.points) {
            const QString percent = QString::number(p.value / sum * 100, 'f', 1);
            QPieSlice *slice = series->append(
                QStringLiteral("%1: %2 (%3 %)").arg(p.label, p.valueText, percent), p.value);
            if (p.colour >= 0) slice->setColor(colourOf(p.colour));
        }
        series->setPieSize(0.85);
        chart->addSeries(series);
        if (xData.points.size() <= kLegendBelowMax) chart->legend()->setAlignment(Qt::AlignBottom);
        QObject::connect(series, &QPieSeries::hovered, chart, [](QPieSlice *slice, bool state) {
            if (state) QToolTip::showText(QCursor::pos(), slice->label());
        });
        return chart;
    }
    // A hidden chart draws nothing: no axes without a bar.
    if (xData.points.isEmpty()) return chart;
    // Each bar stands above its own category, named on the axis (the axis
    // cuts a name too long for the bar's width; the legend keeps it whole):
    // a stacked series of one set per bar, each set with its value in its
    // own category and nothing in the others, keeps a colour per bar.
    auto *series = new QStackedBarSeries;
    auto *x = new QBarCategoryAxis;
    const qsizetype count = xData.points.size();
    double top = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const ChartPoint &p = xData.points.at(i);
        auto *set = new QBarSet(p.label);
        for (qsizetype c = 0; c < count; ++c)
            set->append(c == i ? p.value : 0.0);
        if (p.colour >= 0) set->setColor(colourOf(p.colour));
        // The empty parts of the other categories draw no edge.
        set->setPen(Qt::NoPen);
        set->setLabelColor(Qt::black);
        series->append(set);
        top = std::max(top, p.value);
        // The axis takes each name once only: a repeated one gets an
        // invisible difference.
        QString category = p.label;
        while (x->categories().contains(category))
            category += QChar(0x200B);
        x->append(category);
    }
    series->setLabelsVisible(true);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    series->setLabelsFormat(QStringLiteral("@value"));
    chart->addSeries(series);
    if (xData.points.size() <= kLegendBelowMax) chart->legend()->setAlignment(Qt::AlignBottom);
    QObject::connect(series, &QStackedBarSeries::hovered, chart, [](bool state, int, QBarSet *set) {
        if (state) QToolTip::showText(QCursor::pos(), set->label());
    });
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    auto *y = new QValueAxis;
    y->setTitleText(tx(xData.axisTitle));
    y->setRange(0, top * 1.15);
    y->applyNiceNumbers();
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
    return chart;
}

QSize chartMinimumSize(const QChart &xChart) {
    const QSize legend = legendRoom(xChart);
    const QFontMetrics title(xChart.titleFont());
    // The plot keeps room for a readable pie or bars with their axis; a
    // legend beside it gets at most two fifths of the chart's inner width
    // (Qt Charts cuts its texts beyond); the margins take about 60 pixels,
    // the legend's own beside the plot some more.
    const bool pie = !xChart.series().isEmpty() &&
                     xChart.series().constFirst()->type() == QAbstractSeries::SeriesTypePie;
    const int plot = pie ? 110 : 150;
    const int margins = 60;
    const bool below = xChart.legend()->alignment() == Qt::AlignBottom;
    const int width =
        below ? std::max({title.horizontalAdvance(xChart.title()), legend.width(), plot}) + margins
              : std::max({title.horizontalAdvance(xChart.title()), legend.width() * 5 / 2,
                          legend.width() + plot}) +
                    margins + 20;
    const int height = title.height() + margins +
                       (below ? legend.height() + plot : std::max(legend.height(), plot));
    return QSize(width, height);
}

bool isChartPictureFile(const QString &xFile) {
    const QString ext = QFileInfo(xFile).suffix().toLower();
    return ext == QLatin1String("png") || ext == QLatin1String("svg") ||
           ext == QLatin1String("pdf");
}

bool saveChartPicture(QChartView &xView, const QString &xFile, QString *xError,
                      Translator *xTranslator) {
    auto tx = [xTranslator](const QString &xText) {
        return xTranslator ? xTranslator->translate(xText) : xText;
    };
    const QString ext = QFileInfo(xFile).suffix().toLower();
    const QSize size = xView.size();
    // A view never shown has not laid its chart out for its size yet (a
    // grab does, as showing it would); drawn as it is, the chart keeps the
    // size it was made with and cuts its legend to it.
    if (!xView.isVisible()) xView.grab();
    bool ok = false;
    if (ext == QLatin1String("png")) {
        ok = xView.grab().save(xFile, "PNG");
    } else if (ext == QLatin1String("svg")) {
        QSvgGenerator svg;
        svg.setFileName(xFile);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setTitle(xView.chart() ? xView.chart()->title() : QString());
        QPainter painter;
        if (painter.begin(&svg)) {
            xView.render(&painter);
            ok = painter.end();
        }
        ok = ok && QFileInfo(xFile).size() > 0;
    } else if (ext == QLatin1String("pdf")) {
        QPdfWriter pdf(xFile);
        pdf.setPageSize(QPageSize(QSizeF(size) * 0.75, QPageSize::Point));
        pdf.setPageMargins(QMarginsF());
        pdf.setResolution(96);
        QPainter painter;
        if (painter.begin(&pdf)) {
            xView.render(&painter);
            ok = painter.end();
        }
        ok = ok && QFileInfo(xFile).size() > 0;
    } else {
        if (xError) *xError = tx(QStringLiteral("Unbekanntes Bildformat: %1")).arg(xFile);
        return false;
    }
    if (!ok && xError)
        *xError = tx(QStringLiteral("Die Datei %1 wurde nicht geschrieben.")).arg(xFile);
    return ok;
}

ChartPanel::ChartPanel(const QString &xName, UserDialogs &xDialogs, QWidget *parent)
    : QChartView(parent), m_dialogs(xDialogs) {
    setObjectName(xName);
    setRenderHint(QPainter::Antialiasing);
    hide();
}

QString ChartPanel::tx(const QString &xText) const {
    return m_translator ? m_translator->translate(xText) : xText;
}

void ChartPanel::showData(const ChartData &xData) {
    QChart *old = chart();
    setChart(makeChart(xData, m_translator));
    delete old;
    m_minimum = chartMinimumSize(*chart()).expandedTo(QSize(240, 180));
    setMinimumSize(m_minimum);
    setVisible(xData.visible());
    // After showing: the layout forgets the size of a hidden panel only now.
    updateGeometry();
    // A row without a chart to show takes no room from the page.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        auto *area = qobject_cast<QScrollArea *>(w);
        if (!area || !area->property(kRowProperty).toBool()) continue;
        bool any = false;
        for (const ChartPanel *panel : area->widget()->findChildren<ChartPanel *>())
            any = any || !panel->isHidden();
        area->setVisible(any);
        break;
    }
}

void ChartPanel::resizeEvent(QResizeEvent *event) {
    QChartView::resizeEvent(event);
    // The view sets the chart's own smallest size as its own, which knows
    // nothing of the legend's texts.
    if (minimumSize() != m_minimum) setMinimumSize(m_minimum);
}

QSize ChartPanel::minimumSizeHint() const {
    return m_minimum;
}

QSize ChartPanel::sizeHint() const {
    return m_minimum.expandedTo(QSize(360, 260));
}

void ChartPanel::saveAs() {
    const QString file = m_dialogs.saveFileName(
        tx(QStringLiteral("Bild speichern")), objectName() + QLatin1String(".png"),
        tx(QStringLiteral("PNG-Bild")) + QLatin1String("|*.png|") +
            tx(QStringLiteral("SVG-Grafik")) + QLatin1String("|*.svg|") +
            tx(QStringLiteral("PDF-Dokument")) + QLatin1String("|*.pdf"));
    if (file.isEmpty()) return;
    QString error;
    if (!saveChartPicture(*this, file, &error, m_translator)) m_dialogs.error(error);
}

void ChartPanel::contextMenuEvent(QContextMenuEvent *event) {
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("ChartMenu"));
    QAction *save = menu.addAction(tx(QStringLiteral("Bild speichern")));
    save->setObjectName(QStringLiteral("BildSpeichern"));
    connect(save, &QAction::triggered, this, &ChartPanel::saveAs);
    menu.exec(event->globalPos());
}

namespace {

// Lays the visible panels out in lines, as many to a line as fit at their
// smallest width; the lines share the width and the height there is.
class ChartFlow : public QLayout {
public:
    explicit ChartFlow(QWidget *parent) : QLayout(parent) { setContentsMargins(0, 0, 0, 0); }
    ~ChartFlow() override {
        while (QLayoutItem *item = takeAt(0))
            delete item;
    }

    void addItem(QLayoutItem *item) override { m_items += item; }
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int i) const override { return m_items.value(i); }
    QLayoutItem *takeAt(int i) override {
        return i >= 0 && i < m_items.size() ? m_items.takeAt(i) : nullptr;
    }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        int height = 0;
        for (const Line &line : lines(width))
            height += line.height + spacing();
        return std::max(0, height - spacing());
    }
    QSize minimumSize() const override {
        QSize size;
        for (const QLayoutItem *item : m_items)
            if (!item->isEmpty()) size = size.expandedTo(item->minimumSize());
        return size;
    }
    QSize sizeHint() const override {
        int width = 0, height = 0;
        for (const QLayoutItem *item : m_items) {
            if (item->isEmpty()) continue;
            width += item->sizeHint().width() + spacing();
            height = std::max(height, item->sizeHint().height());
        }
        return QSize(width, height);
    }
    void setGeometry(const QRect &rect) override {
        QLayout::setGeometry(rect);
        const QList<Line> all = lines(rect.width());
        if (all.isEmpty()) return;
        int minimum = 0;
        for (const Line &line : all)
            minimum += line.height;
        const int gaps = spacing() * int(all.size() - 1);
        const int extra = std::max(0, rect.height() - gaps - minimum) / int(all.size());
        int y = rect.top();
        for (const Line &line : all) {
            int minWidth = 0;
            for (const QLayoutItem *item : line.items)
                minWidth += item->minimumSize().width();
            const int free =
                std::max(0, rect.width() - minWidth - spacing() * int(line.items.size() - 1));
            int x = rect.left();
            for (QLayoutItem *item : line.items) {
                const int w = item->minimumSize().width() + free / int(line.items.size());
                item->setGeometry(QRect(x, y, w, line.height + extra));
                x += w + spacing();
            }
            y += line.height + extra + spacing();
        }
    }

private:
    struct Line {
        QList<QLayoutItem *> items;
        int height = 0;
    };
    QList<Line> lines(int width) const {
        QList<Line> all;
        int used = 0;
        for (QLayoutItem *item : m_items) {
            if (item->isEmpty()) continue;
            const QSize min = item->minimumSize();
            if (all.isEmpty() || (used > 0 && used + spacing() + min.width() > width)) {
                all += Line();
                used = 0;
            }
            Line &line = all.last();
            used += (line.items.isEmpty() ? 0 : spacing()) + min.width();
            line.items += item;
            line.height = std::max(line.height, min.height());
        }
        return all;
    }

    QList<QLayoutItem *> m_items;
};

} // namespace

QWidget *chartRow(const QStringList &xNames, UserDialogs &xDialogs, QList<ChartPanel *> &xPanels,
                  QWidget *parent) {
    auto *area = new QScrollArea(parent);
    area->setObjectName(QStringLiteral("ChartRow"));
    area->setProperty(kRowProperty, true);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto *row = new QWidget(area);
    auto *layout = new ChartFlow(row);
    layout->setSpacing(6);
    for (const QString &name : xNames) {
        auto *chart = new ChartPanel(name, xDialogs, row);
        xPanels += chart;
        layout->addWidget(chart);
    }
    area->setWidget(row);
    // Small enough for any window; the panels scroll within. Hidden until a
    // panel has something to show.
    area->setMinimumSize(120, 120);
    area->hide();
    return area;
}
