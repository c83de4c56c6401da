// The menu "Tools" around the video's time stamp: the dialog TZEMKVITF that
// sets it by hand ("Video-Zeitstempel"), the converter that makes a copy of
// the open video that steps fast and exactly ("Videos konvertieren", ffmpeg
// with a progress dialog that can be cancelled), carrying the source times
// over to converted copies ("Konvertierte Videos Zeit setzen") and starting
// an outside video editor ("Video bearbeiten").
#pragma once

#include "study/video_time_tools.h"

#include <QDateTime>
#include <QDialog>

class QAction;
class QButtonGroup;
class QCalendarWidget;
class QLabel;
class QSpinBox;
class TZIZIVUDIZF;

class TZEMKVITF : public QDialog {
    Q_OBJECT
public:
    // xClock: the time the clock start was derived from; xTimes: the video
    // file's times.
    TZEMKVITF(const QDateTime &xClock, const VideoFileTimes &xTimes, QWidget *parent = nullptr);

    // The date and time the controls show.
    QDateTime chosenTime() const;

    // Fills calendar and spin edits from the time rgDatum names.
    void ReadTime();

private:
    void showTime(const QDateTime &xTime);

    QDateTime m_clock;
    VideoFileTimes m_times;
    QCalendarWidget *MonthCalendar1 = nullptr;
    QSpinBox *SE_Hours = nullptr, *SE_Minutes = nullptr, *SE_Seconds = nullptr;
    QButtonGroup *rgDatum = nullptr;
    QLabel *m_note = nullptr;
};

// The four commands, run by the main window's menu entries.
void VideoZeitstempel(TZIZIVUDIZF &xMain);
void Videokonvertieren(TZIZIVUDIZF &xMain);
void VideoAufnahmezeitsetzen(TZIZIVUDIZF &xMain);
void Videobearbeiten(TZIZIVUDIZF &xMain);
// "Video bearbeiten" is enabled only when an editor is there; the hint
// says which one, or how to name one.
void updateVideoEditorAction(QAction *xAction, const QString &xEditVideoExe);

// Converts xVideo into xOutput with ffmpeg while a progress dialog shows how
// far it is; xLengthMs the video's length for the progress (0: unknown).
// The copy is written under a temporary name and only a complete one takes
// its name. The empty text on success, "cancelled" when the user cancelled,
// else what went wrong.
QString convertVideo(const QString &xVideo, const QString &xOutput, qint64 xLengthMs,
                     QWidget *xParent);
