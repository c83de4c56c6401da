// The settings dialog as the user meets it: opened from the menu of the
// main window in a temporary installation, changed with clicks and keys on
// its four pages, confirmed with OK; then the files as they are on disk and
// the evaluation of the command-line program with the new time-type
// pointers. An untouched dialog confirmed with OK changes nothing.
#include "widgets/app_context.h"
#include "app/data_window.h"
#include "widgets/grid_view.h"
#include "app/main_window.h"
#include "app/optimization_page.h"
#include "common/installation.h"
#include "common/program_parameters.h"
#include "common/registry.h"
#include "common/user_dialogs.h"
#include "dialogs/settings_dialog.h"
#include "player/video_view.h"
#include "study/definition_store.h"
#include "study/study_session.h"
#include "study/time_type_pointers.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "copy_tree.h"
#include "user_clicks.h"

#include <functional>
#include <memory>

namespace {

QByteArray bytesOf(const QString &xFile) {
    QFile f(xFile);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Keys as the user types them, to the widget with the focus.
void type(const QString &xText) {
    // Each key to the widget that has the focus then: the first key of a
    // cell opens its editor, which takes the focus.
    for (const QChar c : xText)
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
}

} // namespace

class TestSettingsDialog : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void okWithoutChangeChangesNothing();
    void changesByClicksAndKeys();
    void appliedAtOnce_data();
    void appliedAtOnce();
    void screenshot();

private:
    struct App {
        ScriptedDialogs dialogs;
        std::unique_ptr<AppContext> ctx;
        std::unique_ptr<TZIZIVUDIZF> window;
    };
    // The program started on xStudy (none: the installation's choice).
    std::unique_ptr<App> start(const QString &xStudy = QString());
    // Opens the dialog from the menu and runs xWork in it while it is shown.
    bool runDialog(App &app, const std::function<void(TZEMKVIAF &)> &xWork);
    QString evaluate(const QString &xStudy);

    QTemporaryDir m_tmp;
    QString m_inst;
    QString m_temp;
};

void TestSettingsDialog::initTestCase() {
    QVERIFY(m_tmp.isValid());
    m_inst = m_tmp.filePath("inst");
    m_temp = m_tmp.filePath("temp/");
    QDir().mkpath(m_temp);
    const QString data = QStringLiteral(ZZ_SOURCE_DIR "/data/");
    QVERIFY(QDir().mkpath(m_inst));
    for (const char *f : {"ZIZIVUDIZ.INI", "ZEMK_INI.GST", "ZEMK__FD.IOI"})
        QVERIFY(QFile::copy(data + QLatin1String(f), m_inst + u'/' + QLatin1String(f)));
    copyTree(data + QLatin1String("ZEMKDATA"), m_inst + QLatin1String("/ZEMKDATA"));
    copyTree(data + QLatin1String("ZemkMobil"), m_inst + QLatin1String("/ZemkMobil"));
}

void TestSettingsDialog::init() {
    setRegistryDirectory(m_tmp.filePath("registry/"));
    QDir(m_tmp.filePath("registry")).removeRecursively();
    QDir(m_inst + "/_INI").removeRecursively();
    for (const char *f : {"ZEMKH_WS.INI", "ZIZIVUDIZ.ZIZE"})
        QFile::remove(m_inst + u'/' + QLatin1String(f));
    QDir(m_inst + "/ZIZIVUDIZ.ZIZE").removeRecursively();
}

void TestSettingsDialog::cleanup() {
    setRegistryDirectory(QString());
}

std::unique_ptr<TestSettingsDialog::App> TestSettingsDialog::start(const QString &xStudy) {
    auto app = std::make_unique<App>();
    SystemInfo s;
    s.userName = QStringLiteral("tester");
    s.computerName = QStringLiteral("testhost");
    s.systemTempPath = m_temp;
    s.env = [](const QString &) { return QString(); };
    app->ctx = std::make_unique<AppContext>(m_inst, app->dialogs, s);
    app->ctx->audioOutput = QStringLiteral("null");
    app->ctx->renderer = VideoView::Renderer::Software;
    if (!xStudy.isEmpty()) app->ctx->arguments = {xStudy};
    app->ctx->start();
    app->window = std::make_unique<TZIZIVUDIZF>(*app->ctx);
    app->window->show();
    if (!QTest::qWaitFor([&] { return app->window->firstPainted(); }, 20000)) return nullptr;
    return app;
}

bool TestSettingsDialog::runDialog(App &app, const std::function<void(TZEMKVIAF &)> &xWork) {
    QAction *entry = app.window->action("Einstellungen1");
    if (!entry || !entry->isEnabled()) return false;
    bool ran = false;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<TZEMKVIAF *>(QApplication::activeModalWidget());
        if (!dialog) return;
        dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        xWork(*dialog);
        ran = true;
        if (dialog->isVisible()) dialog->reject();
    });
    entry->trigger();
    return ran;
}

QString TestSettingsDialog::evaluate(const QString &xStudy) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", m_tmp.filePath("config"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(ZZ_BUILD_DIR "/zizivudiz-cli"),
            {"--home", m_inst, "evaluate", xStudy, "-o", m_tmp.filePath("evaluated.dod")});
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        qWarning() << p.readAllStandardError();
        return QString();
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

void TestSettingsDialog::okWithoutChangeChangesNothing() {
    // A parameter file without "pnLG": the dialog shows 60 where the data
    // window takes 50.
    const QString par = m_inst + "/_INI/tester/ZIZIVUDIZ.PAR";
    QVERIFY(QDir().mkpath(m_inst + "/_INI/tester"));
    QFile parFile(par);
    QVERIFY(parFile.open(QIODevice::WriteOnly));
    parFile.write("cbLG=0\r\n");
    parFile.close();
    const QByteArray parBytes = bytesOf(par);
    auto app = start();
    QVERIFY(app);
    const QString ini = app->ctx->installation().IniDir;
    QCOMPARE(app->ctx->installation().UserParDir + "ZIZIVUDIZ.PAR", par);
    const QStringList before = app->ctx->parameters().lines();
    QWidget *lg = app->window->dataWindow()->findChild<QWidget *>("pnLG");
    const int lgWidth = lg ? lg->width() : -1;
    const QStringList iniFiles = QDir(ini).entryList(QDir::Files);
    QVERIFY(runDialog(*app, [](TZEMKVIAF &d) {
        QCOMPARE(d.findChild<QSpinBox *>("seLG")->value(), 60);
        QVERIFY(clickButton(&d, "btOK"));
    }));
    QCOMPARE(app->ctx->parameters().lines(), before);
    QVERIFY(!app->ctx->parameters().contains("pnLG"));
    QCOMPARE(bytesOf(par), parBytes);
    QCOMPARE(QDir(ini).entryList(QDir::Files), iniFiles);
    if (lg) QCOMPARE(lg->width(), lgWidth);
    QVERIFY(app->dialogs.messages.isEmpty());
}

void TestSettingsDialog::changesByClicksAndKeys() {
    const QString study = m_tmp.filePath("study.dod");
    QFile::remove(study);
    QVERIFY(QFile::copy(m_inst + "/ZemkMobil/demo_video.dod", study));
    const QString before = evaluate(study);
    QVERIFY(before.contains("time per unit (Te)"));

    auto app = start();
    QVERIFY(app);
    const QString ini = app->ctx->installation().IniDir;
    // The colour choice: "10 ..." in the list of colour names; ZE: "_".
    app->dialogs.choices = {9, 0};
    bool lgWas = false;
    QVERIFY(runDialog(*app, [&lgWas](TZEMKVIAF &d) {
        // Page "Anzeige": a box clicked, a width typed.
        auto *lg = d.findChild<QCheckBox *>("cbLG");
        lgWas = lg->isChecked();
        QTest::mouseClick(lg, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(lg->isChecked(), !lgWas);
        QSpinBox *zart = d.findChild<QSpinBox *>("seZART");
        zart->setFocus();
        QTest::keyClick(zart, Qt::Key_A, Qt::ControlModifier);
        type("120");

        // "Wertschöpfung": a colour chosen by a double click, a key typed.
        QVERIFY(clickTab(d.pages(), 1));
        GridView *ws = d.valueAddView();
        QVERIFY(clickCell(ws, 1, 2));
        QTest::mouseDClick(ws->viewport(), Qt::LeftButton, {},
                           ws->visualRect(ws->indexOf(1, 2)).center());
        QCOMPARE(d.StringGridWSP.cell(1, 2), QString("10"));
        QVERIFY(clickCell(ws, 2, 1));
        type("VERL");
        // Another cell clicked: the typed key is taken.
        QVERIFY(clickCell(ws, 3, 1));
        QCOMPARE(d.StringGridWSP.cell(2, 1), QString("VERL"));

        // "Zeitart-Ergebniszeiger": TB's ZE chosen as "_" (none).
        QVERIFY(clickTab(d.pages(), 2));
        GridView *zize = d.pointerView();
        QCOMPARE(d.StringGridZIZE.cell(2, 1), QString("TB"));
        QVERIFY(clickCell(zize, 2, 3));
        QTest::mouseDClick(zize->viewport(), Qt::LeftButton, {},
                           zize->visualRect(zize->indexOf(2, 3)).center());
        QCOMPARE(d.StringGridZIZE.cell(2, 3), QString());

        // "Farb-Tabelle": the fifth colour first.
        QVERIFY(clickTab(d.pages(), 3));
        QVERIFY(clickCell(d.colourView(), 5, 3));
        type("1");
        QVERIFY(clickCell(d.colourView(), 6, 3));
        QCOMPARE(d.StringGridF.cell(5, 3), QString("1"));
        QVERIFY(clickButton(&d, "btOK"));
    }));

    QCOMPARE(bytesOf(ini + "ZEMKH_WS.INI"), QByteArray("w    Wertsch\xF6pfend\r\n"
                                                       "VERL Unterst\xFCtzend, notwendig\r\n"
                                                       "v    Verschwendung, vermeidbar\r\n"
                                                       "s    St\xF6rung und Warten\r\n"));
    const QByteArray zize = bytesOf(ini + "ZIZIVUDIZ.ZIZE");
    QVERIFY2(zize.startsWith("T=1;3\r\nTB=1;\r\nTH=1;3\r\n"), zize.constData());
    ProgramParameters saved;
    saved.load(app->ctx->installation().UserParDir, {});
    QCOMPARE(saved.value("cbLG"), QString(lgWas ? "0" : "1"));
    QCOMPARE(saved.value("pnZART"), QString("120"));
    QCOMPARE(saved.value("pnLG"), QString("50"));
    QCOMPARE(saved.value("FWColor"), QString("10,44,3,46,"));
    QVERIFY(saved.value("F1Color").startsWith("7,4,46,3,44,23,"));
    QVERIFY(app->dialogs.messages.isEmpty());

    // The evaluation reads the new pointers: TB no longer counts.
    const QString after = evaluate(study);
    QVERIFY(after.contains("time per unit (Te)"));
    QVERIFY2(after != before, qPrintable(before + "\n" + after));
}

// OK applies everything at once, without reopening the study or a restart:
// the measured-value columns, the value-add colours of the pages not shown,
// the time-type pointers of every part that uses them (as the disk holds
// them, also when the file could not be written), and the quiet save is
// said in the status line.
void TestSettingsDialog::appliedAtOnce_data() {
    QTest::addColumn<bool>("blocked");
    QTest::newRow("pointers written") << false;
    QTest::newRow("pointer file cannot be written") << true;
}

void TestSettingsDialog::appliedAtOnce() {
    QFETCH(bool, blocked);
    const QString study = m_tmp.filePath("applied.dod");
    QFile::remove(study);
    QVERIFY(QFile::copy(m_inst + "/ZemkMobil/demo_video.dod", study));
    QFile::setPermissions(study, QFile::ReadOwner | QFile::WriteOwner);
    auto app = start(study);
    QVERIFY(app);
    StudySession &s = app->window->session();
    QCOMPARE(s.studyPath(), study);
    TZemkvidF *data = app->window->dataWindow();
    const QString ini = app->ctx->installation().IniDir;
    // A directory in the file's place cannot be replaced.
    if (blocked) QVERIFY(QDir().mkpath(ini + "ZIZIVUDIZ.ZIZE/keep"));
    const int zeit = s.store().gridColumn(s.StringGrid1.objectName(), "ZEIT");
    GridView *measured = data->viewOf(s.StringGrid1);
    QVERIFY(zeit > 0 && measured && measured->isColumnHidden(zeit));
    auto *optimisation = data->findChild<OptimizationPage *>();
    QVERIFY(optimisation);
    const int colour = optimisation->look().colourOfCode("w");
    QCOMPARE(data->timeTypePointers().lookup("TB").ze, 3);
    s.setModified();
    app->dialogs.statusTexts.clear();
    const qsizetype messages = app->dialogs.messages.size(); // the video beside it is missing

    app->dialogs.choices = {9, 0}; // colour "10 ..."; ZE "_"
    QVERIFY(runDialog(*app, [](TZEMKVIAF &d) {
        QTest::mouseClick(d.findChild<QCheckBox *>("cbZEIT"), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(clickTab(d.pages(), 1));
        GridView *ws = d.valueAddView();
        QVERIFY(clickCell(ws, 1, 2));
        QTest::mouseDClick(ws->viewport(), Qt::LeftButton, {},
                           ws->visualRect(ws->indexOf(1, 2)).center());
        QVERIFY(clickTab(d.pages(), 2));
        GridView *zize = d.pointerView();
        QVERIFY(clickCell(zize, 2, 3));
        QTest::mouseDClick(zize->viewport(), Qt::LeftButton, {},
                           zize->visualRect(zize->indexOf(2, 3)).center());
        QVERIFY(clickButton(&d, "btOK"));
    }));

    QVERIFY(!measured->isColumnHidden(zeit));
    QVERIFY(s.StringGrid1.columnWidth(zeit) > 0);
    QVERIFY(!s.StringGrid1.cell(0, zeit).isEmpty());
    QVERIFY(optimisation->look().colourOfCode("w") != colour);
    QCOMPARE(data->timeTypePointers().lines(),
             TimeTypePointerTable::readLines(ini, app->ctx->data().definitionLines()));
    QCOMPARE(data->timeTypePointers().lookup("TB").ze, blocked ? 3 : -1);
    QCOMPARE(app->dialogs.messages.size(), messages + (blocked ? 1 : 0));
    QVERIFY(!s.isModified());
    QVERIFY2(!app->dialogs.statusTexts.isEmpty() &&
                 app->dialogs.statusTexts.last().contains("gespeichert") &&
                 app->dialogs.statusTexts.last().contains(study),
             qPrintable(app->dialogs.statusTexts.join('\n')));
    QDir(ini + "ZIZIVUDIZ.ZIZE").removeRecursively();
}

// The four pages in one picture, for the documentation.
void TestSettingsDialog::screenshot() {
    auto app = start();
    QVERIFY(app);
    QImage sheet;
    QVERIFY(runDialog(*app, [&](TZEMKVIAF &d) {
        const QSize size = d.size();
        sheet = QImage(size.width() * 2, size.height() * 2, QImage::Format_RGB32);
        sheet.fill(Qt::white);
        QPainter p(&sheet);
        for (int i = 0; i < 4; ++i) {
            QVERIFY(clickTab(d.pages(), i));
            p.drawImage((i % 2) * size.width(), (i / 2) * size.height(), d.grab().toImage());
        }
    }));
    QVERIFY(!sheet.isNull());
    const QString out = qEnvironmentVariable("ZZ_SCREENSHOT_DIR", m_tmp.path());
    QVERIFY(sheet.save(out + "/settings_dialog.png"));
}

QTEST_MAIN(TestSettingsDialog)
#include "test_settings_dialog.moc"
