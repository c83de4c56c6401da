// The command-line program's shared context and its commands. Each command
// is a function of its own file; main.cpp holds the table of commands.
#pragma once

#include "common/installation.h"
#include "common/user_dialogs.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

struct CliContext {
    std::unique_ptr<Installation> inst;
    ScriptedDialogs dialogs; // messages go to standard error
};

// Output helpers: UTF-8, no translation of line breaks.
void cliOut(const QString &text);
void cliErr(const QString &text);

// Every command returns the process exit code.
int cmdText(CliContext &ctx, const QStringList &args);
int cmdResave(CliContext &ctx, const QStringList &args);
int cmdRecompute(CliContext &ctx, const QStringList &args);

class DataModule;
class StudySession;
class Workbench;
// Opens study xIn as the data window does, in a workbench without a player,
// and runs work on it; xBeforeLoad (when given) prepares the session before
// it reads the study. A missing file, an unusable definition or a document
// that is no study is told on standard error and gives exit code 1;
// otherwise work's.
int withWorkbench(CliContext &ctx, const QString &xIn,
                  const std::function<int(Workbench &, DataModule &)> &xWork,
                  const std::function<void(StudySession &)> &xBeforeLoad = {});
// The same for work on the study's session alone.
int withStudy(CliContext &ctx, const QString &xIn,
              const std::function<int(StudySession &, DataModule &)> &xWork,
              const std::function<void(StudySession &)> &xBeforeLoad = {});
// Loads study xIn into a session without video, applies change (when
// given; false: nothing is saved, exit code 1) and saves it as xOut (empty:
// in place); the exit code.
int rewriteStudy(CliContext &ctx, const QString &xIn, const QString &xOut,
                 const std::function<bool(StudySession &)> &change);
// The same for the arguments "IN.dod OUT.dod" of command.
int rewriteStudy(CliContext &ctx, const QStringList &args, const QString &command,
                 const std::function<bool(StudySession &)> &change);
int cmdEvaluate(CliContext &ctx, const QStringList &args);
int cmdExport(CliContext &ctx, const QStringList &args);
int cmdSimulate(CliContext &ctx, const QStringList &args);

class StringGrid;
// Exports a grid as "export" does, in the format xOut's extension selects;
// the exit code (problems told on standard error).
int exportGrid(StringGrid &xGrid, const QString &xOut);
int cmdChart(CliContext &ctx, const QStringList &args);
// zizivudiz-cli report IN.dod OUT.pdf: the study report (cmd_report.cpp).
int cmdReport(CliContext &ctx, const QStringList &args);

// zizivudiz-cli propose IN.dod OUT.dod [--min-confidence C] [--cycles N]
// (cmd_propose.cpp).
int cmdPropose(CliContext &ctx, const QStringList &args);

class QCoreApplication;
// The application object: a widget toolkit on the offscreen platform for the
// commands "chart" and "report", the core application for every other command.
std::unique_ptr<QCoreApplication> makeCliApplication(int &argc, char **argv);
