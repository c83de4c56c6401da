// Text helpers every module uses: trimming, separated field texts, line lists,
// 'name=value' lines and hexadecimal. Positions count from 1, fields from 0;
// "blank" means the space character only, so tabs and line breaks survive trims.
#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

// --- Basic text operations -------------------------------------------------

// The text without leading and trailing spaces (tabs, CR and LF are kept).
QString TrimBlanks(const QString &xText);
// The text without xCh repeated at its start / at its end.
QString StripLeading(const QString &xText, QChar xCh);
QString StripTrailing(const QString &xText, QChar xCh);
// The first / last n characters; the whole text when it is shorter.
QString LeftText(const QString &xText, int xN);
QString RightText(const QString &xText, int xN);
// n copies of xCh (none for n <= 0).
QString CharString(QChar xCh, int xN);
// xCh prepended until the text has at least n characters.
QString PadLeftChar(const QString &xText, QChar xCh, int xN);
// n spaces.
QString Blanks(int xN);
// Directory values end in "/": one is added when missing (an empty path stays
// empty) / a trailing one is removed.
QString AddBackslash(const QString &xPath);
QString DelBackslash(const QString &xPath);
// The part before the first separator; xText keeps what follows it. Without a
// separator the whole text is returned and xText becomes empty.
QString SplitFirst(QString &xText, QChar xSep);
// Field xNr (from 0) of a separated text, or the empty text.
QString GetFeld(const QString &xText, QChar xSep, int xNr);
// Position (from 1) of the first occurrence of xPart at or after xStart, 0 when none.
int PosFrom(const QString &xPart, const QString &xText, int xStart);
// Every occurrence of xOld replaced by xNew, searching again from the start
// after each replacement (xNew must not contain xOld; use ReplaceAllAfter then).
void ReplaceAll(QString &xText, const QString &xOld, const QString &xNew);
// Every occurrence replaced, the search going on after the inserted text.
void ReplaceAllAfter(QString &xText, const QString &xOld, const QString &xNew);
// The last character (a null QChar for an empty text) / the text without it.
QChar LastChar(const QString &xText);
QString DelLastChar(const QString &xText);

// --- Separated texts -------------------------------------------------------

// Appends one line per field of xText (the list is not cleared); an empty text
// appends nothing, 'a;;b;' appends 'a', '', 'b', ''.
void SplitText(QStringList &xList, const QString &xText, QChar xSep);
// The lines joined with xSep.
QString JoinText(const QStringList &xList, QChar xSep);
// The part before the first / after the last separator, blanks trimmed;
// without separator the whole text, trimmed.
QString TextBefore(const QString &xText, QChar xSep);
QString TextAfterLast(const QString &xText, QChar xSep);
// The text before occurrence xNr (from 0) of any character of xSeps; the whole
// text when there are fewer occurrences.
QString TextBeforeNth(const QString &xText, const QString &xSeps, int xNr);
int CountChar(const QString &xText, QChar xCh);
// The first character as a text; empty for an empty text.
QString FirstChar(const QString &xText);
// The text without its last character; empty for texts shorter than 2.
QString DropLastChar(const QString &xText);
// Trailing xCh removed, never the first character of the text.
QString TrimRightChar(const QString &xText, QChar xCh);
// One xCh removed at the start and one at the end, each only where present.
QString UnQuote(const QString &xText, QChar xCh);
// The part before the first "'", trailing blanks removed.
QString CutComment(const QString &xText);
// A multi-line text fit for one grid cell or stored field: CR -> U+0006, LF
// removed, tab -> space, trailing U+0006 removed (never the first character).
QString ZellText(const QString &xText);
// Every CR replaced by xCh, every LF removed.
QString CrToChar(const QString &xText, QChar xCh);
// The item between two xDelim (or text start/end) that holds the last
// character of xDelim followed by xKey, else the first xKey; empty when none.
QString DelimitedItem(const QString &xText, const QString &xKey, const QString &xDelim);
// Replaces field xNr (from 0) of a separated text, creating missing fields.
void SetFeld(QString &xText, const QString &xWert, QChar xSep, int xNr);

// --- Line lists ------------------------------------------------------------

// The comment convention of parameter texts: lines starting with "." are
// dropped, the others cut at "'", trimmed and dropped when empty.
void CleanLines(QStringList &xList);
// Deletes trailing lines that are blank or whose trimmed text begins with
// U+001A (end-of-file mark) or a line feed.
void TrimEndLines(QStringList &xList);
// Removes CR and LF inside every line and drops blank lines.
void DelEmptyLines(QStringList &xList);
// The number of lines up to and including the last non-blank one.
int CountUsedLines(const QStringList &xList);
// Index of the first line beginning with xPrefix (case-sensitive), -1 when none
// or when the list or the prefix is empty.
int IndexOfPrefix(const QStringList &xList, const QString &xPrefix);
// Rewrites a separated table into the column order of xNeuTitel (names matched
// ignoring case); the old titles are xTitel or, when empty, the first line.
void RemapColumns(QStringList &xList, const QString &xTitel, QChar xSep, const QString &xNeuTitel);

// --- Name and value lines --------------------------------------------------

// Index of the first line whose name (the text before the first "=") equals
// xName ignoring case; -1 when none.
int IndexOfName(const QStringList &xList, const QString &xName);
// The value of the first line named xName; empty when none.
QString ValueOf(const QStringList &xList, const QString &xName);
// Replaces the value of the first line named xName, else appends 'name=value'.
void SetValueOf(QStringList &xList, const QString &xName, const QString &xValue);
// Text before / after the first "="; without "=" the name is empty and the
// value is the whole line.
void SplitNameValue(const QString &xLine, QString &xName, QString &xValue);
// The same, but without "=" both are empty and the result is false.
bool SplitNameValueB(const QString &xLine, QString &xName, QString &xValue);
// Adds xWert to the number stored under xName (created when missing).
void AddToValue(QStringList &xList, const QString &xName, double xWert);
// AddToValue for every 'name=value' line of xText (lines split at CR/LF).
void AddValues(const QString &xText, QStringList &xList);
// 'name=percent' lines (CR LF ended) for every value > 0, as a share of the sum.
QString PercentValues(const QStringList &xList, int xDez);

// --- Hexadecimal -----------------------------------------------------------

// Value of an upper-case hex digit; any other character gives 0.
int HexCharValue(QChar xCh);
// The value of the last two hex digits of "00" + xText.
int HexByteValue(const QString &xText);
// Each character as its code in upper-case hex, at least two digits.
QString TextToHex(const QString &xText);
// Each pair of hex digits as the character with that code.
QString HexToText(const QString &xText);
