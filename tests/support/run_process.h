// Running a program for a test and listing a tree: the tests of the
// installation and of the package run the installed programs and compare
// what lies below a directory before and after. Header only.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

struct ProcessRun {
    int code = -1; // -1: did not finish or did not exit normally
    QByteArray out, err;
    QString outText() const { return QString::fromUtf8(out); }
    QString errText() const { return QString::fromUtf8(err); }
};

inline ProcessRun
runProcess(const QString &xProgram, const QStringList &xArgs,
           const QProcessEnvironment &xEnv = QProcessEnvironment::systemEnvironment(),
           const QString &xWorkingDir = QString(), int xTimeoutMs = 180000) {
    QProcess p;
    p.setProcessEnvironment(xEnv);
    if (!xWorkingDir.isEmpty()) p.setWorkingDirectory(xWorkingDir);
    p.start(xProgram, xArgs);
    ProcessRun r;
    if (p.waitForFinished(xTimeoutMs) && p.exitStatus() == QProcess::NormalExit)
        r.code = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// The window program on the offscreen platform with a home of its own
// (xHome, made when missing): it opens its study (without one: the
// demonstration study), saves a picture of its window into xPicture and quits.
inline ProcessRun grabWindowProgram(const QString &xProgram, const QString &xHome,
                                    const QString &xPicture) {
    QDir().mkpath(xHome);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), xHome);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), xHome + QLatin1String("/.config"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return runProcess(xProgram, {QStringLiteral("--grab"), xPicture}, env);
}

// Every file and directory below xDir (relative, sorted).
inline QStringList filesBelow(const QString &xDir) {
    QStringList files;
    QDirIterator it(xDir, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(xDir).relativeFilePath(it.next());
    files.sort();
    return files;
}
