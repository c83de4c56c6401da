// The application as a user starts it, for window tests: a temporary
// installation made from the shipped data/, its own registry directory,
// scripted dialogs, the main window with the real libmpv player (no sound,
// software rendering), shown until the data window has opened the study.
// Header only: only tests that link the windows include it.
#pragma once

#include "widgets/app_context.h"
#include "app/main_window.h"
#include "common/registry.h"
#include "common/user_dialogs.h"
#include "player/video_view.h"

#include "copy_tree.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class WindowApp {
public:
    ScriptedDialogs dialogs;
    std::unique_ptr<AppContext> ctx;
    std::unique_ptr<TZIZIVUDIZF> window;

    // An installation in xDir (data/ copied once per directory).
    static bool makeInstallation(const QString &xDir) {
        if (QFileInfo::exists(xDir + QLatin1String("/ZIZIVUDIZ.INI"))) return true;
        const QString data = QStringLiteral(ZZ_SOURCE_DIR "/data/");
        if (!QDir().mkpath(xDir)) return false;
        for (const char *f : {"ZIZIVUDIZ.INI", "ZEMK_INI.GST", "ZEMK__FD.IOI"})
            if (!QFile::copy(data + QLatin1String(f), xDir + u'/' + QLatin1String(f)))
                return false;
        copyTree(data + QLatin1String("ZEMKDATA"), xDir + QLatin1String("/ZEMKDATA"));
        return true;
    }

    // A frame-numbered test video (tools/make_test_video.sh) of xFrames
    // frames at 25 per second; false when it could not be made.
    static bool makeVideo(const QString &xFile, int xFrames,
                          const QString &xSize = QStringLiteral("320x240")) {
        QDir().mkpath(QFileInfo(xFile).path());
        QProcess make;
        make.start(QStringLiteral("bash"),
                   {QStringLiteral(ZZ_SOURCE_DIR "/tools/make_test_video.sh"), "--rate", "25",
                    "--frames", QString::number(xFrames), "--size", xSize, xFile});
        return make.waitForFinished(120000) && make.exitCode() == 0;
    }

    // The demonstration study copied to xFile, naming the video xVideo
    // (a file name beside the study) of xLengthMs milliseconds.
    static bool makeStudy(const QString &xFile, const QString &xVideo, qint64 xLengthMs) {
        QFile demo(QStringLiteral(ZZ_SOURCE_DIR "/data/ZemkMobil/demo_video.dod"));
        if (!demo.open(QIODevice::ReadOnly)) return false;
        QByteArray text = demo.readAll();
        const QString media = QFileInfo(xFile).path() + u'/' + xVideo;
        text.replace("\tdemo_video\t", '\t' + media.toLocal8Bit() + '\t');
        text.replace("DOD_vdLen=36660", "DOD_vdLen=" + QByteArray::number(xLengthMs));
        text.replace("DOD_vdFile=demo_video.mp4", "DOD_vdFile=" + xVideo.toLocal8Bit());
        QDir().mkpath(QFileInfo(xFile).path());
        QFile out(xFile);
        return out.open(QIODevice::WriteOnly) && out.write(text) == text.size();
    }

    // Starts on study xStudy (none: the installation's choice) and waits
    // until the data window has opened it; false when it did not.
    bool start(const QString &xInstallation, const QString &xTemp, const QString &xStudy) {
        create(xInstallation, xTemp, xStudy);
        window->show();
        return QTest::qWaitFor([this] { return window->firstPainted(); }, 20000);
    }

    // The context and the main window as start makes them, not yet shown:
    // the study opens once the window is shown.
    void create(const QString &xInstallation, const QString &xTemp, const QString &xStudy) {
        SystemInfo system;
        system.userName = QStringLiteral("tester");
        system.computerName = QStringLiteral("testhost");
        system.systemTempPath = xTemp;
        system.env = [](const QString &) { return QString(); };
        QDir().mkpath(xTemp);
        setRegistryDirectory(xTemp + QLatin1String("/registry/"));
        ctx = std::make_unique<AppContext>(xInstallation, dialogs, system);
        ctx->audioOutput = QStringLiteral("null");
        ctx->renderer = VideoView::Renderer::Software;
        if (!xStudy.isEmpty()) ctx->arguments = {xStudy};
        ctx->start();
        window = std::make_unique<TZIZIVUDIZF>(*ctx);
    }

    ~WindowApp() {
        if (window) window->close();
        window.reset();
        setRegistryDirectory(QString());
    }
};
