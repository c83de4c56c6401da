/*
 * Builds the description window and fills it from one tab-separated catalogue line. The
 * constructor lays out a sunken header label, read-only text fields each named "f_" plus a
 * catalogue field name, and a grid view over an owned StringGrid. showLine maps every value to its
 * field by that field's position in m_fields. fieldText reads the shown text back through the same
 * widget names. The frame is restored at construction and stored on close under kFormName.
 */
#include "dialogs/description_window.h"

#include "widgets/grid_view.h"
#include "common/string_grid.h"
#include "common/text_utils.h"
#include "dialogs/form_position.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

// Both the window's object name and the suffix of its stored position key "Pos_ZEMKVIBF".
const char *const kFormName = "ZEMKVIBF";

// Only the multi-line memos get real line breaks; line edits receive the text unchanged.
QString withLineBreaks(QString xText) {
    xText.replace(StringGrid::kLineBreak, u'\n');
    return xText;
}

} // namespace

TZEMKVIBF::TZEMKVIBF(ProgramParameters &xPar, const QStringList &xFields,
                     const QString &xElementTitle, QWidget *parent)
    : QWidget(parent, Qt::Window), m_par(xPar), m_fields(xFields), m_elementTitle(xElementTitle),
      m_elements(std::make_unique<StringGrid>(2, 2)) {
    // The window deletes itself on close, so closeEvent is the last point at which its frame can
    // be stored.
    setObjectName(QLatin1String(kFormName));
    setWindowTitle(QStringLiteral("Beschreibung"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    m_kopf = new QLabel(this);
    m_kopf->setObjectName(QStringLiteral("pnKopf"));
    m_kopf->setFixedHeight(25);
    m_kopf->setFrameShape(QFrame::Panel);
    m_kopf->setFrameShadow(QFrame::Sunken);
    layout->addWidget(m_kopf);

    auto *area = new QWidget(this);
    area->setFixedHeight(192);
    auto *form = new QFormLayout(area);
    form->setContentsMargins(0, 0, 0, 0);
    // Each widget's object name is "f_" plus a field name, which is how showLine and fieldText
    // find it again, so a new field needs only a new row here.
    const auto memo = [&](const char *xName, const char *xLabel) {
        auto *m = new QPlainTextEdit(area);
        m->setObjectName(QLatin1String(xName));
        m->setReadOnly(true);
        form->addRow(QString::fromUtf8(xLabel), m);
    };
    const auto edit = [&](const char *xName, const char *xLabel) {
        auto *e = new QLineEdit(area);
        e->setObjectName(QLatin1String(xName));
        e->setReadOnly(true);
        form->addRow(QString::fromUtf8(xLabel), e);
    };
    memo("f_BESCHA", "Bezeichnung");
    edit("f_BEGINN", "Beginn:");
    memo("f_INHALT", "Inhalt:");
    edit("f_ENDE", "Ende:");
    edit("f_BEGRENZ", "Begrenzung:");
    layout->addWidget(area);

    auto *group = new QGroupBox(QStringLiteral("Elemente"), this);
    auto *gl = new QVBoxLayout(group);
    m_elements->setObjectName(QStringLiteral("StringGridEL"));
    m_view = new GridView(group);
    m_view->setObjectName(QStringLiteral("StringGridEL"));
    m_view->setGrid(m_elements.get());
    gl->addWidget(m_view);
    layout->addWidget(group, 1);

    // The default size set before RestoreFormPos stays in force when no usable position is stored.
    resize(549, 408);
    RestoreFormPos(this, m_par, QLatin1String(kFormName));
    // The grid starts with no element rows, using the same call that showLine makes.
    FillTable({}, m_elementTitle, *m_elements, true, 0, 0, false);
}

TZEMKVIBF::~TZEMKVIBF() = default;

void TZEMKVIBF::showLine(const QString &xwert) {
    // An empty line changes nothing, and the check also ensures that split yields at least one
    // part for constLast.
    if (xwert.isEmpty()) return;
    const QStringList values = xwert.split(u'\t');
    // A field missing from m_fields, or one beyond the values given, yields an empty text; with
    // m_fields {"CODE","BESCHA"} and the line "A1\tGreifen", value("BESCHA") is "Greifen".
    const auto value = [&](const QString &xField) {
        const qsizetype i = m_fields.indexOf(xField);
        return i < 0 ? QString() : values.value(i);
    };
    // The element rows: character 6 ends a row, ";" a cell.
    QStringList rows = values.constLast().split(StringGrid::kLineBreak, Qt::SkipEmptyParts);
    // For example "a;b" + character 6 + "c;d" + character 6 becomes the rows "a\tb" and "c\td";
    // SkipEmptyParts drops the empty part after the final break.
    for (QString &row : rows)
        row.replace(u';', u'\t');
    FillTable(rows, m_elementTitle, *m_elements, true, 0, 0, false);
    // With ABL_NR "12", APL_BES "Greifen" and GTE "3.5", the header reads "  12, Greifen,   3.5
    // TMU".
    m_kopf->setText(QLatin1String("  ") + value(QStringLiteral("ABL_NR")) + QLatin1String(", ") +
                    value(QStringLiteral("APL_BES")) + QLatin1String(",   ") +
                    value(QStringLiteral("GTE")) + QLatin1String("  TMU"));
    // findChildren searches recursively, so the fields inside the form area are reached; widgets
    // without the "f_" prefix are left alone.
    for (QWidget *w : findChildren<QWidget *>()) {
        const QString name = w->objectName();
        if (!name.startsWith(QLatin1String("f_"))) continue;
        const QString text = value(name.mid(2));
        if (auto *m = qobject_cast<QPlainTextEdit *>(w))
            m->setPlainText(withLineBreaks(text));
        else if (auto *e = qobject_cast<QLineEdit *>(w))
            e->setText(text);
    }
}

QString TZEMKVIBF::fieldText(const QString &xField) const {
    const QString name = QLatin1String("f_") + xField;
    if (auto *m = findChild<QPlainTextEdit *>(name)) return m->toPlainText();
    if (auto *e = findChild<QLineEdit *>(name)) return e->text();
    return QString();
}

void TZEMKVIBF::closeEvent(QCloseEvent *event) {
    StoreFormPos(this, m_par, QLatin1String(kFormName));
    QWidget::closeEvent(event);
}
