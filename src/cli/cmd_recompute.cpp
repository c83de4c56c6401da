// zizivudiz-cli recompute IN.dod OUT.dod: opens a study, recomputes its
// measured values (single times, display and standard units, cycles) and
// saves it.
#include "cli/cli.h"

#include "study/study_session.h"

int cmdRecompute(CliContext &ctx, const QStringList &args) {
    return rewriteStudy(ctx, args, QStringLiteral("recompute"), [](StudySession &s) {
        s.MWInit(s.StringGrid1);
        return true;
    });
}
