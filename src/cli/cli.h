// The command-line program's shared context and its commands. Each command
// is a function of its own file; main.cpp holds the table of commands.
#pragma once

#include "common/installation.h"
#include "common/user_dialogs.h"

#include <QString>
#include <QStringList>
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
