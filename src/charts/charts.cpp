#include "charts/charts.h"

#include "common/messages.h"
#include "common/user_dialogs.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPdfWriter>
#include <QPieSeries>
#include <QPieSlice>
#include <QSvgGenerator>
#include <QValueAxis>

namespace {

QColor colourOf(int xColour) {
    // r + 256 g + 65536 b
    return QColor(xColour & 0xff, (xColour >> 8) & 0xff, (xColour >> 16) & 0xff);
}

} // namespace

QChart *makeChart(const ChartData &xData, Translator *xTranslator) {
    auto tx = [xTranslator](const QString &xText) {
        return xTranslator ? xTranslator->translate(xText) : xText;
    };
    auto *chart = new QChart;
    chart->setTitle(tx(xData.title));
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->setAlignment(Qt::AlignRight);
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
            slice->setLabelVisible(true);
            if (p.colour >= 0) slice->setColor(colourOf(p.colour));
        }
        series->setPieSize(0.5);
        chart->addSeries(series);
        chart->legend()->hide();
        return chart;
    }
    // A hidden chart draws nothing: no axes without a bar.
    if (xData.points.isEmpty()) return chart;
    auto *series = new QBarSeries;
    double top = 0;
    for (const ChartPoint &p : xData.points) {
        auto *set = new QBarSet(p.label);
        set->append(p.value);
        if (p.colour >= 0) set->setColor(colourOf(p.colour));
        set->setLabelColor(Qt::black);
        series->append(set);
        top = std::max(top, p.value);
    }
    series->setLabelsVisible(true);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    series->setLabelsFormat(QStringLiteral("@value"));
    chart->addSeries(series);
    auto *x = new QBarCategoryAxis;
    x->append(QStringLiteral(" "));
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
    setMinimumSize(240, 180);
    hide();
}

QString ChartPanel::tx(const QString &xText) const {
    return m_translator ? m_translator->translate(xText) : xText;
}

void ChartPanel::showData(const ChartData &xData) {
    QChart *old = chart();
    setChart(makeChart(xData, m_translator));
    delete old;
    setVisible(xData.visible());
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

QWidget *chartRow(const QStringList &xNames, UserDialogs &xDialogs, QList<ChartPanel *> &xPanels,
                  QWidget *parent) {
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    for (const QString &name : xNames) {
        auto *chart = new ChartPanel(name, xDialogs, row);
        xPanels += chart;
        layout->addWidget(chart);
    }
    return row;
}
