// The main window TZIZIVUDIZF: the video (or a picture, or the clock when no
// video is used), the playback controls and the main menu. It owns the
// player, the workbench with the open study and its playback control (to
// which it attaches the player and itself as the windows that show
// playback), and the data window TZemkvidF. It keeps the program
// parameters' window values, the recent studies and the window position.
#pragma once

#include "app/main_menus.h"
#include "app/recent_files.h"
#include "playback/playback_control.h"
#include "workbench/workbench.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QStringList>

#include <functional>
#include <memory>

class AppContext;
class Disturbances;
class MpvPlayer;
class Player;
class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QSlider;
class Printing;
class QTimer;
class QToolButton;
class RecordingEngine;
class RecordViewer;
class RecoveryJournal;
class StudyClock;
class Snapshots;
class StudySession;
class TZemkvidF;
class TimeUnits;
class ProposalPanel;
class Timeline;
class VideoView;
class WorkElements;

class TZIZIVUDIZF : public QMainWindow, private PlaybackWindows {
    Q_OBJECT
public:
    static constexpr int kMaxRecentFiles = RecentFiles::kMaxFiles;

    explicit TZIZIVUDIZF(AppContext &xContext, QWidget *parent = nullptr);
    ~TZIZIVUDIZF() override;

    // Where a video of xVideo pixels goes in a video area of xArea pixels
    // when a file-name strip of xStrip pixels is shown (0 when hidden): the
    // full width when the video is wider than the area, else the full
    // height, centred. An empty rectangle when the size is not known.
    static QRect FitVideoRect(QSize xVideo, QSize xArea, int xStrip);

    // --- Player -------------------------------------------------------------
    // The playback control's state and commands, as the window's parts and
    // the tests ask for them.
    void SetFramePosM(qint64 xPos);
    void btnPause();
    void btnStop();
    bool IsPause() const;
    bool IsPlaying() const;
    qint64 mediaPosition() const { return m_bench->playback().position(); }
    qint64 mediaLength() const { return m_bench->playback().length(); }
    bool OpenFile(const QString &xFile);
    // The track bar and the time display at the current position.
    void SetTrackPos();
    void SetpnUhr();
    void setLengthText(const QString &xText) override;
    void startClockTimer() override;
    void stopClockTimer() override;
    void AddFRecentFile(const QString &xFile) override;
    void setCaption(const QString &xCaption) override;

    // --- Playback ---------------------------------------------------------
    // Play, pause, seek, step and open: the window's buttons and keys call it.
    PlaybackControl &playback() { return m_bench->playback(); }
    void btnStart(int ok);
    void btnResume();
    void CheckEnde();
    // Shows (true) or hides the video controls; the clock panel takes their
    // place while they are hidden.
    void VideoButton(bool xVisible);
    // Shows the video (true) or lets a picture take its place.
    void SetVideo(bool xSet);
    void SetVlcPos(qint64 xPos);
    void SetpnUhrCaption();
    double playToNextTarget() const { return m_bench->playback().playToNextTarget(); }
    double rowProgressive() const { return m_bench->playback().rowProgressive(); }
    void setRowProgressive(double xMs) { m_bench->playback().setRowProgressive(xMs); }
    double mediaLengthHM() const { return m_bench->playback().mediaLengthHM(); }
    // The study clock's single time is measured from this point.
    void setLastPointTime(qint64 xMs) { m_lastPoint = xMs; }
    // The study clock of the recording, when there is one: the clock
    // display then shows its position and stopwatch line.
    void setStudyClock(StudyClock *xClock) { m_studyClock = xClock; }
    void setEventsSuppressed(bool xOn) { m_bench->playback().setEventsSuppressed(xOn); }
    bool eventsSuppressed() const { return m_bench->playback().eventsSuppressed(); }

    // --- Opening ----------------------------------------------------------
    // Chooses a study document and opens the data window on it.
    void OpenDatDlg(const QString &xDat, const QString &xTitel);
    // Opens the data window (created when missing) on a study document.
    void openStudy(const QString &xFile);
    // Before the open study is closed or replaced: asks to save a changed
    // study (Ja / Nein / Abbrechen); false when it must stay open (the user
    // cancelled, or the save did not happen).
    bool confirmCloseStudy();
    // Shows a picture in place of the video; true when it was loaded.
    bool OpenBild(const QString &xBild);
    // A picture is shown in place of the video, and which.
    bool pictureShown() const;
    QString picturePath() const { return m_picturePath; }
    // Snapshots and pictures, printing, the single-record view.
    Snapshots &snapshots() const { return *m_snapshots; }
    Printing &printing() const { return *m_printing; }
    RecordViewer &recordViewer() const { return *m_records; }

    // --- Parameters and help ----------------------------------------------
    void GetPar();
    void SetPar();
    // The memory in MB the player keeps decoded frames in while paused
    // (0: none), a parameter of its own; applied at start and by the
    // settings dialog.
    static const char *const kFrameCacheParameter;
    int frameCacheMB() const;
    void applyFrameCacheLimit();
    // Opens help document Nr (0 the description, 1 the REFA basics) with its
    // program; true when a document matches.
    bool FMenuHilfe(int Nr, int ok);

    // --- Access -----------------------------------------------------------
    AppContext &context() { return m_ctx; }
    TimeUnits &timeUnits();
    Player *player() const;
    VideoView *videoView() const { return VlcPlayer; }
    Timeline *timeline() const { return m_timeline; }
    // The proposals of measuring points (menu "Wiedergabe", recording page).
    ProposalPanel *proposals() const { return m_proposals; }
    Workbench &workbench() { return *m_bench; }
    StudySession &session() { return m_bench->session(); }
    WorkElements &workElements() { return m_bench->workElements(); }
    RecordingEngine &recordingEngine() { return m_bench->recordingEngine(); }
    Disturbances &disturbances() { return m_bench->disturbances(); }
    StudyClock &studyClock() { return m_bench->studyClock(); }
    TZemkvidF *dataWindow() const { return m_data; }
    QString studyPath() const { return m_studyPath; }
    QString videoPath() const { return m_bench->playback().videoPath(); }
    QStringList recentFiles() const { return m_recent->files(); }
    // The data window has been opened on the chosen study (first paint).
    bool firstPainted() const { return m_firstPaint; }
    bool soundOn() const { return m_bench->playback().soundOn(); }
    int volumeLevel() const { return m_bench->playback().volume(); }
    // The menu bar's entries.
    const MainMenus &menus() const { return m_menus; }
    // The entry of that objectName (e.g. "NaechstesBild1"), for tests and
    // translation checks that know the entries by name.
    QAction *action(const QString &xName) const;
    // The snapshot button, which the snapshots part of the window serves.
    QToolButton *fotoButton() const { return tbFoto; }

public slots:
    void tbBvClick();
    void tbBnClick();
    void bnRateClick();
    void bnEHTClick();
    void EinAus1Click();
    void Einstellen1Click();
    void tbDatxClick();
    void tbOpenxClick();
    void O_DateiClick();
    void Neu1Click();
    void Speichern1Click();
    void Speichernunter1Click();
    void OhneVideo1Click();
    void pnLenDblClick();
    void edPosDblClick();
    void StatusPanel1Click();
    void Sprache1Click();
    void Inhalt1Click();
    void REFAGrundlagen1Click();
    void Info1Click();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Start-up and shutdown.
    void FormCreate();
    void FormShow();
    void FormPaint();
    void FormClose();
    void buildWidgets();
    void buildMenus();
    void buildTimeline();
    QAction *addCommand(QMenu *xMenu, const QString &xName, const QString &xText,
                        const QKeySequence &xKey, void (TZIZIVUDIZF::*xSlot)());
    void restoreFormPos();
    void storeFormPos();
    void placeWindowsOnFirstStart();
    // A command of "Wiedergabe" that goes to the playback control itself.
    QAction *addPlaybackCommand(QMenu *xMenu, const QString &xName, const QString &xText,
                                const QKeySequence &xKey,
                                const std::function<void(PlaybackControl &)> &xRun);
    QMenu *addPlaybackMenu(QMainWindow *xWindow);

    // Data window.
    void openDataWindow();
    void readStudy(const QString &xFile);
    void offerRecovery(const QString &xFile);
    void updateDataButton();

    // Playback.
    QSize videoSize() const {
        return {m_bench->playback().videoWidth(), m_bench->playback().videoHeight()};
    }
    void fitVideo();
    void placeClockPanel();
    void showLengthText();
    void updateMuteButton();

    // --- PlaybackWindows ----------------------------------------------------
    void showPlaying(bool xPlaying) override;
    void showPosition() override { SetpnUhrCaption(); }
    void showTrackFraction(double xFraction) override;
    void showTrackPosition() override;
    // The track bar's handle at a position in milliseconds.
    void placeTrackHandle(qint64 xMs);
    void showLength() override { showLengthText(); }
    void showControls(bool xVisible) override { VideoButton(xVisible); }
    void showVideo() override { SetVideo(true); }
    void videoOpening(const QString &xFile) override;
    void videoSizeKnown() override { fitVideo(); }
    void showOpenedNote(const QString &xFile) override;
    void awaitFirstPicture() override;
    void videoClosed() override;
    bool hasDataWindow() const override { return m_data != nullptr; }
    void selectFirstElementQuietly() override;
    void hideVideoControl() override;

    void TrackBar1MouseDown();
    void TrackBar1MouseMove(int xValue);
    void Timer1Timer();
    void Timer2Timer();
    void pnVideo_Anz_MainResize();

    AppContext &m_ctx;
    // The open study, its recording and its undo stack; they live as long
    // as the window, the data window (deleted first) shows them.
    std::unique_ptr<Workbench> m_bench;
    std::unique_ptr<RecordViewer> m_records;
    Snapshots *m_snapshots = nullptr;
    Printing *m_printing = nullptr;
    TZemkvidF *m_data = nullptr;
    MpvPlayer *m_player = nullptr;

    // Widgets, named as the window names them.
    QFrame *pnVideo_Anz_Main = nullptr;
    QLabel *m_areaCaption = nullptr;
    VideoView *VlcPlayer = nullptr;
    QLabel *Image1 = nullptr;
    QLabel *pnDatei = nullptr;
    QFrame *pnZeit = nullptr;
    QLabel *pnZeitu = nullptr;
    QLabel *pnZeitEF = nullptr;
    QSlider *TrackBar1 = nullptr;
    Timeline *m_timeline = nullptr;
    ProposalPanel *m_proposals = nullptr;
    QToolButton *tbPlayNext = nullptr, *tbFoto = nullptr, *tbMute = nullptr, *tbOpen = nullptr,
                *tbDat = nullptr;
    QLineEdit *edPos = nullptr;
    QToolButton *tbPlay = nullptr, *tbPause = nullptr, *tbMv = nullptr, *tbEv = nullptr,
                *tbBv = nullptr, *tbStop = nullptr, *tbBn = nullptr, *tbEn = nullptr,
                *tbMn = nullptr;
    QToolButton *bnRate = nullptr, *bnEHT = nullptr;
    QLabel *pnLen = nullptr, *pnLenF = nullptr;
    QLabel *StatusPanel1 = nullptr;
    MainMenus m_menus;
    QTimer *Timer1 = nullptr;
    QTimer *Timer2 = nullptr;

    // Window state.
    QString m_studyPath;
    QString m_picturePath;
    QString m_dataCaption;
    RecentFiles *m_recent = nullptr;
    bool m_firstShow = true;
    bool m_firstPaint = false;
    // A picture of the video opened last has been drawn.
    bool m_pictureShown = false;
    bool m_htmlCards = false;
    bool m_bmpCards = false;
    bool m_closed = false;

    // The length shown, and the stopwatch of the study clock.
    QString m_lengthText;
    QElapsedTimer m_clock;
    qint64 m_lastPoint = 0;
    StudyClock *m_studyClock = nullptr;
};
