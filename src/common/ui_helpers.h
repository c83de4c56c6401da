// Interface helpers that need no widget: the guard against repeated clicks,
// the arithmetic of window placement, the link and label files of the
// documentation browsers, and the lookups of work-element codes in the code
// and description lists. The widgets call these and do the showing.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>
#include <optional>

class UserDialogs;

// --- Repeated clicks -------------------------------------------------------------

// Grid and button handlers ask first whether the event is a repeat: the same
// control (by component name) within 199 ms of its last accepted call.
class RepeatGuard {
public:
    using Clock = std::function<qint64()>; // a monotonic time in milliseconds
    static qint64 steadyMilliseconds();

    explicit RepeatGuard(Clock xClock = steadyMilliseconds);
    // True for a repeat; otherwise the call is accepted and restarts the timing.
    bool isRepeat(const QString &xSender);

private:
    Clock m_clock;
    bool m_hasLast = false;
    QString m_lastSender;
    qint64 m_lastTick = 0;
};

// --- Window placement ----------------------------------------------------------------

struct PlaceFormArea {
    int workWidth = 0; // the screen's work area
    int workHeight = 0;
    int formWidth = 0; // the window
    int formHeight = 0;
    int mouseX = 0; // the mouse, for mode 10
    int mouseY = 0;
};

struct FormPosition {
    int left = 0;
    int top = 0;
    bool operator==(const FormPosition &) const = default;
};

// Where mode 1 to 10 puts a window (centre, top, bottom, left, right and
// their combinations, 10 at the mouse); xReserve > 0 is kept free at the
// bottom of the work area. No position for mode 0 or an unknown mode.
std::optional<FormPosition> PlaceForm(const PlaceFormArea &xArea, int xMode, int xReserve);

// --- Links of the documentation browsers --------------------------------------------

// xName when it is an absolute path, else xDir + xName.
QString AbsPath(const QString &xDir, const QString &xName);
// xPath without as many leading characters as xBase has.
QString RelPath(const QString &xBase, const QString &xPath);
// Fills xList with field xFeld of every line of the file; a 'verb!target'
// field gives its target without "<DIR>" (and nothing when the target has
// no "." after its first character). Returns the number of lines.
int ReadLinkList(const QString &xFile, int xFeld, QStringList &xList);
// The first entry of xList (or, when it is empty, of ReadLinkList(xFile, 2)),
// made absolute against the file's directory; empty unless the file exists
// and has an entry.
QString FirstLinkFile(const QString &xFile, QStringList &xList);
// A link command 'verb!target' made ready to run: "<dir>" becomes the
// directory of xDirFile, and for "open"/"bild" commands (not "www") the
// target is made absolute, the empty text when that file is missing.
QString LinkTarget(const QString &xCmd, const QString &xDirFile);
// The companion file 'name@.txt' of a file: xList receives field 0 of its
// lines, the fields 1 are returned joined by CR.
QString ReadLabelFile(const QString &xFile, QStringList &xList);
// The "index.txt" of the html (xMode 1) or the picture directory; see the
// definition for how xMode is changed.
QString IndexTxtFile(const QString &xHtmlDir, const QString &xBmpDir, int &xMode);
// Whether files match xDir + xMask; with xMode 1 the only match, or the one
// the user chooses among several, is handed to xOpen.
bool OpenMatchingFile(const QString &xDir, const QString &xMask, int xMode, UserDialogs *xDialogs,
                      const std::function<void(const QString &)> &xOpen);

// --- Codes of work elements ---------------------------------------------------------

// Field xNr of the code's value in the code list; empty for an empty code.
QString CodeValue(const QString &xCode, int xNr, const QStringList &xCodeList);
// The description of a code from the description list, optionally within a
// group's block, its fields chosen by the nearest "!" line above it.
// Empty for every code while the list holds "!bes=-".
QString CodeDescription(const QString &xCode, const QString &xGroup,
                        const QStringList &xDescriptions);
// The number under which the documents of a code are stored.
QString DokNummer(const QString &xCode);
