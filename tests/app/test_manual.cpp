// The manual: "Hilfe: Inhalt" (F1) and "Hilfe: REFA-Grundlagen" open the
// pages of the installation in the program's language, every link and
// picture of the pages is there, and the worked example of the REFA pages
// shows what the program computes for the demonstration study.
#include "widgets/app_context.h"
#include "app/main_window.h"
#include "common/messages.h"
#include "common/registry.h"
#include "common/sections.h"
#include "common/text_utils.h"
#include "common/user_dialogs.h"
#include "player/video_view.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDirIterator>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include "copy_tree.h"

#include <memory>

namespace {

// Upper bound in milliseconds for each QTest::qWaitFor below: the first paint of the main window
// and the opening of the help menu.
constexpr int kSettle = 20000;
// The build tree is a runnable installation: the data staged beside the
// programs is what an installation carries.
const QString kInstalled = QStringLiteral(ZZ_BUILD_DIR "/");

// Returns an empty string when the file cannot be opened, so a missing page fails the later
// "</html>" check instead of stopping here.
QString readUtf8(const QString &xFile) {
    QFile f(xFile);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Collects every .html file under the installed handbuch tree, subfolders included, so the
// ENGLISCH pages come with the German ones; sorting gives the data rows the same order on every
// run.
QStringList manualPages() {
    QStringList pages;
    QDirIterator it(kInstalled + QLatin1String("handbuch"), {QStringLiteral("*.html")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        pages << it.next();
    pages.sort();
    return pages;
}

} // namespace

// Receives what the program hands to the desktop to open.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    // Holds the URLs received since the last clear; the help test clears it before the key or
    // click and then expects exactly one entry.
    QList<QUrl> urls;
public slots:
    // Registered in initTestCase as the handler for file URLs, so what the program passes to
    // QDesktopServices::openUrl lands here and not on the desktop.
    void open(const QUrl &xUrl) { urls << xUrl; }
};

// Qt Test runs the private slots in their declared order, with initTestCase first; the copied
// installation it prepares is shared by every test.
class TestManual : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void helpEntriesOpenTheManual_data();
    void helpEntriesOpenTheManual();
    void linksAndPicturesResolve_data();
    void linksAndPicturesResolve();
    void workedExampleIsWhatTheProgramComputes();

private:
    // Holds the copied installation, the registry and the temp folder, all removed with the test
    // object.
    QTemporaryDir m_tmp;
    // Ends in "/" so file names and page paths can be appended directly.
    QString m_inst;
    OpenedUrls m_opened;
};

// Builds a private installation from the three start files and four data trees, so the program
// under test reads them there; QFile::copy does not overwrite, which the fresh temporary folder
// makes harmless.
void TestManual::initTestCase() {
    QVERIFY(m_tmp.isValid());
    m_inst = m_tmp.filePath(QStringLiteral("inst/"));
    QVERIFY(QDir().mkpath(m_inst));
    for (const char *f : {"ZIZIVUDIZ.INI", "ZEMK_INI.GST", "ZEMK__FD.IOI"})
        QVERIFY(QFile::copy(kInstalled + QLatin1String(f), m_inst + QLatin1String(f)));
    for (const char *d : {"ZEMKDATA", "MTM_DATA", "Sprachen", "handbuch"})
        copyTree(kInstalled + QLatin1String(d), m_inst + QLatin1String(d));
    QDir().mkpath(m_tmp.filePath(QStringLiteral("temp")));
    // From here until cleanupTestCase every file URL the program opens goes to m_opened; the slot
    // is named by string, so it must stay a slot.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_opened, "open");
}

void TestManual::cleanupTestCase() {
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

// A test that pointed the registry at the temp folder leaves the default in place for the next
// test or row.
void TestManual::cleanup() {
    setRegistryDirectory(QString());
}

// The expected page lies in the handbuch root for DEUTSCH and in its ENGLISCH subfolder for
// ENGLISCH.
void TestManual::helpEntriesOpenTheManual_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("byKey"); // F1, else the menu entry "REFA-Grundlagen"
    QTest::addColumn<QString>("page");
    QTest::newRow("Inhalt (F1)") << "DEUTSCH" << true << "handbuch/zizivudiz_beschreibung.html";
    QTest::newRow("REFA-Grundlagen")
        << "DEUTSCH" << false << "handbuch/demo_refa_zemkmobil_v02.html";
    QTest::newRow("Contents (F1)")
        << "ENGLISCH" << true << "handbuch/ENGLISCH/zizivudiz_beschreibung.html";
    QTest::newRow("REFA basics") << "ENGLISCH" << false
                                 << "handbuch/ENGLISCH/demo_refa_zemkmobil_v02.html";
}

void TestManual::helpEntriesOpenTheManual() {
    QFETCH(QString, language);
    QFETCH(bool, byKey);
    QFETCH(QString, page);
    // The registry folder is emptied so a previous row's settings, its language among them, do not
    // carry over before SetSprache picks this row's language.
    setRegistryDirectory(m_tmp.filePath(QStringLiteral("registry/")));
    QDir(m_tmp.filePath(QStringLiteral("registry"))).removeRecursively();
    SetSprache(language);

    ScriptedDialogs dialogs;
    SystemInfo system;
    system.userName = QStringLiteral("tester");
    system.computerName = QStringLiteral("testhost");
    system.systemTempPath = m_tmp.filePath(QStringLiteral("temp/"));
    // Every environment variable reads as empty, so the machine running the test cannot change the
    // outcome.
    system.env = [](const QString &) { return QString(); };
    AppContext ctx(m_inst, dialogs, system);
    ctx.audioOutput = QStringLiteral("null");
    ctx.renderer = VideoView::Renderer::Software;
    ctx.start();
    TZIZIVUDIZF w(ctx);
    w.show();
    // Keys and clicks only reach the window once it has painted and become active.
    QVERIFY(QTest::qWaitFor([&] { return w.firstPainted(); }, kSettle));
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));

    m_opened.urls.clear();
    if (byKey) {
        // F1 goes to whichever widget has the focus, as a real key press does.
        QWidget *focus = QApplication::focusWidget();
        QVERIFY2(focus, "no widget has the keyboard focus");
        QTest::keyClick(focus, Qt::Key_F1);
    } else {
        // The help menu is opened by a click on its title in the menu bar, then the entry is
        // clicked where it sits in the open menu, as a user does it.
        QMenu *help = w.findChild<QMenu *>(QStringLiteral("Hilfe1"));
        QAction *entry = w.findChild<QAction *>(QStringLiteral("REFAGrundlagen1"));
        QVERIFY(help && entry);
        QMenuBar *bar = w.menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, {},
                          bar->actionGeometry(help->menuAction()).center());
        QVERIFY(QTest::qWaitFor([&] { return help->isVisible(); }, kSettle));
        QTest::mouseClick(help, Qt::LeftButton, {}, help->actionGeometry(entry).center());
    }
    // Waits, because the URL may be handed over after the click returns; a second open also fails
    // here.
    QTRY_COMPARE(m_opened.urls.size(), 1);
    QCOMPARE(m_opened.urls.constFirst(), QUrl::fromLocalFile(m_inst + page));
    // The URL must name a page present in the copied installation.
    QVERIFY(QFileInfo(m_opened.urls.constFirst().toLocalFile()).isFile());
    QVERIFY(dialogs.messages.isEmpty());
    w.close();
}

void TestManual::linksAndPicturesResolve_data() {
    QTest::addColumn<QString>("page");
    const QStringList pages = manualPages();
    // Both languages' contents and REFA pages.
    QCOMPARE(pages.size(), 4);
    // Rows are named by the path below the build tree, e.g.
    // "handbuch/ENGLISCH/zizivudiz_beschreibung.html".
    for (const QString &page : pages)
        QTest::newRow(qPrintable(QDir(kInstalled).relativeFilePath(page))) << page;
}

// Every local link leads to a file of the installation (and to an id on
// it), every picture is a picture, every id linked from the page exists.
void TestManual::linksAndPicturesResolve() {
    QFETCH(QString, page);
    const QString html = readUtf8(page);
    QVERIFY(html.contains(QLatin1String("</html>")));
    // Only double-quoted href and src attributes are found and checked.
    static const QRegularExpression ref(QStringLiteral("(href|src)=\"([^\"]*)\""));
    QStringList broken;
    int pictures = 0;
    for (auto it = ref.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString target = m.captured(2);
        // Targets with a scheme, such as web addresses, are skipped; only local targets are
        // checked.
        if (target.contains(QLatin1String("://"))) continue;
        const qsizetype hash = target.indexOf(u'#');
        const QString file = hash < 0 ? target : target.left(hash);
        // A bare "#part" refers to the page itself; any other target is resolved against the
        // page's folder, e.g. "img/a.png" on handbuch/ENGLISCH/x.html gives
        // handbuch/ENGLISCH/img/a.png.
        const QString path = file.isEmpty() ? page : QFileInfo(page).dir().absoluteFilePath(file);
        if (!QFileInfo(path).isFile()) {
            broken << target;
            continue;
        }
        // Only src targets count as pictures; QImage must load them, which proves they decode.
        if (m.captured(1) == QLatin1String("src")) {
            ++pictures;
            if (QImage(path).isNull()) broken << target + QLatin1String(" (no picture)");
        }
        // For "file#part" the target file must contain id="part" as plain text; this is a search,
        // not an HTML parse.
        if (hash >= 0 &&
            !readUtf8(path).contains(QLatin1String("id=\"") + target.mid(hash + 1) + u'"'))
            broken << target;
    }
    QVERIFY2(broken.isEmpty(), qPrintable(broken.join(u'\n')));
    // Only the contents pages, in either language, are held to five pictures.
    if (page.endsWith(QLatin1String("zizivudiz_beschreibung.html"))) QCOMPARE(pictures, 5);
}

// The figures of the worked example are the demonstration study's results
// as the program computes them now: a change of the evaluation shows here
// until tools/make_manual.sh has written the new figures.
void TestManual::workedExampleIsWhatTheProgramComputes() {
    const QString study = m_tmp.filePath(QStringLiteral("demo.dod"));
    const QString evaluated = m_tmp.filePath(QStringLiteral("evaluated.dod"));
    // Removed first because QFile::copy does not overwrite an existing file.
    QFile::remove(study);
    QVERIFY(QFile::copy(kInstalled + QLatin1String("ZemkMobil/demo_video.dod"), study));
    // The command-line program evaluates the copy, with the copied installation as home, and
    // writes the result to evaluated.dod.
    QProcess cli;
    cli.start(kInstalled + QLatin1String("zizivudiz-cli"),
              {QStringLiteral("--home"), m_inst, QStringLiteral("evaluate"), study,
               QStringLiteral("-o"), evaluated});
    QVERIFY(cli.waitForFinished(60000));
    QVERIFY2(cli.exitCode() == 0, cli.readAllStandardError().constData());
    const QStringList lines = LinesOfText(ReadTextFileBom(evaluated));

    // A key "section:row:column" picks one value: the section's first line holds tab-separated
    // titles, the row counts from that title line, and the column is found by title. An unknown
    // title yields "<missing>", which a page cell can never equal because its text stops before
    // "<".
    auto value = [&](const QString &key) {
        const QStringList parts = key.split(u':');
        QStringList section;
        ExtractSection(parts.value(0), false, lines, section);
        const QStringList titles = section.value(0).split(u'\t');
        return section.value(parts.value(1).toInt())
            .split(u'\t')
            .value(titles.indexOf(parts.value(2)), QStringLiteral("<missing>"));
    };
    // Each figure on a REFA page is a tag whose data-wert names the key and whose text, up to the
    // next "<", is the figure shown.
    static const QRegularExpression cell(QStringLiteral("data-wert=\"([^\"]+)\">([^<]*)<"));
    for (const QString &page : manualPages()) {
        // Only the REFA pages carry figures; both languages are checked.
        if (!page.endsWith(QLatin1String("demo_refa_zemkmobil_v02.html"))) continue;
        int cells = 0;
        for (auto it = cell.globalMatch(readUtf8(page)); it.hasNext(); ++cells) {
            const QRegularExpressionMatch m = it.next();
            QVERIFY2(m.captured(2) == value(m.captured(1)),
                     qPrintable(page + u' ' + m.captured(1) + QLatin1String(": page ") +
                                m.captured(2) + QLatin1String(", program ") +
                                value(m.captured(1))));
        }
        // Each REFA page must carry exactly 30 figures, so a figure that lost its data-wert
        // attribute is noticed.
        QCOMPARE(cells, 30);
    }
}

// QTEST_MAIN creates a QApplication before the tests run, which the window tests need.
QTEST_MAIN(TestManual)
#include "test_manual.moc"
