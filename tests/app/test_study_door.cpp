// One way into the study and out of it: opening, a document refused,
// restoring or discarding a recovery journal, saving and a save that fails
// run through the main window with the keys a user presses and through the
// command-line program on the same installation; the study files end with
// the same bytes, and the window's modified flag and undo stack end as the
// scenario leaves them.
#include "app/main_window.h"
#include "common/codec1252.h"
#include "common/string_grid.h"
#include "player/video_view.h"
#include "study/study_session.h"
#include "workbench/workbench.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

#include "window_app.h"

namespace {

QByteArray bytesOf(const QString &xFile) {
    QFile f(xFile);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeBytes(const QString &xFile, const QByteArray &xBytes) {
    QDir().mkpath(QFileInfo(xFile).path());
    QFile f(xFile);
    return f.open(QIODevice::WriteOnly) && f.write(xBytes) == xBytes.size();
}

// A journal as the program leaves it when it ends without saving: the
// study's header with the rating changed.
QByteArray journalFor(const QString &xStudy) {
    const QStringList lines = decodeCp1252(bytesOf(xStudy)).split(QStringLiteral("\r\n"));
    QStringList header;
    bool inHeader = false;
    for (const QString &line : lines) {
        if (line.startsWith(u'[')) {
            inHeader = line == QLatin1String("[DOD]");
            continue;
        }
        if (!inHeader || line.isEmpty()) continue;
        header << (line.startsWith(QLatin1String("DOD_LG=")) ? QStringLiteral("DOD_LG=115") : line);
    }
    return "ZZJ1\nH\t" + header.join(u'\t').toUtf8() + '\n';
}

// A key as the user presses it: to the widget that has the focus.
bool press(int xKey, Qt::KeyboardModifiers xModifiers = Qt::NoModifier) {
    QWidget *focus = QApplication::focusWidget();
    if (!focus) return false;
    QTest::keyClick(focus, Qt::Key(xKey), xModifiers);
    return true;
}

int runCli(const QString &xHome, const QStringList &xArgs) {
    QProcess p;
    p.start(QStringLiteral(ZZ_BUILD_DIR "/zizivudiz-cli"), QStringList{"--home", xHome} + xArgs);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit) return -1;
    return p.exitCode();
}

} // namespace

class TestStudyDoor : public QObject {
    Q_OBJECT
private slots:
    void oneWay_data();
    void oneWay();
};

void TestStudyDoor::oneWay_data() {
    // journal: the study's journal and the answer to the question about it;
    // open: another document opened (Ctrl+O) after the study; save: Ctrl+S
    // into the study, Ctrl+Shift+S into another file ("as"), or where no
    // file can be written ("failed"); what the window then shows.
    QTest::addColumn<QString>("journal");
    QTest::addColumn<QString>("open");
    QTest::addColumn<QString>("save");
    QTest::addColumn<bool>("modified");
    QTest::addColumn<bool>("clean");
    QTest::newRow("fresh open") << ""
                                << ""
                                << "here" << false << true;
    QTest::newRow("open refused") << ""
                                  << "refused"
                                  << "here" << false << true;
    QTest::newRow("restore journal") << "restore"
                                     << ""
                                     << "here" << false << true;
    QTest::newRow("discard journal") << "discard"
                                     << ""
                                     << "here" << false << true;
    QTest::newRow("save") << ""
                          << ""
                          << "as" << false << true;
    QTest::newRow("save failed") << "restore"
                                 << ""
                                 << "failed" << true << false;
}

void TestStudyDoor::oneWay() {
    QFETCH(QString, journal);
    QFETCH(QString, open);
    QFETCH(QString, save);
    QFETCH(bool, modified);
    QFETCH(bool, clean);

    QTemporaryDir tmp;
    const QString inst = tmp.filePath(QStringLiteral("inst"));
    QVERIFY(WindowApp::makeInstallation(inst));
    // The window and then the program on the same study, with the same
    // journal (the study names its video by the full path).
    const QString study = tmp.filePath(QStringLiteral("studien/studie.dod"));
    const QString journalFile = study + QLatin1String(".journal");
    QVERIFY(WindowApp::makeStudy(study, QStringLiteral("fehlt.mp4"), 36660));
    const QByteArray original = bytesOf(study);
    const QByteArray journalBytes = journalFor(study);
    const QString refused = tmp.filePath(QStringLiteral("kaputt.dod"));
    QVERIFY(writeBytes(refused, "keine Zeitstudie\r\n"));
    // A save below a "directory" that is a file fails for anyone.
    const QString locked = tmp.filePath(QStringLiteral("keinVerzeichnis"));
    QVERIFY(writeBytes(locked, "eine Datei\r\n"));
    const QString target = save == QLatin1String("as")
                               ? tmp.filePath(QStringLiteral("studien/neu.dod"))
                           : save == QLatin1String("failed") ? locked + QLatin1String("/neu.dod")
                                                             : study;
    const auto prepare = [&] {
        QFile::remove(target);
        QFile::remove(journalFile);
        return writeBytes(study, original) &&
               (journal.isEmpty() || writeBytes(journalFile, journalBytes));
    };
    QVERIFY(prepare());
    QByteArray saved;

    // The window, with the keys a user presses.
    {
        WindowApp app;
        if (journal == QLatin1String("restore")) app.dialogs.answers = {UserDialogs::Answer::Yes};
        if (journal == QLatin1String("discard")) app.dialogs.answers = {UserDialogs::Answer::No};
        QVERIFY(app.start(inst, tmp.filePath(QStringLiteral("temp")), study));
        // The user turns to the main window: a click on the video.
        app.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(app.window.get()));
        QTest::mouseClick(app.window->videoView(), Qt::LeftButton);
        QVERIFY2(QApplication::focusWidget() &&
                     QApplication::focusWidget()->window() == app.window.get(),
                 "the main window has no focus");
        Workbench &bench = app.window->workbench();
        QCOMPARE(bench.session().studyPath(), study);
        QCOMPARE(app.dialogs.questions.size(), journal.isEmpty() ? 0 : 1);
        QCOMPARE(bench.isModified(), journal == QLatin1String("restore"));
        QCOMPARE(bench.session().headerValue(QStringLiteral("DOD_LG")) == QLatin1String("115"),
                 journal == QLatin1String("restore"));
        if (open == QLatin1String("refused")) {
            app.dialogs.fileNames = {refused};
            const int messages = int(app.dialogs.messages.size());
            QVERIFY(press(Qt::Key_O, Qt::ControlModifier));
            QVERIFY(app.dialogs.fileNames.isEmpty());
            QCOMPARE(app.dialogs.messages.size(), messages + 1);
            QCOMPARE(bench.session().studyPath(), study);
        }
        if (save == QLatin1String("here")) {
            QVERIFY(press(Qt::Key_S, Qt::ControlModifier));
        } else {
            app.dialogs.fileNames = {target};
            QVERIFY(press(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier));
            QVERIFY(app.dialogs.fileNames.isEmpty());
        }
        QCOMPARE(bench.isModified(), modified);
        QCOMPARE(bench.undoStack().isClean(), clean);
        QCOMPARE(bench.undoStack().count(), 0);
        QCOMPARE(bench.session().studyPath(), save == QLatin1String("failed") ? study : target);
        // A journal restored and saved, or thrown away, is no longer offered.
        QCOMPARE(bench.journalPending(), save == QLatin1String("failed"));
        saved = bytesOf(target);
        if (save == QLatin1String("failed")) QCOMPARE(bytesOf(study), original);
        app.dialogs.answers = {UserDialogs::Answer::No};
    }

    // The command-line program on the same study and journal.
    QVERIFY(prepare());
    if (open == QLatin1String("refused"))
        QCOMPARE(runCli(inst, {"resave", refused, tmp.filePath(QStringLiteral("x.dod"))}), 1);
    QStringList args{"resave", study, target};
    if (!journal.isEmpty()) args << "--journal" << journal;
    QCOMPARE(runCli(inst, args), save == QLatin1String("failed") ? 1 : 0);

    // The same bytes where both saved; nothing where the save failed, and
    // the study as it was.
    QCOMPARE(bytesOf(target), saved);
    QCOMPARE(saved.isEmpty(), save == QLatin1String("failed"));
    if (save == QLatin1String("failed")) QCOMPARE(bytesOf(study), original);
    QCOMPARE(bytesOf(refused), QByteArray("keine Zeitstudie\r\n"));
}

QTEST_MAIN(TestStudyDoor)
#include "test_study_door.moc"
