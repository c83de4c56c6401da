#include "report/study_report.h"

#include "charts/charts.h"
#include "common/messages.h"
#include "common/string_grid.h"
#include "evaluation/value_add.h"
#include "study/data_module.h"
#include "study/definition_store.h"
#include "study/study_session.h"
#include "study/work_elements.h"

#include <QAbstractTextDocumentLayout>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextObjectInterface>
#include <QUrl>

#include <memory>
#include <vector>

// Draws the report's charts into the page as the charts draw themselves
// (shapes and texts, not a picture of them), so that they stay sharp at any
// zoom and their titles, legends and axis labels are text of the PDF.
class ReportCharts : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    static constexpr int kObjectType = QTextFormat::UserObject + 1;
    static constexpr int kIndexProperty = QTextFormat::UserProperty + 1;

    // Takes xView, laid out at its size; the object that stands for it,
    // xSize wide and high in the document.
    QTextCharFormat add(std::unique_ptr<QChartView> xView, const QSizeF &xSize) {
        QTextCharFormat format;
        format.setObjectType(kObjectType);
        format.setProperty(kIndexProperty, int(m_views.size()));
        m_sizes.push_back(xSize);
        m_views.push_back(std::move(xView));
        return format;
    }

    QSizeF intrinsicSize(QTextDocument *xDocument, int, const QTextFormat &xFormat) override {
        const int i = xFormat.intProperty(kIndexProperty);
        if (i < 0 || size_t(i) >= m_sizes.size()) return QSizeF();
        // Sizes are screen pixels (96 per inch), as those of pictures; the
        // document laid out for the printer counts the printer's.
        const QPaintDevice *device = xDocument->documentLayout()->paintDevice();
        return m_sizes[size_t(i)] * (device ? device->logicalDpiX() / 96.0 : 1.0);
    }

    void drawObject(QPainter *xPainter, const QRectF &xRect, QTextDocument *, int,
                    const QTextFormat &xFormat) override {
        const int i = xFormat.intProperty(kIndexProperty);
        if (i < 0 || size_t(i) >= m_views.size()) return;
        QChartView &view = *m_views[size_t(i)];
        view.render(xPainter, xRect, view.rect());
    }

private:
    std::vector<std::unique_ptr<QChartView>> m_views;
    std::vector<QSizeF> m_sizes;
};

namespace {

// Chart pictures and study pictures are laid out this wide (document
// pixels; the page is about 680 wide, less the document's and the table's
// margins: two charts side by side must leave room for them, or the right
// one loses its legend at the edge of the page).
constexpr int kChartWidth = 310;
constexpr int kChartHeight = 230;
constexpr int kPictureWidth = 640;

struct Row {
    const char *field;
    const char *percent; // the field of the percentage beside it, or nullptr
};

// The split of the study time by time-type pointer, as the result page shows it.
const Row kStudyTime[] = {
    {"TI_SUM", "TIPROZ"},   {"TR_SUM", "TRPROZ"}, {"VSK_SUM", "VSKPROZ"}, {"VSV_SUM", "VSVPROZ"},
    {"VP_SUM", "VPPROZ"},   {"E_SUM", "EPROZ"},   {"F_SUM", "FPROZ"},     {"N_SUM", "NPROZ"},
    {"TI_SUM0", "TIPROZ0"}, {"SO_SUM", "SOPROZ"}, {"AZ_SUM", nullptr},    {"P_SUM", "PPROZ"},
};

// The build-up of the standard time with the percentage (share or
// allowance) each step carries.
const Row kBuildUp[] = {
    {"GTIB", "GTIBPROZ"}, {"GTIU", "GTIUPROZ"}, {"GTI", nullptr},   {"GLGM", "GLGMPROZ"},
    {"GTG", "GTGPROZ"},   {"GTUZ", "GTUZP"},    {"GTER", "GZER"},   {"GTV", "PZV"},
    {"GTP", "PZP"},       {"GTE", "GTEPROZ"},   {"GTR", "GTRPROZ"},
};

const char *const kTimeFigures[] = {"GTE",   "GTR",  "GTG",    "G_EPS",
                                    "PEPS_", "G_N_", "ANZ_AA", "ANZ_M"};
const char *const kSvzFigures[] = {"GTE", "GTR", "GTA", "MTE"};

// The columns of the work-element table in the report. The name column
// shows the element's description below its name.
const char *const kElementColumns[] = {"AA_NR", "BESCHR1", "ZART",  "A_TIM",
                                       "A_TG",  "A_N",     "A_EPS", "A_N_"};
const char *const kSvzElementColumns[] = {"AA_NR", "BESCHR1", "ZART", "TEGM"};

// Header fields that the report shows elsewhere or that are no header data.
const char *const kNotHeaderData[] = {"BESCHR", "BILD", "PGM_NR"};

QString esc(const QString &xText) {
    QString text = xText.toHtmlEscaped();
    text.replace(StringGrid::kLineBreak, QLatin1String("<br>"));
    return text;
}

class ReportBuilder {
public:
    ReportBuilder(StudySession &xSession, const ValueAddLook &xLook, Translator *xTranslator,
                  ReportCharts &xCharts)
        : m_s(xSession), m_store(xSession.store()), m_look(xLook), m_tr(xTranslator),
          m_charts(xCharts), m_svz(xSession.analysis() == StudySession::Analysis::SV),
          m_header(QLatin1String(m_svz ? "ZEMKSV02" : "ZEMKZT00")),
          m_values(xSession.recordValues(m_header)), m_fields(m_store.fieldList(m_header)) {}

    QString build(QTextDocument *xDocument) {
        m_doc = xDocument;
        QString &h = m_html;
        h += QStringLiteral("<html><body>");
        title();
        headerData();
        figures();
        if (!m_svz) {
            rowsTable(tr("Aufnahmezeit"), kStudyTime, tr("Minuten"));
            rowsTable(tr("Aufbau der Vorgabezeit"), kBuildUp, tr("Minuten je Einheit"));
        }
        elements();
        charts();
        pictures();
        h += QStringLiteral("</body></html>");
        return m_html;
    }

private:
    QString tr(const char *xText) const {
        const QString text = QString::fromUtf8(xText);
        return m_tr ? m_tr->translate(text) : text;
    }

    QString value(const QString &xField) const {
        return m_values.value(m_fields.indexOf(xField)).trimmed();
    }

    QString caption(const QString &xTable, const QString &xField) const {
        const int t = m_store.tableNumber(xTable);
        const int f = m_store.fieldNumber(t, xField);
        const QString label = m_store.attribute(t, f, QStringLiteral("DisplayLabel")).trimmed();
        return label.isEmpty() ? xField : label;
    }

    QString description(const QString &xField) const {
        const int t = m_store.tableNumber(m_header);
        return m_store.attribute(t, m_store.fieldNumber(t, xField), QStringLiteral("BESCHR"));
    }

    bool numeric(const QString &xTable, const QString &xField) const {
        const int t = m_store.tableNumber(xTable);
        const QString code = FieldTypeCode(
            m_store.attribute(t, m_store.fieldNumber(t, xField), QStringLiteral("TYP")));
        return code == QLatin1String("1") || code == QLatin1String("2");
    }

    void heading(const QString &xText) { m_html += QStringLiteral("<h3>%1</h3>").arg(esc(xText)); }

    void title() {
        const QString name = value(QLatin1String(m_svz ? "APL_BES" : "ZA_NR"));
        m_html += QStringLiteral("<h2>%1: %2</h2>")
                      .arg(esc(m_svz ? tr("SVZ-Analyse") : tr("Zeitaufnahme")),
                           esc(name.isEmpty() ? QFileInfo(m_s.studyPath()).fileName() : name));
        const QString text = value(QStringLiteral("BESCHR"));
        if (!text.isEmpty()) m_html += QStringLiteral("<p>%1</p>").arg(esc(text));
        m_html += QStringLiteral("<p><small>%1: %2</small></p>")
                      .arg(esc(tr("Datei")), esc(m_s.studyPath()));
    }

    // The filled text fields of the header record.
    void headerData() {
        QString rows;
        for (qsizetype i = 0; i < m_fields.size(); ++i) {
            const QString &field = m_fields.at(i);
            const QString text = m_values.value(i).trimmed();
            if (text.isEmpty() || numeric(m_header, field) || text.contains(StringGrid::kLineBreak))
                continue;
            if (std::find_if(std::begin(kNotHeaderData), std::end(kNotHeaderData),
                             [&](const char *f) { return field == QLatin1String(f); }) !=
                std::end(kNotHeaderData))
                continue;
            rows += QStringLiteral("<tr><td><b>%1</b></td><td>%2</td></tr>")
                        .arg(esc(caption(m_header, field)), esc(text));
        }
        if (rows.isEmpty()) return;
        heading(tr("Kopfdaten"));
        m_html += QStringLiteral("<table cellspacing=0 cellpadding=2>%1</table>").arg(rows);
    }

    // The main results with what each one means.
    void figures() {
        QString rows;
        const auto add = [&](const char *xField) {
            const QString field = QLatin1String(xField);
            if (!m_fields.contains(field)) return;
            rows +=
                QStringLiteral("<tr><td><b>%1</b></td><td align=right>%2</td><td>%3</td></tr>")
                    .arg(esc(caption(m_header, field)), esc(value(field)), esc(description(field)));
        };
        if (m_svz) {
            for (const char *f : kSvzFigures)
                add(f);
        } else {
            for (const char *f : kTimeFigures)
                add(f);
        }
        heading(tr("Ergebnis"));
        m_html += table(rows);
    }

    static QString table(const QString &xRows) {
        return QStringLiteral("<table border=1 cellspacing=0 cellpadding=3 width=100%>%1</table>")
            .arg(xRows);
    }

    template <size_t N>
    void rowsTable(const QString &xTitle, const Row (&xRows)[N], const QString &xUnit) {
        QString rows = QStringLiteral("<tr><th align=left></th><th align=right>%1</th>"
                                      "<th align=right>%</th><th align=left>%2</th></tr>")
                           .arg(esc(xUnit), esc(tr("Bedeutung")));
        for (const Row &row : xRows) {
            const QString field = QLatin1String(row.field);
            if (!m_fields.contains(field)) continue;
            const QString percent = row.percent ? value(QLatin1String(row.percent)) : QString();
            rows += QStringLiteral("<tr><td><b>%1</b></td><td align=right>%2</td>"
                                   "<td align=right>%3</td><td>%4</td></tr>")
                        .arg(esc(caption(m_header, field)), esc(value(field)), esc(percent),
                             esc(description(field)));
        }
        heading(xTitle);
        m_html += table(rows);
    }

    void elements() {
        const StringGrid &grid = m_s.StringGridAA;
        const QString table = m_s.workElementTable();
        QStringList columns;
        if (m_svz) {
            for (const char *c : kSvzElementColumns)
                columns << QLatin1String(c);
        } else {
            for (const char *c : kElementColumns)
                columns << QLatin1String(c);
        }
        std::vector<int> gridColumns;
        QString rows = QStringLiteral("<tr>");
        for (const QString &c : std::as_const(columns)) {
            const int col = m_store.gridColumn(grid.objectName(), c);
            if (col < 0) continue;
            gridColumns.push_back(col);
            rows += QStringLiteral("<th>%1</th>").arg(esc(caption(table, c)));
        }
        rows += QStringLiteral("</tr>");
        const int name = m_store.gridColumn(grid.objectName(), QStringLiteral("BESCHR1"));
        const int description = m_store.gridColumn(grid.objectName(), QStringLiteral("BESCHR"));
        const int last = LastUsedRow(grid);
        for (int r = 1; r <= last; ++r) {
            rows += QStringLiteral("<tr>");
            for (const int col : gridColumns) {
                const QString text = grid.cell(r, col);
                bool isNumber = false;
                text.toDouble(&isNumber);
                QString shown = esc(text);
                if (col == name && description >= 0 && !grid.cell(r, description).isEmpty())
                    shown +=
                        QStringLiteral("<br><small>%1</small>").arg(esc(grid.cell(r, description)));
                rows += QStringLiteral("<td%1>%2</td>")
                            .arg(isNumber ? QStringLiteral(" align=right") : QString(), shown);
            }
            rows += QStringLiteral("</tr>");
        }
        heading(tr("Ablaufabschnitte"));
        m_html += ReportBuilder::table(rows);
    }

    // The two charts of the result page, laid out off screen; the HTML holds
    // a placeholder for each that placeCharts() replaces by the chart.
    void charts() {
        const auto field = [this](const QString &f) { return value(f); };
        QString cells;
        for (const QString &name : {QStringLiteral("ChartWS"), QStringLiteral("ChartZart")}) {
            const ChartData data =
                chartOfRecord(name, field, m_s.dataModule().definitionLines(), m_look);
            if (!data.visible()) continue;
            auto view = std::make_unique<QChartView>();
            view->setRenderHint(QPainter::Antialiasing);
            view->setChart(makeChart(data, m_tr));
            // Laid out at a size whose texts stay readable on the page.
            // The legend beside the plot keeps every label whole.
            view->resize(QSize(kChartWidth * 3 / 2, kChartHeight * 3 / 2)
                             .expandedTo(chartMinimumSize(*view->chart())));
            // A widget never shown gets its size on the first grab, which
            // lays the chart out for it.
            view->grab();
            const QSizeF size(kChartWidth,
                              double(kChartWidth) * view->height() / std::max(1, view->width()));
            const QTextCharFormat format = m_charts.add(std::move(view), size);
            const QUrl url(QStringLiteral("report:chart%1")
                               .arg(format.intProperty(ReportCharts::kIndexProperty)));
            // The placeholder: an empty picture of the chart's size.
            QImage empty(1, 1, QImage::Format_ARGB32);
            empty.fill(Qt::transparent);
            m_doc->addResource(QTextDocument::ImageResource, url, empty);
            m_placeholders.insert(url.toString(), format);
            cells += QStringLiteral("<td><img src=\"%1\" width=%2 height=%3></td>")
                         .arg(url.toString())
                         .arg(kChartWidth)
                         .arg(qRound(size.height()));
        }
        if (cells.isEmpty()) return;
        heading(tr("Diagramme"));
        m_html +=
            QStringLiteral("<table cellspacing=0 cellpadding=2><tr>%1</tr></table>").arg(cells);
    }

public:
    // After the HTML is set: each chart's placeholder becomes the chart.
    void placeCharts() {
        struct Place {
            int position;
            int length;
            QTextCharFormat format;
        };
        std::vector<Place> places;
        for (QTextBlock block = m_doc->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                if (!fragment.isValid() || !fragment.charFormat().isImageFormat()) continue;
                const auto found =
                    m_placeholders.constFind(fragment.charFormat().toImageFormat().name());
                if (found != m_placeholders.cend())
                    places.push_back({fragment.position(), fragment.length(), *found});
            }
        }
        // From the end, so that the positions before stay as they are.
        for (auto place = places.rbegin(); place != places.rend(); ++place) {
            QTextCursor cursor(m_doc);
            cursor.setPosition(place->position);
            cursor.setPosition(place->position + place->length, QTextCursor::KeepAnchor);
            cursor.insertText(QString(QChar::ObjectReplacementCharacter), place->format);
        }
    }

private:
    // The study's pictures (BILD of the header); missing files are skipped,
    // the list itself stays as it is.
    void pictures() {
        WorkElements elements(m_s);
        QString html;
        int n = 0;
        for (const QString &stored :
             value(QStringLiteral("BILD")).split(u',', Qt::SkipEmptyParts)) {
            const QString file = elements.pictureFile(stored);
            QImage image(file);
            if (image.isNull()) continue;
            const QUrl url(QStringLiteral("report:picture%1").arg(++n));
            m_doc->addResource(QTextDocument::ImageResource, url, image);
            const int width = std::min(kPictureWidth, image.width());
            html +=
                QStringLiteral("<p><img src=\"%1\" width=%2 height=%3><br><small>%4</small></p>")
                    .arg(url.toString())
                    .arg(width)
                    .arg(width * image.height() / std::max(1, image.width()))
                    .arg(esc(QFileInfo(file).fileName()));
        }
        if (html.isEmpty()) return;
        heading(tr("Bilder"));
        m_html += html;
    }

    StudySession &m_s;
    const DefinitionStore &m_store;
    const ValueAddLook &m_look;
    Translator *m_tr;
    ReportCharts &m_charts;
    bool m_svz;
    QString m_header;
    QStringList m_values;
    QStringList m_fields;
    QTextDocument *m_doc = nullptr;
    QString m_html;
    QHash<QString, QTextCharFormat> m_placeholders;
};

} // namespace

QString WriteStudyReport(StudySession &xSession, const ValueAddLook &xLook, Translator *xTranslator,
                         const QString &xFile) {
    QTextDocument document;
    QFont font = document.defaultFont();
    font.setPointSizeF(9);
    document.setDefaultFont(font);
    ReportCharts charts;
    document.documentLayout()->registerHandler(ReportCharts::kObjectType, &charts);
    ReportBuilder builder(xSession, xLook, xTranslator, charts);
    document.setHtml(builder.build(&document));
    builder.placeCharts();

    QPdfWriter writer(xFile);
    if (!writer.setPageSize(QPageSize(QPageSize::A4)) ||
        !writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter))
        return QStringLiteral("A4 cannot be set up for %1").arg(xFile);
    writer.setResolution(300);
    writer.setTitle(QFileInfo(xSession.studyPath()).completeBaseName());
    writer.setCreator(QStringLiteral("ZiziVudiz"));
    // print() lays the document out on the pages and numbers them.
    document.print(&writer);
    if (!QFileInfo(xFile).isFile() || QFileInfo(xFile).size() == 0)
        return QStringLiteral("%1 could not be written").arg(xFile);
    return QString();
}

#include "study_report.moc"
