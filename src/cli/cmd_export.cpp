// zizivudiz-cli export FILE.dod TABLE OUT: one table of a study, read under
// the installation's definition as the data window reads it, exported in the
// format that OUT's extension selects (txt, csv, xls, xlsx, doc, html).
#include "cli/cli.h"

#include "common/dod_container.h"
#include "common/table_export.h"
#include "common/time_units.h"
#include "study/data_module.h"
#include "study/definition_store.h"
#include "study/study_session.h"
#include "workbench/workbench.h"

#include <QFileInfo>

// Exit code 2 is only for a wrong argument count; every later failure gives 1. The study is read
// as raw document lines and put into a workbench's session, and the table is then read into a grid
// of its own and exported.
int cmdExport(CliContext &ctx, const QStringList &args) {
    if (args.size() != 3) {
        cliErr(QStringLiteral("usage: zizivudiz-cli [--home DIR] export FILE.dod TABLE OUT\n"));
        return 2;
    }
    const QString in = args.at(0), table = args.at(1), out = args.at(2);
    if (!QFileInfo(in).isFile()) {
        cliErr(QStringLiteral("zizivudiz-cli: no such file: %1\n").arg(in));
        return 1;
    }
    // The installation's settings supply the password for the study container, and readDodLines
    // opens the file with it.
    const QString password =
        ctx.inst->ReadGstValue(QLatin1String(kDodPasswordSection), QLatin1String(kDodPasswordKey));
    DodLinesResult read = readDodLines(in, password);
    if (!read.ok()) {
        cliErr(read.error + u'\n');
        return 1;
    }

    DataModule data(*ctx.inst);
    data.start(&ctx.dialogs);
    if (!data.definitionUsable()) {
        cliErr(data.definitionError() + u'\n');
        return 1;
    }
    // A table must be known to the definition and have at least one field; a negative table number
    // means the name is unknown.
    if (data.store().tableNumber(table) < 0 ||
        data.store().fieldCount(data.store().tableNumber(table)) == 0) {
        cliErr(QStringLiteral("zizivudiz-cli: the definition file knows no table %1\n").arg(table));
        return 1;
    }
    TimeUnits units;
    InitTimeUnits(units, data);
    Workbench bench(data, units, ctx.dialogs);
    StudySession &session = bench.session();
    // The lines are moved straight into the session's document text, without openStudy, so
    // ReadGridTab can read the table from them.
    session.documentText() = std::move(read.lines);

    // A grid of its own (the session's grids keep their tables).
    StringGrid grid;
    grid.setObjectName(QStringLiteral("ExportGrid"));
    QString titles;
    int width = 0;
    session.ReadGridTab(grid, table, titles, true, true, width);

    return exportGrid(grid, out);
}

// An error while writing gives exit code 1, and so does an extension for which ExportTable chose
// no format (written false).
int exportGrid(StringGrid &xGrid, const QString &out) {
    const TableExportResult result = ExportTable(xGrid, out);
    if (!result.ok) {
        cliErr(QStringLiteral("zizivudiz-cli: %1\n").arg(result.error));
        return 1;
    }
    if (!result.written) {
        cliErr(QStringLiteral("zizivudiz-cli: no export format for the extension of %1 "
                              "(txt, csv, xls, xlsx, doc or html)\n")
                   .arg(out));
        return 1;
    }
    // Characters replaced by "?" only bring a warning; the export still counts as done and the
    // exit code stays 0.
    if (!result.replaced.isEmpty())
        cliErr(QStringLiteral("zizivudiz-cli: characters the file's code page cannot hold were "
                              "written as \"?\": %1\n")
                   .arg(result.replaced.join(QLatin1Char(' '))));
    return 0;
}
