/*
 * Helpers for the user interface that compute results without showing anything. RepeatGuard
 * compares each call's sender and time with the last accepted call. PlaceForm turns a work area, a
 * window size and a mode into a top-left corner that is never negative. The link functions read
 * ';'-separated text files of the documentation browsers and resolve 'verb!target' entries against
 * the file's directory. The code functions look codes up in key lists and shape a description's
 * fields by the nearest '!' control line.
 */
#include "common/ui_helpers.h"

#include "common/file_utils.h"
#include "common/installation.h"
#include "common/messages.h"
#include "common/numbers.h"
#include "common/sections.h"
#include "common/text_utils.h"
#include "common/user_dialogs.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <chrono>
#include <cmath>

// --- Repeated clicks -------------------------------------------------------------

qint64 RepeatGuard::steadyMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

RepeatGuard::RepeatGuard(Clock xClock) : m_clock(std::move(xClock)) {}

bool RepeatGuard::isRepeat(const QString &xSender) {
    const qint64 now = m_clock();
    // The window is inclusive and counts from the last accepted call. After an accepted click at
    // 1000, a click from the same sender at 1199 is a repeat and leaves the tick at 1000, while
    // one at 1200 is accepted. A different sender is always accepted and becomes the new
    // reference.
    if (m_hasLast && xSender == m_lastSender && now - m_lastTick <= 199) return true;
    m_hasLast = true;
    m_lastSender = xSender;
    m_lastTick = now;
    return false;
}

// --- Window placement ----------------------------------------------------------------

std::optional<FormPosition> PlaceForm(const PlaceFormArea &xArea, int xMode, int xReserve) {
    if (xMode < 1 || xMode > 10) return std::nullopt;
    const int w = xArea.workWidth;
    const int h = xArea.workHeight - (xReserve > 0 ? xReserve : 0);
    // Halves go to the even neighbour, as every rounding of the system.
    const auto half = [](int v) { return int(std::nearbyint(v / 2.0)); };
    // The lowest top lets the window reach 20 pixels past the usable height, and it is at least 2.
    // Example: work area 1000 x 800, window 300 x 200, no reserve: bottom = 620, centreX =
    // half(700) = 350, centreY = half(620) = 310, right = 1000 - 300 - 1 = 699.
    const int bottom = std::max(h - xArea.formHeight + 20, 2);
    const int centreX = half(w - xArea.formWidth);
    const int centreY = half(bottom);
    const int right = w - xArea.formWidth - 1;
    FormPosition p;
    switch (xMode) {
    case 1:
        p = {centreX, centreY};
        break;
    case 2:
        p = {centreX, 0};
        break;
    case 3:
        p = {centreX, bottom};
        break;
    case 4:
        p = {0, 0};
        break;
    case 5:
        p = {0, centreY};
        break;
    case 6:
        p = {0, bottom};
        break;
    case 7:
        p = {right, 0};
        break;
    case 8:
        p = {right, centreY};
        break;
    case 9:
        p = {right, bottom};
        break;
    default: // at the mouse, but never below the lowest top
        // The mouse position is used but kept no farther right than right and no lower than
        // bottom. The clamp below then keeps the window from going left of or above the work area.
        p = {std::min(xArea.mouseX, right), xArea.mouseY < bottom ? xArea.mouseY : bottom};
        break;
    }
    p.left = std::max(p.left, 0);
    p.top = std::max(p.top, 0);
    return p;
}

// --- Links of the documentation browsers --------------------------------------------

namespace {

// The directory part of a path, ending in "/"; empty when it has none.
QString dirOf(const QString &path) {
    return path.left(path.lastIndexOf(u'/') + 1);
}

QStringList cleanFileLines(const QString &file) {
    QStringList lines = LinesOfText(ReadTextFileBom(file));
    CleanLines(lines);
    return lines;
}

} // namespace

QString AbsPath(const QString &xDir, const QString &xName) {
    return Installation::IsRelPath(xName) ? xDir + xName : xName;
}

QString RelPath(const QString &xBase, const QString &xPath) {
    return xPath.mid(xBase.size());
}

int ReadLinkList(const QString &xFile, int xFeld, QStringList &xList) {
    xList = cleanFileLines(xFile);
    // Lines without '!' keep the whole chosen field. 'open!docs/a.htm' becomes 'docs/a.htm', while
    // 'x!README' and 'x!.profile' become empty because neither has a '.' after its first
    // character.
    for (QString &line : xList) {
        line = GetFeld(line, u';', xFeld);
        const qsizetype bang = line.indexOf(u'!');
        if (bang < 0) continue;
        line = line.mid(bang + 1);
        line.remove(QLatin1String("<DIR>"));
        line.remove(QLatin1String("<dir>"));
        if (line.indexOf(u'.', 1) < 0) line.clear();
    }
    DelEmptyLines(xList);
    return int(xList.size());
}

QString FirstLinkFile(const QString &xFile, QStringList &xList) {
    if (!QFileInfo(xFile).isFile()) return QString();
    // xList acts as a cache. A list filled by an earlier call is used as it is, and the file is
    // read again, always for field 2, only when the list is empty.
    if (xList.isEmpty()) ReadLinkList(xFile, 2, xList);
    // A file without any entry links to nothing, not to its own directory.
    if (xList.isEmpty()) return QString();
    return AbsPath(dirOf(xFile), xList.constFirst());
}

QString LinkTarget(const QString &xCmd, const QString &xDirFile) {
    // The command's words are compared in lower case; the path keeps its
    // case, which matters on a case-sensitive file system.
    const QString lower = xCmd.toLower();
    if (!lower.contains(u'!')) return QString();
    const QString dir = dirOf(xDirFile);
    QString result = xCmd;
    result.replace(QLatin1String("<dir>"), dir, Qt::CaseInsensitive);
    if (QLatin1String("open,bild").contains(lower.left(4)) &&
        !lower.contains(QLatin1String("www"))) {
        // The target is the trimmed text after the first '!', and a target without '/' is taken
        // relative to xDirFile's directory. Example: 'open!a.htm' with '/d/x.txt' gives
        // 'open!/d/a.htm' when that file exists, else the empty text.
        const qsizetype bang = result.indexOf(u'!');
        QString target = TrimBlanks(result.mid(bang + 1));
        if (!target.contains(u'/')) target = dir + target;
        if (!QFileInfo::exists(target)) return QString();
        result = result.left(bang + 1) + target;
    }
    return result;
}

QString ReadLabelFile(const QString &xFile, QStringList &xList) {
    QString labelFile = xFile;
    if (!labelFile.endsWith(QLatin1String("@.txt"), Qt::CaseInsensitive)) {
        const qsizetype dot = labelFile.lastIndexOf(u'.');
        // Only an extension after the last '/' is cut. '/d/a.txt' becomes '/d/a@.txt', but
        // '/d.x/readme' becomes '/d.x/readme@.txt'.
        if (dot > labelFile.lastIndexOf(u'/')) labelFile.truncate(dot);
        labelFile += QLatin1String("@.txt");
    }
    const QStringList lines = cleanFileLines(labelFile);
    xList.clear();
    QStringList labels;
    for (const QString &line : lines) {
        xList << GetFeld(line, u';', 0);
        labels << GetFeld(line, u';', 1);
    }
    return labels.join(u'\r');
}

QString IndexTxtFile(const QString &xHtmlDir, const QString &xBmpDir, int &xMode) {
    const QString html = xHtmlDir + QLatin1String("index.txt");
    const QString bmp = xBmpDir + QLatin1String("index.txt");
    // xMode is both input and output. With 1 the html index wins when it exists. Otherwise the
    // picture index wins and xMode becomes 0. With neither file present, xMode becomes -1 and the
    // html path is still returned.
    if (xMode == 1 && QFileInfo(html).isFile()) return html;
    xMode = 0;
    if (QFileInfo(bmp).isFile()) return bmp;
    xMode = QFileInfo(html).isFile() ? 1 : -1;
    return html;
}

bool OpenMatchingFile(const QString &xDir, const QString &xMask, int xMode, UserDialogs *xDialogs,
                      const std::function<void(const QString &)> &xOpen) {
    QStringList files;
    ListFiles(xDir + xMask, files);
    if (files.isEmpty()) return false;
    if (xMode == 1) {
        int chosen = 0;
        if (files.size() > 1) {
            std::sort(files.begin(), files.end(), [](const QString &a, const QString &b) {
                return a.compare(b, Qt::CaseInsensitive) < 0;
            });
            QStringList shown = files;
            // Captions travel as one ';'-separated text, so a ';' in a file name is shown as ','
            // to keep the entry count right; the real name is opened. Without a dialog object the
            // choice is -1 and nothing opens.
            shown.replaceInStrings(QStringLiteral(";"), QStringLiteral(","));
            chosen = xDialogs ? xDialogs->chooseFromList(shown.join(u';'), -1) : -1;
        }
        if (chosen >= 0 && chosen < files.size() && xOpen) xOpen(xDir + files.at(chosen));
    }
    return true;
}

// --- Codes of work elements ---------------------------------------------------------

QString CodeValue(const QString &xCode, int xNr, const QStringList &xCodeList) {
    const QString code = TrimBlanks(xCode);
    if (code.isEmpty()) return QString();
    return GetFeld(ValueOf(xCodeList, code), u';', xNr);
}

namespace {

// The single digit of a character, 0 for anything else.
int digitOf(const QString &text, qsizetype i) {
    return i < text.size() && text.at(i).isDigit() ? text.at(i).digitValue() : 0;
}

// The fields xFirst to xLast of a ";"-separated text, joined by a blank.
QString fieldRange(const QString &text, int first, int last) {
    QStringList parts;
    for (int i = first; i <= last; ++i)
        parts << GetFeld(text, u';', i);
    return parts.join(u' ');
}

} // namespace

QString CodeDescription(const QString &xCode, const QString &xGroup,
                        const QStringList &xDescriptions) {
    const int codeLine = IndexOfName(xDescriptions, xCode);
    if (codeLine < 0) return QString();
    if (ValueOf(xDescriptions, QStringLiteral("!bes")) == QLatin1String("-")) return QString();
    QString result = ValueOf(xDescriptions, xCode);
    if (result.isEmpty()) return QString();
    QString description = result;
    qsizetype startLine = codeLine;

    if (!xGroup.isEmpty()) {
        // A group block starts at a line that is exactly '[group]'. Failing that, the group may be
        // a name whose value is the text of the block's first line. Without a block, or without a
        // 'code=' line from the block down, the plain value is returned without field selection or
        // cleanup.
        qsizetype block = xDescriptions.indexOf(u'[' + xGroup + u']');
        if (block < 0 && IndexOfName(xDescriptions, xGroup) >= 0) {
            const QString groupLine = ValueOf(xDescriptions, xGroup);
            if (!groupLine.isEmpty()) block = xDescriptions.indexOf(groupLine);
        }
        if (block < 0) return result;
        const QString prefix = xCode + u'=';
        qsizetype found = -1;
        for (qsizetype i = block; i < xDescriptions.size() && found < 0; ++i)
            if (xDescriptions.at(i).startsWith(prefix, Qt::CaseInsensitive)) found = i;
        if (found < 0) return result;
        result = xDescriptions.at(found).mid(prefix.size());
        description = result;
        startLine = found;
    }

    // The nearest "!" line above chooses the fields to show.
    for (qsizetype i = startLine; i >= 0; --i) {
        const QString &line = xDescriptions.at(i);
        if (!line.startsWith(u'!')) continue;
        const qsizetype eq = line.indexOf(u'=');
        const QString v = eq < 0 ? QString() : line.mid(eq + 1);
        // A value starting with '-' is read by StrToIntLead; otherwise only its first character
        // counts, as a digit. With three or more characters, the digit at index 2 ends a range:
        // '!x=1-3' joins fields 1 to 3 with blanks, while '!x=2' gives field 2.
        const int first = v.startsWith(u'-') ? StrToIntLead(v) : digitOf(v, 0);
        if (first < 0) {
            // A negative field switches the description off for this block.
            result.clear();
            description.clear();
        } else {
            result = v.size() < 3 ? GetFeld(result, u';', first)
                                  : fieldRange(result, first, digitOf(v, 2));
        }
        break;
    }
    // An empty selection falls back to the value's text before its first ';'. After a negative
    // field both texts are empty, and so is the result.
    if (result.isEmpty()) result = description.left(description.indexOf(u';'));

    result.remove(QLatin1String("-@"));
    result.replace(u'@', u' ');
    static const QRegularExpression spaces(QStringLiteral(" {2,}"));
    result.replace(spaces, QStringLiteral(" "));
    return result;
}

QString DokNummer(const QString &xCode) {
    // Example: '3000123.6' gets the prefix '6' and is cut to '3000123'. Its '000' after the first
    // character drops four characters, leaving '123', so the result is '6123'. '50123.4' becomes
    // '123' by losing its leading '50'.
    if (xCode.contains(u'~')) return xCode;
    QString prefix;
    if (xCode.startsWith(QLatin1String("3000")) && xCode.endsWith(QLatin1String(".6")))
        prefix = QStringLiteral("6");
    QString number = xCode;
    const qsizetype dot = number.lastIndexOf(u'.');
    if (dot >= 0) {
        number.truncate(dot);
        while (number.endsWith(u'.'))
            number.chop(1);
    }
    if (number.mid(1, 3) == QLatin1String("000")) number.remove(0, 4);
    if (number.startsWith(QLatin1String("50"))) number.remove(0, 2);
    return prefix + number;
}
