#include "app/tools_menu.h"

#include "widgets/app_context.h"
#include "app/data_window.h"
#include "app/main_window.h"
#include "app/video_tools.h"
#include "common/installation.h"
#include "common/program_parameters.h"
#include "dialogs/settings_dialog.h"
#include "dialogs/text_editor.h"

#include <QAction>
#include <QMenu>

#include <functional>
#include <memory>

namespace {

// The settings dialog learns of the windows only what it needs: the
// player's frame memory and the data window to refresh after OK.
SettingsDialogHost settingsHost(TZIZIVUDIZF &xMain) {
    TZIZIVUDIZF *main = &xMain;
    return SettingsDialogHost{
        .context = xMain.context(),
        .bench = xMain.workbench(),
        .parent = main,
        .frameCacheParameter = QLatin1String(TZIZIVUDIZF::kFrameCacheParameter),
        .frameCacheMB = xMain.frameCacheMB(),
        .applyFrameCache = [main] { main->applyFrameCacheLimit(); },
        .settingsApplied =
            [main] {
                if (TZemkvidF *w = main->dataWindow()) {
                    w->settingsChanged();
                    w->timeUnitChanged();
                }
            },
    };
}

} // namespace

void connectToolCommands(TZIZIVUDIZF &xMain) {
    const auto wire = [&xMain](QAction *a, std::function<void()> xRun) {
        a->setEnabled(true);
        QObject::connect(a, &QAction::triggered, &xMain, std::move(xRun));
    };
    TZIZIVUDIZF *main = &xMain;
    const MainMenus &menus = xMain.menus();
    // The catalogues are edited where the program reads them (the
    // language's own ones when it brings them).
    // One editor window for all three entries.
    const auto openEditor = std::make_shared<QPointer<TZEMKVIMF>>();
    const auto textEdit = [main, openEditor](QString Installation::*xDir, const char *xCatalogue) {
        AppContext &ctx = main->context();
        const QString file =
            xCatalogue ? ctx.installation().*xDir + QLatin1String(xCatalogue) : QString();
        TextEdit(*openEditor, main, ctx.parameters(), ctx.installation().UserParDir, ctx.dialogs(),
                 file, &ctx.translator());
    };
    wire(menus.Zeitarten2, [textEdit] { textEdit(&Installation::ZartDir, "ZEMKZTU0.INA"); });
    wire(menus.Vorgnge2, [textEdit] { textEdit(&Installation::VorgDir, "ZEMKZTA0.INA"); });
    wire(menus.extEditor1, [textEdit] { textEdit(nullptr, nullptr); });
    wire(menus.Einstellungen1, [main] { openSettingsDialog(settingsHost(*main)); });
    wire(menus.VideoZeitstempel1, [main] { VideoZeitstempel(*main); });
    wire(menus.Videokonvertieren1, [main] { Videokonvertieren(*main); });
    wire(menus.VideoAufnahmezeitsetzen1, [main] { VideoAufnahmezeitsetzen(*main); });
    wire(menus.Videobearbeiten1, [main] { Videobearbeiten(*main); });

    // Whether there is a video editor is looked at whenever the menu opens:
    // the settings may have named one since.
    QAction *editor = menus.Videobearbeiten1;
    const auto update = [main, editor] {
        updateVideoEditorAction(editor,
                                main->context().parameters().value(QStringLiteral("EditVideoEXE")));
    };
    update();
    menus.Tools1->setToolTipsVisible(true);
    QObject::connect(menus.Tools1, &QMenu::aboutToShow, &xMain, update);
}
