// Videos made by tools/make_test_video.sh for the player and window tests:
// every frame carries its own number in a band of 16 black or white blocks
// across the top (most significant bit left), so a test can read which frame
// a picture shows. Header-only: only tests that link QtGui include it.
#pragma once

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QString>
#include <QTest>

#include <algorithm>

// A generated video: frame k is shown from k * den / num seconds on.
struct Video {
    QString file;
    qint64 num = 25;
    qint64 den = 1;
    int frames = 0;

    // The frame that contains time ms (the last frame after the end).
    int frameAt(qint64 ms) const {
        return int(std::clamp<qint64>(ms * num / (1000 * den), 0, frames - 1));
    }
    // The whole millisecond the player reports for frame k: its start,
    // rounded up so that it lies inside the frame.
    qint64 msOf(int k) const { return (k * 1000 * den + num - 1) / num; }
    qint64 lengthMs() const { return (frames * 1000 * den + num / 2) / num; }
};

// The frame number in a picture's bit band; -1 when the band is not clearly
// there.
inline int bandNumber(const QImage &image) {
    if (image.isNull()) return -1;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const int y = rgb.height() / 12;
    int number = 0;
    for (int block = 0; block < 16; ++block) {
        const int x = block * rgb.width() / 16 + rgb.width() / 32;
        const int level = qGray(rgb.pixel(x, y));
        if (level > 60 && level < 190) return -1;
        number = number * 2 + (level >= 190 ? 1 : 0);
    }
    return number;
}

// Makes a frame-numbered video of frames pictures at rate (num/den frames
// per second) in file, its directory made; file is left empty in the result
// when the script failed. Needs ZZ_SOURCE_DIR.
inline Video makeTestVideo(const QString &file, const char *rate, qint64 num, qint64 den,
                           int frames, const QString &size = QStringLiteral("320x240")) {
    Video video;
    video.num = num;
    video.den = den;
    video.frames = frames;
    QDir().mkpath(QFileInfo(file).path());
    QProcess make;
    make.start(QStringLiteral("bash"),
               {QStringLiteral(ZZ_SOURCE_DIR "/tools/make_test_video.sh"), "--rate", rate,
                "--frames", QString::number(frames), "--size", size, file});
    if (!make.waitForFinished(120000) || make.exitCode() != 0) {
        qWarning() << make.readAllStandardError();
        return video;
    }
    video.file = file;
    return video;
}

// A phone-like video whose frame rate changes: frames 0-29 at 30 frames per
// second, 30-53 at 24, 54-103 at 50, then 33 and 34 ms in turn.
struct VariableRateVideo {
    static constexpr int kFrames = 150;
    // The whole millisecond at which frame n begins.
    static qint64 startOf(int n) {
        if (n < 30) return n * 1000 / 30;
        if (n < 54) return 1000 + (n - 30) * 1000 / 24;
        if (n < 104) return 2000 + (n - 54) * 20;
        return 3000 + 33 * (n - 104) + (n - 104) % 2;
    }
    // Makes it in file (kept when it exists already); false when the script
    // failed.
    static bool make(const QString &file) {
        if (QFileInfo::exists(file)) return true;
        QDir().mkpath(QFileInfo(file).path());
        QProcess script;
        script.start(QStringLiteral("bash"),
                     {QStringLiteral(ZZ_SOURCE_DIR "/tools/make_test_video.sh"), "--rate", "50",
                      "--frames", QString::number(kFrames), "--pts-ms",
                      "if(lt(N,30),floor(N*1000/30),if(lt(N,54),1000+floor((N-30)*1000/24),"
                      "if(lt(N,104),2000+(N-54)*20,3000+33*(N-104)+mod(N-104,2))))",
                      file});
        return script.waitForFinished(120000) && script.exitCode() == 0;
    }
};

// Files named as videos that no player can show, as rows of a table with
// the columns "name" and "content" for makeUnplayable: text, random bytes,
// sound only (empty content) and, when xMissing, a file that is not there
// ("-").
inline void addUnplayableRows(bool xMissing) {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("text named .mp4") << "notes.mp4" << QByteArray("Dies ist kein Video.\r\n");
    QByteArray junk(64 * 1024, '\0');
    QRandomGenerator generator(7);
    for (char &c : junk)
        c = char(generator.bounded(256));
    QTest::newRow("random bytes named .avi") << "junk.avi" << junk;
    QTest::newRow("sound only") << "sound.mp4" << QByteArray();
    if (xMissing) QTest::newRow("missing") << "fehlt.mp4" << QByteArray("-");
}

// Makes the file of such a row (nothing for "-"); false when it failed.
inline bool makeUnplayable(const QString &file, const QByteArray &content) {
    QDir().mkpath(QFileInfo(file).path());
    if (content == "-") return true;
    if (content.isEmpty()) {
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {"-y", "-loglevel", "error", "-f", "lavfi", "-i",
                      "sine=frequency=440:duration=1", "-c:a", "aac", file});
        return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0;
    }
    QFile out(file);
    return out.open(QIODevice::WriteOnly) && out.write(content) == content.size();
}
