// The video file's time stamp and the tools around it, on videos made by
// ffmpeg whose times are set with touch: exact last-write times, the
// conversion time file, and carrying the source videos' times over to the
// converted copies (only videos count, the oldest older sibling is the
// source).
#include "study/video_time_tools.h"

#include "common/file_utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Starts the program and waits up to 120 seconds. A timeout, a crash or a non-zero exit code
// counts as failure, and then the command and its standard error are printed as a warning.
bool run(const QString &xProgram, const QStringList &xArgs) {
    QProcess p;
    p.start(xProgram, xArgs);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning() << xProgram << xArgs << p.readAllStandardError();
        return false;
    }
    return true;
}

// A one-second video made by ffmpeg.
bool makeVideo(const QString &xFile) {
    // The lavfi test source at 10 frames per second for one second gives a 64x48 clip of 10
    // frames. -y overwrites an existing file, and error-only logging keeps the test output quiet.
    return run("ffmpeg", {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                          "testsrc=size=64x48:rate=10:duration=1", "-pix_fmt", "yuv420p", xFile});
}

// Without -a or -m, touch -d sets both the access and the modification time to the given moment,
// read as local time.
bool touch(const QString &xFile, const QString &xWhen) {
    return run("touch", {"-d", xWhen, xFile});
}

// The last-write time as QFileInfo reports it, which is in local time.
QDateTime modified(const QString &xFile) {
    return QFileInfo(xFile).fileTime(QFileDevice::FileModificationTime);
}

} // namespace

// Every test that needs a video reuses one clip made once in a temporary directory, so each test
// first sets the file times it relies on.
class TestVideoTimeTools : public QObject {
    Q_OBJECT

private slots:
    // A failing ffmpeg or an unusable temporary directory stops the whole run here, before any
    // test depends on the clip.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_video = m_dir.filePath("Band.mp4");
        QVERIFY(makeVideo(m_video));
    }

    // The time is set as given, to the millisecond: no two-second steps, the
    // local time of the day chosen.
    void lastWriteTimeExact_data() {
        QTest::addColumn<QDateTime>("time");
        QTest::newRow("midnight") << QDateTime(QDate(2024, 3, 5), QTime(0, 0));
        QTest::newRow("odd second") << QDateTime(QDate(2023, 11, 30), QTime(13, 45, 7));
        // The 123 ms fraction checks that milliseconds survive both the write and the read back.
        QTest::newRow("milliseconds") << QDateTime(QDate(2022, 7, 1), QTime(23, 59, 59, 123));
        QTest::newRow("before 1980") << QDateTime(QDate(1975, 1, 2), QTime(6, 0, 1));
    }
    // The touch resets both times to a fixed value, so every data row starts from the same state.
    // The access time is read only after that, so the last check shows that setLastWriteTime
    // changes the modification time alone.
    void lastWriteTimeExact() {
        QFETCH(QDateTime, time);
        QVERIFY(touch(m_video, "2021-01-01 08:00:00"));
        const QDateTime accessed = QFileInfo(m_video).fileTime(QFileDevice::FileAccessTime);
        // An empty returned string means success; otherwise it holds an error text.
        QCOMPARE(setLastWriteTime(m_video, time), QString());
        QCOMPARE(modified(m_video), time);
        // readVideoFileTimes returns optional values; value() here expects the modification time
        // to be present for an existing file.
        QCOMPARE(readVideoFileTimes(m_video).modified.value(), time);
        QCOMPARE(QFileInfo(m_video).fileTime(QFileDevice::FileAccessTime), accessed);
    }

    void stampFromTheDialog() {
        // stampOfDay combines the chosen day with hour, minute and second into a local date-time:
        // 2024-03-05 with 23, 59, 59 gives 23:59:59 on that day.
        QCOMPARE(stampOfDay(QDate(2024, 3, 5), 0, 0, 0), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
        QCOMPARE(stampOfDay(QDate(2024, 3, 5), 23, 59, 59),
                 QDateTime(QDate(2024, 3, 5), QTime(23, 59, 59)));
        // A file that does not exist gives a non-empty error text instead of an exception or a
        // silent success.
        QVERIFY(!setLastWriteTime(m_dir.filePath("missing.mp4"), QDateTime::currentDateTime())
                     .isEmpty());
    }

    // The three times in local time; the creation time only where the file
    // system keeps one.
    void fileTimes() {
        // Two separate touch calls, one with -a and one with -m, give the access and modification
        // times different values, so a swapped field would be caught.
        QVERIFY(run("touch", {"-a", "-d", "2020-02-03 04:05:06", m_video}));
        QVERIFY(run("touch", {"-m", "-d", "2021-06-07 08:09:10", m_video}));
        const VideoFileTimes t = readVideoFileTimes(m_video);
        QCOMPARE(t.accessed.value(), QDateTime(QDate(2020, 2, 3), QTime(4, 5, 6)));
        QCOMPARE(t.modified.value(), QDateTime(QDate(2021, 6, 7), QTime(8, 9, 10)));
        QCOMPARE(t.modified->timeSpec(), Qt::LocalTime);
        // The creation time is optional; it is only checked for validity when the file system
        // supplied one.
        if (t.created) QVERIFY(t.created->isValid());
        // For a missing file no modification time is returned at all.
        QVERIFY(!readVideoFileTimes(m_dir.filePath("missing.mp4")).modified);
    }

    // The directory is passed with a trailing slash and the file name is appended to it.
    void conversionTimeFile() {
        QTemporaryDir dir;
        QCOMPARE(writeConversionTimeFile(dir.path() + "/",
                                         QDateTime(QDate(2024, 12, 31), QTime(7, 8, 9))),
                 QString());
        QFile f(dir.filePath("_Konvert_Time.txt"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The file holds two CRLF-terminated lines: the conversion time as dateTimeText formats
        // it, then the fixed pattern line.
        const QByteArray expected =
            dateTimeText(QDateTime(QDate(2024, 12, 31), QTime(7, 8, 9))).toLatin1() +
            "\r\nMM/TT/JJJJ HH:MM:SS\r\n";
        QCOMPARE(f.readAll(), expected);
        // The pattern line is 19 characters long, and left(19) takes the first 19 bytes as the
        // date text. DateTextToStamp turns that text into year, month, day, hour, minute and
        // second digits: 2024-12-31 07:08:09 becomes 20241231070809.
        QCOMPARE(DateTextToStamp(QString::fromLatin1(expected.left(19))),
                 QString("20241231070809"));
    }

    // A directory after a conversion: Band.avi converted from Band.mp4, the
    // study re-saved and a picture written after the start, a video without
    // a sibling, a second older source.
    void carryOver() {
        QTemporaryDir tmp;
        const QString dir = tmp.path() + "/";
        // The extension list is built from configuration lines. Band.jpg later stays unchanged,
        // showing that the picture entry does not count as a video.
        const QStringList ext = videoExtensions({"[MEDIA_EXT]", "MEDIA=.mp4", "BILD=.jpg"});
        // With no conversion time file in the directory there is nothing to compare against, so
        // nothing is carried.
        QVERIFY(carryTimesOver(dir, ext).isEmpty()); // no conversion time file

        // Band.avi is a real ffmpeg conversion of Band.mp4, so both are readable videos with the
        // same base name.
        QVERIFY(QFile::copy(m_video, dir + "Band.mp4"));
        QVERIFY(run("ffmpeg", {"-hide_banner", "-loglevel", "error", "-y", "-i", dir + "Band.mp4",
                               "-c:v", "mpeg4", dir + "Band.avi"}));
        // Three Rohr videos share a base name: two old ones that could be sources and Rohr.mkv as
        // the output.
        QVERIFY(QFile::copy(m_video, dir + "Rohr.mov"));
        QVERIFY(QFile::copy(m_video, dir + "Rohr.mp4"));
        QVERIFY(QFile::copy(m_video, dir + "Rohr.mkv"));
        QVERIFY(QFile::copy(m_video, dir + "Solo.avi"));
        // Non-video siblings of Band with one byte each; they must keep their own times.
        for (const char *f : {"Band.dod", "Band.png", "Band.jpg"}) {
            QFile file(dir + f);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("x");
        }
        // The nanosecond fraction is cut to the 345 ms that QDateTime holds, which the millisecond
        // check further down relies on.
        QVERIFY(touch(dir + "Band.mp4", "2024-05-02 10:11:12.345678901"));
        QVERIFY(touch(dir + "Band.jpg", "2024-05-01 09:00:00"));
        // Rohr.mov is one day older than Rohr.mp4, so it is the oldest older sibling and becomes
        // the source for Rohr.mkv.
        QVERIFY(touch(dir + "Rohr.mov", "2024-04-01 07:00:00"));
        QVERIFY(touch(dir + "Rohr.mp4", "2024-04-02 07:00:00"));
        // Written by the conversion, after its start.
        for (const char *f : {"Band.avi", "Band.dod", "Band.png", "Rohr.mkv", "Solo.avi"})
            QVERIFY(touch(dir + f, "2025-01-01 12:30:00"));
        // The conversion start of 12:00 lies between the old sources (May 2024 and earlier) and
        // the outputs written at 12:30.
        QCOMPARE(writeConversionTimeFile(dir, QDateTime(QDate(2025, 1, 1), QTime(12, 0))),
                 QString());

        QStringList errors;
        const QList<CarriedTime> carried = carryTimesOver(dir, ext, &errors);
        QVERIFY(errors.isEmpty());
        // Band.jpg is older than the start but is not a video; Rohr.mp4 is older than the start,
        // so it is not a target. Solo.avi is newer but has no older sibling, so only two pairs are
        // reported.
        QCOMPARE(carriedTimesText(carried), QString("Band.mp4 -> Band.avi\nRohr.mov -> Rohr.mkv"));
        QCOMPARE(modified(dir + "Band.avi"), modified(dir + "Band.mp4"));
        // The carried time keeps the milliseconds of the source: 10:11:12.345.
        QCOMPARE(modified(dir + "Band.avi").time(), QTime(10, 11, 12, 345));
        QCOMPARE(modified(dir + "Rohr.mkv"), modified(dir + "Rohr.mov"));
        const QDateTime after(QDate(2025, 1, 1), QTime(12, 30));
        // Files that are not videos, and a video without a source, keep the 12:30 time the
        // conversion gave them.
        for (const char *f : {"Band.dod", "Band.png", "Solo.avi"})
            QCOMPARE(modified(dir + f), after);

        // Nothing left to carry: a second run reports nothing.
        QVERIFY(carryTimesOver(dir, ext).isEmpty());
    }

    void videoFiles_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("video");
        QTest::newRow("mp4") << "a.mp4" << true;
        QTest::newRow("upper case") << "A.AVI" << true;
        // Only the text after the last dot is the extension, so a.b.mkv counts as mkv.
        QTest::newRow("two dots") << "a.b.mkv" << true;
        QTest::newRow("study") << "a.dod" << false;
        QTest::newRow("picture") << "a.png" << false;
        // A name without a dot has no extension, even when the name itself equals one.
        QTest::newRow("no extension") << "mp4" << false;
        // The configured extension is given as .XYZ and matches a.xyz, so the comparison ignores
        // case.
        QTest::newRow("own media extension") << "a.xyz" << true;
    }
    void videoFiles() {
        QFETCH(QString, name);
        QFETCH(bool, video);
        // The configuration names only .XYZ, yet mp4, avi and mkv are still accepted, so
        // videoExtensions keeps its own list and adds the configured one to it.
        QCOMPARE(isVideoFile(name, videoExtensions({"[MEDIA_EXT]", "MEDIA=.XYZ"})), video);
    }

    void converterNamesAndProgress() {
        // The output name keeps the directory and the part of the name before the first dot, and
        // always ends in .cfr.mp4: Band.x.mov also becomes Band.cfr.mp4.
        QCOMPARE(convertedVideoName("/v/Band.mp4"), QString("/v/Band.cfr.mp4"));
        QCOMPARE(convertedVideoName("/v/Band.x.mov"), QString("/v/Band.cfr.mp4"));
        // The input path contains a space and must come back as one argument after -i; the last
        // number sets the value after -g, and the output path is the last argument.
        const QStringList args = conversionArguments("/v/a b.mp4", "/v/out.mp4", 5);
        QCOMPARE(args.at(args.indexOf("-i") + 1), QString("/v/a b.mp4"));
        QCOMPARE(args.at(args.indexOf("-g") + 1), QString("5"));
        QCOMPARE(args.last(), QString("/v/out.mp4"));
        // Both progress keys are read as microseconds and divided by 1000, with the remainder
        // dropped: 1234567 gives 1234 ms and 2000000 gives 2000 ms. A trailing newline is
        // accepted.
        QCOMPARE(conversionProgressMs("out_time_us=1234567\n"), 1234);
        QCOMPARE(conversionProgressMs("out_time_ms=2000000"), 2000);
        // Any other key, or a value that is not a number, gives -1.
        QCOMPARE(conversionProgressMs("frame=12"), -1);
        QCOMPARE(conversionProgressMs("out_time_us=N/A"), -1);
    }

    // "EditVideoEXE" when it names a program; else the first editor on the
    // PATH; else none.
    void videoEditor() {
        QTemporaryDir bin;
        // PATH points at an empty temporary directory, so no editor installed on the machine can
        // be found; the old value is put back at the end.
        const QByteArray oldPath = qgetenv("PATH");
        qputenv("PATH", bin.path().toLocal8Bit());
        QCOMPARE(videoEditorProgram(QString()), QString());
        // A setting naming a file that does not exist is ignored, and with nothing on PATH the
        // result is empty.
        QCOMPARE(videoEditorProgram(bin.filePath("missing")), QString());
        // Each fake editor is a shell script marked executable for the owner, which is enough to
        // count as a program on PATH.
        const auto program = [&](const QString &name) {
            QFile f(bin.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("#!/bin/sh\n");
            f.close();
            f.setPermissions(f.permissions() | QFile::ExeOwner);
        };
        program("kdenlive");
        program("avidemux");
        // With both kdenlive and avidemux on PATH, kdenlive is returned.
        QCOMPARE(videoEditorProgram(QString()), bin.filePath("kdenlive"));
        program("myeditor");
        QCOMPARE(videoEditorProgram(bin.filePath("myeditor")), bin.filePath("myeditor"));
        // A bare program name in the setting is looked up on PATH and returned as a full path.
        QCOMPARE(videoEditorProgram("myeditor"), bin.filePath("myeditor"));
        qputenv("PATH", oldPath);
    }

private:
    // Holds the shared clip for the life of the test object; the directory and its file are
    // removed when the object is destroyed.
    QTemporaryDir m_dir;
    QString m_video;
};

// Runs the tests under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestVideoTimeTools)
#include "test_video_time_tools.moc"
