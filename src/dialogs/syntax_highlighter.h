// The syntax colouring of the text editor: one highlighter with the styles
// of its style choice (HTML, JavaScript, web pages, Pascal, SQL), one for
// the suite's catalogue and INI files (sections, keys, codes, comments,
// the "»" hints) and none; and the coloured text as HTML, for the export
// and the clipboard.
#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

class QTextDocument;

class EditorHighlighter : public QSyntaxHighlighter {
    Q_OBJECT
public:
    enum Style { Html, JavaScript, Web, Pascal, Sql, Nothing, Catalogue };

    explicit EditorHighlighter(QTextDocument *parent);

    // The captions of the style choice, in the order of Style.
    static const QStringList &styleNames();
    // The style that suits a file by its extension (.ina/.ini: Catalogue,
    // .htm/.html: Html, .js: JavaScript, .pas/.dpr: Pascal, .sql: Sql);
    // xDefault for any other.
    static Style styleForFile(const QString &xFile, Style xDefault);

    void setStyle(Style xStyle);
    Style style() const { return m_style; }

protected:
    void highlightBlock(const QString &text) override;

private:
    struct Rule {
        QRegularExpression pattern;
        QTextCharFormat format;
    };
    void addKeywords(const QStringList &xWords, const QTextCharFormat &xFormat,
                     bool xCaseSensitive);
    void add(const QString &xPattern, const QTextCharFormat &xFormat,
             QRegularExpression::PatternOptions xOptions = QRegularExpression::NoPatternOption);
    // A comment that may run over lines (state 1 while open).
    void multiLineComment(const QString &text, const QRegularExpression &xStart,
                          const QRegularExpression &xEnd);

    Style m_style = Pascal;
    QList<Rule> m_rules;
    QRegularExpression m_commentStart, m_commentEnd;
    QTextCharFormat m_comment;
};

// The document as HTML with the colours its highlighter gave it (character
// formats of the text and the highlighter's formats of each line).
QString highlightedHtml(QTextDocument *xDocument, const QString &xTitle);
