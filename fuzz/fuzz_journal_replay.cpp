// Fuzz target of the recovery journal: any bytes as the journal of a small
// study (work elements, measuring points, intervals) are checked and
// replayed over it, as "Ja" to the restore offer does. The check and the
// replay must agree on how much is valid; no grid may grow beyond what a
// study may hold; and the restored study, saved, must load again, and once
// read save to the same bytes (a restore never leaves a study that cannot
// be read).
// Runs on the shipped definition file in a temporary installation.
#include "common/string_grid.h"
#include "fuzz_env.h"
#include "study/recovery_journal.h"

#include <QFile>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// A cyclic study of three elements and two cycles, with an interval.
const char kStudy[] = "[DOD]\r\n"
                      "DOD_P=ZT\r\n"
                      "DOD_START=0\r\n"
                      "\r\n"
                      "[ZEMKZT00]\r\n"
                      "PGM_NR\tMEDIA\r\n"
                      "1\t\t\r\n"
                      "\r\n"
                      "[ZEMKZT10]\r\n"
                      "AA_NR\tBESCHR1\tZART\r\n"
                      "1\tGreifen\tTB\t\r\n"
                      "2\tFuegen\tTB\t\r\n"
                      "3\tAblegen\tTB\t\r\n"
                      "\r\n"
                      "[ZEMKZT20]\r\n"
                      "SAA\tAA_ZY\tM_FZ\r\n"
                      "1\t1\t800\t\r\n"
                      "2\t1\t2000\t\r\n"
                      "3\t1\t2600\t\r\n"
                      "1\t2\t3500\t\r\n"
                      "2\t2\t4700\t\r\n"
                      "3\t2\t5300\t\r\n"
                      "\r\n"
                      "[ZEMKZT60]\r\n"
                      "NR\tM_BEGINN\tM_ENDE\tM_DAUER\r\n"
                      "1\t2600\t3000\t400\t\r\n";

void fail(const char *xWhy) {
    std::fprintf(stderr, "%s\n", xWhy);
    std::abort();
}

struct Env : FuzzEnv {
    Env() { write(exe + QStringLiteral("study.dod"), QByteArray(kStudy)); }

    static void write(const QString &xFile, const QByteArray &xBytes) {
        QFile f(xFile);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(xBytes) != xBytes.size())
            fail("cannot write");
    }

    static QByteArray bytesOf(const QString &xFile) {
        QFile f(xFile);
        if (!f.open(QIODevice::ReadOnly)) fail("cannot read");
        return f.readAll();
    }

    QByteArray loadAndSave(const QString &xIn, const QString &xOut) {
        StudySession s(*data, units, dialogs, main);
        s.setStudyPath(xIn);
        if (!s.vReadDatList(xIn)) fail("a restored study does not load again");
        if (!s.DatenSpeichern(xOut)) fail("saving failed");
        return bytesOf(xOut);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static Env env;
    const QString study = env.exe + QStringLiteral("study.dod");
    // Written after the study, as a journal of changes not yet saved is.
    Env::write(study + QStringLiteral(".journal"),
               QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    env.dialogs.messages.clear();

    StudySession s(*env.data, env.units, env.dialogs, env.main);
    s.setStudyPath(study);
    if (!s.vReadDatList(study)) fail("the study does not load");
    RecoveryJournal journal(s);
    const JournalScan scan = journal.scan(study);
    const int applied = journal.replay(study);
    if (applied != scan.valid) fail("check and replay disagree");
    qint64 rows = 0;
    for (StringGrid *g :
         {&s.StringGrid1, &s.StringGrid2, &s.StringGrid3, &s.StringGridAA, &s.StringGridO}) {
        rows += g->gridRowCount();
        if (g->gridColumnCount() > RecoveryJournal::maxColumns()) fail("too many columns");
    }
    if (rows > RecoveryJournal::maxRows()) fail("too many rows");
    if (applied == 0) return 0;
    s.MWInit(s.StringGrid1);
    const QString first = env.exe + QStringLiteral("out1.dod");
    if (!s.DatenSpeichern(first)) fail("saving the restored study failed");
    // Read again, the restored study is a study like any other: it saves to
    // the bytes it was read from.
    const QString second = env.exe + QStringLiteral("out2.dod");
    const QByteArray once = env.loadAndSave(first, second);
    const QByteArray twice = env.loadAndSave(second, env.exe + QStringLiteral("out3.dod"));
    if (once != twice) fail("a restored study does not save again to the same bytes");
    return 0;
}
