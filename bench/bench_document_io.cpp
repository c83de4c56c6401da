// Throughput of reading, splitting and writing a large study document: the
// plain form through the Windows-1252 codec and the section functions.
#include "common/codec1252.h"
#include "common/sections.h"
#include "common/text_file.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// The target length of the generated text in characters, about 10 MiB. With one byte per character
// this is also the file size.
constexpr qsizetype kTargetSize = 10 * 1024 * 1024;

// A study-like text: "[NAME]" sections of tab-separated rows, CR LF, with
// the umlauts and decimal numbers real documents carry.
QString makeDocument() {
    QString text;
    // The extra 4096 characters cover the overshoot: size is only checked between rows, so the
    // text ends at most one row plus a blank line past the target.
    text.reserve(kTargetSize + 4096);
    int section = 0;
    while (text.size() < kTargetSize) {
        // Section numbers are padded to two digits, so 0 gives "[ZEMKZT00]" and 7 gives
        // "[ZEMKZT07]". From 100 on they simply grow to three digits.
        text += QStringLiteral("[ZEMKZT%1]\r\n").arg(section++, 2, 10, QLatin1Char('0'));
        text += QStringLiteral("NR\tSAA\tAA_ZY\tM_FZ\tM_EZ\tZEIT\tSK\tTEXT\r\n");
        // A section ends after 5000 rows or when the target size is reached, whichever comes
        // first.
        for (int row = 1; row <= 5000 && text.size() < kTargetSize; ++row) {
            // Worked example for row 17: "17\t1\t2\t-20978\t6.29\t12:17:59\t0\t... Größe 8 ...".
            text += QStringLiteral("%1\t%2\t%3\t-%4\t%5\t12:%6:%7\t0\tGreifen Prüfteil "
                                   "Größe %8 € ä ö ü ß\r\n")
                        .arg(row)
                        .arg(row % 17 + 1)
                        .arg(row / 17 + 1)
                        .arg(qint64(row) * 1234)
                        .arg(QString::number(row * 0.37, 'f', 2))
                        .arg(row % 60, 2, 10, QLatin1Char('0'))
                        .arg(row * 7 % 60, 2, 10, QLatin1Char('0'))
                        .arg(row % 9);
        }
        text += QStringLiteral("\r\n");
    }
    return text;
}

// Members are initialized in declaration order, so dir exists before file takes its path, and text
// is built before the constructor writes it.
struct Fixture {
    QTemporaryDir dir;
    QString text = makeDocument();
    QString file = dir.filePath(QStringLiteral("study.dod"));
    qint64 bytes = 0;

    Fixture() {
        const TextWriteResult written = WriteTextFile(file, text);
        // If the write fails, bytes stays 0 and the throughput figures read zero.
        bytes = written.ok ? text.size() : 0; // one byte per character in Windows-1252
    }
};

Fixture &fixture() {
    // A function-local static builds the 10 MiB document and writes its file once, on first use.
    // Every benchmark shares it, and the temporary directory lives until the program exits.
    static Fixture f;
    return f;
}

// It returns the total row count of all sections so that DoNotOptimize keeps a result that depends
// on every GetSection call.
int splitSections(const QString &text) {
    const QStringList lines = LinesOfText(text);
    QStringList names;
    SectionNames(false, lines, names);
    int rows = 0;
    QStringList section;
    for (const QString &name : names) {
        GetSection(name, false, lines, section);
        rows += int(section.size());
    }
    return rows;
}

void BM_DecodeCp1252(benchmark::State &state) {
    // The text is encoded once, outside the loop, so only decoding is timed.
    const QByteArray bytes = encodeCp1252(fixture().text).bytes;
    for (auto _ : state)
        benchmark::DoNotOptimize(decodeCp1252(bytes));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_EncodeCp1252(benchmark::State &state) {
    const QString &text = fixture().text;
    for (auto _ : state)
        benchmark::DoNotOptimize(encodeCp1252(text));
    state.SetBytesProcessed(state.iterations() * text.size());
}

void BM_ReadTextFile(benchmark::State &state) {
    Fixture &f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadTextFile(f.file));
    state.SetBytesProcessed(state.iterations() * f.bytes);
}

void BM_SplitSections(benchmark::State &state) {
    Fixture &f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(splitSections(f.text));
    state.SetBytesProcessed(state.iterations() * f.bytes);
}

void BM_WriteTextFile(benchmark::State &state) {
    Fixture &f = fixture();
    for (auto _ : state) {
        const TextWriteResult written = WriteTextFile(f.file, f.text);
        if (!written.ok) {
            // The benchmark stops at the first failed write and reports its error text.
            state.SkipWithError(qPrintable(written.error));
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * f.bytes);
}

// The whole round of opening and saving a document.
void BM_ReadSplitWrite(benchmark::State &state) {
    Fixture &f = fixture();
    for (auto _ : state) {
        // Each round writes back the text it just read to the same file, so the next round reads
        // that result again.
        const QString text = ReadTextFile(f.file);
        benchmark::DoNotOptimize(splitSections(text));
        const TextWriteResult written = WriteTextFile(f.file, text);
        if (!written.ok) {
            state.SkipWithError(qPrintable(written.error));
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * f.bytes);
}

} // namespace

// Real time is used so that time spent waiting on the file system counts, not just CPU time.
BENCHMARK(BM_DecodeCp1252)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EncodeCp1252)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadTextFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SplitSections)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteTextFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadSplitWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
