// Cards on the real windows: the demonstration SVZ analysis on the page
// "Simulation - Zeit/SVZ-Analyse", "BMP-Karten" from the menu opening the
// picture browser on the sample cards, clicks on card cells entering
// elements (time and description from the card, results computed), a
// middle click and "Detail-Analyse" filling the description window, a card
// dropped on the work elements, the tree navigator running its nodes, the
// clipboard watch and the HTML card program watched as a process.
#include "app/card_desk.h"
#include "app/data_window.h"
#include "widgets/grid_view.h"
#include "common/messages.h"
#include "common/numbers.h"
#include "common/program_parameters.h"
#include "common/system_format.h"
#include "copy_tree.h"
#include "dialogs/description_window.h"
#include "dialogs/picture_browser.h"
#include "dialogs/tree_navigator.h"
#include "study/work_elements.h"
#include "study_fixture.h"
#include "temporary_registry.h"
#include "user_clicks.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <csignal>
#include <memory>

namespace {

// Cells of the sample card "Greifen und Fügen" (picture coordinates).
const QPoint kZG10(300, 110);
const QPoint kZG20(420, 110);
const QPoint kScrew(300, 286);

} // namespace

class TestCards : public QObject {
    Q_OBJECT

    TemporaryRegistry m_registry;
    std::unique_ptr<StudyFixture> m_f;
    std::unique_ptr<WorkElements> m_we;
    std::unique_ptr<TZemkvidF> m_window;
    QStringList m_opened;
    int m_closes = 0;

    StudySession &s() { return *m_f->s; }
    CardDesk *desk() const { return m_window->findChild<CardDesk *>(); }
    QString element(int xRow, const char *xField) {
        return m_f->cell(s().StringGridAA, xRow, xField);
    }
    int lastElement() { return LastUsedRow(s().StringGridAA); }

    // The menu item xItem of the menu "Karten", chosen with the mouse.
    bool chooseCardMenu(const char *xItem) {
        QMenuBar *bar = m_window->menuBar();
        auto *menu = m_window->findChild<QMenu *>("Karten1");
        auto *item = m_window->findChild<QAction *>(xItem);
        if (!menu || !item || !menu->menuAction()->isVisible()) return false;
        QTest::mouseClick(bar, Qt::LeftButton, {},
                          bar->actionGeometry(menu->menuAction()).center());
        if (!QTest::qWaitFor([&] { return menu->isVisible(); }, 2000)) return false;
        if (!item->isEnabled()) {
            menu->close();
            return false;
        }
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
        return true;
    }
    // A click of xButton on a picture point of the browser's card.
    void clickCard(const QPoint &xAt, Qt::MouseButton xButton = Qt::LeftButton) {
        QLabel *picture = desk()->browser()->pictureLabel();
        QTest::mousePress(picture, xButton, {}, xAt);
        QTest::mouseRelease(picture, xButton, {}, xAt);
    }
    TZEMKTEGF *openBrowser() {
        if (!chooseCardMenu("BMPKarten1")) return nullptr;
        TZEMKTEGF *browser = desk()->browser();
        if (browser && !QTest::qWaitForWindowExposed(browser)) return nullptr;
        return browser;
    }
    // The current element is the last, taken one: the next entry appends.
    void appendNext() { s().StringGridAA.setCurrentRow(s().StringGridAA.gridRowCount() - 1); }
    // A node chosen with the mouse and run with "OK".
    void runItem(QTreeWidget *xView, QTreeWidgetItem *xItem) {
        const QRect r = xView->visualItemRect(xItem);
        QTest::mouseClick(xView->viewport(), Qt::LeftButton, {}, r.center());
        QCOMPARE(xView->currentItem(), xItem);
        QVERIFY(clickButton(xView->window(), "btOK"));
    }
    void shot(QWidget *xWidget, const QString &xName) {
        const QByteArray dir = qgetenv("ZZ_SCREENSHOT_DIR");
        if (!dir.isEmpty()) xWidget->grab().save(QString::fromLocal8Bit(dir) + u'/' + xName);
    }

private slots:
    void init() {
        SystemFormat::instance().reset();
        m_f = std::make_unique<StudyFixture>();
        QVERIFY(m_f->isValid());
        const QString exe = m_f->exe;
        copyTree(ZZ_SOURCE_DIR "/data/MTM_DATA", exe + "MTM_DATA");
        copyTree(ZZ_SOURCE_DIR "/data/DLG_bmp", exe + "DLG_bmp");
        Installation &inst = *m_f->inst;
        inst.MtmDataDir = exe + "MTM_DATA/deutsch/";
        inst.MtmDataFile = exe + "MTM_DATA/MTM_DATA.txt";
        inst.BmpDir = exe + "DLG_bmp/";
        inst.HtmlDir = exe + "DLG_html/";
        inst.FavoritenDir = exe + "fav/";
        // The HTML card program: a process that runs until it is ended.
        writeCp1252File(exe + "revuduz", "#!/bin/sh\nexec sleep 60\n");
        QFile::setPermissions(exe + "revuduz",
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(QFile::copy(ZZ_SOURCE_DIR "/data/ZemkMobil/demo_svz.dod", exe + "demo_svz.dod"));
        QFile::setPermissions(exe + "demo_svz.dod", QFile::ReadOwner | QFile::WriteOwner);

        m_we = std::make_unique<WorkElements>(s());
        m_window = std::make_unique<TZemkvidF>(s(), *m_we);
        m_window->setCardsAvailable(true, true);
        s().setStudyPath(exe + "demo_svz.dod");
        QVERIFY(m_window->vReadDatList(exe + "demo_svz.dod"));
        m_window->resize(1366, 768);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QVERIFY(clickTab(m_window->pageControl2(), TZemkvidF::PageSimulation));
        QVERIFY(desk());
        m_opened.clear();
        m_closes = 0;
        desk()->openDocument = [this](const QString &xTarget) { m_opened << xTarget; };
        desk()->closeProgram = [this] { ++m_closes; };
    }
    void cleanup() {
        m_window.reset();
        m_we.reset();
        m_f.reset();
        SystemFormat::instance().reset();
    }

    // "BMP-Karten" shows the sample page list; a click on a cell appends an
    // element whose time and description come from the card, with its
    // results; a middle click shows the code's analysis; a parametric cell
    // asks for the quantity.
    void pickingFromTheBrowser() {
        QCOMPARE(s().analysis(), StudySession::Analysis::SV);
        TZEMKTEGF *browser = openBrowser();
        QVERIFY(browser);
        QCOMPARE(browser->pages()->count(), 2);
        QVERIFY(browser->pictureFile().endsWith("karte_greifen.png"));
        QCOMPARE(browser->naturalSize(), QSize(640, 420));

        const int last = lastElement();
        const double total = StrToFloatAny(s().recordValue("ZEMKSV02", "GTE"));
        appendNext();
        clickCard(kZG20);
        QCOMPARE(lastElement(), last + 1);
        QCOMPARE(element(last + 1, "CODE"), QString("ZG20"));
        QCOMPARE(element(last + 1, "TE"), QString("33"));
        QCOMPARE(element(last + 1, "ZART"), QString("TB"));
        QCOMPARE(element(last + 1, "BESCHR1"),
                 QString::fromUtf8("Teil greifen und bringen, bis 60 cm, leicht"));
        // MAERG: the time of the element per piece.
        QCOMPARE(StrToFloatAny(element(last + 1, "TEG")), 33.0);
        QVERIFY(s().isModified());
        QVERIFY(browser->windowTitle().endsWith("ZG20;33"));
        Q_UNUSED(total);

        // The middle button enters nothing and shows the MTM analysis.
        clickCard(kZG10, Qt::MiddleButton);
        QCOMPARE(lastElement(), last + 1);
        TZEMKVIBF *description = desk()->descriptionWindow();
        QVERIFY(description && description->isVisible());
        QVERIFY(description->pnKopf()->text().startsWith("  ZG10, Teil greifen"));
        QVERIFY(description->pnKopf()->text().endsWith("24  TMU"));
        QCOMPARE(description->fieldText("BEGINN"), QString("Hand in Ruhe"));
        QCOMPARE(LastUsedRow(description->StringGridEL()), 3);
        QCOMPARE(description->StringGridEL().cell(2, 2), QString("FA"));
        shot(description, "cards_description.png");

        // A parametric cell: the quantity asked, the code and time from it.
        m_f->dialogs.texts << "6";
        appendNext();
        clickCard(kScrew);
        QCOMPARE(m_f->dialogs.askedTexts, QStringList{"Anzahl Umdrehungen|"});
        QCOMPARE(lastElement(), last + 2);
        QCOMPARE(element(last + 2, "CODE"), QString("ZF56"));
        QCOMPARE(element(last + 2, "TE"), QString("30"));
        // Cancelled: nothing more.
        appendNext();
        clickCard(kScrew);
        QCOMPARE(lastElement(), last + 2);
        shot(browser, "cards_browser.png");
    }

    // A card pressed in the browser and dropped on an element row replaces
    // that element; the release afterwards enters nothing more.
    void droppedOnTheElements() {
        TZEMKTEGF *browser = openBrowser();
        QVERIFY(browser);
        const int last = lastElement();
        QLabel *picture = browser->pictureLabel();
        QTest::mousePress(picture, Qt::LeftButton, {}, kZG10);
        QCOMPARE(browser->pick().values, QString("ZG10;24;TB;1"));

        GridView *elements = m_window->viewOf(s().StringGridAA);
        QVERIFY(elements && elements->isVisible());
        const QPoint at = elements->visualRect(elements->indexOf(2, 1)).center();
        QMimeData mime;
        mime.setData(TZEMKTEGF::kCardMime, "ZG10;24");
        QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, {});
        // A drag enters the grid, then drops there.
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(elements->viewport(), &enter);
        QVERIFY(enter.isAccepted());
        QApplication::sendEvent(elements->viewport(), &drop);
        QCOMPARE(s().StringGridAA.currentRow(), 2);
        QCOMPARE(element(2, "CODE"), QString("ZG10"));
        QCOMPARE(element(2, "TE"), QString("24"));
        QCOMPARE(lastElement(), last);
        QVERIFY(browser->pick().isEmpty());
        QTest::mouseRelease(picture, Qt::LeftButton, {}, kZG10);
        QCOMPARE(lastElement(), last);
    }

    // Card entries not yet saved survive a click on "Zeit-Analyse" and back
    // on "SVZ-Analyse": the other analysis shows its own elements meanwhile.
    void switchingTheAnalysisKeepsTheEntries() {
        TZEMKTEGF *browser = openBrowser();
        QVERIFY(browser);
        GridView *elements = m_window->viewOf(s().StringGridAA);
        QVERIFY(clickRow(elements, 1));
        QVERIFY(element(1, "CODE") != QString("ZG20"));
        clickCard(kZG20);
        QCOMPARE(element(1, "CODE"), QString("ZG20"));
        appendNext();
        clickCard(kZG10);
        const int last = lastElement();
        const QStringList entered = m_f->column(s().StringGridAA, "CODE");
        QVERIFY(s().isModified());

        QVERIFY(clickButton(m_window.get(), "rbZA"));
        QCOMPARE(s().analysis(), StudySession::Analysis::ZT);
        QVERIFY(s().workElementTable().startsWith("ZEMKZT"));
        QVERIFY(clickButton(m_window.get(), "rbSVZ"));
        QCOMPARE(s().analysis(), StudySession::Analysis::SV);
        QCOMPARE(lastElement(), last);
        QCOMPARE(m_f->column(s().StringGridAA, "CODE"), entered);
        QVERIFY(s().isModified());
    }

    // "Detail-Analyse" with the focus on the code grid shows that code's
    // line; with the focus elsewhere the current element's.
    void detailAnalysis() {
        GridView *codes = m_window->viewOf(s().StringGridSVZ);
        QVERIFY(codes && codes->isVisible());
        const int row = m_f->column(s().StringGridSVZ, "ABL_NR").indexOf("ZG30") + 1;
        QVERIFY(row > 0);
        QVERIFY(clickCell(codes, row, 2));
        QVERIFY(codes->hasFocus());
        QVERIFY(clickButton(m_window.get(), "agbSVZI"));
        TZEMKVIBF *description = desk()->descriptionWindow();
        QVERIFY(description && description->isVisible());
        QVERIFY(description->pnKopf()->text().startsWith("  ZG30, "));

        GridView *elements = m_window->viewOf(s().StringGridAA);
        const int zg10 = m_f->column(s().StringGridAA, "CODE").indexOf("ZG10") + 1;
        QVERIFY(zg10 > 0);
        QVERIFY(clickRow(elements, zg10));
        QVERIFY(clickButton(m_window.get(), "agbSVZI"));
        QVERIFY(description->pnKopf()->text().startsWith("  ZG10, "));
    }

    // In the program language the quantity is asked with the translated
    // title of the card's value.
    void quantityInTheProgramLanguage() {
        Translator english;
        QVERIFY(english.LoadTranslation(ZZ_SOURCE_DIR "/data/", "ENGLISCH"));
        m_window->setTranslator(&english);
        QVERIFY(openBrowser());
        const int last = lastElement();
        clickCard(kScrew); // cancelled
        QCOMPARE(m_f->dialogs.askedTexts, QStringList{"Number of turns|"});
        QCOMPARE(lastElement(), last);
        m_window->setTranslator(nullptr);
    }

    // The navigator of the browser shows the sample index and runs its
    // nodes: a picture into the browser, documents opened safely, "exit"
    // through the normal close.
    // Created, it removes "_Tabclip.txt" of the program directory, writes
    // its settings with their defaults and what they mean, and puts the
    // lines of each index it loads on the clipboard as prepared.
    void navigator() {
        const QString tabClip = m_f->exe + "_Tabclip.txt";
        writeCp1252File(tabClip, "tab!1!ZEMKSV12!CODE!ZG40\r\n");
        ProgramParameters &par = s().parameters();
        // A parameter file without the first two settings.
        QStringList lines = par.lines();
        lines.removeIf([](const QString &line) {
            return line.startsWith("TreeStufe=") || line.startsWith("TreeBesch=");
        });
        par.setLines(lines);
        par.setValue("TreeIcons", "1");
        QVERIFY(!par.contains("TreeStufe") && !par.contains("TreeBesch"));
        TZEMKTEGF *browser = openBrowser();
        QVERIFY(browser);
        auto *tree = browser->findChild<QToolButton *>("tbTree");
        QVERIFY(tree);
        QTest::mouseClick(tree, Qt::LeftButton);
        TZEMKTREF *nav = desk()->navigator();
        QVERIFY(nav && QTest::qWaitForWindowExposed(nav));
        QCOMPARE(nav->windowTitle(), QString("Beispielkarten ZiziVudiz"));
        QVERIFY(!QFileInfo::exists(tabClip));
        QVERIFY2(par.value("TreeStufe").startsWith("-1 ' ") &&
                     par.value("TreeStufe").contains("aufgeklappt"),
                 qPrintable(par.value("TreeStufe")));
        QVERIFY2(par.value("TreeBesch").startsWith("3 ' ") &&
                     par.value("TreeBesch").contains("BESCHR1"),
                 qPrintable(par.value("TreeBesch")));
        QCOMPARE(par.value("TreeIcons"), QString("1")); // the user's own value stays
        QCOMPARE(nav->descriptionMode(), 3);
        const QStringList shown = QGuiApplication::clipboard()->text().split('\n');
        QCOMPARE(shown.mid(0, 3), QStringList({"-1;Beispielkarten ZiziVudiz", "-2;1",
                                               QString::fromUtf8("0;Beispielkarten")}));
        QVERIFY(!QGuiApplication::clipboard()->text().contains("Index der Beispielkarten"));
        // An index without a first level gets one in front, on the clipboard too.
        const QString flat = m_f->exe + "DLG_bmp/flach.txt";
        writeCp1252File(flat, "1;Eins ' Kommentar\r\n. Zeile\r\n0;Null\r\n");
        QVERIFY(nav->Tree_Index(flat));
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("0;Leer\n1;Eins\n0;Null"));
        QVERIFY(nav->Tree_Index(m_f->exe + "DLG_bmp/index.txt"));
        QTreeWidget *view = nav->tree();
        QCOMPARE(view->topLevelItemCount(), 1);
        QTreeWidgetItem *koerper = view->topLevelItem(0)->child(1);
        QVERIFY(view->topLevelItem(0)->isExpanded());
        QCOMPARE(koerper->text(0), QString::fromUtf8("Körper, Sehen und Prozess"));
        runItem(view, koerper);
        QVERIFY(browser->pictureFile().endsWith("karte_koerper.png"));
        QCOMPARE(browser->pages()->currentIndex(), 1);
        shot(nav, "cards_navigator.png");

        // An index of commands: documents open, programs and scripts do not.
        const QString dir = m_f->exe + "DLG_bmp/";
        writeCp1252File(dir + "blatt.pdf", "%PDF");
        writeCp1252File(dir + "los.sh", "echo");
        writeCp1252File(dir + "befehle.txt",
                        "0;Blatt;open!blatt.pdf\r\n0;Skript;open!los.sh\r\n0;Ende;x!exit\r\n");
        QVERIFY(nav->Tree_Index(dir + "befehle.txt"));
        for (int i = 0; i < 3; ++i)
            runItem(view, view->topLevelItem(i));
        QCOMPARE(m_opened, QStringList{dir + "blatt.pdf"});
        QCOMPARE(m_closes, 1);
    }

    // "FClip": the card entry of a pick on the clipboard; a parametric value
    // asks for its quantity, and cancelled, the clipboard stays as it was.
    void cardEntryOnTheClipboard_data() {
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QString>("values");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QString>("entry");
        QTest::newRow("no code") << "TE,ANZ" << "27;2" << 3 << QStringList()
                                 << "tab!1!ZEMKSV12!TE,ANZ!27;2";
        QTest::newRow("code, no description")
            << "CODE,TE,BESCHR" << "ZG40;27;alt" << 0 << QStringList()
            << "tab!1!ZEMKSV12!CODE,TE!ZG40;27";
        QTest::newRow("parametric, both descriptions")
            << "CODE,TE" << "ZG-~10~2~0~Anzahl~Schrauben eindrehen~30;0" << 3
            << QStringList{"5"}
            << "tab!1!ZEMKSV12!CODE,TE,BESCHR1,BESCHR!ZG5;20;Schrauben eindrehen;Schrauben "
               "eindrehen";
        QTest::newRow("parametric, capped") << "CODE,TE" << "ZG-~10~2~0~Anzahl~~30;0" << 0
                                            << QStringList{"25"} << "tab!1!ZEMKSV12!CODE,TE!ZG25;30";
        QTest::newRow("cancelled") << "CODE,TE" << "ZG-~10~2~0~Anzahl~~30;0" << 0
                                   << QStringList{QString()} << "Notiz des Benutzers";
    }
    void cardEntryOnTheClipboard() {
        QFETCH(QString, fields);
        QFETCH(QString, values);
        QFETCH(int, mode);
        QFETCH(QStringList, answers);
        QFETCH(QString, entry);
        QClipboard *clipboard = QGuiApplication::clipboard();
        clipboard->setText("Notiz des Benutzers");
        desk()->entry().descriptionMode = mode;
        m_f->dialogs.texts = answers;
        m_f->dialogs.askedTexts.clear();
        const int last = lastElement();
        QCOMPARE(desk()->FClip("ZEMKSV12", fields, values, 1, QString()),
                 entry.startsWith("tab!"));
        QCOMPARE(clipboard->text(), entry);
        QCOMPARE(m_f->dialogs.askedTexts.size(), answers.size());
        // Nothing is entered into the study.
        QCOMPARE(lastElement(), last);
    }

    // The clipboard watch takes card entries only; other texts stay.
    void clipboardWatch() {
        QClipboard *clipboard = QGuiApplication::clipboard();
        const int last = lastElement();
        appendNext();
        clipboard->setText("Notiz des Benutzers");
        desk()->HTML_Timer1Timer();
        QCOMPARE(clipboard->text(), QString("Notiz des Benutzers"));
        QCOMPARE(lastElement(), last);
        clipboard->setText("tab!1!ZEMKSV12!CODE,TE!ZG40;27");
        desk()->HTML_Timer1Timer();
        QVERIFY(clipboard->text().isEmpty());
        QCOMPARE(lastElement(), last + 1);
        QCOMPARE(element(last + 1, "CODE"), QString("ZG40"));
    }

    // "HTML-Karten" starts the program once; a crashed program does not
    // block the next start.
    void htmlCardProgram() {
        CardDesk *d = desk();
        QVERIFY(chooseCardMenu("HTMLKarten1"));
        QProcess &program = d->htmlProgram();
        QVERIFY(program.state() == QProcess::Running);
        QVERIFY(d->timersActive());
        const qint64 pid = program.processId();
        QVERIFY(chooseCardMenu("HTMLKarten1"));
        QCOMPARE(program.processId(), pid);
        ::kill(pid_t(pid), SIGKILL);
        QVERIFY(program.waitForFinished(5000));
        QCoreApplication::processEvents();
        QVERIFY(!d->timersActive());
        QVERIFY(chooseCardMenu("HTMLKarten1"));
        QVERIFY(program.state() == QProcess::Running);
        QVERIFY(program.processId() != pid);
        // Another page of the lower page control stops the watch.
        QVERIFY(clickTab(m_window->pageControl2(), TZemkvidF::PageZeit));
        QVERIFY(!d->timersActive());
    }
};

QTEST_MAIN(TestCards)
#include "test_cards.moc"
