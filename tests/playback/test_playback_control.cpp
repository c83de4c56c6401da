// The playback control without a window: the real libmpv player on
// generated frame-numbered videos, attached to a real workbench (the study
// session and recording engine it moves), and a record of what the control
// asked the windows to show.
#include "common/numbers.h"
#include "common/string_grid.h"
#include "common/time_units.h"
#include "playback/playback_control.h"
#include "player/mpv_player.h"
#include "player/video_view.h"
#include "study/recording_engine.h"
#include "study/study_session.h"
#include "workbench/workbench.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "study_fixture.h"
#include "test_video.h"

#include <memory>

namespace {

constexpr int kSettle = 20000;

// What the control asked the windows to show; whether the tables are shown.
class ShownWindows : public PlaybackWindows {
public:
    void showPlaying(bool xPlaying) override { playing = xPlaying; }
    void showPosition() override { ++positionsShown; }
    void showTrackFraction(double xFraction) override { track = xFraction; }
    void showTrackPosition() override {}
    void showLength() override { ++lengthsShown; }
    void setLengthText(const QString &) override {}
    void showControls(bool xVisible) override { controls = xVisible; }
    void showVideo() override {}
    void videoOpening(const QString &xFile) override { opening << xFile; }
    void videoSizeKnown() override { ++sizesKnown; }
    void showOpenedNote(const QString &) override {}
    void videoClosed() override {
        ++closed;
        controls = false;
    }
    void startClockTimer() override {}
    void stopClockTimer() override {}
    void AddFRecentFile(const QString &) override {}
    void setCaption(const QString &) override {}
    bool hasDataWindow() const override { return data; }
    void selectFirstElementQuietly() override {}
    void hideVideoControl() override {}

    bool data = false;
    bool playing = false;
    bool controls = false;
    double track = -1;
    int positionsShown = 0, lengthsShown = 0, sizesKnown = 0, closed = 0;
    QStringList opening;
};

// Three points at frames 10, 20 and 30 of a 25 frames per second video.
QString studyWithPoints() {
    return QStringLiteral("[DOD]\r\nDOD_P=ZT\r\nDOD_START=0\r\n\r\n"
                          "[ZEMKZT00]\r\nPGM_NR\tMEDIA\tBESCHR\r\n1\t\tMontage\r\n\r\n"
                          "[ZEMKZT10]\r\nAA_NR\tZART\tBESCHR1\r\n1\tTB\tGreifen\r\n"
                          "2\tTB\tFügen\r\n3\tTB\tAblegen\r\n\r\n"
                          "[ZEMKZT20]\r\nSAA\tAA_ZY\tAA_NR\tM_FZ\tZEIT\r\n"
                          "1\t1\t1\t400\t08:00:00\r\n2\t1\t2\t800\t08:00:01\r\n"
                          "3\t1\t3\t1200\t08:00:01\r\n\r\n");
}

// The control as the program has it: the workbench's, with a real player
// and the recorded windows attached, over a study of the fixture's
// installation.
struct Rig {
    StudyFixture study;
    MpvPlayer player{QStringLiteral("null")};
    VideoView view{&player, nullptr, VideoView::Renderer::Auto};
    ShownWindows windows;
    Workbench bench{*study.data, study.units, study.dialogs};
    PlaybackControl &control = bench.playback();

    Rig() {
        control.attachPlayer(&player);
        control.attachWindows(&windows);
        view.resize(320, 240);
        view.show();
    }
    ~Rig() { control.attachPlayer(nullptr); }
    StudySession &session() { return bench.session(); }
    int shownFrame() { return bandNumber(view.grabFrame()); }
    // Runs action and waits until the player has landed.
    template <typename Action> bool settle(Action action) {
        QSignalSpy landed(&player, &Player::seekFinished);
        action();
        if (!player.IsSeeking()) return true;
        return QTest::qWaitFor([&] { return !landed.isEmpty() && !player.IsSeeking(); }, kSettle);
    }
};

} // namespace

class TestPlaybackControl : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void opening_data();
    void opening();
    void frameRateGivesFrameStep();
    void unplayable_data();
    void unplayable();
    void unitStepShowsAnotherFrame_data();
    void unitStepShowsAnotherFrame();
    void typedPosition();
    void measuringPointSteps();
    void endOfMediumAndStartAgain();
    void framesOfAVaryingRateAreCounted();

private:
    QTemporaryDir m_tmp;
    Video m_v25, m_v2997, m_short;
};

void TestPlaybackControl::initTestCase() {
    QVERIFY(m_tmp.isValid());
    m_v25 = makeTestVideo(m_tmp.filePath(QStringLiteral("videos/v25.mp4")), "25", 25, 1, 50);
    m_v2997 = makeTestVideo(m_tmp.filePath(QStringLiteral("videos/v2997.mp4")), "30000/1001", 30000,
                            1001, 48);
    m_short = makeTestVideo(m_tmp.filePath(QStringLiteral("videos/short.mp4")), "25", 25, 1, 25);
    QVERIFY(!m_v25.file.isEmpty() && !m_v2997.file.isEmpty() && !m_short.file.isEmpty());
}

// --- Opening -----------------------------------------------------------------------------

void TestPlaybackControl::opening_data() {
    QTest::addColumn<QString>("media");
    QTest::addColumn<QString>("vdFile");
    QTest::addColumn<QString>("vdLen");
    QTest::addColumn<QString>("fps");
    QTest::addColumn<bool>("video");
    QTest::addColumn<qint64>("length"); // -1: the player's length + 500
    QTest::addColumn<qint64>("frameStep");
    QTest::newRow("a picture opens without a video") << "bild.jpg"
                                                     << "bild.jpg"
                                                     << "5000"
                                                     << "25" << false << qint64(0) << qint64(67);
    QTest::newRow("values of another file: the player's count")
        << "v25.mp4"
        << "demo_video.mp4"
        << "36660"
        << "10" << true << qint64(-1) << qint64(40);
    QTest::newRow("values of this file: taken from the study")
        << "v25.mp4"
        << "V25.MP4"
        << "7777"
        << "10" << true << qint64(7777) << qint64(100);
}

void TestPlaybackControl::opening() {
    QFETCH(QString, media);
    QFETCH(QString, vdFile);
    QFETCH(QString, vdLen);
    QFETCH(QString, fps);
    QFETCH(bool, video);
    QFETCH(qint64, length);
    QFETCH(qint64, frameStep);
    Rig rig;
    QVERIFY(rig.study.isValid());
    StudySession &s = rig.session();
    s.setHeaderValue(QStringLiteral("DOD_vdFile"), vdFile);
    s.setHeaderValue(QStringLiteral("DOD_vdLen"), vdLen);
    s.setHeaderValue(QStringLiteral("DOD_vdBilderSek"), fps);
    s.setHeaderValue(QStringLiteral("DOD_vw"), QStringLiteral("320"));
    s.setHeaderValue(QStringLiteral("DOD_vh"), QStringLiteral("240"));
    const QString dir = m_tmp.filePath(QStringLiteral("open_") + QTest::currentDataTag());
    QVERIFY(QDir().mkpath(dir));
    QImage(64, 48, QImage::Format_RGB32).save(dir + QLatin1String("/bild.jpg"));
    QFile::copy(m_v25.file, dir + QLatin1String("/v25.mp4"));
    // The clock starts from the file's time, which marks the end of the
    // recording.
    QFile::setPermissions(dir + QLatin1String("/v25.mp4"), QFile::ReadOwner | QFile::WriteOwner);
    {
        QFile f(dir + QLatin1String("/v25.mp4"));
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(QDateTime(QDate(2026, 3, 2), QTime(10, 0, 30)),
                              QFileDevice::FileModificationTime));
    }

    const QString file = dir + u'/' + media;
    QCOMPARE(rig.control.OpenFile(file), video);
    QCOMPARE(rig.study.units.frameStep(), frameStep);
    QCOMPARE(rig.windows.controls, video);
    if (!video) {
        QCOMPARE(rig.control.videoPath(), QString());
        QCOMPARE(rig.control.length(), qint64(0));
        QCOMPARE(rig.windows.closed, 1);
        QVERIFY(rig.study.dialogs.messages.isEmpty());
        return;
    }
    QCOMPARE(rig.control.videoPath(), file);
    QCOMPARE(rig.windows.opening, QStringList{file});
    // Opened paused on the first frame, the study's time origin.
    QVERIFY(QTest::qWaitFor([&] { return !rig.player.IsSeeking(); }, kSettle));
    QVERIFY(rig.control.IsPause());
    QCOMPARE(rig.control.position(), qint64(0));
    QCOMPARE(rig.shownFrame(), 0);
    QCOMPARE(rig.control.videoWidth(), 320);
    QCOMPARE(rig.control.videoHeight(), 240);
    const qint64 shownLength = rig.control.length();
    if (length >= 0) {
        QCOMPARE(shownLength, length);
    } else {
        const qint64 playerLength = rig.player.GetVideoLenInMs();
        QVERIFY(playerLength > 0);
        QCOMPARE(shownLength, playerLength + 500);
        // The study learns the values of its video.
        QCOMPARE(s.headerValue(QStringLiteral("DOD_vdLen")), QString::number(playerLength + 500));
        QCOMPARE(s.headerValue(QStringLiteral("DOD_vdFile")), QStringLiteral("v25.mp4"));
        QCOMPARE(s.headerValue(QStringLiteral("DOD_vdBilderSek")), QStringLiteral("25"));
    }
    // The clock of the recording starts from the file's time, which marks
    // its end, and the media length.
    TimeUnits expected;
    expected.setClockFromVideo(QDateTime(QDate(2026, 3, 2), QTime(10, 0, 30)), shownLength);
    QVERIFY(expected.clockStart() > 9 * 3600);
    QCOMPARE(rig.study.units.clockStart(), expected.clockStart());
}

void TestPlaybackControl::frameRateGivesFrameStep() {
    Rig rig;
    QVERIFY(rig.control.OpenFile(m_v2997.file));
    const TimeUnits &units = rig.study.units;
    QCOMPARE(units.frameStep(), qint64(33));
    QVERIFY(qAbs(double(units.frameDuration()) - 33.3667) < 0.0001);
    QVERIFY(qAbs(units.framesPerSecond() - 29.97f) < 0.001f);
    QCOMPARE(rig.control.length(), rig.player.GetVideoLenInMs() + 500);
}

void TestPlaybackControl::unplayable_data() {
    addUnplayableRows(true);
}

// A file that cannot be played leaves no video open and, when it exists,
// is named in a message; a missing one closes the video quietly.
void TestPlaybackControl::unplayable() {
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    const QString file = m_tmp.filePath(QStringLiteral("bad/") + name);
    QVERIFY(makeUnplayable(file, content));
    Rig rig;
    QVERIFY(rig.control.OpenFile(m_v25.file));
    QVERIFY(rig.control.length() > 0);
    QVERIFY(!rig.control.OpenFile(file));
    QCOMPARE(rig.control.videoPath(), QString());
    QCOMPARE(rig.control.length(), qint64(0));
    QVERIFY(rig.windows.closed >= 1);
    QVERIFY(!rig.windows.controls);
    QVERIFY(!rig.control.IsPlaying());
    if (content == "-") {
        QVERIFY(rig.study.dialogs.messages.isEmpty());
    } else {
        QCOMPARE(rig.study.dialogs.messages.size(), 1);
        QVERIFY(rig.study.dialogs.messages.last().contains(file));
    }
}

// --- Steps and positions -----------------------------------------------------------------

void TestPlaybackControl::unitStepShowsAnotherFrame_data() {
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("forward"); // frames moved by one step forward
    // TMU (36 ms) and mSec are shorter than a frame of 40 ms.
    QTest::newRow("TMU") << int(TimeUnits::TMU) << 1;
    QTest::newRow("mSec") << int(TimeUnits::MSec) << 1;
    QTest::newRow("Frame") << int(TimeUnits::Frame) << 1;
    QTest::newRow("HM") << int(TimeUnits::HM) << 15;
}

// A unit step always shows another frame: a unit shorter than a frame
// moves by one frame instead of landing in the frame on screen again.
void TestPlaybackControl::unitStepShowsAnotherFrame() {
    QFETCH(int, unit);
    QFETCH(int, forward);
    Rig rig;
    QVERIFY(rig.control.OpenFile(m_v25.file));
    rig.study.units.SetEHT(unit);
    QVERIFY(rig.settle([&] { rig.control.SetFramePosM(m_v25.msOf(2)); }));
    QList<int> frames;
    for (int i = 0; i < 2; ++i) {
        QVERIFY(rig.settle([&] { rig.control.unitStep(1); }));
        frames << rig.shownFrame();
    }
    QVERIFY(rig.settle([&] { rig.control.unitStep(-1); }));
    frames << rig.shownFrame();
    QCOMPARE(frames, QList<int>({2 + forward, 2 + 2 * forward, 2 + forward}));
    QCOMPARE(m_v25.frameAt(rig.control.position()), frames.last());
}

void TestPlaybackControl::typedPosition() {
    Rig rig;
    QVERIFY(rig.control.OpenFile(m_v25.file));
    rig.study.units.SetEHT(TimeUnits::Sek);
    QString shown;
    QVERIFY(rig.settle([&] { shown = rig.control.enterPosition(QStringLiteral("1,2")); }));
    QCOMPARE(shown, QString());
    QCOMPARE(rig.control.position(), qint64(1200));
    QCOMPARE(rig.shownFrame(), 30);
    // Beyond the end: the length, whose text the field then shows.
    shown = rig.control.enterPosition(QStringLiteral("99"));
    QCOMPARE(rig.control.position(), rig.control.length());
    QCOMPARE(shown, rig.study.units.PositionText(TimeUnits::Sek, rig.control.length()));
    // Landed, the position is that of the last frame, which stays shown.
    QVERIFY(QTest::qWaitFor([&] { return !rig.player.IsSeeking(); }, kSettle));
    QCOMPARE(rig.shownFrame(), m_v25.frames - 1);
    QCOMPARE(rig.control.position(), m_v25.msOf(m_v25.frames - 1));
    // With the tables shown, a typed position selects the row it lies in.
    const QString file = rig.study.exe + QStringLiteral("punkte.dod");
    writeCp1252File(file, studyWithPoints());
    QVERIFY(rig.bench.openStudy(file));
    StringGrid &points = rig.session().StringGrid1;
    points.setCurrentRow(1);
    QVERIFY(rig.settle([&] { rig.control.enterPosition(QStringLiteral("1")); }));
    QCOMPARE(points.currentRow(), 1); // without tables no row moves
    rig.windows.data = true;
    QVERIFY(rig.settle([&] { rig.control.enterPosition(QStringLiteral("0,6")); }));
    QCOMPARE(points.currentRow(), 2);
    QCOMPARE(rig.shownFrame(), 15);
}

// Without a data window the measuring-point commands go to the start and
// the end; with one, they go from point to point of the recording, and the
// player shows each point's frame.
void TestPlaybackControl::measuringPointSteps() {
    Rig rig;
    QVERIFY(rig.control.OpenFile(m_v25.file));
    rig.control.measuringPointStep(1);
    QCOMPARE(rig.control.position(), rig.control.length());
    QVERIFY(QTest::qWaitFor([&] { return !rig.player.IsSeeking(); }, kSettle));
    QCOMPARE(rig.shownFrame(), m_v25.frames - 1);
    QCOMPARE(rig.control.position(), m_v25.msOf(m_v25.frames - 1));
    QVERIFY(rig.settle([&] { rig.control.measuringPointStep(-1); }));
    QCOMPARE(rig.control.position(), qint64(0));
    QCOMPARE(rig.shownFrame(), 0);
    QCOMPARE(rig.windows.track, 0.0);

    const QString file = rig.study.exe + QStringLiteral("punkte.dod");
    writeCp1252File(file, studyWithPoints());
    rig.control.setEventsSuppressed(true);
    QVERIFY(rig.bench.openStudy(file));
    rig.control.setEventsSuppressed(false);
    rig.windows.data = true;
    rig.control.btnStop();
    StringGrid &points = rig.session().StringGrid1;
    QCOMPARE(points.currentRow(), 1);
    // Each step forward selects the next row and shows where it begins (the
    // point before it); beyond the last row, the last point.
    const QList<int> frames = {10, 20, 30}, rows = {2, 3, 3};
    for (int i = 0; i < frames.size(); ++i) {
        QVERIFY(rig.settle([&] { rig.control.measuringPointStep(1); }));
        QCOMPARE(points.currentRow(), rows.at(i));
        QCOMPARE(rig.shownFrame(), frames.at(i));
        QCOMPARE(rig.control.position(), m_v25.msOf(frames.at(i)));
    }
    QVERIFY(rig.settle([&] { rig.control.measuringPointStep(-1); }));
    QCOMPARE(points.currentRow(), 2);
    QCOMPARE(rig.shownFrame(), 10);
}

void TestPlaybackControl::endOfMediumAndStartAgain() {
    Rig rig;
    QVERIFY(rig.control.OpenFile(m_short.file));
    QSignalSpy ended(&rig.player, &Player::endReached);
    rig.control.play();
    QVERIFY(rig.control.IsPlaying());
    QVERIFY(rig.windows.playing);
    QVERIFY(QTest::qWaitFor([&] { return !ended.isEmpty(); }, kSettle));
    QVERIFY(!rig.windows.playing);
    QCOMPARE(m_short.frameAt(rig.control.position()), m_short.frames - 1);
    QVERIFY(QTest::qWaitFor([&] { return !rig.player.IsSeeking(); }, kSettle));
    QCOMPARE(rig.shownFrame(), m_short.frames - 1);

    // Start again: from the beginning of the medium.
    rig.control.play();
    QVERIFY(QTest::qWaitFor([&] { return rig.control.IsPlaying(); }, kSettle));
    rig.control.btnPause();
    QVERIFY(rig.control.IsPause());
    QVERIFY(!rig.windows.playing);
    QVERIFY(rig.control.position() < rig.control.length() - 500);
}

// On a video whose frame rate changes, the unit Frame counts the frames
// themselves, a typed frame number shows that frame; a video on the grid of
// its rate keeps the grid.
void TestPlaybackControl::framesOfAVaryingRateAreCounted() {
    const auto startOf = VariableRateVideo::startOf;
    const QString file = m_tmp.filePath(QStringLiteral("videos/vfr.mp4"));
    QVERIFY(VariableRateVideo::make(file));

    Rig rig;
    TimeUnits &units = rig.study.units;
    QSignalSpy indexed(&rig.control, &PlaybackControl::frameIndexDone);
    QVERIFY(rig.control.OpenFile(file));
    QVERIFY(QTest::qWaitFor([&] { return !indexed.isEmpty(); }, kSettle));
    QVERIFY(units.hasFrameStarts());
    QVERIFY(rig.windows.lengthsShown >= 2);
    units.SetEHT(TimeUnits::Frame);
    QList<int> wrong;
    for (int k : {1, 29, 30, 31, 53, 54, 55, 103, 104, 105, 110, 149}) {
        if (units.frameAt(startOf(k)) != k || units.frameStartMs(k) != startOf(k) ||
            StrToFloatAny(units.PositionText(TimeUnits::Frame, startOf(k))) != k)
            wrong << k;
    }
    QCOMPARE(wrong, QList<int>());
    // A typed frame number lands on that frame.
    for (int k : {40, 110, 131}) {
        QVERIFY(rig.settle([&] { rig.control.enterPosition(QString::number(k)); }));
        QCOMPARE(rig.shownFrame(), k);
        QCOMPARE(rig.control.position(), startOf(k));
    }
    // Frame steps in the unit Frame land on the neighbouring frames.
    QVERIFY(rig.settle([&] { rig.control.unitStep(-1); }));
    QCOMPARE(rig.shownFrame(), 130);
    QCOMPARE(units.PositionText(TimeUnits::Frame, rig.control.position()), QStringLiteral("130.0"));

    // A video on the grid of its rate keeps the grid.
    indexed.clear();
    QVERIFY(rig.control.OpenFile(m_v2997.file));
    QVERIFY(QTest::qWaitFor([&] { return !indexed.isEmpty(); }, kSettle));
    QVERIFY(!units.hasFrameStarts());
    // Closing while the starts are read calls the reading off.
    QVERIFY(rig.control.OpenFile(file));
    rig.control.closeVideo();
    QVERIFY(!rig.control.frameIndexPending());
    QTest::qWait(100);
    QVERIFY(!units.hasFrameStarts());
}

QTEST_MAIN(TestPlaybackControl)
#include "test_playback_control.moc"
