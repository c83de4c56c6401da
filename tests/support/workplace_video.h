// Workplace videos with known element ends, made by
// tools/make_workplace_video.py, and their truth: per cycle the frame and
// media time of every element's end. Needs ZZ_SOURCE_DIR.
#pragma once

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <vector>

struct WorkplaceTruth {
    struct End {
        int frame = 0;
        qint64 ms = 0;
    };
    // A stretch in which the work stood still or something else was seen.
    struct Stretch {
        int cycle = 0, element = 0;
        int frame = 0, endFrame = 0; // frames [frame, endFrame)
    };
    QString file;
    int frames = 0;
    int elements = 0;
    int interruptedCycle = 0;
    std::vector<std::vector<End>> cycles; // cycles[c - 1][e - 1]
    std::vector<int> disturbedCycles;     // interrupted, passed by or blocked
    std::vector<Stretch> interruptions;
    bool ok() const { return !cycles.empty(); }
    bool disturbed(int xCycle) const {
        return xCycle == interruptedCycle ||
               std::find(disturbedCycles.begin(), disturbedCycles.end(), xCycle) !=
                   disturbedCycles.end();
    }
};

// Makes xFile (and xFile + ".json") with the generator's options xOptions;
// the truth is empty when the tool failed (its messages go to xError).
inline WorkplaceTruth makeWorkplaceVideo(const QString &xFile, const QStringList &xOptions,
                                         QString *xError = nullptr) {
    WorkplaceTruth truth;
    QProcess p;
    p.start(QStringLiteral("python3"),
            QStringList{QStringLiteral(ZZ_SOURCE_DIR "/tools/make_workplace_video.py"), xFile,
                        QStringLiteral("--truth"), xFile + QStringLiteral(".json")} +
                xOptions);
    if (!p.waitForFinished(600000) || p.exitCode() != 0) {
        if (xError) *xError = QString::fromLocal8Bit(p.readAllStandardError());
        return truth;
    }
    QFile f(xFile + QStringLiteral(".json"));
    if (!f.open(QIODevice::ReadOnly)) return truth;
    const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
    truth.file = xFile;
    truth.frames = o.value(QStringLiteral("frames")).toInt();
    truth.elements = o.value(QStringLiteral("elements")).toInt();
    truth.interruptedCycle = o.value(QStringLiteral("interrupted_cycle")).toInt();
    for (const QJsonValue &c : o.value(QStringLiteral("cycles")).toArray()) {
        std::vector<WorkplaceTruth::End> ends;
        for (const QJsonValue &e : c.toObject().value(QStringLiteral("ends")).toArray())
            ends.push_back({e.toObject().value(QStringLiteral("frame")).toInt(),
                            qint64(e.toObject().value(QStringLiteral("ms")).toDouble())});
        truth.cycles.push_back(ends);
    }
    for (const QJsonValue &c : o.value(QStringLiteral("disturbed_cycles")).toArray())
        truth.disturbedCycles.push_back(c.toInt());
    for (const QJsonValue &v : o.value(QStringLiteral("interruptions")).toArray()) {
        const QJsonObject i = v.toObject();
        truth.interruptions.push_back({i.value(QStringLiteral("cycle")).toInt(),
                                       i.value(QStringLiteral("element")).toInt(),
                                       i.value(QStringLiteral("frame")).toInt(),
                                       i.value(QStringLiteral("end_frame")).toInt()});
    }
    return truth;
}
