/*
 * Colours the text of a QTextDocument line by line and turns the coloured document into an HTML
 * page. setStyle fills an ordered list of regular-expression rules and, for some styles, a
 * start/end pair for comments that span lines. highlightBlock, which QSyntaxHighlighter calls for
 * each line, applies the rules in list order, so a later rule overwrites the formats of an earlier
 * one. It then runs the comment pass, which passes block state 1 to the next line while a comment
 * is still open. highlightedHtml reads the formats back from each line's layout and writes each
 * run of equal format as one styled span.
 */
#include "dialogs/syntax_highlighter.h"

#include <QFileInfo>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace {

// Builds a format with the given foreground; bold is set only when asked, so a plain format keeps
// the document's weight, while italic is always set explicitly.
QTextCharFormat charFormat(const QColor &xColour, bool xBold = false, bool xItalic = false) {
    QTextCharFormat f;
    f.setForeground(xColour);
    if (xBold) f.setFontWeight(QFont::Bold);
    f.setFontItalic(xItalic);
    return f;
}

// Rule colours as RGB values, shared by all styles; the HTML export writes them as #rrggbb through
// QColor::name.
const QColor kKeyword(0, 0, 160);
const QColor kString(160, 0, 160);
const QColor kNumber(0, 128, 128);
const QColor kComment(0, 128, 0);
const QColor kTag(128, 0, 0);
const QColor kAttribute(200, 0, 0);
const QColor kSection(0, 0, 200);
const QColor kKey(128, 64, 0);

} // namespace

// m_comment must be set before setStyle, because the style's comment rules copy it when they are
// added; Pascal is also the start index of the editor's style choice.
EditorHighlighter::EditorHighlighter(QTextDocument *parent) : QSyntaxHighlighter(parent) {
    m_comment = charFormat(kComment, false, true);
    setStyle(Pascal);
}

// Each caption's position is its Style value (Html is 0, Catalogue 6), so a combo box index can be
// cast straight to Style.
const QStringList &EditorHighlighter::styleNames() {
    static const QStringList names = {QStringLiteral("HTML"),         QStringLiteral("Javascript"),
                                      QStringLiteral("Web"),          QStringLiteral("Pascal"),
                                      QStringLiteral("SQL"),          QStringLiteral("Nothing"),
                                      QStringLiteral("Katalog / INI")};
    return names;
}

// Only the last suffix counts, lower-cased: "Data.INI" gives Catalogue and "a.tar.sql" gives Sql.
// The catalogue suffixes are ina, ini, par, gst and zize; a name without a suffix gets xDefault.
EditorHighlighter::Style EditorHighlighter::styleForFile(const QString &xFile, Style xDefault) {
    const QString ext = QFileInfo(xFile).suffix().toLower();
    if (ext == QLatin1String("ina") || ext == QLatin1String("ini") || ext == QLatin1String("par") ||
        ext == QLatin1String("gst") || ext == QLatin1String("zize"))
        return Catalogue;
    if (ext == QLatin1String("htm") || ext == QLatin1String("html")) return Html;
    if (ext == QLatin1String("js")) return JavaScript;
    if (ext == QLatin1String("pas") || ext == QLatin1String("dpr")) return Pascal;
    if (ext == QLatin1String("sql")) return Sql;
    return xDefault;
}

// Appends a rule; its position in m_rules decides precedence, since highlightBlock applies the
// rules in order and a later format overwrites an earlier one.
void EditorHighlighter::add(const QString &xPattern, const QTextCharFormat &xFormat,
                            QRegularExpression::PatternOptions xOptions) {
    m_rules.append({QRegularExpression(xPattern, xOptions), xFormat});
}

// Joins the words into one alternation between word boundaries: {"if","do"} becomes \b(if|do)\b,
// so "done" stays plain. Case-insensitive styles also colour "BEGIN" or "Select". The words go in
// unescaped, so they must not hold regex metacharacters.
void EditorHighlighter::addKeywords(const QStringList &xWords, const QTextCharFormat &xFormat,
                                    bool xCaseSensitive) {
    add(QStringLiteral("\\b(") + xWords.join(u'|') + QStringLiteral(")\\b"), xFormat,
        xCaseSensitive ? QRegularExpression::NoPatternOption
                       : QRegularExpression::CaseInsensitiveOption);
}

// Replaces all rules at once and rehighlights the whole document. The comment pair is cleared
// first, so a style without block comments (Catalogue, Nothing) leaves it empty, and
// highlightBlock then skips the multi-line pass.
void EditorHighlighter::setStyle(Style xStyle) {
    m_style = xStyle;
    m_rules.clear();
    m_commentStart = m_commentEnd = QRegularExpression();
    const QTextCharFormat keyword = charFormat(kKeyword, true);
    const QTextCharFormat number = charFormat(kNumber);
    const QTextCharFormat string = charFormat(kString);
    // Markup rules: tags, attribute names directly before '=', quoted values and entities
    // (coloured like numbers), with <!-- --> as the block comment.
    const auto markup = [&] {
        add(QStringLiteral("</?[A-Za-z][A-Za-z0-9:-]*|/?>"), charFormat(kTag, true));
        add(QStringLiteral("\\b[A-Za-z-]+(?==)"), charFormat(kAttribute));
        add(QStringLiteral("\"[^\"]*\"|'[^']*'"), string);
        add(QStringLiteral("&[A-Za-z#0-9]+;"), number);
        m_commentStart = QRegularExpression(QStringLiteral("<!--"));
        m_commentEnd = QRegularExpression(QStringLiteral("-->"));
    };
    const auto script = [&] {
        addKeywords({"break",      "case",   "catch",    "class", "const",  "continue",
                     "default",    "delete", "do",       "else",  "export", "false",
                     "finally",    "for",    "function", "if",    "import", "in",
                     "instanceof", "let",    "new",      "null",  "return", "switch",
                     "this",       "throw",  "true",     "try",   "typeof", "undefined",
                     "var",        "void",   "while",    "with",  "yield"},
                    keyword, true);
        add(QStringLiteral("\\b[0-9]+(\\.[0-9]+)?\\b"), number);
        add(QStringLiteral("\"(\\\\.|[^\"\\\\])*\"|'(\\\\.|[^'\\\\])*'|`[^`]*`"), string);
        add(QStringLiteral("//.*$"), m_comment);
        m_commentStart = QRegularExpression(QStringLiteral("/\\*"));
        m_commentEnd = QRegularExpression(QStringLiteral("\\*/"));
    };
    switch (xStyle) {
    case Html:
        markup();
        break;
    case JavaScript:
        script();
        break;
    case Web:
        script();
        markup();
        break;
    case Pascal:
        addKeywords({"and",         "array",      "begin",
                     "case",        "class",      "const",
                     "constructor", "destructor", "div",
                     "do",          "downto",     "else",
                     "end",         "except",     "exit",
                     "file",        "finally",    "for",
                     "function",    "if",         "implementation",
                     "in",          "inherited",  "interface",
                     "mod",         "nil",        "not",
                     "object",      "of",         "or",
                     "private",     "procedure",  "program",
                     "property",    "protected",  "public",
                     "published",   "record",     "repeat",
                     "set",         "shl",        "shr",
                     "string",      "then",       "to",
                     "try",         "type",       "unit",
                     "until",       "uses",       "var",
                     "while",       "with",       "xor"},
                    keyword, false);
        // Pascal numbers include hexadecimal literals with a leading $, such as $FF.
        add(QStringLiteral("\\$[0-9A-Fa-f]+|\\b[0-9]+(\\.[0-9]+)?\\b"), number);
        add(QStringLiteral("'[^']*'"), string);
        add(QStringLiteral("//.*$"), m_comment);
        // Brace comments and (* *) comments both span lines; because each side is one alternation,
        // either end closes either start.
        m_commentStart = QRegularExpression(QStringLiteral("\\{|\\(\\*"));
        m_commentEnd = QRegularExpression(QStringLiteral("\\}|\\*\\)"));
        break;
    case Sql:
        addKeywords({"add",    "all",    "alter",  "and",   "as",       "asc",    "between",
                     "by",     "create", "delete", "desc",  "distinct", "drop",   "exists",
                     "from",   "group",  "having", "in",    "index",    "inner",  "insert",
                     "into",   "is",     "join",   "left",  "like",     "not",    "null",
                     "on",     "or",     "order",  "outer", "primary",  "key",    "right",
                     "select", "set",    "table",  "union", "update",   "values", "view",
                     "where"},
                    keyword, false);
        add(QStringLiteral("\\b[0-9]+(\\.[0-9]+)?\\b"), number);
        add(QStringLiteral("'[^']*'"), string);
        add(QStringLiteral("--.*$"), m_comment);
        m_commentStart = QRegularExpression(QStringLiteral("/\\*"));
        m_commentEnd = QRegularExpression(QStringLiteral("\\*/"));
        break;
    case Catalogue:
        // The code at the start of a catalogue line ("TB Tätigkeit ..."),
        // the key of an INI line, the value's numbers, the hint after "»",
        // sections and comments last so that they win.
        add(QStringLiteral("^[^\\s=;\\[]+(?= )"), charFormat(kKeyword, true));
        // An INI key runs from the line start up to the first '=' and holds no ';' or '['; in
        // "Name=12.5;" it colours "Name".
        add(QStringLiteral("^[^=;\\[]+(?==)"), charFormat(kKey, true));
        // A number directly after '=' that ends at ';', ',' or the line end: "Wert=12.5;" colours
        // "12.5", and "x=1,5" colours "1,5" as one number with a decimal comma.
        add(QStringLiteral("(?<==)[-+]?[0-9]+([.,][0-9]+)?(?=;|,|$)"), number);
        // The hint runs from "»" to the line end, in italics.
        add(QStringLiteral("».*$"), charFormat(kString, false, true));
        add(QStringLiteral("^\\s*\\[[^\\]]*\\]"), charFormat(kSection, true));
        add(QStringLiteral("^\\s*(;|//).*$"), m_comment);
        break;
    case Nothing:
        break;
    }
    rehighlight();
}

// Each rule is searched across the whole line, and zero-length matches are skipped.
void EditorHighlighter::highlightBlock(const QString &text) {
    for (const Rule &rule : std::as_const(m_rules)) {
        auto it = rule.pattern.globalMatch(text);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            if (m.capturedLength() > 0)
                setFormat(int(m.capturedStart()), int(m.capturedLength()), rule.format);
        }
    }
    // State 0 is set before the comment pass, so a line reports 1 only when its own comment stays
    // open. When this state changes, QSyntaxHighlighter also rehighlights the next line.
    setCurrentBlockState(0);
    if (m_commentStart.pattern().isEmpty()) return;
    multiLineComment(text, m_commentStart, m_commentEnd);
}

void EditorHighlighter::multiLineComment(const QString &text, const QRegularExpression &xStart,
                                         const QRegularExpression &xEnd) {
    // A line that follows an open comment starts inside it, at 0. In Pascal, "a { b } c" finds '{'
    // at 2 and the '}' match ends at 7, so positions 2 to 6 (length 5) get the comment format and
    // the next start is searched from 7. Without an end, the rest of the line is formatted and
    // state 1 is passed on.
    qsizetype start = previousBlockState() == 1 ? 0 : text.indexOf(xStart);
    while (start >= 0) {
        const QRegularExpressionMatch end = xEnd.match(text, start);
        qsizetype length;
        if (!end.hasMatch()) {
            setCurrentBlockState(1);
            length = text.size() - start;
        } else {
            length = end.capturedEnd() - start;
        }
        setFormat(int(start), int(length), m_comment);
        // Searching again after the comment lets several comments share a line; the minimum step
        // of 1 keeps the loop moving if a length were 0.
        start = text.indexOf(xStart, start + std::max<qsizetype>(length, 1));
    }
}

// Each line's formats come from its layout's format ranges, where the highlighter stores them.
// Characters outside every range keep a default format and are written as plain text.
QString highlightedHtml(QTextDocument *xDocument, const QString &xTitle) {
    QString html = QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
                                  "<title>") +
                   xTitle.toHtmlEscaped() +
                   QStringLiteral("</title>\n</head>\n<body>\n<pre style=\"font-family: "
                                  "monospace\">");
    for (QTextBlock block = xDocument->begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        // The colour of every character, the highlighter's over the text's.
        QList<QTextCharFormat> formats(text.size());
        // Ranges are clipped to the line length, so a range reaching past the text cannot write
        // outside formats.
        for (const QTextLayout::FormatRange &r : block.layout()->formats())
            for (int i = r.start; i < r.start + r.length && i < text.size(); ++i)
                formats[i] = r.format;
        // Consecutive characters with equal formats form one run and one span. In Pascal, "begin
        // x" gives a bold blue run "begin" and a plain run " x".
        int i = 0;
        while (i < text.size()) {
            int j = i + 1;
            while (j < text.size() && formats.at(j) == formats.at(i))
                ++j;
            const QString part = text.mid(i, j - i).toHtmlEscaped();
            const QTextCharFormat &f = formats.at(i);
            // A run with no foreground brush, normal weight and no italic is written without a
            // span.
            if (f.foreground().style() == Qt::NoBrush && f.fontWeight() != QFont::Bold &&
                !f.fontItalic()) {
                html += part;
            } else {
                QString css;
                if (f.foreground().style() != Qt::NoBrush)
                    css += QStringLiteral("color:") + f.foreground().color().name() + u';';
                if (f.fontWeight() == QFont::Bold) css += QStringLiteral("font-weight:bold;");
                if (f.fontItalic()) css += QStringLiteral("font-style:italic;");
                html += QStringLiteral("<span style=\"") + css + QStringLiteral("\">") + part +
                        QStringLiteral("</span>");
            }
            i = j;
        }
        // Lines are joined by a newline inside the pre element, with none after the last line.
        if (block.next().isValid()) html += u'\n';
    }
    html += QStringLiteral("</pre>\n</body>\n</html>\n");
    return html;
}
