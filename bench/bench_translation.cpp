// Translating window texts with the shipped English language file, and
// with one long line (a damaged or hostile file) in front of it: a lookup
// must not cost the length of the file.
#include "common/messages.h"
#include "common/sections.h"

#include <benchmark/benchmark.h>

namespace {

QStringList shippedLines() {
    return LinesOfText(
        ReadTextFileBom(QStringLiteral(ZZ_SOURCE_DIR "/data/Sprachen/ZiziVudiz-ENGLISCH.lng")));
}

// Texts of a window: some translated, some not.
const QStringList kTexts = {"Datei",        "Speichern", "Zyklen", "Anzahl Zyklen erzeugen",
                            "Kein Eintrag", "Messung",   "Neu",    "Unbekannter Text"};

void translateTexts(benchmark::State &state) {
    QStringList lines = shippedLines();
    // A 5 MB line before the real ones, with or without a "=".
    if (state.range(0) > 0)
        lines.prepend(QString(5 * 1024 * 1024, u'x') + (state.range(0) == 2 ? "=y" : ""));
    Translator t;
    t.setTranslations(lines);
    for (auto _ : state)
        for (const QString &text : kTexts)
            benchmark::DoNotOptimize(t.translate(text));
    state.SetItemsProcessed(state.iterations() * kTexts.size());
}
BENCHMARK(translateTexts)->Arg(0)->Arg(1)->Arg(2);

// Reading the file into the lookup, once per language change.
void loadLongFile(benchmark::State &state) {
    QStringList lines = shippedLines();
    lines.prepend(QString(5 * 1024 * 1024, u'x'));
    for (auto _ : state) {
        Translator t;
        t.setTranslations(lines);
        benchmark::DoNotOptimize(t.isActive());
    }
}
BENCHMARK(loadLongFile)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
