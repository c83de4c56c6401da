// Text helpers: trimming, field texts, line lists, name/value lines, hex.
#include "common/text_utils.h"

#include "common/cell_text.h"
#include "common/numbers.h"
#include "common/system_format.h"

namespace {

// Only the space character counts as a blank in every trim here; tabs and other white space are
// kept.
const QChar kBlank = QLatin1Char(' ');
const QChar kCr = QLatin1Char('\r');
const QChar kLf = QLatin1Char('\n');

bool isBlankLine(const QString &line) {
    return TrimBlanks(line).isEmpty();
}

// Position of the first "=", -1 when none.
qsizetype nameEnd(const QString &line) {
    // The first "=" ends the name, so a value may itself contain "=" but a name cannot.
    return line.indexOf(QLatin1Char('='));
}

} // namespace

// --- Basic text operations -------------------------------------------------

QString TrimBlanks(const QString &xText) {
    // Two indices close in from both ends, and mid is called once. Example: "  ab " gives first 2
    // and last 4, so "ab". An all-blank text makes first meet last and gives the empty text.
    qsizetype first = 0;
    qsizetype last = xText.size();
    while (first < last && xText.at(first) == kBlank)
        ++first;
    while (last > first && xText.at(last - 1) == kBlank)
        --last;
    return xText.mid(first, last - first);
}

QString StripLeading(const QString &xText, QChar xCh) {
    qsizetype first = 0;
    while (first < xText.size() && xText.at(first) == xCh)
        ++first;
    return xText.mid(first);
}

QString StripTrailing(const QString &xText, QChar xCh) {
    qsizetype last = xText.size();
    while (last > 0 && xText.at(last - 1) == xCh)
        --last;
    return xText.left(last);
}

// QString::left/right return the whole text for a negative count; here a
// negative count means no characters.
QString LeftText(const QString &xText, int xN) {
    return xN <= 0 ? QString() : xText.left(xN);
}

QString RightText(const QString &xText, int xN) {
    return xN <= 0 ? QString() : xText.right(xN);
}

QString CharString(QChar xCh, int xN) {
    return xN <= 0 ? QString() : QString(xN, xCh);
}

QString PadLeftChar(const QString &xText, QChar xCh, int xN) {
    // Never cuts a text: ("7", '0', 2) gives "07", while "123" stays as it is.
    return xText.size() >= xN ? xText : CharString(xCh, xN - int(xText.size())) + xText;
}

QString Blanks(int xN) {
    return CharString(kBlank, xN);
}

QString AddBackslash(const QString &xPath) {
    // An empty path stays empty rather than becoming "/".
    if (xPath.isEmpty() || xPath.endsWith(QLatin1Char('/'))) return xPath;
    return xPath + QLatin1Char('/');
}

QString DelBackslash(const QString &xPath) {
    // Removes one trailing slash only: "a//" gives "a/".
    return xPath.endsWith(QLatin1Char('/')) ? xPath.chopped(1) : xPath;
}

// Takes the part before the first separator out of xText, the separator too. For "a,b,c" it
// returns "a" and leaves "b,c". Without a separator the whole text is returned and xText is
// emptied.
QString SplitFirst(QString &xText, QChar xSep) {
    const qsizetype pos = xText.indexOf(xSep);
    if (pos < 0) {
        QString all = xText;
        xText.clear();
        return all;
    }
    QString first = xText.left(pos);
    xText.remove(0, pos + 1);
    return first;
}

// Fields count from 0, and the last field runs to the end of the text. Example: ("a;b;c", ';', 1)
// skips one separator, so start is 2 and end is 3, giving "b". A number past the last separator
// gives the empty text.
QString GetFeld(const QString &xText, QChar xSep, int xNr) {
    if (xNr < 0) return QString();
    qsizetype start = 0;
    for (int i = 0; i < xNr; ++i) {
        const qsizetype pos = xText.indexOf(xSep, start);
        if (pos < 0) return QString();
        start = pos + 1;
    }
    const qsizetype end = xText.indexOf(xSep, start);
    return xText.mid(start, end < 0 ? -1 : end - start);
}

int PosFrom(const QString &xPart, const QString &xText, int xStart) {
    if (xPart.isEmpty() || xStart < 1) return 0;
    // Positions count from 1, and not found gives 0 because -1 + 1 is 0. Example: ("b", "abcb", 3)
    // searches from index 2, finds index 3 and returns 4.
    return int(xText.indexOf(xPart, xStart - 1) + 1);
}

void ReplaceAll(QString &xText, const QString &xOld, const QString &xNew) {
    if (xOld.isEmpty() || xOld == xNew) return;
    // Restarting from the beginning would never end when the new text holds
    // the old one; then the result of replacing after the insertion is the
    // only one that exists.
    if (xNew.contains(xOld)) {
        ReplaceAllAfter(xText, xOld, xNew);
        return;
    }
    // Restarting at the text start finds the same next occurrence as
    // restarting just before the replaced part: nothing earlier changed.
    qsizetype pos = xText.indexOf(xOld);
    while (pos >= 0) {
        xText.replace(pos, xOld.size(), xNew);
        // The search restarts before the inserted text, so an occurrence formed with the
        // characters before it is found too. Example: old "ab", new "b" on "aab". The match at 1
        // gives "ab", the search restarts at 0 and then gives "b".
        pos = xText.indexOf(xOld, qMax<qsizetype>(0, pos - xOld.size() + 1));
    }
}

void ReplaceAllAfter(QString &xText, const QString &xOld, const QString &xNew) {
    if (xOld.isEmpty() || xOld == xNew) return;
    // One pass, and the inserted text is never searched again: old "ab", new "b" on "aab" gives
    // "ab".
    xText.replace(xOld, xNew);
}

QChar LastChar(const QString &xText) {
    return xText.isEmpty() ? QChar() : xText.back();
}

QString DelLastChar(const QString &xText) {
    return xText.isEmpty() ? xText : xText.chopped(1);
}

// --- Separated texts -------------------------------------------------------

void SplitText(QStringList &xList, const QString &xText, QChar xSep) {
    // Appends to xList rather than replacing it. An empty text adds nothing, where split would add
    // one empty item.
    if (xText.isEmpty()) return;
    xList += xText.split(xSep);
}

QString JoinText(const QStringList &xList, QChar xSep) {
    return xList.join(xSep);
}

QString TextBefore(const QString &xText, QChar xSep) {
    const qsizetype pos = xText.indexOf(xSep);
    return TrimBlanks(pos < 0 ? xText : xText.left(pos));
}

QString TextAfterLast(const QString &xText, QChar xSep) {
    const qsizetype pos = xText.lastIndexOf(xSep);
    return TrimBlanks(pos < 0 ? xText : xText.mid(pos + 1));
}

// xNr counts separators from 0, and any character of xSeps counts as one. Example: ("a,b;c", ",;",
// 1) stops at the ";" and gives "a,b". With fewer separators the whole text is returned.
QString TextBeforeNth(const QString &xText, const QString &xSeps, int xNr) {
    int seen = 0;
    for (qsizetype i = 0; i < xText.size(); ++i) {
        if (xSeps.contains(xText.at(i))) {
            if (seen == xNr) return xText.left(i);
            ++seen;
        }
    }
    return xText;
}

int CountChar(const QString &xText, QChar xCh) {
    return int(xText.count(xCh));
}

QString FirstChar(const QString &xText) {
    return xText.left(1);
}

QString DropLastChar(const QString &xText) {
    return xText.size() < 2 ? QString() : xText.chopped(1);
}

QString TrimRightChar(const QString &xText, QChar xCh)
{
    // The first character is never stripped, so "xxx" with 'x' gives "x".
    return xText.left(1) + StripTrailing(xText.mid(1), xCh);
}

QString UnQuote(const QString &xText, QChar xCh) {
    qsizetype first = 0;
    // At most one quote comes off each end. A lone quote character gives the empty text.
    qsizetype last = xText.size();
    if (first < last && xText.at(first) == xCh) ++first;
    if (first < last && xText.at(last - 1) == xCh) --last;
    return xText.mid(first, last - first);
}

QString CutComment(const QString &xText) {
    // Everything from the first apostrophe on is a comment, even inside quotes.
    const qsizetype pos = xText.indexOf(QLatin1Char('\''));
    return StripTrailing(pos < 0 ? xText : xText.left(pos), kBlank);
}

// CR becomes the stored break U+0006, a tab becomes a blank and LF is dropped, then trailing
// breaks go. Example: "a\r\n\r\n" becomes "a" plus two U+0006, then "a".
QString ZellText(const QString &xText) {
    QString cell;
    cell.reserve(xText.size());
    for (QChar c : xText) {
        if (c == kCr)
            cell += QChar(6);
        else if (c == QLatin1Char('\t'))
            cell += kBlank;
        else if (c != kLf)
            cell += c;
    }
    return TrimRightChar(cell, QChar(6));
}

QString storedCellText(const QString &xText) {
    // CR LF and a lone LF are both turned into CR first. ZellText alone would drop a lone LF and
    // lose that break.
    QString text = xText;
    text.replace(QLatin1String("\r\n"), QLatin1String("\r"));
    text.replace(kLf, kCr);
    return ZellText(text);
}

QString shownCellText(const QString &xText) {
    // Without a stored break the text is returned as it is, with no copy.
    if (!xText.contains(QChar(6))) return xText;
    QString text = xText;
    text.replace(QChar(6), kLf);
    return text;
}

QString CrToChar(const QString &xText, QChar xCh) {
    QString text = xText;
    // LF goes first, so CR LF gives one xCh, while a lone LF gives nothing.
    text.remove(kLf);
    text.replace(kCr, xCh);
    return text;
}

// Returns the whole item that holds the key, bounded by the delimiters around it, and prefers a
// key that starts an item. Example: ("x=1;key=2;y", "key", ";") finds ";key" at 3, so keyPos is 4.
// The last ";" at or before 3 is at 3, so start is 4, and the next ";" is at 9, which gives
// "key=2". With an empty delimiter the whole text is the item.
QString DelimitedItem(const QString &xText, const QString &xKey, const QString &xDelim) {
    if (xDelim.isEmpty()) return xText.contains(xKey) ? xText : QString();
    // Prefer the key right after a delimiter, i.e. at the start of an item.
    qsizetype keyPos = xText.indexOf(xDelim.back() + xKey);
    if (keyPos >= 0)
        ++keyPos;
    else
        keyPos = xText.indexOf(xKey);
    if (keyPos < 0) return QString();
    qsizetype start = 0;
    const qsizetype delimBefore = keyPos - xDelim.size();
    if (delimBefore >= 0) {
        const qsizetype pos = xText.lastIndexOf(xDelim, delimBefore);
        if (pos >= 0) start = pos + xDelim.size();
    }
    const qsizetype end = xText.indexOf(xDelim, keyPos);
    return xText.mid(start, end < 0 ? -1 : end - start);
}

void SetFeld(QString &xText, const QString &xWert, QChar xSep, int xNr) {
    if (xNr < 0) return;
    const int count = CountChar(xText, xSep);
    QString prefix;
    if (xNr > 0) {
        if (count < xNr)
            prefix = xText + CharString(xSep, xNr - count);
        else
            prefix = TextBeforeNth(xText, QString(xSep), xNr - 1) + xSep;
    }
    QString suffix;
    if (xNr < count) {
        const QString rest = xText.mid(prefix.size());
        suffix = rest.mid(rest.indexOf(xSep));
    }
    xText = prefix + xWert + suffix;
}

// --- Line lists ------------------------------------------------------------

void CleanLines(QStringList &xList) {
    // Drops lines that start with ".", cuts comments, trims blanks, then drops what is empty.
    QStringList kept;
    kept.reserve(xList.size());
    for (const QString &line : std::as_const(xList)) {
        if (line.startsWith(QLatin1Char('.'))) continue;
        const QString text = TrimBlanks(CutComment(line));
        if (!text.isEmpty()) kept += text;
    }
    xList = kept;
}

void TrimEndLines(QStringList &xList) {
    // Trailing lines go while they are blank or, after trimming, start with the character 0x1A or
    // an LF.
    while (!xList.isEmpty()) {
        const QString text = TrimBlanks(xList.constLast());
        if (!text.isEmpty() && text.front() != QChar(0x1A) && text.front() != kLf) break;
        xList.removeLast();
    }
}

void DelEmptyLines(QStringList &xList) {
    QStringList kept;
    kept.reserve(xList.size());
    for (QString line : std::as_const(xList)) {
        // CR and LF inside kept lines are removed as well.
        line.remove(kCr);
        line.remove(kLf);
        if (!isBlankLine(line)) kept += line;
    }
    xList = kept;
}

int CountUsedLines(const QStringList &xList) {
    // The count of lines up to the last non-blank one; 0 when every line is blank.
    for (qsizetype i = xList.size(); i > 0; --i) {
        if (!isBlankLine(xList.at(i - 1))) return int(i);
    }
    return 0;
}

int IndexOfPrefix(const QStringList &xList, const QString &xPrefix) {
    // An empty prefix matches nothing, rather than the first line.
    if (xPrefix.isEmpty()) return -1;
    for (qsizetype i = 0; i < xList.size(); ++i) {
        if (xList.at(i).startsWith(xPrefix)) return int(i);
    }
    return -1;
}

// Columns are matched by name, ignoring case, and the first equal old name wins. A new column
// without an old one stays empty, and the result starts with the new title. Example: old "A;B",
// new "B;C", row "1;2" gives "2;".
void RemapColumns(QStringList &xList, const QString &xTitel, QChar xSep, const QString &xNeuTitel) {
    qsizetype firstRow = 0;
    QString oldTitle = xTitel;
    if (oldTitle.isEmpty() && !xList.isEmpty()) {
        oldTitle = xList.constFirst();
        firstRow = 1;
    }
    const QStringList oldNames = oldTitle.split(xSep);
    const QStringList newNames = xNeuTitel.split(xSep);
    // For every new column, the old column it comes from (-1: none).
    QList<qsizetype> source;
    source.reserve(newNames.size());
    for (const QString &name : newNames) {
        qsizetype found = -1;
        for (qsizetype i = 0; i < oldNames.size() && found < 0; ++i) {
            if (oldNames.at(i).compare(name, Qt::CaseInsensitive) == 0) found = i;
        }
        source += found;
    }
    QStringList result{xNeuTitel};
    result.reserve(xList.size() - firstRow + 1);
    for (qsizetype row = firstRow; row < xList.size(); ++row) {
        const QStringList fields = xList.at(row).split(xSep);
        QStringList out;
        out.reserve(source.size());
        for (qsizetype col : std::as_const(source))
            out += (col >= 0 && col < fields.size()) ? fields.at(col) : QString();
        result += out.join(xSep);
    }
    xList = result;
}

// --- Name and value lines --------------------------------------------------

int IndexOfName(const QStringList &xList, const QString &xName) {
    // Names are compared as they stand, not trimmed, and the first match is taken. Lines without
    // "=" never match.
    for (qsizetype i = 0; i < xList.size(); ++i) {
        const QString &line = xList.at(i);
        const qsizetype end = nameEnd(line);
        if (end >= 0 && QStringView(line).left(end).compare(xName, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

QString ValueOf(const QStringList &xList, const QString &xName) {
    const int index = IndexOfName(xList, xName);
    if (index < 0) return QString();
    const QString &line = xList.at(index);
    return line.mid(nameEnd(line) + 1);
}

void SetValueOf(QStringList &xList, const QString &xName, const QString &xValue) {
    const int index = IndexOfName(xList, xName);
    if (index < 0) {
        xList += xName + QLatin1Char('=') + xValue;
        return;
    }
    // The line keeps its own spelling of the name; only the value changes.
    QString &line = xList[index];
    line = line.left(nameEnd(line) + 1) + xValue;
}

void SplitNameValue(const QString &xLine, QString &xName, QString &xValue) {
    const qsizetype end = nameEnd(xLine);
    xName = end < 0 ? QString() : xLine.left(end);
    // Without "=" the whole line becomes the value here, whereas SplitNameValueB leaves both empty
    // and returns false.
    xValue = end < 0 ? xLine : xLine.mid(end + 1);
}

bool SplitNameValueB(const QString &xLine, QString &xName, QString &xValue) {
    const qsizetype end = nameEnd(xLine);
    xName = end < 0 ? QString() : xLine.left(end);
    xValue = end < 0 ? QString() : xLine.mid(end + 1);
    return end >= 0;
}

void AddToValue(QStringList &xList, const QString &xName, double xWert) {
    const double sum = StrToFloatAny(ValueOf(xList, xName)) + xWert;
    // The sum is written back with the system decimal separator, as a new line when the name is
    // missing.
    SetValueOf(xList, xName, generalFloatText(sum, SystemFormat::instance().decimalSeparator()));
}

void AddValues(const QString &xText, QStringList &xList) {
    QString text = xText;
    // CR is removed first, so lines ended by CR LF or by LF split alike.
    text.remove(kCr);
    const QStringList lines = text.split(kLf);
    for (const QString &line : lines) {
        QString name;
        QString value;
        // A line without "=" names nothing to add to.
        if (SplitNameValueB(line, name, value)) AddToValue(xList, name, StrToFloatAny(value));
    }
}

// Negative values lower the sum but get no line of their own. Example: "a=1" and "b=3" give a=25
// and b=75, each line ended by CR LF.
QString PercentValues(const QStringList &xList, int xDez) {
    QStringList names;
    QList<double> values;
    double sum = 0;
    for (const QString &line : xList) {
        QString name;
        QString value;
        SplitNameValueB(line, name, value);
        names += name;
        values += StrToFloatAny(value);
        sum += values.constLast();
    }
    QString result;
    // Positive values can only sum to 0 together with negative ones; there
    // is no share to give then.
    if (sum == 0) return result;
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (values.at(i) > 0)
            result += names.at(i) + QLatin1Char('=') +
                      FloatToStrDez(xDez, values.at(i) / sum * 100) + QLatin1String("\r\n");
    }
    return result;
}

// --- Hexadecimal -----------------------------------------------------------

int HexCharValue(QChar xCh) {
    // Upper-case digits only; any other character counts as 0.
    const qsizetype pos = QStringLiteral("0123456789ABCDEF").indexOf(xCh);
    return pos < 0 ? 0 : int(pos);
}

int HexByteValue(const QString &xText) {
    // The text is padded with "00" and the last two characters are taken: "F" gives "0F", which is
    // 15.
    const QString pair = RightText(QStringLiteral("00") + xText, 2);
    return 16 * HexCharValue(pair.at(0)) + HexCharValue(pair.at(1));
}

QString TextToHex(const QString &xText) {
    QString hex;
    hex.reserve(xText.size() * 2);
    for (QChar c : xText)
        hex += PadLeftChar(QString::number(c.unicode(), 16).toUpper(), QLatin1Char('0'), 2);
    return hex;
}

QString HexToText(const QString &xText) {
    QString text;
    text.reserve(xText.size() / 2);
    // Pairs are read in order, and a final odd digit is ignored.
    for (qsizetype i = 0; i + 1 < xText.size(); i += 2)
        text += QChar(HexByteValue(xText.mid(i, 2)));
    return text;
}
