/*
 * Reads and writes INI values on the raw text of a file. loadRaw splits the file into lines that
 * each keep the line break that ended them, findSection finds the first section of a name, and
 * splitKey picks the key=value lines inside that range. The readers return the first matching key
 * through profileValue. IniWrite edits or inserts a single line in the same list and joins every
 * line back with its own break before writing the whole file. Each call loads the file again, so
 * no state is kept between calls.
 */
#include "common/ini_file.h"

#include "common/numbers.h"
#include "common/text_file.h"
#include "common/text_utils.h"

#include <QFileInfo>
#include <optional>

namespace {

// Profile functions trim spaces and tabs.
QString trimWs(QStringView s) {
    qsizetype b = 0, e = s.size();
    while (b < e && (s[b] == u' ' || s[b] == u'\t'))
        ++b;
    while (e > b && (s[e - 1] == u' ' || s[e - 1] == u'\t'))
        --e;
    return s.mid(b, e - b).toString();
}

// One physical line of a file with the line break that ended it, so that a
// write can give back every untouched line byte for byte.
struct RawLine {
    QString text;
    QString eol;
};

// Each of "\r\n", "\r" and "\n" ends a line, and "\r\n" is taken as one break: "a\r\nb\nc" gives
// ("a","\r\n"), ("b","\n"), ("c","").
QList<RawLine> splitRaw(const QString &text) {
    QList<RawLine> lines;
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' || c == u'\n') {
            qsizetype len = 1;
            if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n') len = 2;
            lines.append({text.mid(start, i - start), text.mid(i, len)});
            i += len - 1;
            start = i + 1;
        }
    }
    // Text after the last break becomes a line with an empty eol, which IniWrite checks before it
    // appends after it.
    if (start < n) lines.append({text.mid(start), QString()});
    return lines;
}

// The section name of a header line, or nothing.
std::optional<QString> headerName(const QString &line) {
    const QString t = trimWs(line);
    if (!t.startsWith(u'[')) return std::nullopt;
    // A header needs a "]" after the "[", so "[abc" counts as an ordinary line; text after the "]"
    // is ignored, and "[ A ] x" gives "A".
    const qsizetype close = t.indexOf(u']');
    if (close < 0) return std::nullopt;
    return trimWs(QStringView(t).mid(1, close - 1));
}

bool isComment(const QString &line) {
    return trimWs(line).startsWith(u';');
}

// Key and raw value of a 'key=value' line, or nothing.
bool splitKey(const QString &line, QString &key, QString &value) {
    const qsizetype eq = line.indexOf(u'=');
    // A line holding "=" that starts with ";" after blanks is a comment, and a line whose key
    // trims to nothing is skipped; the value is left untrimmed so that profileValue can trim it.
    if (eq < 0 || isComment(line)) return false;
    key = trimWs(QStringView(line).left(eq));
    value = QStringView(line).mid(eq + 1).toString();
    return !key.isEmpty();
}

// Range [begin, end) of the lines of the first section of that name; the
// header is at begin - 1. Empty optional when the section is missing.
std::optional<std::pair<qsizetype, qsizetype>> findSection(const QList<RawLine> &lines,
                                                           const QString &section) {
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const auto name = headerName(lines[i].text);
        if (name && name->compare(section, Qt::CaseInsensitive) == 0) {
            qsizetype end = i + 1;
            // A section ends at the next header or at the end of the file, so a later section with
            // the same name is never searched.
            while (end < lines.size() && !headerName(lines[end].text))
                ++end;
            return std::make_pair(i + 1, end);
        }
    }
    return std::nullopt;
}

QString profileValue(const QString &raw) {
    QString v = trimWs(raw);
    // One pair of matching quotes is removed after trimming: "\"a\"" gives "a", but "\"a'" keeps
    // both quote characters.
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    if (v.size() > kIniMaxValueLength) v.truncate(kIniMaxValueLength);
    return v;
}

QList<RawLine> loadRaw(const QString &file, QString *error = nullptr) {
    // A missing path or a directory gives an empty list, so readers return their default and
    // IniWrite starts a new file.
    if (!QFileInfo(file).isFile()) return {};
    return splitRaw(ReadTextFile(file, error));
}

} // namespace

QString IniReadRaw(const QString &xFile, const QString &xSection, const QString &xKey,
                   const QString &xDefault) {
    const QList<RawLine> lines = loadRaw(xFile);
    const auto range = findSection(lines, xSection);
    if (!range) return xDefault;
    QString key, value;
    for (qsizetype i = range->first; i < range->second; ++i)
        if (splitKey(lines[i].text, key, value) && key.compare(xKey, Qt::CaseInsensitive) == 0)
            return profileValue(value);
    return xDefault;
}

QString IniReadText(const QString &xFile, const QString &xSection, const QString &xKey,
                    const QString &xDefault) {
    QString v = IniReadRaw(xFile, xSection, xKey, xDefault);
    // The apostrophe comment is cut first, then the quotes are removed from the trimmed text, so
    // "\"x\" 'note" can end as x.
    if (v.contains(u'\'')) v = CutComment(v);
    if (v.startsWith(u'"')) v = UnQuote(TrimBlanks(v), u'"');
    return v;
}

int IniReadInt(const QString &xFile, const QString &xSection, const QString &xKey, int xDefault) {
    const QString v = IniReadText(xFile, xSection, xKey, QString());
    // A missing key and an empty value both give xDefault; any other text goes through
    // StrToIntLead.
    return v.isEmpty() ? xDefault : StrToIntLead(v);
}

bool IniWrite(const QString &xFile, const QString &xSection, const QString &xKey,
              const QString &xValue) {
    // A file that exists but cannot be read is never replaced by one that
    // holds nothing but the new key.
    QString readError;
    QList<RawLine> lines = loadRaw(xFile, &readError);
    if (!readError.isEmpty()) return false;
    const QString crlf = QStringLiteral("\r\n");
    const auto range = findSection(lines, xSection);
    if (!range) {
        // When the last line has no break, one is added so that the new header starts on a line of
        // its own; a missing section is always appended at the end with CRLF breaks.
        if (!lines.isEmpty() && lines.last().eol.isEmpty()) lines.last().eol = crlf;
        lines.append({u'[' + xSection + u']', crlf});
        lines.append({xKey + u'=' + xValue, crlf});
    } else {
        bool done = false;
        QString key, value;
        for (qsizetype i = range->first; i < range->second && !done; ++i) {
            if (splitKey(lines[i].text, key, value) &&
                key.compare(xKey, Qt::CaseInsensitive) == 0) {
                // The key keeps its spelling and case as found in the file, without surrounding
                // blanks; everything after the "=" is replaced.
                lines[i].text = key + u'=' + xValue;
                done = true;
            }
        }
        if (!done) {
            // New keys go after the last non-blank line of the section.
            qsizetype at = range->second;
            // For a section with lines "a=1", "", "" followed by the next header, at stops right
            // after "a=1", so the blank lines stay in front of the next header.
            while (at > range->first && trimWs(lines[at - 1].text).isEmpty())
                --at;
            if (at > 0 && lines[at - 1].eol.isEmpty()) lines[at - 1].eol = crlf;
            lines.insert(at, {xKey + u'=' + xValue, crlf});
        }
    }
    QString text;
    for (const RawLine &l : lines)
        text += l.text + l.eol;
    // The whole file is rewritten, and the result is only WriteTextFile's ok flag.
    return WriteTextFile(xFile, text).ok;
}

void ReadIniSection(const QString &xFile, const QString &xSection, QStringList &xList) {
    xList.clear();
    const QList<RawLine> lines = loadRaw(xFile);
    const auto range = findSection(lines, xSection);
    if (!range) return;
    QStringList seen;
    QString key, value;
    for (qsizetype i = range->first; i < range->second; ++i) {
        if (!splitKey(lines[i].text, key, value)) continue;
        // Only the first occurrence of a key is kept, compared ignoring case, which matches what
        // IniReadRaw would return for it.
        if (seen.contains(key, Qt::CaseInsensitive)) continue;
        seen << key;
        xList << key + u'=' + profileValue(value);
    }
}
