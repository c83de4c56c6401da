// zizivudiz-cli: the study logic without windows, for batch work and tests.
//
//   zizivudiz-cli [--home DIR] COMMAND ARGS...
//
// --home names the installation directory; without it the directory of the
// executable is the installation (the build tree is one).
#include "cli/cli.h"

#include "common/installation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

namespace {

// One entry per command: name is compared exactly, case included, with the first argument after
// any --home DIR; synopsis is the command's one usage line; run receives the context and the
// remaining arguments, and its return value becomes the program's exit code.
struct Command {
    const char *name;
    const char *synopsis;
    int (*run)(CliContext &, const QStringList &);
};

// The usage lists the commands in this order, and a name is looked up by scanning this array from
// the start.
const Command kCommands[] = {
    {"text", "text FILE            print the text of a study document or definition file", cmdText},
    {"evaluate", "evaluate IN.dod [-o OUT.dod]  compute the results and save the study",
     cmdEvaluate},
    {"resave",
     "resave IN.dod OUT.dod [--journal ACTION]  open a study and save it unchanged (ACTION "
     "restore or discard: its recovery journal first)",
     cmdResave},
    {"recompute", "recompute IN.dod OUT.dod  open a study, recompute its measured values, save it",
     cmdRecompute},
    {"export",
     "export IN.dod TABLE OUT  export one table of a study (txt, csv, xls, xlsx, doc, html)",
     cmdExport},
    {"simulate",
     "simulate IN.dod OUT [--cycles N]  export the simulated cycles of a study (N 0 to 100000)",
     cmdSimulate},
    {"chart", "chart IN.dod NAME OUT [--element N]  draw a value-add or cost chart (png, svg, pdf)",
     cmdChart},
    {"report", "report IN.dod OUT.pdf  the study report as an A4 PDF (results computed first)",
     cmdReport},
    {"propose",
     "propose IN.dod OUT.dod [--min-confidence C] [--cycles N]  find the measuring points of "
     "further cycles in the video from the complete cycles recorded, record them up to the first "
     "below confidence C (default 0.6), print one line per proposal (cycle, element, media time "
     "in ms or an interruption's from and to, confidence)",
     cmdPropose},
};

// The same text serves as the answer to --help (on standard output, exit 0) and follows every
// wrong call (on standard error, exit 2).
QString usageText() {
    QString text = QStringLiteral("usage: zizivudiz-cli [--home DIR] COMMAND ARGS...\n"
                                  "       zizivudiz-cli --help | -h\n"
                                  "commands:\n");
    for (const Command &c : kCommands)
        text += QStringLiteral("  ") + QLatin1String(c.synopsis) + u'\n';
    return text;
}

// After a wrong call the usage goes with the error to standard error.
void usage() {
    cliErr(usageText());
}

// Only the first argument is checked, before and after --home DIR, so "-h" after a command name
// goes to that command.
bool isHelp(const QString &xArg) {
    return xArg == QLatin1String("--help") || xArg == QLatin1String("-h");
}

} // namespace

// Writes the UTF-8 bytes directly, whatever the locale, and flushes at once so output stays in
// order with standard error.
void cliOut(const QString &text) {
    const QByteArray utf8 = text.toUtf8();
    std::fwrite(utf8.constData(), 1, size_t(utf8.size()), stdout);
    std::fflush(stdout);
}

void cliErr(const QString &text) {
    const QByteArray utf8 = text.toUtf8();
    std::fwrite(utf8.constData(), 1, size_t(utf8.size()), stderr);
    std::fflush(stderr);
}

// Exit codes: 0 for help or a bare call, 2 for a wrong call or an unknown command, otherwise
// whatever the command returns.
int main(int argc, char **argv) {
    const std::unique_ptr<QCoreApplication> app = makeCliApplication(argc, argv);
    // Drops the program name, so args holds only what the user typed.
    QStringList args = app->arguments().mid(1);
    // Asked for (or called bare), the usage is the answer, not an error.
    if (args.isEmpty() || isHelp(args.first())) {
        cliOut(usageText());
        return 0;
    }

    // This default from the executable's directory is replaced below when --home is given.
    QString home = Installation::LocateHome(QCoreApplication::applicationDirPath());
    // --home is recognized only as the very first argument; later on it is passed to the command.
    if (!args.isEmpty() && args.first() == QLatin1String("--home")) {
        if (args.size() < 2) {
            usage();
            return 2;
        }
        // The directory is taken as typed, so a relative path is resolved against the current
        // directory.
        home = args.at(1);
        args = args.mid(2);
        if (!QFileInfo(home).isDir()) {
            cliErr(QStringLiteral("zizivudiz-cli: no such installation directory: %1\n").arg(home));
            return 2;
        }
    }
    // "--home DIR" with no command is a wrong call (exit 2), unlike a call with no arguments at
    // all.
    if (args.isEmpty()) {
        usage();
        return 2;
    }
    if (isHelp(args.first())) {
        cliOut(usageText());
        return 0;
    }
    // Removes the command name, so the command sees only its own arguments.
    const QString name = args.takeFirst();
    for (const Command &c : kCommands) {
        if (name == QLatin1String(c.name)) {
            // A fresh context and installation are made only once a command name matches, so an
            // unknown name never opens the installation.
            CliContext ctx;
            ctx.dialogs.printToStderr = true;
            ctx.inst = std::make_unique<Installation>(home);
            ctx.inst->InitVerzeichnisse();
            return c.run(ctx, args);
        }
    }
    cliErr(QStringLiteral("zizivudiz-cli: unknown command: %1\n").arg(name));
    usage();
    return 2;
}
