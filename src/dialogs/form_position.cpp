#include "dialogs/form_position.h"

#include "common/font_color.h"
#include "common/numbers.h"
#include "common/program_parameters.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <limits>

namespace {

// How long after a window shows the window manager may still frame it
// (openbox and its kind need some tens of milliseconds, a busy desktop more).
constexpr int kFramingTimeMs = 3000;
// A window never shown gives up its placement after this long.
constexpr int kUnshownTimeMs = 60000;

// Keeps a window's frame on the place it was given until the window
// manager has framed it: the size of the title bar and the borders is known
// only then, and the window's own size must shrink by them.
class FrameKeeper : public QObject {
public:
    FrameKeeper(QWidget *xWindow, const QRect &xFrame)
        : QObject(xWindow), m_window(xWindow), m_frame(xFrame) {
        setObjectName(QStringLiteral("FrameKeeper"));
        m_life.start();
        connect(&m_timer, &QTimer::timeout, this, &FrameKeeper::check);
        m_timer.start(20);
        apply();
    }

private:
    void apply() {
        m_margins = FrameMargins(m_window);
        m_size = m_frame.size().shrunkBy(m_margins).expandedTo(QSize(1, 1));
        m_window->move(m_frame.topLeft());
        m_window->resize(m_size);
    }

    void check() {
        if (!m_window || m_life.elapsed() > kUnshownTimeMs) {
            deleteLater();
            return;
        }
        if (!m_window->isVisible()) return;
        if (!m_shown.isValid()) m_shown.start();
        // A frame that came or changed since: the place again, with it,
        // unless the window has been sized otherwise meanwhile (by itself,
        // as a picture browser fitting its picture, or by the user).
        if (FrameMargins(m_window) != m_margins) {
            if (m_window->size() != m_size) {
                m_timer.stop();
                deleteLater();
                return;
            }
            apply();
        }
        if (m_shown.elapsed() > kFramingTimeMs) {
            m_timer.stop();
            deleteLater();
        }
    }

    QPointer<QWidget> m_window;
    QRect m_frame;
    QMargins m_margins;
    QSize m_size; // the window's own size that gives the frame
    QTimer m_timer;
    QElapsedTimer m_life, m_shown;
};

const QScreen *nearestScreen(const QRect &xFrame) {
    const QScreen *best = QGuiApplication::primaryScreen();
    qint64 bestDistance = std::numeric_limits<qint64>::max();
    for (const QScreen *screen : QGuiApplication::screens()) {
        const QPoint d = screen->availableGeometry().center() - xFrame.center();
        const qint64 distance = qint64(d.x()) * d.x() + qint64(d.y()) * d.y();
        if (distance < bestDistance) {
            bestDistance = distance;
            best = screen;
        }
    }
    return best;
}

} // namespace

QMargins FrameMargins(const QWidget *xWindow) {
    const QRect frame = xWindow->frameGeometry();
    const QRect inner = xWindow->geometry();
    const QMargins m(inner.left() - frame.left(), inner.top() - frame.top(),
                     frame.right() - inner.right(), frame.bottom() - inner.bottom());
    // Before the window manager answers, Qt may know nothing yet.
    return m.left() < 0 || m.top() < 0 || m.right() < 0 || m.bottom() < 0 ? QMargins() : m;
}

bool IsOnSomeScreen(const QRect &xFrame) {
    // Enough of the window's top must be on a screen to take hold of it.
    const QRect top(xFrame.left(), xFrame.top(), xFrame.width(), std::min(xFrame.height(), 40));
    for (const QScreen *screen : QGuiApplication::screens()) {
        const QRect seen = screen->availableGeometry().intersected(top);
        if (seen.width() >= std::min(100, xFrame.width()) && seen.height() >= 20) return true;
    }
    return false;
}

QRect FitFrameInto(QRect xFrame, const QRect &xAvail) {
    xFrame.setWidth(std::min(xFrame.width(), xAvail.width()));
    xFrame.setHeight(std::min(xFrame.height(), xAvail.height()));
    xFrame.moveLeft(std::clamp(xFrame.left(), xAvail.left(), xAvail.right() - xFrame.width() + 1));
    xFrame.moveTop(std::clamp(xFrame.top(), xAvail.top(), xAvail.bottom() - xFrame.height() + 1));
    return xFrame;
}

QRect StoredFrame(const ProgramParameters &xPar, const QString &xName) {
    const QStringList parts = xPar.value(QStringLiteral("Pos_") + xName).split(u',');
    if (parts.size() < 4) return {};
    const QRect frame(StrToIntLead(parts.at(0)), StrToIntLead(parts.at(1)),
                      StrToIntLead(parts.at(2)), StrToIntLead(parts.at(3)));
    if (frame.width() <= 0 || frame.height() <= 0) return {};
    if (IsOnSomeScreen(frame)) return frame;
    const QScreen *screen = nearestScreen(frame);
    return screen ? FitFrameInto(frame, screen->availableGeometry()) : frame;
}

void PlaceFrame(QWidget *xWindow, const QRect &xFrame) {
    // The latest place counts.
    delete xWindow->findChild<FrameKeeper *>(QStringLiteral("FrameKeeper"),
                                             Qt::FindDirectChildrenOnly);
    xWindow->setWindowState(Qt::WindowNoState);
    new FrameKeeper(xWindow, xFrame);
}

bool RestoreFormPos(QWidget *xForm, const ProgramParameters &xPar, const QString &xName) {
    const QRect frame = StoredFrame(xPar, xName);
    if (frame.isEmpty()) return false;
    PlaceFrame(xForm, frame);
    return true;
}

void StoreFormPos(const QWidget *xForm, ProgramParameters &xPar, const QString &xName) {
    if (xForm->isMinimized() || xForm->isFullScreen()) return;
    // A maximised window keeps the place it has when it is restored.
    const QRect r = xForm->isMaximized() ? xForm->normalGeometry() + FrameMargins(xForm)
                                         : xForm->frameGeometry();
    if (r.width() <= 0 || r.height() <= 0) return;
    xPar.setValue(
        QStringLiteral("Pos_") + xName,
        QStringLiteral("%1,%2,%3,%4").arg(r.left()).arg(r.top()).arg(r.width()).arg(r.height()));
}

QFont FontOfText(const QString &xText, QFont xDefault) {
    const FontSpec stored = FontFromText(xText);
    if (!stored.name.isEmpty()) xDefault.setFamily(stored.name);
    if (stored.size > 0) xDefault.setPointSize(stored.size);
    xDefault.setBold(stored.bold);
    xDefault.setItalic(stored.italic);
    xDefault.setUnderline(stored.underline);
    xDefault.setStrikeOut(stored.strikeOut);
    return xDefault;
}
