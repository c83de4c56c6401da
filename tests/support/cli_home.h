// An installation of the command-line program for tests: a temporary
// directory holding the shipped definition file and global settings with the
// archive password "x", settings and home of their own; and a run of the real
// program in it. Header only: the test's own build defines where the source
// and build trees are.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

struct CliRun {
    int code = -1; // -1: did not finish or did not exit normally
    QByteArray out, err;
};

class CliHome {
public:
    CliHome() {
        home = dir.filePath(QStringLiteral("home"));
        QDir().mkpath(home);
        QFile::copy(QStringLiteral(ZZ_SOURCE_DIR "/data/ZIZIVUDIZ.INI"), home + "/ZIZIVUDIZ.INI");
        QFile gst(home + "/ZEMK_INI.GST");
        if (gst.open(QIODevice::WriteOnly))
            gst.write("[ZEMKZT]\r\nTempDir=1\r\nDOD_PASSWORD=x\r\n");
        QFile fd(home + "/ZEMK__FD.IOI");
        if (fd.open(QIODevice::WriteOnly)) fd.close();
    }

    QTemporaryDir dir;
    QString home; // the installation directory

    QString path(const QString &xName) const { return dir.filePath(xName); }

    // Makes English the installation's fixed program language, with the
    // shipped translation and definition files; false when a file is missing.
    bool speakEnglish() const {
        const QString to = home + QStringLiteral("/Sprachen/");
        QDir().mkpath(to);
        bool ok = true;
        for (const char *name : {"ZIZIVUDIZ-ENGLISCH.INI", "ZiziVudiz-ENGLISCH.lng"})
            ok = QFile::copy(QStringLiteral(ZZ_SOURCE_DIR "/data/Sprachen/") + QLatin1String(name),
                             to + QLatin1String(name)) &&
                 ok;
        QFile language(home + QStringLiteral("/sprachedir.txt"));
        return language.open(QIODevice::WriteOnly) && language.write("ENGLISCH\r\n") == 10 && ok;
    }
    // Runs zizivudiz-cli --home home ARGS. xChild runs in the child process
    // before the program starts (limits, signal dispositions).
    CliRun run(const QStringList &xArgs, const std::function<void()> &xChild = {}) const {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("user")));
        p.setProcessEnvironment(env);
        if (xChild) p.setChildProcessModifier(xChild);
        p.start(QStringLiteral(ZZ_BUILD_DIR "/zizivudiz-cli"), QStringList{"--home", home} + xArgs);
        CliRun r;
        if (!p.waitForFinished(120000)) return r;
        r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = p.readAllStandardOutput();
        r.err = p.readAllStandardError();
        return r;
    }
};
