// The video tools of the menu "Tools" in the main window, on a frame-numbered
// video made by ffmpeg with a keyframe only every 25 frames: the time stamp
// set by keys in the dialog (00:00:00 of the next day) and the clock derived
// from it; the conversion into a copy beside it, cancelled and completed,
// whose frames step back exactly across what were keyframe gaps (read back
// from the picture as the player tests do); the times carried over to
// converted copies; the video editor found on the PATH or the entry
// disabled with a hint.
#include "widgets/app_context.h"
#include "app/main_window.h"
#include "app/video_tools.h"
#include "common/installation.h"
#include "common/registry.h"
#include "common/time_units.h"
#include "common/user_dialogs.h"
#include "player/player.h"
#include "player/video_view.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "copy_tree.h"
#include "test_video.h"
#include "user_clicks.h"

#include <functional>
#include <memory>

namespace {

constexpr int kSettle = 20000;

bool run(const QString &xProgram, const QStringList &xArgs, QByteArray *xOut = nullptr) {
    QProcess p;
    p.start(xProgram, xArgs);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning() << xProgram << xArgs << p.readAllStandardError();
        return false;
    }
    if (xOut) *xOut = p.readAllStandardOutput();
    return true;
}

QDateTime modified(const QString &xFile) {
    return QFileInfo(xFile).fileTime(QFileDevice::FileModificationTime);
}

// Runs xWork on the modal dialog of type T that xOpen shows.
template <typename T>
bool inModal(const std::function<void()> &xOpen, const std::function<void(T &)> &xWork) {
    bool ran = false;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!dialog) return;
        xWork(*dialog);
        ran = true;
    });
    xOpen();
    return ran;
}

} // namespace

class TestVideoTools : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void timeStampByKeys();
    void conversionCancelled();
    void conversionStepsExactly();
    void carryTimesOver();
    void videoEditor();

private:
    bool openVideo(const QString &xFile);
    bool settle(const std::function<void()> &xAction);
    int shownFrame() { return bandNumber(m_window->videoView()->grabFrame()); }
    void trigger(const char *xAction) {
        QAction *a = m_window->action(QLatin1String(xAction));
        QVERIFY(a && a->isEnabled());
        a->trigger();
    }

    QTemporaryDir m_tmp;
    QString m_inst, m_videos, m_band;
    Video m_video;
    ScriptedDialogs m_dialogs;
    std::unique_ptr<AppContext> m_ctx;
    std::unique_ptr<TZIZIVUDIZF> m_window;
};

void TestVideoTools::initTestCase() {
    QVERIFY(m_tmp.isValid());
    m_inst = m_tmp.filePath("inst");
    const QString data = QStringLiteral(ZZ_SOURCE_DIR "/data/");
    QVERIFY(QDir().mkpath(m_inst));
    for (const char *f : {"ZIZIVUDIZ.INI", "ZEMK_INI.GST", "ZEMK__FD.IOI"})
        QVERIFY(QFile::copy(data + QLatin1String(f), m_inst + u'/' + QLatin1String(f)));
    copyTree(data + QLatin1String("ZEMKDATA"), m_inst + QLatin1String("/ZEMKDATA"));
    setRegistryDirectory(m_tmp.filePath("registry/"));

    m_videos = m_tmp.filePath("videos/");
    QVERIFY(QDir().mkpath(m_videos));
    m_band = m_videos + "Band.mp4";
    m_video = {m_band, 25, 1, 60};
    QVERIFY(run("bash", {ZZ_SOURCE_DIR "/tools/make_test_video.sh", "--rate", "25", "--gop", "25",
                         "--frames", "60", "--size", "320x240", m_band}));
    QVERIFY(run("touch", {"-d", "2024-05-02 10:11:12", m_band}));

    SystemInfo s;
    s.userName = QStringLiteral("tester");
    s.computerName = QStringLiteral("testhost");
    s.systemTempPath = m_tmp.filePath("temp/");
    QDir().mkpath(s.systemTempPath);
    s.env = [](const QString &) { return QString(); };
    m_ctx = std::make_unique<AppContext>(m_inst, m_dialogs, s);
    m_ctx->audioOutput = QStringLiteral("null");
    m_ctx->renderer = VideoView::Renderer::Software;
    m_ctx->start();
    m_window = std::make_unique<TZIZIVUDIZF>(*m_ctx);
    m_window->show();
    QVERIFY(QTest::qWaitFor([&] { return m_window->firstPainted(); }, kSettle));
    QVERIFY(openVideo(m_band));
}

void TestVideoTools::cleanup() {
    m_dialogs.messages.clear();
    m_dialogs.statusTexts.clear();
}

bool TestVideoTools::settle(const std::function<void()> &xAction) {
    Player *player = m_window->player();
    QSignalSpy finished(player, &Player::seekFinished);
    xAction();
    return QTest::qWaitFor([&] { return !finished.isEmpty() && !player->IsSeeking(); }, kSettle);
}

bool TestVideoTools::openVideo(const QString &xFile) {
    if (!m_window->OpenFile(xFile)) return false;
    Player *player = m_window->player();
    return QTest::qWaitFor(
        [&] { return player->GetState() == Player::StatePaused && !player->IsSeeking(); }, kSettle);
}

// 00:00:00 of the day after the video's date, typed into the dialog.
void TestVideoTools::timeStampByKeys() {
    QVERIFY(inModal<TZEMKVITF>(
        [&] { trigger("VideoZeitstempel1"); },
        [](TZEMKVITF &d) {
            QVERIFY(QTest::qWaitForWindowExposed(&d));
            auto *calendar = d.findChild<QCalendarWidget *>("MonthCalendar1");
            QCOMPARE(calendar->selectedDate(), QDate(2024, 5, 2));
            QCOMPARE(d.findChild<QSpinBox *>("SE_Hours")->value(), 10);
            // A file system without creation times says so.
            auto *created = d.findChild<QRadioButton *>("rgDatum1");
            QVERIFY(created->isEnabled() != d.findChild<QWidget *>("lbNoCreation")->isVisible());
            // The next day, by the arrow key in the calendar's day table.
            auto *days = calendar->findChild<QTableView *>();
            QVERIFY(days);
            days->setFocus();
            QTest::keyClick(days, Qt::Key_Right);
            QCOMPARE(calendar->selectedDate(), QDate(2024, 5, 3));
            for (const char *name : {"SE_Hours", "SE_Minutes", "SE_Seconds"}) {
                auto *spin = d.findChild<QSpinBox *>(name);
                spin->setFocus();
                QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(spin, "0");
            }
            QVERIFY(clickButton(&d, "btOK"));
        }));
    QCOMPARE(modified(m_band), QDateTime(QDate(2024, 5, 3), QTime(0, 0)));
    // The clock: the recording ended at midnight, so it began its length
    // before.
    TimeUnits expected;
    expected.setClockFromVideo(QDateTime(QDate(2024, 5, 3), QTime(0, 0)), m_window->mediaLength());
    QCOMPARE(m_ctx->units().clockStart(), expected.clockStart());
    QVERIFY(expected.clockStart() < 0);
    QVERIFY(m_dialogs.messages.isEmpty());

    // "Änderungsdatum" shows the new time; Cancel changes nothing.
    QVERIFY(inModal<TZEMKVITF>([&] { trigger("VideoZeitstempel1"); },
                               [](TZEMKVITF &d) {
                                   QTest::mouseClick(d.findChild<QRadioButton *>("rgDatum2"),
                                                     Qt::LeftButton, {}, QPoint(4, 4));
                                   QCOMPARE(d.chosenTime(),
                                            QDateTime(QDate(2024, 5, 3), QTime(0, 0)));
                                   QVERIFY(clickButton(&d, "btCancel"));
                               }));
    QCOMPARE(modified(m_band), QDateTime(QDate(2024, 5, 3), QTime(0, 0)));
}

void TestVideoTools::conversionCancelled() {
    const QString output = m_videos + "Band.cfr.mp4";
    m_dialogs.answers = {UserDialogs::Answer::Yes};
    QVERIFY(inModal<QProgressDialog>([&] { trigger("Videokonvertieren1"); },
                                     [](QProgressDialog &p) {
                                         auto *cancel = p.findChild<QPushButton *>();
                                         QVERIFY(cancel);
                                         QTest::mouseClick(cancel, Qt::LeftButton);
                                     }));
    QVERIFY(!QFile::exists(output));
    QVERIFY(!QFile::exists(output + ".part"));
    QVERIFY(QFile::exists(m_videos + "_Konvert_Time.txt"));
    QVERIFY(m_dialogs.messages.isEmpty());
}

void TestVideoTools::conversionStepsExactly() {
    const QString output = m_videos + "Band.cfr.mp4";
    // "Nein" to the question that names the video converts nothing.
    m_dialogs.questions.clear();
    m_dialogs.answers = {UserDialogs::Answer::No};
    trigger("Videokonvertieren1");
    QCOMPARE(m_dialogs.questions.size(), 1);
    QVERIFY2(m_dialogs.questions.first().contains(m_band) &&
                 m_dialogs.questions.first().contains(output),
             qPrintable(m_dialogs.questions.first()));
    QVERIFY(!QFile::exists(output));
    m_dialogs.answers = {UserDialogs::Answer::Yes};
    trigger("Videokonvertieren1");
    QVERIFY(QFile::exists(output));
    // The outcome in a message, not only in the status line.
    QCOMPARE(m_dialogs.messages, QStringList{"Video konvertiert:\nBand.mp4 -> Band.cfr.mp4"});

    // A keyframe every 5 frames in the copy, every 25 in the source.
    QByteArray flags;
    QVERIFY(run("ffprobe",
                {"-v", "error", "-select_streams", "v:0", "-show_entries", "packet=flags", "-of",
                 "csv=p=0", output},
                &flags));
    const QList<QByteArray> packets = flags.trimmed().split('\n');
    QCOMPARE(packets.size(), 60);
    for (int i = 0; i < packets.size(); ++i)
        QCOMPARE(packets.at(i).startsWith('K'), i % 5 == 0);

    // Back steps across 24/25 and 49/50, where the source had its keyframes.
    QVERIFY(openVideo(output));
    QVERIFY(settle([&] { m_window->player()->SetVideoPosInMs(m_video.msOf(52)); }));
    QCOMPARE(shownFrame(), 52);
    QList<int> path, expected;
    for (int k = 51; k >= 20; --k) {
        QVERIFY(settle([&] { m_window->player()->FrameBackStep(); }));
        path << shownFrame();
        expected << k;
        QCOMPARE(m_window->player()->GetVideoPosInMs(), m_video.msOf(k));
    }
    QCOMPARE(path, expected);
    QVERIFY(openVideo(m_band));
}

// Band.avi made by ffmpeg beside Band.mp4 after the conversion started.
void TestVideoTools::carryTimesOver() {
    const QString avi = m_videos + "Band.avi";
    QVERIFY(run("ffmpeg",
                {"-hide_banner", "-loglevel", "error", "-y", "-i", m_band, "-c:v", "mpeg4", avi}));
    const QString later = QDateTime::currentDateTime().addSecs(30).toString(Qt::ISODate);
    for (const QString &f : {avi, m_videos + "Band.cfr.mp4"})
        QVERIFY(run("touch", {"-d", later, f}));
    trigger("VideoAufnahmezeitsetzen1");
    QCOMPARE(m_dialogs.messages, QStringList{"Band.mp4 -> Band.avi\nBand.mp4 -> Band.cfr.mp4"});
    QCOMPARE(modified(avi), modified(m_band));
    QCOMPARE(modified(m_videos + "Band.cfr.mp4"), modified(m_band));
    // Nothing more to carry: no message.
    trigger("VideoAufnahmezeitsetzen1");
    QCOMPARE(m_dialogs.messages.size(), 1);
}

void TestVideoTools::videoEditor() {
    const QByteArray path = qgetenv("PATH");
    QTemporaryDir bin;
    auto *tools = m_window->findChild<QMenu *>("Tools1");
    QAction *entry = m_window->action("Videobearbeiten1");
    QVERIFY(tools && entry);
    const auto openMenu = [&] {
        tools->popup(m_window->mapToGlobal(QPoint(10, 10)));
        QVERIFY(QTest::qWaitForWindowExposed(tools));
        tools->close();
    };

    qputenv("PATH", bin.path().toLocal8Bit());
    openMenu();
    QVERIFY(!entry->isEnabled());
    QVERIFY(entry->toolTip().contains("Kein Video-Editor"));

    // An editor on the PATH gets the video.
    const QString log = bin.filePath("args.txt");
    QFile script(bin.filePath("shotcut"));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > " + log.toLocal8Bit() + "\n");
    script.close();
    script.setPermissions(script.permissions() | QFile::ExeOwner);
    openMenu();
    QVERIFY(entry->isEnabled());
    QCOMPARE(entry->toolTip(), bin.filePath("shotcut"));
    entry->trigger();
    const auto args = [&] {
        QFile f(log);
        return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
    };
    QTRY_COMPARE_WITH_TIMEOUT(args(), m_band + '\n', 10000);
    qputenv("PATH", path);
}

QTEST_MAIN(TestVideoTools)
#include "test_video_tools.moc"
