// Loading, recomputing and saving a large study through the study session:
// 100 000 measuring points (20 work elements, 5 000 cycles, some of them
// measured in parts), intervals and measures, on the shipped definition file.
// The installation is the build tree (bench/..) or the directory in ZZ_HOME.
#include "bench_installation.h"
#include "common/installation.h"
#include "common/registry.h"
#include "common/sections.h"
#include "common/text_file.h"
#include "common/time_units.h"
#include "common/user_dialogs.h"
#include "study/data_module.h"
#include "study/definition_store.h"
#include "study/main_window_link.h"
#include "study/study_session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

constexpr int kPoints = 100000;
constexpr int kElements = 20;


struct EnvDialogs {
    ScriptedDialogs dialogs;
};

struct Env : EnvDialogs, BenchInstallation {
    NoVideoMainWindow main;
    QString study = exe + QStringLiteral("gross.dod");
    QString out = exe + QStringLiteral("out.dod");
    qint64 bytes = 0;

    Env() : BenchInstallation(dialogs) {
        const QString text = makeStudy();
        bytes = WriteTextFile(study, text).ok ? text.size() : 0;
    }

    // A row of a table in definition order from name/value pairs.
    QString row(const QString &table, const QHash<QString, QString> &values) const {
        QString line;
        for (const QString &f : data->store().fieldList(table))
            line += values.value(f) + u'\t';
        return line;
    }

    QString makeStudy() const {
        const DefinitionStore &store = data->store();
        QStringList lines{
            QStringLiteral("[ZEMKZT00]"), store.definitionTitle(QStringLiteral("ZEMKZT00")),
            row(QStringLiteral("ZEMKZT00"), {{"PGM_NR", "1"}, {"BESCHR", "Großserie Prüfung"}})};
        lines << QStringLiteral("[ZEMKZT10]") << store.definitionTitle(QStringLiteral("ZEMKZT10"));
        for (int e = 1; e <= kElements; ++e)
            lines << row(QStringLiteral("ZEMKZT10"),
                         {{"AA_NR", QString::number(e)},
                          {"ZART", "TB"},
                          {"BESCHR1", QStringLiteral("Schritt %1 für Größe").arg(e)}});
        lines << QStringLiteral("[ZEMKZT60]") << store.definitionTitle(QStringLiteral("ZEMKZT60"));
        lines << QStringLiteral("[ZEMKZT20]") << store.definitionTitle(QStringLiteral("ZEMKZT20"));
        qint64 t = 0;
        int interval = 0;
        QStringList intervals;
        for (int i = 0; i < kPoints; ++i) {
            const int element = i % kElements + 1;
            const int cycle = i / kElements + 1;
            t += 700 + (i * 37) % 1900;
            QHash<QString, QString> v{{"SAA", QString::number(element)},
                                      {"AA_ZY", QString::number(cycle)},
                                      {"AA_NR", QString::number(element)},
                                      {"M_FZ", QString::number(t)},
                                      {"ZEIT", QStringLiteral("08:%1:%2")
                                                   .arg(t / 60000 % 60, 2, 10, QLatin1Char('0'))
                                                   .arg(t / 1000 % 60, 2, 10, QLatin1Char('0'))}};
            if (i % 50 == 7) v.insert(QStringLiteral("SK"), QStringLiteral("+"));
            lines << row(QStringLiteral("ZEMKZT20"), v);
            if (i % 1000 == 3)
                intervals << row(QStringLiteral("ZEMKZT60"),
                                 {{"NR", QString::number(++interval)},
                                  {"AANR", "0"},
                                  {"M_BEGINN", QString::number(t - 500)},
                                  {"M_ENDE", QString::number(t)},
                                  {"M_DAUER", "500"},
                                  {"ZART", "S"}});
        }
        // Intervals after their title, before the measured values.
        const int at = int(lines.indexOf(QStringLiteral("[ZEMKZT20]")));
        for (int i = 0; i < intervals.size(); ++i)
            lines.insert(at + i, intervals.at(i));
        lines << QStringLiteral("[FREMD]") << QStringLiteral("bleibt=wie es ist");
        return TextOfLines(lines);
    }
};

Env &env() {
    static Env e;
    return e;
}

std::unique_ptr<StudySession> loaded() {
    Env &e = env();
    auto s = std::make_unique<StudySession>(*e.data, e.units, e.dialogs, e.main);
    s->setStudyPath(e.study);
    s->vReadDatList(e.study);
    return s;
}

void BM_Load(benchmark::State &state) {
    Env &e = env();
    for (auto _ : state)
        benchmark::DoNotOptimize(loaded());
    state.SetBytesProcessed(state.iterations() * e.bytes);
    state.counters["points"] = kPoints;
}

void BM_Recompute(benchmark::State &state) {
    auto s = loaded();
    for (auto _ : state)
        s->MWInit(s->StringGrid1);
    state.counters["points"] = kPoints;
}

void BM_Save(benchmark::State &state) {
    Env &e = env();
    auto s = loaded();
    for (auto _ : state)
        benchmark::DoNotOptimize(s->DatenSpeichern(e.out));
    state.SetBytesProcessed(state.iterations() * e.bytes);
}

void BM_LoadRecomputeSave(benchmark::State &state) {
    Env &e = env();
    for (auto _ : state) {
        auto s = loaded();
        s->MWInit(s->StringGrid1);
        benchmark::DoNotOptimize(s->DatenSpeichern(e.out));
    }
    state.SetBytesProcessed(state.iterations() * e.bytes);
    state.counters["points"] = kPoints;
}

} // namespace

BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Recompute)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LoadRecomputeSave)->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();
