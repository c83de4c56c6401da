// Fuzz target of the study document loader: any bytes as a ".dod" file are
// loaded into a study session (tables, header, records, work elements,
// recompute and consolidation of the measured values) and saved; the saved
// study is loaded and saved again and must come out byte for byte the same.
// Bytes the loader refuses (no section of a study) must not be saved at all.
// Runs on the shipped definition file in a temporary installation.
#include "fuzz_env.h"

#include <QFile>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

struct Env : FuzzEnv {
    // The saved bytes; empty when the loader refused the document (no study,
    // beyond the limits), which is then not saved at all.
    QByteArray loadAndSave(const QString &in, const QString &out) {
        StudySession s(*data, units, dialogs, main);
        s.setStudyPath(in);
        if (!s.vReadDatList(in)) return QByteArray();
        if (!s.DatenSpeichern(out)) {
            std::fprintf(stderr, "saving failed\n");
            std::abort();
        }
        QFile f(out);
        if (!f.open(QIODevice::ReadOnly)) std::abort();
        return f.readAll();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static Env env;
    const QString in = env.exe + QStringLiteral("in.dod");
    {
        QFile f(in);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    env.dialogs.messages.clear();
    const QByteArray first = env.loadAndSave(in, env.exe + QStringLiteral("out1.dod"));
    if (first.isEmpty()) return 0;
    const QByteArray second =
        env.loadAndSave(env.exe + QStringLiteral("out1.dod"), env.exe + QStringLiteral("out2.dod"));
    if (first != second) {
        std::fprintf(stderr, "a saved study does not save again to the same bytes\n");
        std::abort();
    }
    return 0;
}
