#include "app/main_window.h"

#include "widgets/app_context.h"
#include "app/data_window.h"
#include "app/timeline.h"
#include "common/time_units.h"
#include "common/user_dialogs.h"
#include "player/video_view.h"
#include "study/study_clock.h"

#include <QEvent>
#include <QEventLoop>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QSlider>
#include <QTime>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <limits>

// The video area of the main window and what it shows: the video fitted in
// it (or a picture in its place, or the clock panel while no video is used),
// the time and length displays, the track bar and the buttons as playback
// moves them.

// ---- Video area ---------------------------------------------------------------------------

QRect TZIZIVUDIZF::FitVideoRect(QSize xVideo, QSize xArea, int xStrip) {
    if (xVideo.width() <= 1 || xVideo.height() == 0 || xArea.height() <= 0) return {};
    const double r = double(xVideo.width()) / xVideo.height();
    const int a = xArea.width(), h = xArea.height();
    if (r > double(a) / h) {
        const int height = int(std::trunc(a / r));
        const int top = int(std::trunc((h - xStrip - height) / 2.0));
        return QRect(0, top, a, height);
    }
    const int width = int(std::trunc(r * h));
    return QRect(int(std::trunc((a - width) / 2.0)), 0, width, h);
}

void TZIZIVUDIZF::fitVideo() {
    const QSize area = pnVideo_Anz_Main->size();
    const int strip = pnDatei->isVisible() ? pnDatei->height() : 0;
    QRect rect = FitVideoRect(videoSize(), area, strip);
    if (rect.isEmpty()) {
        // Size not known: the player fills the area.
        if (VlcPlayer->isVisible()) VlcPlayer->setGeometry(QRect(QPoint(0, 0), area));
        return;
    }
    if (VlcPlayer->isVisible())
        VlcPlayer->setGeometry(rect);
    else
        Image1->setGeometry(rect);
}

void TZIZIVUDIZF::placeClockPanel() {
    const QSize area = pnVideo_Anz_Main->size();
    pnZeit->move(qRound((area.width() - pnZeit->width()) / 2.0), qRound(area.height() / 2.0 + 15));
}

void TZIZIVUDIZF::pnVideo_Anz_MainResize() {
    m_areaCaption->setGeometry(QRect(QPoint(0, 0), pnVideo_Anz_Main->size()));
    pnDatei->setGeometry(0, 0, pnVideo_Anz_Main->width(), pnDatei->height());
    placeClockPanel();
    fitVideo();
}

void TZIZIVUDIZF::resizeEvent(QResizeEvent *event) {
    QMainWindow::resizeEvent(event);
    if (m_firstPaint) fitVideo();
}

bool TZIZIVUDIZF::eventFilter(QObject *watched, QEvent *event) {
    if (watched == pnVideo_Anz_Main && event->type() == QEvent::Resize) {
        pnVideo_Anz_MainResize();
    } else if (watched == VlcPlayer &&
               (event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
        // A video is framed in black, as players do; the empty area keeps
        // the window's colour behind its caption.
        QPalette palette = pnVideo_Anz_Main->palette();
        palette.setColor(QPalette::Window, event->type() == QEvent::Show
                                               ? QColor(Qt::black)
                                               : this->palette().color(QPalette::Window));
        pnVideo_Anz_Main->setPalette(palette);
    } else if ((watched == pnLen || watched == pnLenF) &&
               event->type() == QEvent::MouseButtonDblClick) {
        pnLenDblClick();
        return true;
    } else if (watched == edPos && event->type() == QEvent::MouseButtonDblClick) {
        edPosDblClick();
        return true;
    } else if (watched == edPos && event->type() == QEvent::KeyPress &&
               static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        pnVideo_Anz_Main->setFocus();
        return true;
    } else if (watched == StatusPanel1 && event->type() == QEvent::MouseButtonRelease) {
        StatusPanel1Click();
    } else if (watched == tbMute) {
        // Only a press is a mouse event here: the button also gets paint,
        // hover and focus events.
        if (event->type() == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
            Einstellen1Click();
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) updateMuteButton();
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- Displays -----------------------------------------------------------------------------

void TZIZIVUDIZF::SetpnUhrCaption() {
    const qint64 pos = m_bench->playback().position();
    placeTrackHandle(pos);
    if (m_timeline) m_timeline->setCursorTime(pos - m_ctx.units().studyOrigin());
    QString text;
    if (!m_ctx.units().takeDisplayPosition(pos, &text)) return;
    if (pnLen->text() != text) pnLen->setText(text);
}

void TZIZIVUDIZF::SetpnUhr() {
    m_bench->playback().SetpnUhr();
}

void TZIZIVUDIZF::setLengthText(const QString &xText) {
    // The study gives the media length, which keeps a margin beyond the
    // last frame; while a video is open the window shows the video's own.
    if (!m_bench->playback().videoPath().isEmpty() && m_bench->playback().videoLength() > 0) {
        showLengthText();
        return;
    }
    m_lengthText = xText;
    pnLenF->setText(u'/' + xText);
}

void TZIZIVUDIZF::showLengthText() {
    TimeUnits &units = m_ctx.units();
    const qint64 len = m_bench->playback().videoLength();
    if (m_timeline) m_timeline->setLength(len - units.studyOrigin());
    // The track bar spans the video's own length, one position per
    // millisecond: the handle and the picture agree on where it ends.
    const int track = int(std::clamp<qint64>(len, 0, std::numeric_limits<int>::max()));
    if (TrackBar1->maximum() != track) {
        TrackBar1->setRange(0, track);
        TrackBar1->setPageStep(std::max(1, track / 20));
        placeTrackHandle(m_bench->playback().position());
    }
    m_lengthText = units.PositionText(units.currentUnit(), len);
    pnLenF->setText(u'/' + m_lengthText);
}

void TZIZIVUDIZF::SetTrackPos() {
    m_bench->playback().SetTrackPos();
}

void TZIZIVUDIZF::showTrackPosition() {
    SetpnUhrCaption();
}

void TZIZIVUDIZF::placeTrackHandle(qint64 xMs) {
    // The handle stays where the user holds or left it while the frame
    // shown is the one under it: the position is that frame's start.
    if (TrackBar1->isSliderDown()) return;
    const qint64 at = std::clamp<qint64>(xMs, 0, TrackBar1->maximum());
    const TimeUnits &units = m_ctx.units();
    const qint64 held = TrackBar1->value();
    if (held == at ||
        (units.framesPerSecond() > 0 && held > at && units.frameAt(held) == units.frameAt(at)))
        return;
    TrackBar1->setValue(int(at));
}

void TZIZIVUDIZF::startClockTimer() {
    m_clock.start();
    m_lastPoint = 0;
    Timer1->start();
}

void TZIZIVUDIZF::stopClockTimer() {
    Timer1->stop();
    pnZeitEF->clear();
}

void TZIZIVUDIZF::Timer1Timer() {
    QString text;
    if (m_studyClock) {
        m_bench->playback().setPosition(m_studyClock->position());
        text = m_studyClock->displayText();
    } else {
        m_bench->playback().setPosition(m_clock.isValid() ? m_clock.elapsed() : 0);
        text = m_ctx.units().stopwatchText(m_bench->playback().position(), m_lastPoint);
    }
    if (!m_ctx.units().noClock()) pnZeitEF->setText(text);
    SetpnUhr();
}

void TZIZIVUDIZF::Timer2Timer() {
    if (m_ctx.units().noClock()) return;
    pnZeitu->setText(QLocale::system().toString(QTime::currentTime(), QLocale::LongFormat));
}

// ---- What playback shows ------------------------------------------------------------------

void TZIZIVUDIZF::showPlaying(bool xPlaying) {
    const bool controls = tbStop->isVisibleTo(this);
    tbPlay->setVisible(!xPlaying && controls);
    tbPause->setVisible(xPlaying && controls);
    tbPlayNext->setEnabled(!xPlaying && controls);
    if (m_data) m_data->StartCaption();
}

void TZIZIVUDIZF::showTrackFraction(double xFraction) {
    placeTrackHandle(std::llround(double(TrackBar1->maximum()) * xFraction));
}

void TZIZIVUDIZF::videoOpening(const QString &xFile) {
    VlcPlayer->show();
    VlcPlayer->setGeometry(QRect(QPoint(0, 0), pnVideo_Anz_Main->size()));
    Timer2->stop();
    m_picturePath.clear();
    m_pictureShown = false;
    SetVideo(true);
    setWindowTitle(xFile);
    StatusPanel1->setText(xFile);
}

void TZIZIVUDIZF::awaitFirstPicture() {
    // A player that has drawn already, or draws where nobody sees it (a
    // window minimized), is not waited for; one that takes longer than this
    // the study's tables do not wait for either.
    constexpr int kFirstPictureMs = 5000;
    if (m_pictureShown || !VlcPlayer || !VlcPlayer->isVisible() || isMinimized()) return;
    QEventLoop loop;
    connect(VlcPlayer, &VideoView::frameRendered, &loop, &QEventLoop::quit);
    QTimer::singleShot(kFirstPictureMs, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void TZIZIVUDIZF::showOpenedNote(const QString &xFile) {
    // A note that closes itself after a second: it takes neither the
    // activation nor the keys from the video.
    auto *note = new QLabel(QStringLiteral("Video\n\n") + xFile, this,
                            Qt::ToolTip | Qt::FramelessWindowHint);
    note->setObjectName(QStringLiteral("VideoMessage"));
    note->setAttribute(Qt::WA_DeleteOnClose);
    note->setAttribute(Qt::WA_ShowWithoutActivating);
    note->setFrameShape(QFrame::Box);
    note->setMargin(12);
    note->adjustSize();
    note->move(mapToGlobal(rect().center()) - note->rect().center());
    note->show();
    QTimer::singleShot(1000, note, &QWidget::close);
}

void TZIZIVUDIZF::videoClosed() {
    VlcPlayer->hide();
    VideoButton(false);
    pnLen->setText(QStringLiteral("0"));
    setLengthText(QStringLiteral("0"));
    TrackBar1->setValue(0);
    edPos->clear();
    setWindowTitle(QStringLiteral("ZiziVudiz-Analyse"));
    StatusPanel1->clear();
}

void TZIZIVUDIZF::selectFirstElementQuietly() {
    if (m_data) m_data->selectFirstElementQuietly();
}

void TZIZIVUDIZF::hideVideoControl() {
    if (m_data) m_data->hideVideoControl();
}

// ---- Video area and controls ----------------------------------------------------------------

void TZIZIVUDIZF::VideoButton(bool xVisible) {
    for (QWidget *w : std::initializer_list<QWidget *>{tbBn, tbBv, tbEn, tbEv, tbMn, tbMv, tbStop,
                                                       bnRate, TrackBar1, edPos, pnLen})
        w->setVisible(xVisible);
    if (m_timeline) m_timeline->setVisible(xVisible);
    tbPlay->setVisible(xVisible && !IsPlaying());
    tbPause->setVisible(xVisible && IsPlaying());
    tbPlayNext->setEnabled(xVisible);
    pnZeit->setVisible(!xVisible);
    if (xVisible) {
        Timer2->stop();
    } else {
        Timer2->start();
        Timer2Timer();
    }
    placeClockPanel();
}

void TZIZIVUDIZF::SetVideo(bool xSet) {
    if (xSet) {
        // Without a video there is nothing to bring back.
        const QString video = m_bench->playback().videoPath();
        if (VlcPlayer->isHidden() && !video.isEmpty()) {
            VlcPlayer->show();
            setWindowTitle(video);
            StatusPanel1->setText(video);
            fitVideo();
        }
    } else if (!VlcPlayer->isHidden()) {
        VlcPlayer->hide();
    }
    Image1->setVisible(VlcPlayer->isHidden() && !m_picturePath.isEmpty());
}

void TZIZIVUDIZF::StatusPanel1Click() {
    SetVideo(true);
}

bool TZIZIVUDIZF::pictureShown() const {
    return !m_picturePath.isEmpty() && !Image1->isHidden();
}

bool TZIZIVUDIZF::OpenBild(const QString &xBild) {
    QPixmap picture;
    if (!picture.load(xBild)) {
        // The user chose it: say why nothing is shown.
        if (!xBild.isEmpty())
            m_ctx.dialogs().error(
                m_ctx.dialogs().tr(QStringLiteral("Das Bild kann nicht gelesen werden:")) + u'\n' +
                xBild);
        return false;
    }
    m_picturePath = xBild;
    Image1->setPixmap(picture);
    SetVideo(false);
    Image1->show();
    setWindowTitle(xBild);
    StatusPanel1->setText(xBild);
    const QRect rect = FitVideoRect(videoSize(), pnVideo_Anz_Main->size(),
                                    pnDatei->isVisible() ? pnDatei->height() : 0);
    if (!rect.isEmpty()) Image1->setGeometry(rect);
    Image1->raise();
    pnZeit->raise();
    return true;
}
