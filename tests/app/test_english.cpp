// The English version: the English definition file against the German one it
// translates, the translation file against every text the windows show in
// German, and a start in English through the real windows. The German texts
// are read from the shipped German file and from the running windows, so a
// text added later without its English counterpart fails here.
#include "widgets/app_context.h"
#include "app/card_desk.h"
#include "app/data_window.h"
#include "app/main_window.h"
#include "app/video_tools.h"
#include "widgets/widget_dialogs.h"
#include "common/messages.h"
#include "common/registry.h"
#include "common/sections.h"
#include "common/string_grid.h"
#include "common/text_utils.h"
#include "common/user_dialogs.h"
#include "dialogs/description_window.h"
#include "dialogs/picture_browser.h"
#include "dialogs/settings_dialog.h"
#include "dialogs/text_editor.h"
#include "dialogs/tree_navigator.h"
#include "evaluation/excel_export.h"
#include "player/video_view.h"
#include "study/study_session.h"

#include <QAbstractBarSeries>
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPieSeries>
#include <QPieSlice>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "copy_tree.h"
#include "user_clicks.h"
#include "zip_reader.h"

#include <memory>

namespace {

constexpr int kSettle = 20000;
const QString kData = QStringLiteral(ZZ_SOURCE_DIR "/data/");
const QString kEnglishIni = kData + QLatin1String("Sprachen/ZIZIVUDIZ-ENGLISCH.INI");
const QString kEnglishLng = kData + QLatin1String("Sprachen/ZiziVudiz-ENGLISCH.lng");

QStringList fileLines(const QString &xFile) {
    return LinesOfText(ReadTextFileBom(xFile));
}

QStringList sectionOf(const QStringList &xLines, const QString &xName) {
    QStringList lines;
    ExtractSection(xName, false, xLines, lines);
    return lines;
}

// The placeholders of a text in order: "%s", "%d", "%1" ... and a lone "%".
QStringList placeholders(const QString &xText) {
    static const QRegularExpression re(QStringLiteral("%(?:[sd1-9]|(?![A-Za-z0-9]))"));
    QStringList found;
    for (auto it = re.globalMatch(xText); it.hasNext();)
        found << it.next().captured();
    return found;
}

// Letters that only a German text has.
bool looksGerman(const QString &xText) {
    static const QRegularExpression re(QStringLiteral("[äöüÄÖÜß]"));
    return re.match(xText).hasMatch();
}

void collectChartTexts(QChartView *xView, QList<QPair<QString, QString>> &xTexts);

// German words that an English window must not show either; whole words,
// so that English words that contain them pass.
bool showsGerman(const QString &xText) {
    static const QRegularExpression words(QStringLiteral(
        "\\b(Messwerte?|Zeitaufnahme|Datei|Dateien|keine?|nicht|Bild|Bilder|speichern|Summe|"
        "Zy|Zyklus|Zyklen|Anteile?|Farbe|Nr|Bericht|Seite|Felder|Beschriftung|Datensatz|"
        "Abbruch|und|oder|der|des|den|dem|die|das|mit|ohne|Zeit|Zeiten|Wert|Werte|"
        "Vergleich|Einsparung|Fertigungskosten\\w*|Gesamt\\w*|Optimierung|Ablauf\\w*|"
        "Kopfsatz\\w*|Vorgang|Zeitart|Fehler|wurde|wird|kann|Kosten|Ergebnis|Einstellungen|"
        "Sprache|Schrift|Hilfe|Suchen|Ersetzen|Ansicht|Bearbeiten|Beginn|Ende|Prozesszeit|"
        "Pausen|Sonstiges|Stundensatz|Jahresmenge|Investitionskosten|Ratiopotential|"
        "Amortisationsdauer|frei|Kopfdaten|Aufnahmezeit|Minuten|Bedeutung|Diagramme|Aufbau|"
        "Vorgabezeit)\\b"));
    return looksGerman(xText) || words.match(xText).hasMatch();
}

// Every text of a window that its translation walks over, with the name of
// the widget it belongs to; with xShown also what the program puts there
// itself while it runs: the column titles of the tables and the titles,
// axes and labels of the charts.
void collectTexts(QWidget *xWindow, QList<QPair<QString, QString>> &xTexts, bool xShown = false) {
    auto add = [&](const QObject *o, const QString &text) {
        if (!text.isEmpty()) xTexts.append({o->objectName(), text});
    };
    add(xWindow, xWindow->windowTitle());
    const QList<QObject *> children = xWindow->findChildren<QObject *>();
    for (QObject *child : children) {
        if (auto *action = qobject_cast<QAction *>(child)) {
            if (!action->isSeparator()) add(action, action->text());
            continue;
        }
        auto *w = qobject_cast<QWidget *>(child);
        if (!w) continue;
        if (auto *table = qobject_cast<QTableView *>(w); xShown && table && table->model()) {
            QAbstractItemModel *model = table->model();
            // The value-add tables are filled by the program itself (the
            // categories and the sum row), the others hold the study's data.
            const bool own = w->objectName().startsWith(QLatin1String("StringGridWS"));
            for (int c = 0; c < model->columnCount(); ++c) {
                if (table->isColumnHidden(c)) continue;
                add(w, model->headerData(c, Qt::Horizontal).toString());
                for (int r = 0; own && r < model->rowCount(); ++r)
                    add(w, model->index(r, c).data().toString());
            }
        }
        if (auto *view = qobject_cast<QChartView *>(w);
            xShown && view && view->isVisibleTo(xWindow))
            collectChartTexts(view, xTexts);
        if (auto *label = qobject_cast<QLabel *>(w)) add(w, label->text());
        if (auto *button = qobject_cast<QAbstractButton *>(w)) add(w, button->text());
        if (auto *group = qobject_cast<QGroupBox *>(w)) add(w, group->title());
        if (auto *combo = qobject_cast<QComboBox *>(w); combo && !combo->isEditable())
            for (int i = 0; i < combo->count(); ++i)
                add(w, combo->itemText(i));
        if (auto *list = qobject_cast<QListWidget *>(w))
            for (int i = 0; i < list->count(); ++i)
                add(w, list->item(i)->text());
        if (auto *pages = qobject_cast<QTabWidget *>(w))
            for (int i = 0; i < pages->count(); ++i)
                add(w, pages->tabText(i));
        if (auto *tabs = qobject_cast<QTabBar *>(w);
            tabs && !qobject_cast<QTabWidget *>(w->parent()))
            for (int i = 0; i < tabs->count(); ++i)
                add(w, tabs->tabText(i));
        add(w, w->toolTip());
    }
}

void collectChartTexts(QChartView *xView, QList<QPair<QString, QString>> &xTexts) {
    const QString name = xView->objectName();
    QChart *chart = xView->chart();
    QStringList texts{chart->title()};
    for (QAbstractAxis *axis : chart->axes()) {
        texts << axis->titleText();
        if (auto *categories = qobject_cast<QBarCategoryAxis *>(axis))
            texts << categories->categories();
    }
    for (QAbstractSeries *series : chart->series()) {
        if (auto *pie = qobject_cast<QPieSeries *>(series))
            for (QPieSlice *slice : pie->slices())
                texts << slice->label();
        if (auto *bars = qobject_cast<QAbstractBarSeries *>(series))
            for (QBarSet *set : bars->barSets())
                texts << set->label();
    }
    for (const QString &text : std::as_const(texts))
        if (!text.trimmed().isEmpty()) xTexts.append({name, text});
}

// Opens xMenu on xBar with the mouse and clicks xItem in it, as a user does;
// false when the menu does not open.
bool chooseFromMenu(QMenuBar *xBar, QMenu *xMenu, QAction *xItem) {
    QTest::mouseClick(xBar, Qt::LeftButton, {}, xBar->actionGeometry(xMenu->menuAction()).center());
    if (!QTest::qWaitFor([&] { return xMenu->isVisible(); }, kSettle)) return false;
    QTest::mouseClick(xMenu, Qt::LeftButton, {}, xMenu->actionGeometry(xItem).center());
    return true;
}

// Whether the translation rules would replace this text if its key had an
// entry: keys that are excluded, too short or named like widgets are not.
bool isTranslatable(const QString &xText) {
    const QString key = Translator::translationKey(xText);
    if (key.isEmpty()) return false;
    Translator probe;
    probe.setTranslations({key + QLatin1String("=\x01")});
    return probe.translate(xText) != xText;
}

// The keys of the texts that definition files and catalogues put into the
// windows: whole values, their fields, and catalogue lines with and without
// their code and remark.
QSet<QString> textKeys(const QStringList &xFiles) {
    QSet<QString> keys;
    auto add = [&](const QString &text) { keys.insert(Translator::translationKey(text)); };
    for (const QString &file : xFiles) {
        for (const QString &line : fileLines(file)) {
            const QString text = line.section(QStringLiteral(" » "), 0, 0);
            add(text);
            add(text.section(u' ', 1));
            add(text.mid(text.indexOf(u'=') + 1));
            for (const QString &field : text.mid(text.indexOf(u'=') + 1).split(u';'))
                add(field);
            for (const QString &field : text.split(u'\t'))
                add(field);
        }
    }
    return keys;
}

QStringList catalogues(const QStringList &xDirs) {
    QStringList files;
    for (const QString &dir : xDirs)
        for (const QFileInfo &f : QDir(kData + dir).entryInfoList({"*.INA"}))
            files << f.filePath();
    return files;
}

// The German definition file (unless xDefinitions is false) and catalogues.
QSet<QString> dataKeys(bool xDefinitions = true) {
    return textKeys(
        (xDefinitions ? QStringList{kData + QLatin1String("ZIZIVUDIZ.INI")} : QStringList()) +
        catalogues({QStringLiteral("ZEMKDATA"), QStringLiteral("MTM_DATA/deutsch")}));
}

// The English definition file and catalogues.
QStringList englishFiles() {
    return QStringList{kEnglishIni} + catalogues({QStringLiteral("Sprachen/ENGLISCH/ZEMKDATA"),
                                                  QStringLiteral("MTM_DATA/ENGLISCH")});
}

} // namespace

class TestEnglish : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void definitionSection_data();
    void definitionSection();
    void translationFileKeepsPlaceholders();
    void everyWindowTextHasATranslation();
    void startsInEnglish();
    void englishWindowsShowNoGerman();
    void svzCodesOfEveryLevel_data();
    void svzCodesOfEveryLevel();
    void pictureCardsInEnglish();
    void messagesOffTheWalk_data();
    void messagesOffTheWalk();
    void stockDialogsSpeakTheLanguage_data();
    void stockDialogsSpeakTheLanguage();

private:
    struct App {
        ScriptedDialogs dialogs;
        std::unique_ptr<AppContext> ctx;
        std::unique_ptr<TZIZIVUDIZF> window;
    };
    // Starts the program on the demonstration study with the given language
    // stored, and waits until both windows are up.
    std::unique_ptr<App> start(const QString &xLanguage);
    // Opens the demonstration study xName with "Öffnen".
    static bool openDemo(App &xApp, const QString &xName, const QString &xInst);
    void walk(const QString &xLanguage, QList<QPair<QString, QString>> &texts);
    SystemInfo system() const;

    QTemporaryDir m_tmp;
    QString m_inst;
    QStringList m_german, m_english;
};

void TestEnglish::initTestCase() {
    QVERIFY(m_tmp.isValid());
    m_inst = m_tmp.filePath(QStringLiteral("inst/"));
    copyTree(kData, m_inst);
    QDir().mkpath(m_tmp.filePath(QStringLiteral("temp")));
    m_german = fileLines(kData + QLatin1String("ZIZIVUDIZ.INI"));
    m_english = fileLines(kEnglishIni);
    QVERIFY(!m_german.isEmpty());
    QVERIFY2(!m_english.isEmpty(), qPrintable(kEnglishIni));
}

void TestEnglish::init() {
    setRegistryDirectory(m_tmp.filePath(QStringLiteral("registry/")));
    QDir(m_tmp.filePath(QStringLiteral("registry"))).removeRecursively();
    QDir(m_inst + QLatin1String("_INI")).removeRecursively();
}

void TestEnglish::cleanup() {
    setRegistryDirectory(QString());
}

SystemInfo TestEnglish::system() const {
    SystemInfo s;
    s.userName = QStringLiteral("tester");
    s.computerName = QStringLiteral("testhost");
    s.systemTempPath = m_tmp.filePath(QStringLiteral("temp/"));
    s.env = [](const QString &) { return QString(); };
    return s;
}

std::unique_ptr<TestEnglish::App> TestEnglish::start(const QString &xLanguage) {
    SetSprache(xLanguage);
    auto app = std::make_unique<App>();
    app->ctx = std::make_unique<AppContext>(m_inst, app->dialogs, system());
    app->ctx->audioOutput = QStringLiteral("null");
    app->ctx->renderer = VideoView::Renderer::Software;
    app->ctx->start();
    app->window = std::make_unique<TZIZIVUDIZF>(*app->ctx);
    app->window->show();
    if (!QTest::qWaitFor([&] { return app->window->firstPainted() && app->window->dataWindow(); },
                         kSettle))
        return nullptr;
    return app;
}

bool TestEnglish::openDemo(App &xApp, const QString &xName, const QString &xInst) {
    const QString study = xInst + QLatin1String("ZemkMobil/") + xName;
    xApp.dialogs.fileNames = {study};
    xApp.window->findChild<QAction *>(QStringLiteral("O_Datei"))->trigger();
    return xApp.window->session().studyPath() == study;
}

// --- The English definition file ----------------------------------------------------

void TestEnglish::definitionSection_data() {
    QTest::addColumn<QString>("section");
    QStringList names;
    SectionNames(false, fileLines(kData + QLatin1String("ZIZIVUDIZ.INI")), names);
    for (const QString &name : std::as_const(names))
        QTest::newRow(qPrintable(name)) << name;
}

// Every section and key of the German file is in the English one; field
// definitions differ in their title and description only; every text keeps
// its placeholders and no German is left in it.
void TestEnglish::definitionSection() {
    QFETCH(QString, section);
    const QStringList de = sectionOf(m_german, section);
    const QStringList en = sectionOf(m_english, section);
    QVERIFY2(!en.isEmpty() || de.isEmpty(), "section missing in the English file");
    QCOMPARE(en.size(), de.size());
    const bool fields = section.endsWith(QLatin1String(".IND"));
    QStringList problems;
    for (int i = 0; i < de.size(); ++i) {
        const QString &g = de.at(i);
        const qsizetype eq = g.indexOf(u'=');
        // Keyed lines are found by key, list lines by position; the lines of
        // the simulation list are "caption,table=description".
        const bool list = eq < 0 || section == QLatin1String("SIMULATION");
        const QString key = list ? QString() : g.left(eq);
        const QString e = list ? en.at(i) : key + u'=' + ValueOf(en, key);
        if (section == QLatin1String("SIMULATION") &&
            GetFeld(e.left(e.indexOf(u'=')), u',', 1) != GetFeld(g.left(eq), u',', 1))
            problems << QLatin1String("table changed: ") + e;
        if (!list && !en.contains(e)) {
            problems << QLatin1String("no key ") + key;
            continue;
        }
        const QString gv = g.mid(eq + 1), ev = e.mid(eq < 0 ? 0 : e.indexOf(u'=') + 1);
        if (fields) {
            const QStringList gf = gv.split(u';'), ef = ev.split(u';');
            // Type, width, visibility and decimals drive the tables.
            if (gf.mid(0, 1) + gf.mid(2, 3) != ef.mid(0, 1) + ef.mid(2, 3) ||
                ef.size() != gf.size())
                problems << key + QLatin1String(": ") + ev;
            if (ef.value(1).isEmpty()) problems << key + QLatin1String(": no title");
        } else if (section == QLatin1String("WS") && ev.left(1) != gv.left(1)) {
            problems << QLatin1String("value-add code changed: ") + ev; // the code letter is data
        }
        if (placeholders(ev) != placeholders(gv)) problems << QLatin1String("placeholders: ") + e;
        if (looksGerman(ev)) problems << QLatin1String("German text: ") + e;
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
}

// --- The translation file ---------------------------------------------------------------

void TestEnglish::translationFileKeepsPlaceholders() {
    const QStringList lines = fileLines(kEnglishLng);
    QVERIFY2(!lines.isEmpty(), qPrintable(kEnglishLng));
    QStringList problems, keys;
    for (const QString &line : lines) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0 || eq == line.size() - 1) {
            problems << QLatin1String("not 'German=English': ") + line;
            continue;
        }
        const QString key = line.left(eq), text = line.mid(eq + 1);
        // The first line of a key wins: a second one would never be used.
        if (keys.contains(key)) problems << QLatin1String("twice: ") + key;
        keys << key;
        if (placeholders(key) != placeholders(text))
            problems << QLatin1String("placeholders: ") + line;
        if (looksGerman(text)) problems << QLatin1String("German text: ") + line;
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
}

// Every text that the German windows show and that the translation rules
// would translate has a line in the translation file.
void TestEnglish::everyWindowTextHasATranslation() {
    auto app = start(QStringLiteral("DEUTSCH"));
    QVERIFY(app);
    QList<QPair<QString, QString>> texts;
    collectTexts(app->window.get(), texts);
    collectTexts(app->window->dataWindow(), texts);
    // The dialogs the user opens from the windows.
    const QString parDir = app->ctx->installation().UserParDir;
    TZEMKVIBF description(app->ctx->parameters(), {}, QString());
    TZEMKVIAF settings(app->ctx->parameters(), parDir, app->dialogs);
    TZEMKVIMF editor(app->ctx->parameters(), parDir, app->dialogs);
    TZEMKVITF timeStamp(QDateTime::currentDateTime(), VideoFileTimes());
    const Installation &inst = app->ctx->installation();
    TZEMKTEGF cards(inst, app->ctx->parameters());
    TZEMKTREF navigator(inst, app->ctx->parameters(), app->dialogs);
    for (QWidget *dialog : std::initializer_list<QWidget *>{&description, &settings, &editor,
                                                            &timeStamp, &cards, &navigator})
        collectTexts(dialog, texts);
    QVERIFY(texts.size() > 100);

    QStringList keys;
    for (const QString &line : fileLines(kEnglishLng))
        keys << line.left(line.indexOf(u'='));
    // Titles, descriptions and lists of the definition file and the catalog
    // entries are data: the English definition file and catalogs carry them.
    const QSet<QString> data = dataKeys();
    QStringList missing;
    for (const auto &[name, whole] : std::as_const(texts)) {
        // A text of several lines is put together from texts of their own;
        // file names are the user's.
        for (const QString &text : whole.split(u'\n')) {
            const QString key = Translator::translationKey(text);
            if (isTranslatable(text) && !text.contains(m_tmp.path()) && !keys.contains(key) &&
                !data.contains(key) && !missing.contains(key))
                missing << key;
        }
    }
    missing.sort();
    QVERIFY2(missing.isEmpty(),
             qPrintable(QLatin1String("without translation:\n") + missing.join(u'\n')));
    app->window->close();
}

// Chosen under "Sprache", English applies from the next start: menus, pages,
// table titles, time-unit names and messages are English then.
void TestEnglish::startsInEnglish() {
    {
        auto app = start(QStringLiteral("DEUTSCH"));
        QVERIFY(app);
        TZIZIVUDIZF &w = *app->window;
        QMenuBar *bar = w.menuBar();
        QMenu *tools = w.findChild<QMenu *>(QStringLiteral("Tools1"));
        QVERIFY(tools);
        QTest::mouseClick(bar, Qt::LeftButton, {},
                          bar->actionGeometry(tools->menuAction()).center());
        QVERIFY(QTest::qWaitFor([&] { return tools->isVisible(); }, kSettle));
        QAction *sprache = w.findChild<QAction *>(QStringLiteral("Sprache1"));
        QVERIFY(sprache && sprache->isVisible());
        app->dialogs.choices << 1; // the second entry
        QTest::mouseClick(tools, Qt::LeftButton, {}, tools->actionGeometry(sprache).center());
        QTRY_COMPARE(app->dialogs.messages.size(), 1);
        QCOMPARE(app->dialogs.messages.constFirst(),
                 app->ctx->messages().GetMsg(QStringLiteral("PGMV41")));
        QCOMPARE(GetSprache(m_inst).name, QStringLiteral("ENGLISCH"));
        // The running program stays German.
        QCOMPARE(tools->title(), QStringLiteral("&Tools"));
        QCOMPARE(w.findChild<QMenu *>(QStringLiteral("Hilfe1"))->title(), QStringLiteral("&Hilfe"));
        w.close();
    }
    auto app = start(QStringLiteral("ENGLISCH"));
    QVERIFY(app);
    TZIZIVUDIZF &w = *app->window;
    TZemkvidF *data = w.dataWindow();
    QCOMPARE(w.findChild<QMenu *>(QStringLiteral("Hilfe1"))->title(), QStringLiteral("&Help"));
    QCOMPARE(w.findChild<QAction *>(QStringLiteral("Inhalt1"))->text(), QStringLiteral("Contents"));
    QCOMPARE(app->ctx->messages().GetMsg(QStringLiteral("PGMV41")),
             QStringLiteral("The chosen language takes effect at the next start of the program."));
    // The table titles come from the English definition file.
    const StringGrid &elements = w.session().StringGridAA;
    QVERIFY(elements.gridColumnCount() > 3);
    QStringList titles;
    for (int c = 1; c < elements.gridColumnCount(); ++c)
        titles << elements.cell(0, c).trimmed(); // padded to the column width
    QVERIFY2(titles.contains(QStringLiteral("Work element")), qPrintable(titles.join(u'|')));
    // Translating the windows changes nothing a save would write.
    QVERIFY(!w.session().isModified());
    // The catalogues are the language's own.
    QList<QPair<QString, QString>> texts;
    collectTexts(data, texts);
    const QSet<QString> catalogs = dataKeys(false);
    QStringList germanCatalogs;
    for (const auto &[name, text] : std::as_const(texts))
        if (looksGerman(text) && catalogs.contains(Translator::translationKey(text)))
            germanCatalogs << name + u'=' + text;
    QVERIFY2(germanCatalogs.isEmpty(), qPrintable(germanCatalogs.join(u'\n')));
    w.close();
}

// The SVZ codes of each level, as the level is chosen on the simulation
// page, and their detail line: the English catalogues, not the German ones.
void TestEnglish::svzCodesOfEveryLevel_data() {
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("basic elements") << 0 << "ZG10"
                                    << "Grasp and bring part, up to 30 cm, light";
    QTest::newRow("standard activities") << 1 << "SM100"
                                         << "Make screw joint, 6 turns";
    QTest::newRow("planned-time elements") << 2 << "SM110"
                                           << "Make and check plug connection";
}

void TestEnglish::svzCodesOfEveryLevel() {
    QFETCH(int, level);
    QFETCH(QString, code);
    QFETCH(QString, text);
    auto app = start(QStringLiteral("ENGLISCH"));
    QVERIFY(app);
    QVERIFY(openDemo(*app, QStringLiteral("demo_svz.dod"), m_inst));
    TZemkvidF *data = app->window->dataWindow();
    QVERIFY(clickTab(data->pageControl2(), TZemkvidF::PageSimulation));
    if (level != 0) {
        app->dialogs.choices << level;
        QVERIFY(clickButton(data, "agbSVZA"));
    }
    const StringGrid &codes = app->window->session().StringGridSVZ;
    int row = -1;
    for (int r = 1; r < codes.gridRowCount() && row < 0; ++r)
        for (int c = 0; c < codes.gridColumnCount(); ++c)
            if (codes.cell(r, c).trimmed() == code) row = r;
    QVERIFY2(row > 0, qPrintable(code));
    QStringList cells;
    for (int c = 0; c < codes.gridColumnCount(); ++c)
        cells << codes.cell(row, c).trimmed();
    QVERIFY2(cells.contains(text), qPrintable(cells.join(u'|')));

    GridView *view = data->viewOf(codes);
    data->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(data));
    QVERIFY(clickRow(view, row));
    QVERIFY(view->hasFocus());
    QVERIFY(clickButton(data, "agbSVZI"));
    auto *description = data->findChild<TZEMKVIBF *>();
    QVERIFY(description && description->isVisible());
    const QString head = description->pnKopf()->text().trimmed();
    QVERIFY2(head.startsWith(code + QLatin1String(", ") + text + u','), qPrintable(head));
    app->window->close();
}

// The sample picture cards come in English: the browser opens from the
// menu on the English cards, and a parametric cell asks for its quantity in
// English and enters the code made from it.
void TestEnglish::pictureCardsInEnglish() {
    auto app = start(QStringLiteral("ENGLISCH"));
    QVERIFY(app);
    QVERIFY(openDemo(*app, QStringLiteral("demo_svz.dod"), m_inst));
    TZemkvidF *data = app->window->dataWindow();
    QVERIFY(clickTab(data->pageControl2(), TZemkvidF::PageSimulation));
    auto *cards = data->findChild<QAction *>(QStringLiteral("BMPKarten1"));
    QVERIFY(cards && cards->isEnabled());
    // The hint of the HTML cards, whether their program is installed or not.
    auto *html = data->findChild<QAction *>(QStringLiteral("HTMLKarten1"));
    QVERIFY(html);
    QVERIFY2(!showsGerman(html->toolTip()), qPrintable(html->toolTip()));
    cards->trigger();
    CardDesk *desk = data->findChild<CardDesk *>();
    TZEMKTEGF *browser = desk->browser();
    QVERIFY(browser && QTest::qWaitForWindowExposed(browser));
    QVERIFY2(
        browser->pictureFile().startsWith(m_inst + QLatin1String("Sprachen/ENGLISCH/DLG_bmp/")),
        qPrintable(browser->pictureFile()));
    QList<QPair<QString, QString>> texts;
    collectTexts(browser, texts, true);
    QStringList german;
    for (const auto &[name, text] : std::as_const(texts))
        if (showsGerman(text)) german << name + u'=' + text;
    QVERIFY2(german.isEmpty(), qPrintable(german.join(u'\n')));
    StringGrid &elements = app->window->session().StringGridAA;
    elements.setCurrentRow(elements.gridRowCount() - 1);
    app->dialogs.texts << QStringLiteral("6");
    const QPoint screw(300, 286);
    QTest::mousePress(browser->pictureLabel(), Qt::LeftButton, {}, screw);
    QTest::mouseRelease(browser->pictureLabel(), Qt::LeftButton, {}, screw);
    QCOMPARE(app->dialogs.askedTexts, QStringList{QStringLiteral("Number of turns|")});
    const int code =
        app->window->session().store().gridColumn(elements.objectName(), QStringLiteral("CODE"));
    QCOMPARE(elements.cell(desk->entry().lastRow(), code), QStringLiteral("ZF56"));
    app->window->close();
}

// A walk through everything the user looks at, collecting its texts: every
// page of the data window as it is clicked open, the tables' column titles,
// the charts of the evaluated study, the single-record view and the dialogs
// opened from the menus, the report and the result workbook written, and the
// messages, questions and status texts on the way.
void TestEnglish::walk(const QString &xLanguage, QList<QPair<QString, QString>> &texts) {
    // Each walk on an installation as shipped: the last one saved its study.
    init();
    QDir(m_inst).removeRecursively();
    copyTree(kData, m_inst);
    auto app = start(xLanguage);
    QVERIFY(app);
    TZIZIVUDIZF &w = *app->window;
    TZemkvidF *data = w.dataWindow();
    collectTexts(&w, texts, true);
    collectTexts(data, texts, true);
    // Every page, and the pages within it as they become visible.
    QSet<QTabBar *> visited;
    int pagesSeen = 0;
    std::function<void(QTabBar *)> visit = [&](QTabBar *tabs) {
        visited << tabs;
        for (int i = 0; i < tabs->count(); ++i) {
            if (!tabs->isTabEnabled(i) || !tabs->isTabVisible(i)) continue;
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
            QTest::qWait(20);
            ++pagesSeen;
            collectTexts(data, texts, true);
            for (QTabBar *inner : data->findChildren<QTabBar *>())
                if (inner->isVisible() && !visited.contains(inner)) visit(inner);
        }
        visited.remove(tabs);
    };
    visit(data->pageControl1()->tabBar());
    QVERIFY(pagesSeen >= 8);
    // The study evaluated on the result page: its charts appear.
    QTabBar *mainPages = data->pageControl1()->tabBar();
    QTest::mouseClick(mainPages, Qt::LeftButton, {},
                      mainPages->tabRect(TZemkvidF::PageErgebnis).center());
    auto *evaluate = data->findChild<QPushButton *>(QStringLiteral("gbErgebnis"));
    QVERIFY(evaluate && evaluate->isVisible());
    QTest::mouseClick(evaluate, Qt::LeftButton);
    QVERIFY(QTest::qWaitFor(
        [&] {
            const auto charts = data->findChildren<QChartView *>();
            return std::any_of(charts.begin(), charts.end(),
                               [](QChartView *c) { return c->isVisible(); });
        },
        kSettle));
    collectTexts(data, texts, true);
    // The header record in the single-record view, from the data window's menu.
    QMenu *file = data->menuBar()->actions().constFirst()->menu();
    QAction *header = data->findChild<QAction *>(QStringLiteral("Kopfsatzansicht1"));
    QVERIFY(file && header);
    bool viewSeen = false;
    QTimer::singleShot(0, [&] {
        QDialog *view = nullptr;
        if (!QTest::qWaitFor(
                [&] { return (view = qobject_cast<QDialog *>(QApplication::activeModalWidget())); },
                kSettle))
            return;
        collectTexts(view, texts, true);
        viewSeen = true;
        view->activateWindow();
        QApplication::setActiveWindow(view);
        if (QTest::qWaitForWindowActive(view))
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        if (view->isVisible()) view->reject();
    });
    QVERIFY(chooseFromMenu(data->menuBar(), file, header));
    QVERIFY(viewSeen);
    // The dialogs of the main window's menus, each as it opens.
    const struct {
        const char *menu, *action, *form;
    } dialogs[] = {{"Bearbeiten1", "Einstellungen1", "ZEMKVIAF"},
                   {"Tools1", "VideoZeitstempel1", "ZEMKVITF"},
                   {"Bearbeiten1", "Zeitarten2", "ZEMKVIMF"}};
    for (const auto &d : dialogs) {
        QMenu *menu = w.findChild<QMenu *>(QLatin1String(d.menu));
        QAction *item = w.findChild<QAction *>(QLatin1String(d.action));
        QVERIFY2(menu && item && item->isEnabled(), d.action);
        bool formSeen = false;
        QTimer::singleShot(0, [&] {
            QWidget *form = nullptr;
            if (!QTest::qWaitFor(
                    [&] {
                        for (QWidget *top : QApplication::topLevelWidgets())
                            if (top->objectName() == QLatin1String(d.form) && top->isVisible())
                                form = top;
                        return form != nullptr;
                    },
                    kSettle))
                return;
            collectTexts(form, texts, true);
            formSeen = true;
            if (auto *dialog = qobject_cast<QDialog *>(form)) {
                dialog->reject();
                return;
            }
            // The editor asks before a changed text is closed.
            form->activateWindow();
            QApplication::setActiveWindow(form);
            if (QTest::qWaitForWindowActive(form) && QApplication::focusWidget())
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_X);
            form->close();
        });
        QVERIFY(chooseFromMenu(w.menuBar(), menu, item));
        QVERIFY2(QTest::qWaitFor([&] { return formSeen; }, kSettle), d.form);
    }
    // The description dialog belongs to the card programs, which are not
    // installed here: shown on its own, it is translated all the same.
    {
        TZEMKVIBF description(app->ctx->parameters(), {}, QString());
        description.show();
        QVERIFY(QTest::qWaitForWindowExposed(&description));
        collectTexts(&description, texts, true);
    }
    // What the study holds is the user's: its texts are taken out of what
    // the program writes, longest first, so that a text is not cut by a
    // shorter one within it.
    static const QRegularExpression separators(QStringLiteral("[\\x00-\\x1f]"));
    QStringList own = w.session().documentText().join(u'\t').split(separators);
    std::sort(own.begin(), own.end(),
              [](const QString &a, const QString &b) { return a.size() > b.size(); });
    const auto addWritten = [&](const QString &xSource, QString xText) {
        for (const QString &value : std::as_const(own)) {
            const QString v = value.trimmed();
            if (v.size() <= 2 || !xText.contains(v.section(u' ', 0, 0))) continue;
            if (!v.contains(u' ')) {
                xText.remove(v);
                continue;
            }
            // A text of several words may be wrapped onto lines of its own
            // (an element's description in the report's table).
            QString pattern = QRegularExpression::escape(v);
            pattern.replace(QLatin1String("\\ "), QLatin1String("\\s+"));
            xText.remove(QRegularExpression(pattern));
        }
        for (const QString &line : xText.split(u'\n', Qt::SkipEmptyParts))
            texts.append({xSource, line});
    };
    // The study's report as PDF, from the main window's file menu.
    {
        QMenu *fileMenu = w.findChild<QMenu *>(QStringLiteral("Datei1"));
        QAction *report = w.findChild<QAction *>(QStringLiteral("BerichtPDF1"));
        QVERIFY(fileMenu && report);
        const QString pdf = m_tmp.filePath(QStringLiteral("report.pdf"));
        app->dialogs.fileNames << pdf;
        QVERIFY(chooseFromMenu(w.menuBar(), fileMenu, report));
        QVERIFY(QTest::qWaitFor([&] { return QFileInfo::exists(pdf); }, kSettle));
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(kSettle));
        const QString reportText = QString::fromUtf8(text.readAllStandardOutput());
        // The charts are text of the report too; their labels are the
        // study's codes and figures, as in the windows.
        static const QRegularExpression charts(
            QStringLiteral("^(?:Charts|Diagramme)$(.*?)(?:^(?:Pictures|Bilder)$|\\z)"),
            QRegularExpression::MultilineOption | QRegularExpression::DotMatchesEverythingOption);
        const QRegularExpressionMatch chartPart = charts.match(reportText);
        QVERIFY2(chartPart.hasMatch(), qPrintable(reportText));
        addWritten(QStringLiteral("ChartsOfTheReport"), chartPart.captured(1));
        addWritten(
            QStringLiteral("(report)"),
            QString(reportText).remove(chartPart.capturedStart(1), chartPart.capturedLength(1)));
    }
    // The result workbook of "Excel-Export": sheet names and its texts.
    QTest::mouseClick(mainPages, Qt::LeftButton, {},
                      mainPages->tabRect(TZemkvidF::PageErgebnis).center());
    auto *excel = data->findChild<QPushButton *>(QStringLiteral("gbExcel"));
    QVERIFY(excel && excel->isVisible());
    const QString workbook = ResultWorkbookName(w.session().studyPath());
    QTest::mouseClick(excel, Qt::LeftButton);
    QVERIFY2(QFileInfo::exists(workbook), qPrintable(app->dialogs.messages.join(u'\n')));
    static const QRegularExpression xmlTexts(QStringLiteral("(?:<t[^>]*>|name=\")([^<\"]*)"));
    for (const char *entry : {"xl/workbook.xml", "xl/sharedStrings.xml"})
        for (auto it =
                 xmlTexts.globalMatch(QString::fromUtf8(zipEntry(workbook, QLatin1String(entry))));
             it.hasNext();)
            addWritten(QStringLiteral("(workbook)"), it.next().captured(1));
    // A new study exported before it has a file: the export says why not.
    QAction *fresh = data->findChild<QAction *>(QStringLiteral("DatenDateineu1"));
    QVERIFY(fresh);
    QVERIFY(chooseFromMenu(data->menuBar(), file, fresh));
    QVERIFY(w.session().studyPath().isEmpty());
    QTest::mouseClick(mainPages, Qt::LeftButton, {},
                      mainPages->tabRect(TZemkvidF::PageErgebnis).center());
    QVERIFY(excel->isVisible());
    const qsizetype before = app->dialogs.messages.size();
    QTest::mouseClick(excel, Qt::LeftButton);
    QCOMPARE(app->dialogs.messages.size(), before + 1);
    QVERIFY(!app->dialogs.questions.isEmpty());
    for (const QString &text :
         app->dialogs.messages + app->dialogs.statusTexts + app->dialogs.questions)
        texts.append({QStringLiteral("(message)"), text});

    w.close();
}

// In English no German is left anywhere the user looks: no German letters
// or words, and no text that the German program shows unless English has
// the same word (the translations and the English definition file and
// catalogues tell which).
void TestEnglish::englishWindowsShowNoGerman() {
    QList<QPair<QString, QString>> germanTexts, texts;
    walk(QStringLiteral("DEUTSCH"), germanTexts);
    if (QTest::currentTestFailed()) return;
    walk(QStringLiteral("ENGLISCH"), texts);
    if (QTest::currentTestFailed()) return;
    QVERIFY(texts.contains({QStringLiteral("(report)"), QStringLiteral("Header data")}));

    QSet<QString> germanKeys, englishKeys = textKeys(englishFiles());
    for (const auto &pair : std::as_const(germanTexts))
        germanKeys.insert(Translator::translationKey(pair.second));
    for (const QString &line : fileLines(kEnglishLng))
        englishKeys.insert(Translator::translationKey(line.mid(line.indexOf(u'=') + 1)));
    // File names are the user's: the text around them counts.
    const QRegularExpression files(QRegularExpression::escape(m_tmp.path()) +
                                   QLatin1String("\\S*"));
    QStringList german;
    for (const auto &[name, text] : std::as_const(texts)) {
        const QString shown = QString(text).remove(files);
        const QString key = Translator::translationKey(shown);
        // Chart labels are the study's codes and figures.
        const bool leftOver = !key.isEmpty() && germanKeys.contains(key) &&
                              !englishKeys.contains(key) && isTranslatable(shown) &&
                              !name.startsWith(QLatin1String("Chart"));
        if ((showsGerman(shown) || leftOver) && !german.contains(name + u'=' + text))
            german << name + u'=' + text;
    }
    QVERIFY2(german.isEmpty(), qPrintable(german.join(u'\n')));
}

// Messages the walk through the windows does not meet (failures, a crash
// to recover from) are translated as the program puts them together:
// the German text as the program writes it, then its arguments.
void TestEnglish::messagesOffTheWalk_data() {
    QTest::addColumn<QString>("german");
    QTest::addColumn<QString>("english");
    QTest::newRow("no video") << "Kein Foto: es ist kein Video geöffnet."
                              << "No photo: no video is open.";
    QTest::newRow("snapshot failed") << "Das Foto konnte nicht aufgenommen werden:\n"
                                     << "The photo could not be taken:\n";
    QTest::newRow("snapshot not saved") << "Das Foto konnte nicht gespeichert werden:\n"
                                        << "The photo could not be saved:\n";
    QTest::newRow("picture format") << "Unbekanntes Bildformat: %1"
                                    << "Unknown picture format: %1";
    QTest::newRow("picture not written") << "Die Datei %1 wurde nicht geschrieben."
                                         << "The file %1 was not written.";
    QTest::newRow("export characters")
        << "%1 enthält Zeichen, die die Datei nicht aufnehmen kann; sie stehen dort als \"?\": %2"
        << "%1 contains characters that the file cannot hold; they appear there as \"?\": %2";
    QTest::newRow("recovery") << "Für %1 gibt es Änderungen vom %2, die nicht gespeichert wurden."
                              << "For %1 there are changes from %2 that were not saved.";
    QTest::newRow("restore") << "Ja: Wiederherstellen (danach speichern)"
                             << "Yes: restore (then save)";
    QTest::newRow("discard") << "Nein: Verwerfen"
                             << "No: discard";
    QTest::newRow("no study") << "Die Datei enthält keine Zeitstudie: %1"
                              << "The file holds no time study: %1";
    QTest::newRow("video unplayable") << "Das Video kann nicht abgespielt werden:\n"
                                      << "The video cannot be played:\n";
    QTest::newRow("video missing") << "Das Video der Zeitstudie wurde nicht gefunden: %1"
                                   << "The video of the time study was not found: %1";
    QTest::newRow("study file filter") << "Video Datei"
                                       << "Video file";
    QTest::newRow("page of all entries") << "Alle"
                                         << "All";
    QTest::newRow("quit") << "Be&enden"
                          << "&Quit";
    QTest::newRow("picture unreadable") << "Das Bild kann nicht gelesen werden:"
                                        << "The picture cannot be read:";
    QTest::newRow("no standard time")
        << "Das Element hat noch keine Vorgabezeit: erst das Ergebnis berechnen, dann die "
           "Anteile aufteilen."
        << "The element has no standard time yet: compute the result first, then split the "
           "shares.";
}

void TestEnglish::messagesOffTheWalk() {
    QFETCH(QString, german);
    QFETCH(QString, english);
    Translator translator;
    QVERIFY(translator.LoadTranslation(m_inst, QStringLiteral("ENGLISCH")));
    QCOMPARE(translator.translate(german), english);
}

// Qt's own dialogs follow the program language, also when another language
// was installed before in the same run.
void TestEnglish::stockDialogsSpeakTheLanguage_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("cancel");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("open");
    const QString de = QStringLiteral("DEUTSCH"), en = QStringLiteral("ENGLISCH");
    QTest::newRow("German") << en << de << "Abbrechen"
                            << "Datei&name:"
                            << "&Öffnen";
    QTest::newRow("the default is German") << en << QString() << "Abbrechen"
                                           << "Datei&name:"
                                           << "&Öffnen";
    QTest::newRow("English after German") << de << en << "Cancel"
                                          << "File &name:"
                                          << "&Open";
    QTest::newRow("unknown language after German")
        << de << QStringLiteral("KLINGONISCH") << "Cancel"
        << "File &name:"
        << "&Open";
}

void TestEnglish::stockDialogsSpeakTheLanguage() {
    QFETCH(QString, before);
    QFETCH(QString, language);
    QFETCH(QString, cancel);
    QFETCH(QString, fileName);
    QFETCH(QString, open);
    InstallStockTranslations(before);
    InstallStockTranslations(language);
    QMessageBox box(QMessageBox::Question, QStringLiteral("?"), QStringLiteral("?"),
                    QMessageBox::Yes | QMessageBox::Cancel);
    box.show();
    QCOMPARE(box.button(QMessageBox::Cancel)->text(), cancel);
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.show();
    auto *label = dialog.findChild<QLabel *>(QStringLiteral("fileNameLabel"));
    QVERIFY(label);
    QCOMPARE(label->text(), fileName);
    auto *buttons = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    QVERIFY(buttons && buttons->button(QDialogButtonBox::Open));
    QCOMPARE(buttons->button(QDialogButtonBox::Open)->text(), open);
    InstallStockTranslations(QStringLiteral("ENGLISCH"));
}

QTEST_MAIN(TestEnglish)
#include "test_english.moc"
