// Installing into a prefix: `cmake --install` of this build into a temporary
// directory gives the programs in bin/, the installation data in
// share/zizivudiz/, a valid desktop entry, the icon and the MIME type of
// ".dod"; the installed programs find their data from bin/, and the window
// program keeps its parameters in the user's directory, writing nothing into
// the prefix.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "run_process.h"

class TestInstall : public QObject {
    Q_OBJECT

private slots:
    void installedProgramsRunFromThePrefix();
};

void TestInstall::installedProgramsRunFromThePrefix() {
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString prefix = tmp.filePath(QStringLiteral("prefix"));
    const ProcessRun install = runProcess(
        QStringLiteral("cmake"), {"--install", QStringLiteral(ZZ_BUILD_DIR), "--prefix", prefix});
    QVERIFY2(install.code == 0, install.err.constData());

    const QString share = prefix + QLatin1String("/share");
    for (const QString &file :
         {prefix + QLatin1String("/bin/zizivudiz"), prefix + QLatin1String("/bin/zizivudiz-cli"),
          share + QLatin1String("/zizivudiz/ZIZIVUDIZ.INI"),
          share + QLatin1String("/zizivudiz/ZEMKDATA/ZEMKZTU0.INA"),
          share + QLatin1String("/zizivudiz/ZemkMobil/demo_video.dod"),
          share + QLatin1String("/zizivudiz/ZemkMobil/demo_video.mp4"),
          share + QLatin1String("/applications/zizivudiz.desktop"),
          share + QLatin1String("/icons/hicolor/scalable/apps/zizivudiz.svg"),
          share + QLatin1String("/mime/packages/zizivudiz.xml")})
        QVERIFY2(QFileInfo(file).isFile(), qPrintable(file));

    // The desktop entry and the type of ".dod".
    const QString validator =
        QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (validator.isEmpty()) {
        qWarning("desktop-file-validate not installed: the desktop entry is not validated");
    } else {
        const ProcessRun valid =
            runProcess(validator, {share + QLatin1String("/applications/zizivudiz.desktop")});
        QVERIFY2(valid.code == 0, (valid.out + valid.err).constData());
    }
    QFile mime(share + QLatin1String("/mime/packages/zizivudiz.xml"));
    QVERIFY(mime.open(QIODevice::ReadOnly));
    const QByteArray type = mime.readAll();
    QVERIFY(type.contains("type=\"application/x-zizivudiz-study\""));
    QVERIFY(type.contains("pattern=\"*.dod\""));

    // The command-line program finds its data from bin/.
    const ProcessRun text =
        runProcess(prefix + QLatin1String("/bin/zizivudiz-cli"),
                   {"text", share + QLatin1String("/zizivudiz/ZemkMobil/demo_video.dod")});
    QVERIFY2(text.code == 0, text.err.constData());
    QVERIFY(text.out.contains("[ZEMKZT20]"));

    // The window program opens the demonstration study; its parameters go
    // to the user's directory and nothing is written into the prefix.
    const QStringList before = filesBelow(prefix);
    const QString home = tmp.filePath(QStringLiteral("home"));
    const QString picture = tmp.filePath(QStringLiteral("window.png"));
    const ProcessRun window =
        grabWindowProgram(prefix + QLatin1String("/bin/zizivudiz"), home, picture);
    QVERIFY2(window.code == 0, window.err.constData());
    QVERIFY(QFileInfo(picture).size() > 0);
    QVERIFY(QFileInfo(home + QLatin1String("/.config/zizivudiz/ZEMKPARU.INI")).isFile());
    QCOMPARE(filesBelow(prefix), before);
}

QTEST_GUILESS_MAIN(TestInstall)
#include "test_install.moc"
