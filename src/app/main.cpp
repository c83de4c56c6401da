// zizivudiz: time studies after REFA from video.
//
//   zizivudiz [--home DIR] [STUDY.dod] [--grab FILE.png | --grab-screen FILE.png]
//             [--page CAPTION]
//
// --home names the installation directory; without it the directory of the
// executable is the installation (the build tree is one). STUDY is the study
// document to open. --grab (for the documentation) opens the study, waits
// until its video shows, saves a picture of the main window and quits;
// --grab-screen does the same with the whole screen (both windows); --page
// turns the data window to the page of that caption first.
#include "widgets/app_context.h"
#include "app/data_window.h"
#include "app/main_window.h"
#include "widgets/widget_dialogs.h"
#include "common/installation.h"
#include "common/messages.h"
#include "player/player.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>

#include <clocale>
#include <cstdio>

namespace {

// Saves a picture of the window (or of the whole screen) once the video
// shows its first frame.
void grabWhenReady(TZIZIVUDIZF *xWindow, const QString &xFile, bool xScreen, const QString &xPage) {
    auto *poll = new QTimer(xWindow);
    auto *clock = new QElapsedTimer;
    clock->start();
    QObject::connect(poll, &QTimer::timeout, xWindow, [=] {
        Player *player = xWindow->player();
        const bool ready = player->GetState() == Player::StatePaused && !player->IsSeeking();
        if (!ready && clock->elapsed() < 20000) return;
        poll->stop();
        if (TZemkvidF *data = xWindow->dataWindow(); data && !xPage.isEmpty()) {
            QTabWidget *pages = data->pageControl1();
            for (int i = 0; i < pages->count(); ++i)
                if (pages->tabText(i).remove(u'&').trimmed() == xPage) pages->setCurrentIndex(i);
        }
        // One more round of painting after the last seek, and the note of
        // the opened video (a second) gone.
        QTimer::singleShot(1300, xWindow, [=] {
            const QPixmap picture =
                xScreen && xWindow->screen() ? xWindow->screen()->grabWindow(0) : xWindow->grab();
            const bool saved = picture.save(xFile, "PNG");
            delete clock;
            if (!saved) std::fprintf(stderr, "zizivudiz: cannot write %s\n", qPrintable(xFile));
            QCoreApplication::exit(saved ? 0 : 1);
        });
    });
    poll->start(100);
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    // libmpv reads and writes numbers in the C locale only.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("ZiziVudiz"));
    QApplication::setApplicationDisplayName(QStringLiteral("ZiziVudiz"));
    QApplication::setApplicationVersion(QStringLiteral(ZZ_VERSION));

    QStringList args = app.arguments().mid(1);
    QString grabFile;
    bool grabScreen = false;
    QString page;
    if (const qsizetype at = args.indexOf(QStringLiteral("--page")); at >= 0) {
        if (at + 1 >= args.size()) {
            std::fprintf(stderr, "zizivudiz: --page needs a caption\n");
            return 2;
        }
        page = args.at(at + 1);
        args.remove(at, 2);
    }
    for (const QString &option : {QStringLiteral("--grab"), QStringLiteral("--grab-screen")}) {
        const qsizetype grab = args.indexOf(option);
        if (grab < 0) continue;
        if (grab + 1 >= args.size()) {
            std::fprintf(stderr, "zizivudiz: %s needs a file name\n", qPrintable(option));
            return 2;
        }
        grabFile = args.at(grab + 1);
        grabScreen = option == QLatin1String("--grab-screen");
        args.remove(grab, 2);
    }
    QString home = Installation::LocateHome(QCoreApplication::applicationDirPath());
    QStringList rest;
    QString error;
    if (!AppContext::parseCommandLine(args, home, rest, &error)) {
        std::fprintf(stderr, "zizivudiz: %s\n", qPrintable(error));
        return 2;
    }

    WidgetDialogs dialogs;
    AppContext context(home, dialogs);
    context.arguments = rest;
    context.start();
    // Stock dialogs and message-box buttons speak the program's language.
    InstallStockTranslations(GetSprache(context.installation().ExeDir).name);

    auto *window = new TZIZIVUDIZF(context);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    if (!grabFile.isEmpty()) grabWhenReady(window, grabFile, grabScreen, page);
    const int result = app.exec();
    if (!grabFile.isEmpty()) delete window;
    return result;
}
