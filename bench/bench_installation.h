// A temporary installation for the benchmarks: the definition file (of the
// build tree, bench/.., or of the directory in ZZ_HOME) in a directory of its
// own, with its data module and time units started. Header only: each
// benchmark is a program of its own.
#pragma once

#include "common/installation.h"
#include "common/registry.h"
#include "common/time_units.h"
#include "common/user_dialogs.h"
#include "study/data_module.h"
#include "study/study_session.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

inline QString benchDefinitionFile() {
    const QString home = QString::fromLocal8Bit(qgetenv("ZZ_HOME"));
    if (!home.isEmpty()) return home + QStringLiteral("/ZIZIVUDIZ.INI");
    const QString exeDir =
        QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).path();
    for (const QString &dir : {exeDir + QStringLiteral("/.."), exeDir}) {
        const QString file = dir + QStringLiteral("/ZIZIVUDIZ.INI");
        if (QFileInfo(file).isFile()) return file;
    }
    return QString();
}

struct BenchInstallation {
    QTemporaryDir dir;
    QString exe = dir.path() + u'/';
    std::unique_ptr<Installation> inst;
    std::unique_ptr<DataModule> data;
    TimeUnits units;

    explicit BenchInstallation(UserDialogs &xDialogs) {
        setRegistryDirectory(exe + QStringLiteral("registry/"));
        if (!QFile::copy(benchDefinitionFile(), exe + QStringLiteral("ZIZIVUDIZ.INI"))) {
            std::fprintf(stderr,
                         "ZIZIVUDIZ.INI not found: run from the build tree or set ZZ_HOME\n");
            std::exit(1);
        }
        SystemInfo sys = SystemInfo::fromSystem();
        sys.systemTempPath = exe;
        inst = std::make_unique<Installation>(exe, sys);
        inst->DataDir = exe;
        inst->IniDir = exe;
        inst->ParDir = exe + QStringLiteral("par/");
        data = std::make_unique<DataModule>(*inst);
        data->start(&xDialogs);
        InitTimeUnits(units, *data);
    }
};
