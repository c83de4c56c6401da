// The study pictures of the page " Ergebnis " and the field help of the
// data window's status panel, as the user meets them: pictures whose files
// are missing are skipped but stay in BILD, the panel's buttons step and
// stop at the ends, "Bildanzeige einpassen" sizes the picture; an entered
// edit box of the header form and a selected cell of the measured values
// show their field's help.
#include "app/data_window.h"
#include "widgets/grid_view.h"
#include "app/main_window.h"
#include "study/study_session.h"

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include "user_clicks.h"
#include "window_app.h"

class TestResultPictures : public QObject {
    Q_OBJECT

private slots:
    void picturesAndFieldHelp();
};

void TestResultPictures::picturesAndFieldHelp() {
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString inst = tmp.filePath(QStringLiteral("inst"));
    QVERIFY(WindowApp::makeInstallation(inst));
    const QString dir = tmp.filePath(QStringLiteral("study"));
    QVERIFY(WindowApp::makeStudy(dir + QLatin1String("/Bilder.dod"), "missing.mp4", 2500));
    for (const auto &[name, width] : {std::pair{"x", 200}, std::pair{"z", 400}}) {
        QImage picture(width, 100, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        QVERIFY(picture.save(dir + u'/' + QLatin1String(name) + QLatin1String(".jpg")));
    }
    WindowApp app;
    QVERIFY(
        app.start(inst, tmp.filePath(QStringLiteral("temp")), dir + QLatin1String("/Bilder.dod")));
    StudySession &s = app.window->session();
    TZemkvidF *data = app.window->dataWindow();
    // y.jpg is on a share that is not connected.
    const QString stored =
        dir + QLatin1String("/x,") + dir + QLatin1String("/y,") + dir + QLatin1String("/z");
    s.setRecordValue(QStringLiteral("ZEMKZT00"), QStringLiteral("BILD"), stored);
    s.setModified(false);

    QVERIFY(clickTab(data->pageControl1(), TZemkvidF::PageErgebnis));
    auto *image = data->findChild<QLabel *>(QStringLiteral("EImage1"));
    QVERIFY(image && image->isVisible());
    QCOMPARE(image->size(), QSize(200, 100));
    QVERIFY(clickButton(data, "tbKBildNach"));
    QCOMPARE(image->size(), QSize(400, 100));
    QVERIFY(clickButton(data, "tbKBildNach")); // the last stays
    QCOMPARE(image->size(), QSize(400, 100));
    QVERIFY(clickButton(data, "tbKBildVor"));
    QCOMPARE(image->size(), QSize(200, 100));
    // The missing picture is kept for when the share is back.
    QCOMPARE(s.recordValue(QStringLiteral("ZEMKZT00"), QStringLiteral("BILD")), stored);
    QVERIFY(!s.isModified());

    // Fitted to the height asked for (at least 100 pixels), picture 0 again.
    auto *height = data->findChild<QSpinBox *>(QStringLiteral("edBildH"));
    QVERIFY(clickButton(data, "tbKBildNach"));
    height->setValue(150);
    QVERIFY(clickButton(data, "cbBildEinpassen"));
    QCOMPARE(image->size(), QSize(300, 150));

    // At the data window's narrowest the check box keeps room for its whole
    // text (the page scrolls rather than cutting it).
    data->resize(data->minimumSizeHint().width(), data->height());
    QTest::qWait(50);
    auto *fit = data->findChild<QCheckBox *>(QStringLiteral("cbBildEinpassen"));
    QStyleOptionButton option;
    option.initFrom(fit);
    option.text = fit->text();
    const QRect text = fit->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, fit);
    QVERIFY2(text.width() >= fit->fontMetrics().horizontalAdvance(fit->text()),
             qPrintable(QStringLiteral("%1 of %2")
                            .arg(text.width())
                            .arg(fit->fontMetrics().horizontalAdvance(fit->text()))));

    // The field help of an entered edit box of the header form.
    auto *edit = data->findChild<QLineEdit *>(QStringLiteral("f00_GMENGETE"));
    QVERIFY(edit);
    data->activateWindow();
    QApplication::setActiveWindow(data);
    QVERIFY(QTest::qWaitForWindowActive(data));
    QTest::mouseClick(edit, Qt::LeftButton);
    // The table and the field as the definition names them.
    QCOMPARE(data->statusBar()->currentMessage(),
             QStringLiteral(" (ZEMKZT00) Zeitaufnahme Kopfsatz <- (GMENGETE)  Bezugsmenge der Zeit "
                            "je Einheit"));

    // A selected cell of the measured values: its row of the rows that hold
    // data, then the table and the field.
    QVERIFY(clickTab(data->pageControl1(), TZemkvidF::PageVideo));
    GridView *grid = data->viewOf(s.StringGrid1);
    QVERIFY(grid && grid->isVisible());
    QVERIFY(clickCell(grid, 2, 1));
    QCOMPARE(data->statusBar()->currentMessage(),
             QStringLiteral(" 2/32  (ZEMKZT20) Messwerte <- (SAA)  Ablaufabschnitt, den der "
                            "Messpunkt abschließt"));
}

QTEST_MAIN(TestResultPictures)
#include "test_result_pictures.moc"
