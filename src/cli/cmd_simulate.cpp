// zizivudiz-cli simulate IN.dod OUT [--cycles N]: opens a study as the data
// window does (which simulates its cycles once the work elements are loaded),
// simulates with the study's stored number of cycles and time degree, or N
// cycles (0 to kMaxCliCycles; a simulation beyond kMaxSimulatedRows rows is
// refused), and exports the cycle grid - the measured-value table's columns,
// one row per simulated piece - as "export" writes a table. IN is not
// changed.
#include "cli/cli.h"

#include "common/numbers.h"
#include "common/time_units.h"
#include "study/data_module.h"
#include "study/main_window_link.h"
#include "study/simulation.h"
#include "study/study_session.h"

#include <QFileInfo>

int cmdSimulate(CliContext &ctx, const QStringList &args) {
    QStringList files;
    int cycles = -1;
    bool ok = true;
    for (qsizetype i = 0; i < args.size() && ok; ++i) {
        if (args.at(i) == QLatin1String("--cycles") && i + 1 < args.size() && cycles < 0) {
            cycles = args.at(++i).toInt(&ok);
            ok = ok && cycles >= 0 && cycles <= kMaxCliCycles;
        } else if (!args.at(i).startsWith(u'-') && files.size() < 2) {
            files << args.at(i);
        } else {
            ok = false;
        }
    }
    if (!ok || files.size() != 2) {
        cliErr(QStringLiteral("usage: zizivudiz-cli [--home DIR] simulate IN.dod OUT [--cycles N]\n"
                              "N from 0 to %1; at most %2 simulated rows\n")
                   .arg(kMaxCliCycles)
                   .arg(kMaxSimulatedRows));
        return 2;
    }
    return withStudy(ctx, files.at(0), [&](StudySession &session, DataModule &) {
        // Run again (loading simulated the stored cycles): a simulation
        // refused for its size must end the command with an error, not
        // with the grid as it was.
        const int n = cycles >= 0 ? cycles : session.simulationCycles();
        if (Simulations_Dat(session, n, session.simulationRating()) < 0) return 1;
        return exportGrid(session.StringGrid2, files.at(1));
    });
}
