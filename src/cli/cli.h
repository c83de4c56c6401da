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
    ScriptedDialogs dialogs;   // messages go to standard error
};

// Output helpers: UTF-8, no translation of line breaks.
void cliOut(const QString &text);
void cliErr(const QString &text);

// Every command returns the process exit code.
int cmdText(CliContext &ctx, const QStringList &args);
int cmdResave(CliContext &ctx, const QStringList &args);
int cmdRecompute(CliContext &ctx, const QStringList &args);

class StudySession;
// Loads study IN (args[0]) into a session without video, applies change
// (when given) and saves it as OUT (args[1]); the exit code.
int rewriteStudy(CliContext &ctx, const QStringList &args, const QString &command,
                 const std::function<void(StudySession &)> &change);
int cmdEvaluate(CliContext &ctx, const QStringList &args);
int cmdExport(CliContext &ctx, const QStringList &args);
