// The value-add pages of the data window on the demonstration study, used
// with the mouse and the keys: costs and shares typed in on " Optimierung ",
// "Berechnen" and the element's charts; " Gesamt-Optimierung " with the
// elements that promise a saving and the study's charts; the result page's
// charts; "Bild speichern" from a chart's context menu. Every chart text is
// drawn whole, also in the narrowest window. With ZZ_GRAB_DIR set, the
// pages are also grabbed there as pictures (the README's); under a window
// manager (QT_QPA_PLATFORM=xcb) the window then takes the place it has on
// a first start and the whole screen is grabbed.
#include "app/data_window.h"
#include "widgets/grid_view.h"
#include "app/window_placement.h"
#include "charts/charts.h"
#include "common/numbers.h"
#include "common/system_format.h"
#include "dialogs/form_position.h"
#include "evaluation/value_add.h"
#include "study/definition_store.h"
#include "study/work_elements.h"
#include "study_fixture.h"
#include "temporary_registry.h"
#include "user_clicks.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPieSeries>
#include <QPieSlice>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <memory>

class TestOptimizationPages : public QObject {
    Q_OBJECT

    TemporaryRegistry m_registry;
    std::unique_ptr<StudyFixture> m_f;
    std::unique_ptr<WorkElements> m_we;
    std::unique_ptr<TZemkvidF> m_window;

    StudySession &s() { return *m_f->s; }
    QString element(int row, const char *field) { return m_f->cell(s().StringGridAA, row, field); }

    bool openPage(int page) { return clickTab(m_window->pageControl1(), page); }
    bool click(const char *button) { return clickButton(m_window.get(), button); }
    // A click on an element row (its first visible cell).
    bool clickElement(int row) { return clickRow(m_window->viewOf(s().StringGridAA), row); }
    // Keys typed as a user types them: each to the widget with the focus.
    static void type(const QString &text) {
        for (QChar c : text)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    bool typeInto(const char *edit, const QString &text) {
        auto *e = m_window->findChild<QLineEdit *>(edit);
        if (!e || !e->isVisible()) return false;
        QTest::mouseClick(e, Qt::LeftButton);
        QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
        type(text);
        return true;
    }
    ChartPanel *chart(const char *name) { return m_window->findChild<ChartPanel *>(name); }
    bool chartShown(const char *name) {
        ChartPanel *c = chart(name);
        return c && c->isVisible() && c->chart() && !c->chart()->series().isEmpty();
    }
    void grab(const char *name) {
        const QString dir = qEnvironmentVariable("ZZ_GRAB_DIR");
        if (dir.isEmpty()) return;
        QTest::qWait(100);
        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            const QSize screen = m_window->screen()->size();
            const QString file = QString::fromLatin1(name).replace(
                ".png", QStringLiteral("_%1x%2.png").arg(screen.width()).arg(screen.height()));
            QVERIFY(m_window->screen()->grabWindow(0).save(dir + "/" + file));
        } else {
            QVERIFY(m_window->grab().save(dir + "/" + name));
        }
    }
    // No text of the chart is cut: Qt Charts ends a cut text with "...".
    bool textsWhole(const char *name) {
        ChartPanel *c = chart(name);
        if (!c || !c->chart() || !c->chart()->scene()) return false;
        int texts = 0;
        for (const QGraphicsItem *item : c->chart()->scene()->items()) {
            const auto *text = dynamic_cast<const QGraphicsTextItem *>(item);
            if (!text || !text->isVisible() || text->toPlainText().isEmpty()) continue;
            ++texts;
            if (text->toPlainText().contains(QLatin1String("..."))) {
                qWarning("%s: cut text %s (panel %d x %d, minimum %d x %d)", name,
                         qPrintable(text->toPlainText()), c->width(), c->height(),
                         c->minimumSizeHint().width(), c->minimumSizeHint().height());
                return false;
            }
        }
        return texts > 0;
    }
    // The window as narrow as it goes: the charts wrap and scroll, and
    // show every text whole.
    void narrowAndCheck(const QStringList &xCharts) {
        m_window->resize(m_window->minimumSizeHint().width(), 600);
        QTest::qWait(50);
        for (const QString &name : xCharts) {
            QVERIFY2(chartShown(qPrintable(name)), qPrintable(name));
            QVERIFY2(textsWhole(qPrintable(name)), qPrintable(name));
        }
    }

    // Costs and shares of element 2 typed in, then "Berechnen".
    void enterElement2() {
        QVERIFY(openPage(TZemkvidF::PageErgebnis) && click("gbErgebnis"));
        QVERIFY(openPage(TZemkvidF::PageOptimierung));
        QVERIFY(clickElement(2));
        QVERIFY(typeInto("opt_KSTD_V", "60"));
        QVERIFY(typeInto("opt_JMENGE", "1000"));
        QVERIFY(typeInto("opt_RPP", "20"));
        QVERIFY(typeInto("opt_IK", "900"));
        auto *ws = m_window->findChild<GridView *>("StringGridWS");
        QVERIFY(clickCell(ws, 1, ValueAddGrid::kColShare));
        type("60");
        QVERIFY(clickCell(ws, 3, ValueAddGrid::kColShare));
        type("40");
        QVERIFY(click("agbRechAmort"));
    }

private slots:
    void init() {
        SystemFormat::instance().reset();
        m_f = std::make_unique<StudyFixture>();
        QVERIFY(m_f->isValid());
        const QString demo = m_f->exe + "demo_video.dod";
        QVERIFY(QFile::copy(ZZ_SOURCE_DIR "/data/ZemkMobil/demo_video.dod", demo));
        QFile::setPermissions(demo, QFile::ReadOwner | QFile::WriteOwner);
        m_we = std::make_unique<WorkElements>(s());
        m_window = std::make_unique<TZemkvidF>(s(), *m_we);
        s().setStudyPath(demo);
        m_window->vReadDatList(demo);
        m_window->resize(1366, 768);
        if (!qEnvironmentVariableIsEmpty("ZZ_GRAB_DIR") &&
            QGuiApplication::platformName() == QLatin1String("xcb")) {
            // Where the data window stands on a first start.
            QRect main, data;
            WindowPlacement::defaultFrames(WindowPlacement::availableArea(m_window.get()),
                                           QSize(250, 250), QSize(660, 540), &main, &data);
            PlaceFrame(m_window.get(), data);
        }
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanup() {
        m_window.reset();
        m_we.reset();
        m_f.reset();
        SystemFormat::instance().reset();
    }

    // The header's charts appear on the result page once it is evaluated.
    void resultCharts() {
        QVERIFY(openPage(TZemkvidF::PageErgebnis));
        QVERIFY(!chartShown("ChartWS") && !chartShown("ChartZart"));
        QVERIFY(click("gbErgebnis"));
        QVERIFY(chartShown("ChartWS"));
        QVERIFY(chartShown("ChartZart"));
        grab("result_charts.png");
        narrowAndCheck({"ChartWS", "ChartZart"});
    }

    void optimisation() {
        enterElement2();
        const double aTg = StrToFloatAny(element(2, "A_TG"));
        QVERIFY(aTg > 0);
        QCOMPARE(element(2, "IK"), "900");
        QCOMPARE(element(2, "FK"), FloatToStrDez(2, aTg * 1000));
        QCOMPARE(element(2, "RP"), FloatToStrDez(2, aTg * 200));
        // The split keeps the minutes exactly enough to give the typed shares back.
        const QStringList split = element(2, "AS_WS").split(QChar(6));
        QCOMPARE(split.size(), 2);
        QVERIFY(split.at(0).startsWith("w=") && split.at(1).startsWith("v="));
        QVERIFY(std::abs(StrToFloatAny(split.at(0).mid(2)) - aTg * 0.6) < 1e-9);
        QVERIFY(std::abs(StrToFloatAny(split.at(1).mid(2)) - aTg * 0.4) < 1e-9);
        // The focus went to the amortisation, which shows the result.
        auto *amort = m_window->findChild<QLineEdit *>("opt_AMORT");
        QCOMPARE(QApplication::focusWidget(), amort);
        QCOMPARE(amort->text(), element(2, "AMORT"));
        for (const char *name : {"ChartWSOpt", "ChartFKOpt", "ChartIKOpt"})
            QVERIFY2(chartShown(name), name);
        grab("optimierung.png");
        const QSize size = m_window->size();
        narrowAndCheck({"ChartWSOpt", "ChartFKOpt", "ChartIKOpt"});
        m_window->resize(size);

        // The element's code in the colour of its category ("u", the
        // second); its share of the study a bar in that colour on white.
        GridView *aa = m_window->viewOf(s().StringGridAA);
        const int rgb = ValueAddColours(s().parameters()).categoryColour(1);
        const QColor u(rgb & 0xff, (rgb >> 8) & 0xff, rgb >> 16);
        const auto pixel = [&](const char *field, bool right) {
            const QModelIndex at = aa->indexOf(1, m_f->col(s().StringGridAA, field));
            aa->scrollTo(at);
            const QRect r = aa->visualRect(at);
            return aa->viewport()->grab().toImage().pixelColor(
                (right ? r.topRight() + QPoint(-2, 0) : r.topLeft() + QPoint(2, 0)) + QPoint(0, 3));
        };
        QCOMPARE(pixel("WS", false), u);
        QVERIFY(StrToFloatAny(element(1, "PWS")) >= 10);
        QCOMPARE(pixel("PWS", false), u);
        QCOMPARE(pixel("PWS", true), QColor(Qt::white));

        // Another element without costs or split hides the charts; back on
        // element 2 the split is shown again.
        QVERIFY(clickElement(1));
        QVERIFY(!chartShown("ChartWSOpt") && !chartShown("ChartFKOpt"));
        QVERIFY(clickElement(2));
        QCOMPARE(m_window->findChild<GridView *>("StringGridWS")->grid()->cell(1, 2), "60");
        QVERIFY(chartShown("ChartWSOpt"));
    }

    void totalOptimisation() {
        enterElement2();
        QVERIFY(openPage(TZemkvidF::PageErgebnis) && click("gbErgebnis"));
        QVERIFY(openPage(TZemkvidF::PageGesamt));
        // Only element 2 promises a saving.
        QCOMPARE(s().StringGridAA.shownRows(), QList<int>{2});
        auto *gb = m_window->findChild<QGroupBox *>("gbAA");
        QCOMPARE(gb->title(), "Ablaufabschnitte mit Ratiopotential");
        QVERIFY(gb->isVisible());
        QCOMPARE(m_window->findChild<QLineEdit *>("gopt_GIK")->text(),
                 s().recordValue("ZEMKZT00", "GIK"));
        QVERIFY(StrToFloatAny(s().recordValue("ZEMKZT00", "GRP")) > 0);
        const StringGrid *ws = m_window->findChild<GridView *>("StringGridWSG")->grid();
        QCOMPARE(ws->cell(1, 2), "60");
        QCOMPARE(ws->cell(3, 2), "40");
        for (const char *name : {"ChartGWSOpt", "ChartGFKOpt", "ChartGIKOpt"})
            QVERIFY2(chartShown(name), name);
        grab("gesamt_optimierung.png");
        narrowAndCheck({"ChartGWSOpt", "ChartGFKOpt", "ChartGIKOpt"});

        QVERIFY(openPage(TZemkvidF::PageDaten));
        QVERIFY(!s().StringGridAA.isFiltered());
        QCOMPARE(gb->title(), "Ablaufabschnitte");
    }

    // An element whose stored split names thousands of categories, one of
    // them by 100 000 characters: its pie shows the eleven largest and
    // "Sonstige", every text whole or cut with "…", at once.
    void hostileSplit() {
        QStringList lines{"w=50.0", QString(100000, u'x') + "=20.0"};
        for (int i = 0; i < 4998; ++i)
            lines += QStringLiteral("k%1=0.01").arg(i);
        s().StringGridAA.setCell(2, m_f->col(s().StringGridAA, "AS_WS"),
                                 lines.join(StringGrid::kLineBreak));
        QVERIFY(openPage(TZemkvidF::PageOptimierung));
        QVERIFY(clickElement(2));
        QVERIFY(chartShown("ChartWSOpt"));
        const auto *pie =
            qobject_cast<QPieSeries *>(chart("ChartWSOpt")->chart()->series().first());
        QVERIFY(pie);
        QCOMPARE(pie->count(), kChartMaxPoints);
        QVERIFY(pie->slices().at(1)->label().startsWith(QString(kChartLabelChars - 1, u'x') +
                                                        QChar(0x2026) + ": 20.0 ("));
        QVERIFY(pie->slices().last()->label().startsWith("Sonstige: "));
        QVERIFY(textsWhole("ChartWSOpt"));
    }

    // "Bild speichern" from the context menu of a chart, in each format.
    void saveChartPicture_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("magic");
        QTest::newRow("png") << "chart.png" << QByteArray("\x89PNG");
        QTest::newRow("svg") << "chart.svg" << QByteArray("<?xm");
        QTest::newRow("pdf") << "chart.pdf" << QByteArray("%PDF");
    }
    void saveChartPicture() {
        QFETCH(QString, file);
        QVERIFY(openPage(TZemkvidF::PageErgebnis) && click("gbErgebnis"));
        ChartPanel *pie = chart("ChartWS");
        QVERIFY(pie && pie->isVisible());
        const QString path = m_f->exe + file;
        m_f->dialogs.fileNames << path;
        bool offered = false;
        QTimer::singleShot(200, this, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu) return;
            offered =
                menu->actions().size() == 1 && menu->actions().first()->text() == "Bild speichern";
            QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        const QPoint at = pie->rect().center();
        QTest::mouseClick(pie->viewport(), Qt::RightButton, {}, at);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, pie->mapToGlobal(at));
        if (!QFile::exists(path)) QApplication::sendEvent(pie->viewport(), &event);
        QVERIFY(offered);
        QTEST(readBytes(path).left(4), "magic");
    }
};

QTEST_MAIN(TestOptimizationPages)
#include "test_optimization_pages.moc"
