// Starting the program with a long study: the first picture of the study's
// video is on screen before the study's tables are read, and once the study
// is open every measuring point is there, in the grid and in its view, the
// study is unchanged, and the video stands on the frame of the last point,
// as it does for a short study. The real main window and data window on the
// offscreen platform, the real libmpv player on a frame-numbered video.
#include "app/data_window.h"
#include "widgets/grid_view.h"
#include "app/main_window.h"
#include "common/string_grid.h"
#include "player/player.h"
#include "player/video_view.h"
#include "study/study_session.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "test_video.h"
#include "window_app.h"

namespace {

constexpr int kSettle = 30000;
constexpr int kFrames = 250; // 10 s at 25 frames per second

struct Point {
    int element = 0, cycle = 0;
    qint64 fz = 0; // milliseconds from the start of the study
};

// The demonstration study on xVideo (beside it) with its measured rows
// replaced by xPoints rows of its six elements, cycle after cycle, all of
// them inside the video's first 9 seconds; the points written.
QList<Point> writeLongStudy(const QString &xFile, const QString &xVideo, int xPoints) {
    if (!WindowApp::makeStudy(xFile, xVideo, kFrames * 40 + 500)) return {};
    QFile in(xFile);
    if (!in.open(QIODevice::ReadOnly)) return {};
    QList<QByteArray> lines = in.readAll().split('\n');
    in.close();
    const qsizetype head = lines.indexOf("[ZEMKZT20]\r");
    if (head < 0) return {};
    qsizetype end = head + 2;
    while (end < lines.size() && !lines.at(end).trimmed().isEmpty() &&
           !lines.at(end).startsWith('['))
        ++end;
    QList<QByteArray> rows;
    QList<Point> points;
    qint64 fz = 0;
    for (int i = 0; i < xPoints; ++i) {
        const qint64 ez = 2 + (i * 37) % 3;
        fz += ez;
        const Point p{i % 6 + 1, i / 6 + 1, fz};
        points << p;
        rows << QStringLiteral("%1\t%2\t%1\t100\t\t%3\t%4\t%4\t\t\t%5\t%6\t%7\t%8\t08:30:%9\t\t\r")
                    .arg(p.element)
                    .arg(p.cycle)
                    .arg(ez / 600.0, 0, 'f', 2)
                    .arg(fz / 600.0, 0, 'f', 2)
                    .arg(ez / 36.0, 0, 'f', 1)
                    .arg(fz / 36.0, 0, 'f', 1)
                    .arg(ez)
                    .arg(fz)
                    .arg(fz / 1000, 2, 10, QLatin1Char('0'))
                    .toLatin1();
    }
    lines = lines.mid(0, head + 2) + rows + lines.mid(end);
    QFile out(xFile);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
    out.write(lines.join('\n'));
    return points;
}

} // namespace

class TestLongStudyOpen : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void pictureFirstThenEveryPoint();

private:
    QTemporaryDir m_tmp;
    QString m_inst;
};

void TestLongStudyOpen::initTestCase() {
    QVERIFY(m_tmp.isValid());
    m_inst = m_tmp.filePath(QStringLiteral("inst"));
    QVERIFY(WindowApp::makeInstallation(m_inst));
}

void TestLongStudyOpen::pictureFirstThenEveryPoint() {
    const QString dir = m_tmp.filePath(QStringLiteral("studies"));
    const QString video = dir + QLatin1String("/frames.mp4");
    QVERIFY(WindowApp::makeVideo(video, kFrames));
    const QString study = dir + QLatin1String("/lang.dod");
    const int count = 2500;
    const QList<Point> points = writeLongStudy(study, QStringLiteral("frames.mp4"), count);
    QCOMPARE(points.size(), count);

    // The program as the user starts it, with an eye on the first picture.
    WindowApp app;
    app.create(m_inst, m_tmp.filePath(QStringLiteral("temp")), study);
    TZIZIVUDIZF &w = *app.window;
    StudySession &s = w.session();
    // The rows read when the first picture was drawn, and the picture.
    int rowsAtFirstPicture = -1;
    int firstFrame = -1;
    connect(w.videoView(), &VideoView::frameRendered, this, [&] {
        if (rowsAtFirstPicture >= 0) return;
        rowsAtFirstPicture = LastUsedRow(s.StringGrid1);
        firstFrame = bandNumber(w.videoView()->grabFrame());
    });
    w.show();
    QVERIFY(QTest::qWaitFor([&] { return w.firstPainted() && w.dataWindow(); }, kSettle));
    QVERIFY(QTest::qWaitFor([&] { return w.IsPause() && !w.player()->IsSeeking(); }, kSettle));

    // The picture came while none of the study's rows had been read: the
    // video's first frame.
    QCOMPARE(rowsAtFirstPicture, 0);
    QCOMPARE(firstFrame, 0);

    // Every point, as written, in the grid and in its view.
    QCOMPARE(s.studyPath(), study);
    QCOMPARE(s.videoFile(), video);
    QVERIFY(!s.isModified());
    QCOMPARE(LastUsedRow(s.StringGrid1), count);
    const MeasuredColumns &mc = s.store().measuredColumns();
    for (int row : {1, 2, count / 2, count - 1, count}) {
        const Point &p = points.at(row - 1);
        QCOMPARE(s.StringGrid1.cell(row, mc.SAA).toInt(), p.element);
        QCOMPARE(s.StringGrid1.cell(row, mc.M_FZ).toLongLong(), p.fz);
    }
    GridView *view = w.dataWindow()->viewOf(s.StringGrid1);
    QVERIFY(view);
    QVERIFY(view->model()->rowCount() >= count);

    // The video stands on the frame of the last point, as after opening
    // any study.
    Video frames;
    frames.file = video;
    frames.frames = kFrames;
    QVERIFY(QTest::qWaitFor(
        [&] { return bandNumber(w.videoView()->grabFrame()) == frames.frameAt(points.last().fz); },
        kSettle));
    QCOMPARE(w.player()->GetVideoPosInMs() / 40, frames.frameAt(points.last().fz));
}

QTEST_MAIN(TestLongStudyOpen)
#include "test_long_study_open.moc"
