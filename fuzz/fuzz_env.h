// What the fuzz targets share: a temporary installation that carries the
// shipped definition file, its data module started, the time units taken
// from it, scripted dialogs and a main window without a video.
#pragma once

#include "common/installation.h"
#include "common/registry.h"
#include "common/time_units.h"
#include "common/user_dialogs.h"
#include "study/data_module.h"
#include "study/main_window_link.h"
#include "study/study_session.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

struct FuzzEnv {
    QTemporaryDir dir;
    QString exe = dir.path() + u'/';
    std::unique_ptr<Installation> inst;
    std::unique_ptr<DataModule> data;
    TimeUnits units;
    ScriptedDialogs dialogs;
    NoVideoMainWindow main;

    FuzzEnv() {
        setRegistryDirectory(exe + QStringLiteral("registry/"));
        if (!QFile::copy(QStringLiteral(ZZ_SOURCE_DIR "/data/ZIZIVUDIZ.INI"),
                         exe + QStringLiteral("ZIZIVUDIZ.INI")))
            std::abort();
        SystemInfo sys;
        sys.userName = QStringLiteral("fuzz");
        sys.systemTempPath = exe;
        sys.env = [](const QString &) { return QString(); };
        inst = std::make_unique<Installation>(exe, sys);
        inst->DataDir = exe;
        inst->IniDir = exe;
        inst->ParDir = exe + QStringLiteral("par/");
        data = std::make_unique<DataModule>(*inst);
        data->start(&dialogs);
        inst->BildDir = exe + QStringLiteral("Bilder/");
        InitTimeUnits(units, *data);
    }
};
