// Snapshots and pictures of the main window and their printing: the names
// of the pictures, a snapshot of a known frame of a frame-numbered video
// taken with the mouse on tbFoto and recorded for its element or the study
// header, showing and stepping through the pictures with the keys, and
// printing pictures and window images into a PDF file (read back with
// poppler's pdfinfo, pdfimages and pdftotext).
#include "app/data_window.h"
#include "widgets/grid_view.h"
#include "app/main_window.h"
#include "app/printing.h"
#include "app/snapshots.h"
#include "common/installation.h"
#include "common/program_parameters.h"
#include "common/string_grid.h"
#include "player/player.h"
#include "player/video_view.h"
#include "study/definition_store.h"
#include "study/study_session.h"

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTabWidget>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include "test_video.h"
#include "user_clicks.h"
#include "window_app.h"

namespace {

constexpr int kSettle = 20000;
constexpr int kFrames = 50;

QString run(const QString &xProgram, const QStringList &xArgs) {
    QProcess p;
    p.start(xProgram, xArgs);
    p.waitForFinished(30000);
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

// Page count and the images of a PDF: width, height and the size drawn on
// the page in points (from the image's resolution).
struct PdfContent {
    int pages = 0;
    struct Image {
        int width = 0, height = 0;
        double drawnWidth = 0, drawnHeight = 0;
    };
    QList<Image> images;
};

// pdfimages gives the resolution in whole pixels per inch: a size drawn is
// known to about one percent.
bool near(double xActual, double xExpected) {
    return qAbs(xActual - xExpected) <= 0.01 * xExpected + 0.5;
}

PdfContent readPdf(const QString &xFile) {
    PdfContent pdf;
    const QStringList info = run(QStringLiteral("pdfinfo"), {xFile}).split(u'\n');
    for (const QString &line : info)
        if (line.startsWith(QLatin1String("Pages:"))) pdf.pages = line.mid(6).trimmed().toInt();
    // page num type width height color comp bpc enc interp object ID x-ppi y-ppi ...
    const QStringList lines = run(QStringLiteral("pdfimages"), {"-list", xFile}).split(u'\n');
    for (const QString &line : lines.mid(2)) {
        const QStringList f = line.simplified().split(u' ');
        if (f.size() < 14 || f.at(2) != QLatin1String("image")) continue;
        PdfContent::Image image;
        image.width = f.at(3).toInt();
        image.height = f.at(4).toInt();
        image.drawnWidth = image.width / f.at(12).toDouble() * 72;
        image.drawnHeight = image.height / f.at(13).toDouble() * 72;
        pdf.images << image;
    }
    return pdf;
}

// Answers the next printer dialog as the user does: with a file name typed
// in and "OK", or, for an empty xFile, "Abbrechen". Sets xSeen once it was
// answered.
void answerPrintDialog(const QString &xFile, bool &xSeen) {
    xSeen = false;
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, xFile, &xSeen] {
        auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
        if (!dialog) return;
        poll->deleteLater();
        xSeen = true;
        if (xFile.isEmpty()) {
            dialog->reject();
            return;
        }
        if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("filename")))
            name->setText(xFile);
        dialog->accept();
    });
    poll->start(50);
}

} // namespace

class TestSnapshots : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void names_data();
    void names();
    void printPlacement_data();
    void printPlacement();

    void snapshotOfTheFrameOnScreen();
    void snapshotWithoutVideoRecordsNothing();
    void showAndStepThroughPictures();
    void printToPdf();
    void printPageWhole();
    void printAfterCancelledSettings();

private:
    bool startOnMontage();
    bool seekToFrame(int xFrame);
    QToolButton *fotoButton() const {
        return m_app->window->findChild<QToolButton *>(QStringLiteral("tbFoto"));
    }
    GridView *elementView() const {
        return m_app->window->dataWindow()->viewOf(m_app->window->session().StringGridAA);
    }

    QTemporaryDir m_tmp;
    QString m_inst;
    QString m_video; // the frame-numbered video all Montage copies use
    QString m_dir;   // the study's directory of the running test
    std::unique_ptr<WindowApp> m_app;
};

void TestSnapshots::initTestCase() {
    QVERIFY(m_tmp.isValid());
    m_inst = m_tmp.filePath(QStringLiteral("inst"));
    QVERIFY(WindowApp::makeInstallation(m_inst));
    m_video = m_tmp.filePath(QStringLiteral("videos/numbered.mp4"));
    QVERIFY(WindowApp::makeVideo(m_video, kFrames));
}

void TestSnapshots::init() {
    static int n = 0;
    m_dir = m_tmp.filePath(QStringLiteral("case%1").arg(++n));
    QVERIFY(QDir().mkpath(m_dir));
    m_app = std::make_unique<WindowApp>();
}

void TestSnapshots::cleanup() {
    m_app.reset();
}

// --- Names and geometry -------------------------------------------------------------------

void TestSnapshots::names_data() {
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("expected");
    QTest::newRow("first of element 3") << QStringList{} << 3 << "Montage__3_0.jpg";
    QTest::newRow("second of element 3")
        << QStringList{"Montage__3_0.jpg", "Montage__12_4.jpg"} << 3 << "Montage__3_1.jpg";
    QTest::newRow("element 12") << QStringList{"Montage__3_0.jpg"} << 12 << "Montage__12_0.jpg";
    QTest::newRow("element 123") << QStringList{} << 123 << "Montage_123_0.jpg";
    QTest::newRow("study header") << QStringList{"Montage__3_0.jpg"} << 0 << "Montage_0.jpg";
    // The eleventh goes on with two digits, the twelfth after it; a gap
    // below the last is not filled.
    QStringList ten;
    for (int i = 0; i < 10; ++i)
        ten << QStringLiteral("Montage__3_%1.jpg").arg(i);
    QTest::newRow("eleventh") << ten << 3 << "Montage__3_10.jpg";
    QTest::newRow("twelfth") << (ten << "Montage__3_10.jpg") << 3 << "Montage__3_11.jpg";
    QTest::newRow("after a gap") << QStringList{"Montage__3_0.jpg", "Montage__3_5.jpg"} << 3
                                 << "Montage__3_6.jpg";
}

void TestSnapshots::names() {
    QFETCH(QStringList, existing);
    QFETCH(int, row);
    QFETCH(QString, expected);
    for (const QString &name : existing)
        QVERIFY(QFile(m_dir + u'/' + name).open(QIODevice::WriteOnly));
    const QString base = Snapshots::pictureBase(m_dir + QLatin1String("/Montage.dod"),
                                                m_dir + QLatin1String("/Montage.mp4"));
    QCOMPARE(base, m_dir + QLatin1String("/Montage"));
    QCOMPARE(Snapshots::freeName(base, Snapshots::elementSuffix(row)), m_dir + u'/' + expected);
    // Without a study the video names the pictures.
    QCOMPARE(Snapshots::pictureBase(QString(), m_dir + QLatin1String("/clip.take.mp4")),
             m_dir + QLatin1String("/clip.take"));
}

void TestSnapshots::printPlacement_data() {
    QTest::addColumn<QSize>("bitmap");
    QTest::addColumn<QSize>("page");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<QRect>("expected");
    QTest::newRow("wide picture") << QSize(1000, 500) << QSize(4800, 6800) << 90
                                  << QRect(384, 192, 4320, 2160);
    // Fitted to 3400 x 6800.
    QTest::newRow("tall picture") << QSize(500, 1000) << QSize(4800, 6800) << 90
                                  << QRect(272, 136, 3060, 6120);
    QTest::newRow("whole page") << QSize(1000, 500) << QSize(4800, 6800) << 100
                                << QRect(0, 0, 4800, 2400);
    // 333 x 4800 / 1000 = 1598.4: the multiply-divide rounds.
    QTest::newRow("rounded height") << QSize(1000, 333) << QSize(4800, 6800) << 50
                                    << QRect(1920, 960, 2400, 799);
}

void TestSnapshots::printPlacement() {
    QFETCH(QSize, bitmap);
    QFETCH(QSize, page);
    QFETCH(int, zoom);
    QFETCH(QRect, expected);
    QCOMPARE(Printing::printRect(bitmap, page, zoom), expected);
}

// --- In the windows -----------------------------------------------------------------------

bool TestSnapshots::startOnMontage() {
    const QString video = m_dir + QLatin1String("/Montage.mp4");
    const QString study = m_dir + QLatin1String("/Montage.dod");
    if (!QFile::copy(m_video, video) || !WindowApp::makeStudy(study, "Montage.mp4", 2500))
        return false;
    if (!m_app->start(m_inst, m_tmp.filePath(QStringLiteral("temp")), study)) return false;
    Player *player = m_app->window->player();
    return QTest::qWaitFor(
        [&] { return player->GetState() == Player::StatePaused && !player->IsSeeking(); },
        kSettle);
}

// The player stands on frame xFrame (its position says so; the JPEG then
// shows by its band which frame it holds).
bool TestSnapshots::seekToFrame(int xFrame) {
    Player *player = m_app->window->player();
    QSignalSpy landed(player, &Player::seekFinished);
    m_app->window->SetFramePosM(xFrame * 40 + 1);
    return QTest::qWaitFor(
        [&] {
            return !landed.isEmpty() && !player->IsSeeking() &&
                   player->GetVideoPosInMs() / 40 == xFrame;
        },
        kSettle);
}

void TestSnapshots::snapshotOfTheFrameOnScreen() {
    QVERIFY(startOnMontage());
    TZIZIVUDIZF &w = *m_app->window;
    StudySession &s = w.session();
    // Positioning the video selects the element there: the user then
    // selects element 3 himself.
    QVERIFY(seekToFrame(17));
    QVERIFY(clickRow(elementView(), 3));

    // A file of the user's beside the video with the name of the player's
    // intermediate picture is left as it is.
    const QString userPng = m_dir + QLatin1String("/Montage__3_0.png");
    {
        QFile own(userPng);
        QVERIFY(own.open(QIODevice::WriteOnly));
        own.write("the user's own file");
    }

    // A click on tbFoto saves the frame on screen, at the video's size.
    QTest::mouseClick(fotoButton(), Qt::LeftButton);
    const QString first = m_dir + QLatin1String("/Montage__3_0.jpg");
    QVERIFY(QFileInfo::exists(first));
    QImage picture(first);
    QCOMPARE(picture.size(), QSize(320, 240));
    QCOMPARE(bandNumber(picture), 17);
    {
        QFile own(userPng);
        QVERIFY(own.open(QIODevice::ReadOnly));
        QCOMPARE(own.readAll(), QByteArray("the user's own file"));
    }
    QCOMPARE(QDir(m_dir).entryList({"*.png"}, QDir::Files), QStringList({"Montage__3_0.png"}));

    QVERIFY(seekToFrame(31));
    QVERIFY(clickRow(elementView(), 3));
    QTest::mouseClick(fotoButton(), Qt::LeftButton);
    QCOMPARE(bandNumber(QImage(m_dir + QLatin1String("/Montage__3_1.jpg"))), 31);

    // Both are recorded for element 3, as pictures are stored.
    const int bild = s.store().gridColumn(s.StringGridAA.objectName(), QStringLiteral("BILD"));
    QCOMPARE(s.StringGridAA.cell(3, bild).split(u','),
             QStringList({m_dir + QLatin1String("/Montage__3_0"),
                          m_dir + QLatin1String("/Montage__3_1")}));

    // On the page " Ergebnis " the snapshot is the study header's.
    QVERIFY(clickTab(w.dataWindow()->pageControl1(), TZemkvidF::PageErgebnis));
    QTest::mouseClick(fotoButton(), Qt::LeftButton);
    QCOMPARE(bandNumber(QImage(m_dir + QLatin1String("/Montage_0.jpg"))), 31);
    QCOMPARE(s.recordValue(QStringLiteral("ZEMKZT00"), QStringLiteral("BILD")),
             m_dir + QLatin1String("/Montage_0"));
    QVERIFY(s.isModified());
}

void TestSnapshots::snapshotWithoutVideoRecordsNothing() {
    QVERIFY(WindowApp::makeStudy(m_dir + QLatin1String("/Leer.dod"), "missing.mp4", 2500));
    QVERIFY(m_app->start(m_inst, m_tmp.filePath(QStringLiteral("temp")),
                         m_dir + QLatin1String("/Leer.dod")));
    StudySession &s = m_app->window->session();
    const QStringList before = s.recordValues(QStringLiteral("ZEMKZT00"));
    m_app->dialogs.messages.clear();
    m_app->window->action(QStringLiteral("FotoSpeichern1"))->trigger();
    QCOMPARE(m_app->dialogs.messages.size(), 1);
    QCOMPARE(QDir(m_dir).entryList({"*.jpg", "*.png"}, QDir::Files), QStringList());
    QCOMPARE(s.recordValues(QStringLiteral("ZEMKZT00")), before);
}

void TestSnapshots::showAndStepThroughPictures() {
    QVERIFY(startOnMontage());
    TZIZIVUDIZF &w = *m_app->window;
    for (int frame : {5, 9, 13}) {
        QVERIFY(seekToFrame(frame));
        QTest::mouseClick(fotoButton(), Qt::LeftButton);
    }
    // Another study's picture in the same directory is not offered.
    QVERIFY(QImage(8, 8, QImage::Format_RGB32).save(m_dir + QLatin1String("/Other_0.jpg")));
    const qint64 position = w.mediaPosition();

    // The right button offers the study's pictures; the second is chosen.
    m_app->dialogs.choices = {1};
    QTest::mouseClick(fotoButton(), Qt::RightButton);
    QCOMPARE(w.snapshots().pictureList().size(), 3);
    auto *image = w.findChild<QLabel *>(QStringLiteral("Image1"));
    auto *status = w.findChild<QLabel *>(QStringLiteral("StatusPanel1"));
    QVERIFY(w.pictureShown());
    QVERIFY(image->isVisible());
    QVERIFY(w.videoView()->isHidden());
    QCOMPARE(bandNumber(image->pixmap().toImage()), 9);
    QCOMPARE(status->text(), w.snapshots().pictureList().at(1));

    // The keys of the frame steps step through the pictures, not the video.
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QWidget *focus = QApplication::focusWidget();
    QVERIFY(focus);
    QTest::keyClick(focus, Qt::Key_Right);
    QCOMPARE(bandNumber(image->pixmap().toImage()), 13);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right); // the last stays
    QCOMPARE(bandNumber(image->pixmap().toImage()), 13);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    QCOMPARE(bandNumber(image->pixmap().toImage()), 5);
    QCOMPARE(w.mediaPosition(), position);

    // A click on the status panel brings the video back.
    QTest::mouseClick(status, Qt::LeftButton);
    QVERIFY(!w.pictureShown());
    QVERIFY(w.videoView()->isVisible());
    QVERIFY(image->isHidden());
}

void TestSnapshots::printToPdf() {
    if (QStandardPaths::findExecutable(QStringLiteral("pdfimages")).isEmpty())
        QSKIP("poppler-utils (pdfinfo, pdfimages) are not installed");
    QVERIFY(WindowApp::makeStudy(m_dir + QLatin1String("/Druck.dod"), "missing.mp4", 2500));
    QVERIFY(m_app->start(m_inst, m_tmp.filePath(QStringLiteral("temp")),
                         m_dir + QLatin1String("/Druck.dod")));
    TZIZIVUDIZF &w = *m_app->window;
    QPrinter &printer = w.printing().printer();
    const QRectF paint = printer.pageLayout().paintRect(QPageLayout::Point);

    // The fitted width on the page of a bitmap of xSize, in points.
    auto fittedWidth = [&paint](QSize xSize) {
        return xSize.width() * paint.height() > paint.width() * xSize.height()
                   ? paint.width()
                   : xSize.width() * paint.height() / xSize.height();
    };

    // Without a picture: the main window's image, at the default zoom.
    QCOMPARE(w.context().parameters().intValue(QStringLiteral("rgDruckzoom"), 90), 90);
    QVERIFY(!w.pictureShown());
    const QSize mainSize = w.grab().size();
    const QString mainPdf = m_dir + QLatin1String("/main.pdf");
    printer.setOutputFileName(mainPdf);
    w.action(QStringLiteral("DruckeBild1"))->trigger();
    PdfContent pdf = readPdf(mainPdf);
    QCOMPARE(pdf.pages, 1);
    QCOMPARE(pdf.images.size(), 1);
    QCOMPARE(QSize(pdf.images.at(0).width, pdf.images.at(0).height), mainSize);
    QVERIFY(near(pdf.images.at(0).drawnWidth, 0.9 * fittedWidth(mainSize)));
    QVERIFY(QFileInfo::exists(w.context().installation().TempDir + QLatin1String("temp.bmp")));

    w.context().parameters().setValue(QStringLiteral("rgDruckzoom"), QStringLiteral("50"));
    // The shown picture itself, at its own size, fitted across the page.
    const QString wide = m_dir + QLatin1String("/wide.jpg");
    QImage picture(1000, 500, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QVERIFY(picture.save(wide));
    QVERIFY(w.OpenBild(wide));
    const QString picturePdf = m_dir + QLatin1String("/picture.pdf");
    printer.setOutputFileName(picturePdf);
    w.action(QStringLiteral("DruckeBild1"))->trigger();
    pdf = readPdf(picturePdf);
    QCOMPARE(pdf.pages, 1);
    QCOMPARE(pdf.images.size(), 1);
    QCOMPARE(QSize(pdf.images.at(0).width, pdf.images.at(0).height), QSize(1000, 500));
    QVERIFY(near(pdf.images.at(0).drawnWidth, 0.5 * paint.width()));
    QVERIFY(near(pdf.images.at(0).drawnHeight, 0.25 * paint.width()));
}

// "Drucken" prints the data window's page in view whole: its texts as
// texts, every measured value of a table the view shows only a part of (the
// first and the last), and the fields of a form below its view.
void TestSnapshots::printPageWhole() {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("poppler-utils (pdftotext) are not installed");
    QVERIFY(WindowApp::makeStudy(m_dir + QLatin1String("/Druck.dod"), "missing.mp4", 2500));
    QVERIFY(m_app->start(m_inst, m_tmp.filePath(QStringLiteral("temp")),
                         m_dir + QLatin1String("/Druck.dod")));
    TZIZIVUDIZF &w = *m_app->window;
    TZemkvidF *data = w.dataWindow();
    QVERIFY(data && data->isVisible());
    data->resize(900, 560);
    QTest::qWait(100);
    StudySession &s = w.session();
    const StringGrid &points = s.StringGrid1;
    const int last = LastUsedRow(points);
    QVERIFY(last > 20);
    int fz = -1;
    for (int c = 1; c < points.gridColumnCount() && fz < 0; ++c)
        if (points.cell(0, c).trimmed() == QLatin1String("Fz")) fz = c;
    QVERIFY(fz > 0);
    GridView *grid = data->viewOf(points);
    QVERIFY(grid && grid->isVisible());
    // The view shows only a part of the values.
    const QRect lastCell = grid->visualRect(grid->indexOf(last, fz));
    QVERIFY(!grid->viewport()->rect().contains(lastCell));
    const auto pdfText = [this](const QString &xPdf) {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {xPdf, QStringLiteral("-")});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    QPrinter &printer = w.printing().printer();
    const QString pdf = m_dir + QLatin1String("/seite.pdf");
    printer.setOutputFileName(pdf);
    w.action(QStringLiteral("Drucken1"))->trigger();
    QVERIFY(QFileInfo::exists(pdf));
    QVERIFY(readPdf(pdf).pages >= 2);
    QString text = pdfText(pdf);
    const QStringList words = text.split(QRegularExpression(QStringLiteral("\\s+")));
    for (const int row : {1, last / 2, last}) {
        const QString value = points.cell(row, fz);
        QVERIFY(!value.isEmpty());
        QVERIFY2(words.contains(value), qPrintable(value + QLatin1String(" not in:\n") + text));
    }
    QVERIFY(text.contains(QStringLiteral("Messwerte")));
    QCOMPARE(m_app->dialogs.statusTexts.last(),
             QStringLiteral("Gedruckt: die Seite „Video-Analyse“ des Datenfensters auf ") + pdf);

    // The page " Ergebnis ": a field of its header form below the view.
    QVERIFY(clickTab(data->pageControl1(), TZemkvidF::PageErgebnis));
    QWidget *page = data->pageControl1()->currentWidget();
    QString hidden;
    for (QScrollArea *area : page->findChildren<QScrollArea *>()) {
        if (!area->isVisible() || !area->widget()) continue;
        for (QLineEdit *edit : area->widget()->findChildren<QLineEdit *>()) {
            const QPoint at = edit->mapTo(area->viewport(), QPoint());
            if (at.y() > area->viewport()->height() && edit->text().size() > 2 &&
                !edit->text().contains(u' '))
                hidden = edit->text();
        }
    }
    QVERIFY2(!hidden.isEmpty(), "no field of the header form below its view");
    const QString result = m_dir + QLatin1String("/ergebnis.pdf");
    printer.setOutputFileName(result);
    w.action(QStringLiteral("Drucken1"))->trigger();
    text = pdfText(result);
    QVERIFY2(text.contains(hidden), qPrintable(hidden + QLatin1String(" not in:\n") + text));
    QVERIFY(m_app->dialogs.statusTexts.last().contains(QStringLiteral("„Ergebnis“")));
}

// A cancelled "Druckeinstellungen" leaves the printer without a target: the
// next "Drucken" asks for one, and says so when nothing is printed. A print
// that fails is reported, and the next one works again.
void TestSnapshots::printAfterCancelledSettings() {
    QVERIFY(WindowApp::makeStudy(m_dir + QLatin1String("/Druck.dod"), "missing.mp4", 2500));
    QVERIFY(m_app->start(m_inst, m_tmp.filePath(QStringLiteral("temp")),
                         m_dir + QLatin1String("/Druck.dod")));
    TZIZIVUDIZF &w = *m_app->window;
    ScriptedDialogs &dialogs = m_app->dialogs;
    bool seen = false;
    const auto printed = [](const QString &xFile) {
        QFile pdf(xFile);
        return pdf.open(QIODevice::ReadOnly) && pdf.read(5) == "%PDF-";
    };

    answerPrintDialog(QString(), seen);
    w.action(QStringLiteral("Druckeinstellungen1"))->trigger();
    QVERIFY(seen);

    // The printer dialog comes up; cancelled, the status line says so.
    dialogs.messages.clear();
    dialogs.statusTexts.clear();
    answerPrintDialog(QString(), seen);
    w.action(QStringLiteral("Drucken1"))->trigger();
    QVERIFY(seen);
    QCOMPARE(dialogs.statusTexts.size(), 1);
    QVERIFY(dialogs.statusTexts.constFirst().contains(QStringLiteral("abgebrochen")));

    // With a file chosen there, the data window is printed into it.
    const QString data = m_dir + QLatin1String("/data.pdf");
    answerPrintDialog(data, seen);
    w.action(QStringLiteral("Drucken1"))->trigger();
    QVERIFY(seen);
    QVERIFY(printed(data));
    QCOMPARE(dialogs.messages, QStringList());

    // A file that cannot be written: a message names it.
    const QString unwritable = m_dir + QLatin1String("/missing/dir/x.pdf");
    w.printing().printer().setOutputFileName(unwritable);
    w.action(QStringLiteral("DruckeBild1"))->trigger();
    QCOMPARE(dialogs.messages.size(), 1);
    QVERIFY(dialogs.messages.constFirst().contains(unwritable));

    // The printer takes settings again: asked for a file, it prints.
    const QString again = m_dir + QLatin1String("/again.pdf");
    answerPrintDialog(again, seen);
    w.action(QStringLiteral("Drucken1"))->trigger();
    QVERIFY(seen);
    QVERIFY(printed(again));
    QCOMPARE(dialogs.messages.size(), 1);
}

QTEST_MAIN(TestSnapshots)
#include "test_snapshots.moc"
