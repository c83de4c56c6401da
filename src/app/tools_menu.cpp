#include "app/tools_menu.h"

#include "app/app_context.h"
#include "app/main_window.h"
#include "app/video_tools.h"
#include "common/installation.h"
#include "common/program_parameters.h"
#include "dialogs/settings_dialog.h"
#include "dialogs/text_editor.h"

#include <QAction>
#include <QMenu>

#include <functional>

void connectToolCommands(TZIZIVUDIZF &xMain) {
    const auto wire = [&xMain](QAction *a, std::function<void()> xRun) {
        a->setEnabled(true);
        QObject::connect(a, &QAction::triggered, &xMain, std::move(xRun));
    };
    TZIZIVUDIZF *main = &xMain;
    const MainMenus &menus = xMain.menus();
    // The catalogues are edited where the program reads them (the
    // language's own ones when it brings them).
    const auto textEdit = [main](QString Installation::*xDir, const char *xCatalogue) {
        AppContext &ctx = main->context();
        const QString file =
            xCatalogue ? ctx.installation().*xDir + QLatin1String(xCatalogue) : QString();
        TextEdit(main, ctx.parameters(), ctx.installation().UserParDir, ctx.dialogs(), file,
                 &ctx.translator());
    };
    wire(menus.Zeitarten2, [textEdit] { textEdit(&Installation::ZartDir, "ZEMKZTU0.INA"); });
    wire(menus.Vorgnge2, [textEdit] { textEdit(&Installation::VorgDir, "ZEMKZTA0.INA"); });
    wire(menus.extEditor1, [textEdit] { textEdit(nullptr, nullptr); });
    wire(menus.Einstellungen1, [main] { openSettingsDialog(*main); });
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
