// zizivudiz-cli text FILE: the decoded text of a study document or definition
// file, in either container form, as UTF-8.
#include "cli/cli.h"

#include "common/dod_container.h"

#include <QFileInfo>

int cmdText(CliContext &ctx, const QStringList &args) {
    if (args.size() != 1) {
        cliErr(QStringLiteral("usage: zizivudiz-cli [--home DIR] text FILE\n"));
        return 2;
    }
    const QString file = args.first();
    if (!QFileInfo(file).isFile()) {
        cliErr(QStringLiteral("zizivudiz-cli: no such file: %1\n").arg(file));
        return 1;
    }
    const QString password =
        ctx.inst->ReadGstValue(QLatin1String(kDodPasswordSection), QLatin1String(kDodPasswordKey));
    const DodReadResult r = readDodChecked(file, password);
    if (!r.ok()) {
        cliErr(r.error + u'\n');
        return 1;
    }
    cliOut(r.text);
    return 0;
}
