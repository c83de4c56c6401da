// zizivudiz-cli propose on a generated workplace video with the first cycle
// recorded: the further cycles' points recorded as "Messung" records them
// (element, cycle, time within two frames of the truth) up to the first
// doubtful one; every study that cannot have proposals refused with a
// message and nothing written.
#include "cli_home.h"
#include "workplace_video.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

namespace {

// One measured point: element from SAA, cycle from AA_ZY, time in ms from M_FZ.
struct Row {
    int element = 0, cycle = 0;
    qint64 ms = 0;
};

// The measured rows of a study, read through "zizivudiz-cli text".
std::vector<Row> measuredRows(const CliHome &xHome, const QString &xStudy) {
    // The exit code is not checked; a failed run yields no [ZEMKZT20] section and so an empty
    // result.
    const CliRun r = xHome.run({"text", xStudy});
    // Lines may end in CRLF or LF; the split removes both.
    const QStringList lines = QString::fromUtf8(r.out).split(QRegularExpression("\r?\n"));
    std::vector<Row> rows;
    const qsizetype at = lines.indexOf(QStringLiteral("[ZEMKZT20]"));
    if (at < 0) return rows;
    // The line after the section header names the columns, so values are found by title, not
    // position; a missing title gives index -1, whose cell reads as empty and converts to 0.
    const QStringList title = lines.value(at + 1).split(u'\t');
    const qsizetype saa = title.indexOf("SAA"), zy = title.indexOf("AA_ZY"),
                    fz = title.indexOf("M_FZ");
    // Data rows run until the first empty line, which ends the section.
    for (qsizetype i = at + 2; i < lines.size() && !lines.at(i).isEmpty(); ++i) {
        const QStringList cells = lines.at(i).split(u'\t');
        rows.push_back(
            {cells.value(saa).toInt(), cells.value(zy).toInt(), cells.value(fz).toLongLong()});
    }
    return rows;
}

} // namespace

class TestCliPropose : public QObject {
    Q_OBJECT
    CliHome m_home;
    // Generated video's truth: cycles[c-1][e-1].ms is the time of element e in cycle c.
    WorkplaceTruth m_video;
    // A one-cycle video, used where the study must claim more cycles than the video holds.
    QString m_shortVideo;

    // A cyclic study (or not) of five elements on xVideo with xCycles
    // cycles of the truth recorded (xElements of the last one). Hostile
    // forms: cycles numbered from xFirstCycle, the time origin xStart, the
    // last point's time xLastFz (in place of the truth's).
    QString study(const QString &xName, const QString &xVideo, int xCycles, int xElements = 5,
                  bool xCyclic = true, qint64 xShiftMs = 0, qint64 xFirstCycle = 1,
                  const QString &xStart = QStringLiteral("0"), const QString &xLastFz = QString()) {
        // The first arg fills %1 with PGM_NR (1 for a cyclic study, 2 otherwise); the two-argument
        // arg then fills %2 with the video path and %3 with the time origin.
        QString text = QStringLiteral("[DOD]\r\nDOD_P=ZT\r\nDOD_START=%3\r\nDOD_LG=100\r\n\r\n"
                                      "[ZEMKZT00]\r\nPGM_NR\tMEDIA\r\n%1\t%2\r\n\r\n"
                                      "[ZEMKZT10]\r\nAA_NR\tZART\tBESCHR1\r\n")
                           .arg(xCyclic ? 1 : 2)
                           .arg(xVideo, xStart);
        // All five elements are always defined, even when fewer are measured.
        for (int e = 1; e <= 5; ++e)
            text += QStringLiteral("%1\tTB\tSchritt %1\r\n").arg(e);
        text += QStringLiteral("\r\n[ZEMKZT20]\r\nSAA\tAA_ZY\tAA_NR\tM_EZ\tM_FZ\r\n");
        qint64 last = 0;
        // Cycles 1 to xCycles, the last one cut to xElements points; xCycles 2 with xElements 2
        // writes seven rows ending at cycle 2 element 2, and xCycles 0 writes none.
        for (int c = 1; c <= xCycles; ++c)
            for (int e = 1; e <= (c == xCycles ? xElements : 5); ++e) {
                // Times always come from m_video's truth, whatever xVideo is, so xCycles must not
                // exceed its six cycles.
                const qint64 ms = m_video.cycles[size_t(c - 1)][size_t(e - 1)].ms + xShiftMs;
                const bool lastPoint = c == xCycles && e == (c == xCycles ? xElements : 5);
                // SAA and AA_NR both hold the element; M_EZ is the interval since the previous
                // point (the first measured from 0), M_FZ the absolute time unless xLastFz
                // replaces the last point's.
                text += QStringLiteral("%1\t%2\t%1\t%3\t%4\r\n")
                            .arg(e)
                            .arg(xCyclic ? xFirstCycle + c - 1 : 1)
                            .arg(ms - last)
                            .arg(lastPoint && !xLastFz.isNull() ? xLastFz : QString::number(ms));
                last = ms;
            }
        const QString file = m_home.path(xName);
        QFile f(file);
        // An empty path tells the caller the study could not be written.
        if (!f.open(QIODevice::WriteOnly)) return QString();
        // Written as Latin-1, so paths and values must stay within that character set.
        f.write(text.toLatin1());
        return file;
    }

private slots:
    void initTestCase() {
        QString error;
        // Six cycles with the interruption option set to 4; propose expects an interruption line
        // in cycle 4 of this video.
        m_video = makeWorkplaceVideo(m_home.path(QStringLiteral("arbeit.mp4")),
                                     {"--cycles", "6", "--interrupt", "4"}, &error);
        QVERIFY2(m_video.ok(), qPrintable(error));
        // The propose checks index the truth up to cycle 6, so it must hold exactly that many.
        QCOMPARE(int(m_video.cycles.size()), 6);
        m_shortVideo = m_home.path(QStringLiteral("kurz.mp4"));
        QVERIFY(
            makeWorkplaceVideo(m_shortVideo, {"--cycles", "1", "--interrupt", "0", "--seed", "9"})
                .ok());
    }

    void propose_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("proposals");
        QTest::addColumn<int>("recorded"); // -1: up to the first below 0.6
        QTest::addColumn<int>("given");    // elements of the second cycle recorded
        // Recorded cycle 1 leaves cycles 2 to 6: 25 proposals at five elements each.
        QTest::newRow("defaults") << QStringList() << 25 << -1 << 0;
        // --cycles 2 limits proposals to cycles 2 and 3, 10 points; confidence 0 records them all.
        QTest::newRow("two cycles, everything")
            << QStringList{"--cycles", "2", "--min-confidence", "0"} << 10 << 10 << 0;
        // Cycle 2 already holds elements 1 and 2, so 3 remain there, plus 5 of cycle 3: 8.
        QTest::newRow("from within the second cycle")
            << QStringList{"--cycles", "2", "--min-confidence", "0"} << 8 << 8 << 2;
    }
    void propose() {
        QFETCH(QStringList, options);
        QFETCH(int, proposals);
        QFETCH(int, recorded);
        QFETCH(int, given);
        // given 0 records one full cycle; otherwise two cycles with only 'given' elements of the
        // second.
        const QString in = given > 0 ? study(QStringLiteral("erster.dod"), m_video.file, 2, given)
                                     : study(QStringLiteral("erster.dod"), m_video.file, 1);
        // Removing an earlier output keeps a stale file from satisfying the row checks.
        QFile::remove(m_home.path("aus.dod"));
        // The input's bytes, compared at the end to show the run left its input unchanged.
        const QByteArray before = [&] {
            QFile f(in);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        const CliRun r = m_home.run(QStringList{"propose", in, m_home.path("aus.dod")} + options);
        QVERIFY2(r.code == 0, r.err.constData());
        const QStringList lines = QString::fromUtf8(r.out).split(u'\n', Qt::SkipEmptyParts);
        static const QRegularExpression line(
            "^cycle (\\d+) element (\\d+) (\\d+) ms confidence ([01]\\.\\d\\d) (recorded|open)$");
        // The fourth cycle's interruption, where the video shows it.
        static const QRegularExpression stretch(
            "^cycle (\\d+) element (\\d+) interruption (\\d+) ms to (\\d+) ms confidence "
            "([01]\\.\\d\\d) (recorded|open)$");
        int shown = 0, taken = 0, interruptions = 0;
        bool open = false;
        for (const QString &l : lines) {
            const auto s = stretch.match(l);
            // An interruption is counted apart from the proposals and makes every later proposal
            // of the default row open.
            if (s.hasMatch()) {
                ++interruptions;
                QCOMPARE(s.captured(1).toInt(), 4);
                QVERIFY(s.captured(3).toLongLong() < s.captured(4).toLongLong());
                QVERIFY(s.captured(5).toDouble() < 0.6);
                open = true; // never taken without a look
                continue;
            }
            const auto m = line.match(l);
            // Lines matching neither pattern, such as the summary, are skipped; for the first
            // proposal the text before ' ms', cut to four words, reads 'cycle 2 element 3' when
            // given is 2.
            if (!m.hasMatch()) continue;
            // The proposals begin after the last recorded point.
            if (shown == 0)
                QCOMPARE(l.left(l.indexOf(QLatin1String(" ms"))).section(u' ', 0, 3),
                         QStringLiteral("cycle 2 element %1").arg(given + 1));
            ++shown;
            const bool isRecorded = m.captured(5) == QLatin1String("recorded");
            // Only the default row, where the 0.6 threshold applies, checks the recorded-then-open
            // order.
            if (recorded < 0) {
                // Recorded in order up to the first doubtful proposal.
                open = open || m.captured(4).toDouble() < 0.6;
                QCOMPARE(isRecorded, !open);
            }
            taken += isRecorded ? 1 : 0;
            const int c = m.captured(1).toInt(), e = m.captured(2).toInt();
            // The proposed time must lie within 80 ms of the truth for that cycle and element.
            const qint64 truth = m_video.cycles[size_t(c - 1)][size_t(e - 1)].ms;
            QVERIFY2(qAbs(m.captured(3).toLongLong() - truth) <= 80, qPrintable(l));
        }
        QCOMPARE(shown, proposals);
        // Only the default run reaches cycle 4; the --cycles 2 rows stop at cycle 3 and see no
        // interruption.
        QCOMPARE(interruptions, recorded < 0 ? 1 : 0);
        if (recorded >= 0) QCOMPARE(taken, recorded);
        // The undisturbed cycles before the interruption are taken at least.
        QVERIFY(taken >= 10 - given);
        // The last output line gives the count of recorded points.
        QVERIFY(lines.last().contains(QStringLiteral("%1 recorded").arg(taken)));

        // The points as "Messung" writes them: element, cycle, time.
        const std::vector<Row> rows = measuredRows(m_home, m_home.path("aus.dod"));
        // Five points of cycle 1, then the given points of cycle 2, then each recorded proposal.
        QCOMPARE(int(rows.size()), 5 + given + taken);
        for (size_t i = 5; i < rows.size(); ++i) {
            // Rows after cycle 1 run in cycle-element order, so index 7 is cycle 2 element 3; this
            // holds because recording stops at the first open proposal.
            const int c = int(i / 5) + 1, e = int(i % 5) + 1;
            QCOMPARE(rows[i].element, e);
            QCOMPARE(rows[i].cycle, c);
            QVERIFY(qAbs(rows[i].ms - m_video.cycles[size_t(c - 1)][size_t(e - 1)].ms) <= 80);
        }
        QFile f(in);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The input file must match its bytes from before the run.
        QCOMPARE(f.readAll(), before);
    }

    void refused_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("not cyclic") << "nonCyclic"
                                    << "nur in einer zyklischen";
        QTest::newRow("no video") << "noVideo"
                                  << "kein Video";
        QTest::newRow("video without a picture") << "sound"
                                                 << "kein Bild";
        QTest::newRow("video shorter than the cycle") << "short"
                                                      << "kürzer";
        QTest::newRow("no complete cycle") << "partial"
                                           << "vollständiger Zyklus";
        QTest::newRow("nothing recorded") << "empty"
                                          << "Noch kein Zyklus";
    }
    void refused() {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QString in;
        // nonCyclic writes PGM_NR 2 with every cycle numbered 1, short claims two cycles against
        // the one-cycle video, partial records 3 of 5 elements, and the last case records no
        // points.
        if (kind == "nonCyclic")
            in = study("a.dod", m_video.file, 1, 5, false);
        else if (kind == "noVideo")
            in = study("b.dod", m_home.path("fehlt.mp4"), 1);
        else if (kind == "sound") {
            const QString sound = m_home.path("ton.mp4");
            QProcess p;
            // A one-second, audio-only file from ffmpeg's lavfi sine source; ffmpeg must be on
            // PATH.
            p.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "sine=d=1", sound});
            QVERIFY(p.waitForFinished(60000) && p.exitCode() == 0);
            in = study("c.dod", sound, 1);
        } else if (kind == "short")
            in = study("d.dod", m_shortVideo, 2);
        else if (kind == "partial")
            in = study("e.dod", m_video.file, 1, 3);
        else
            in = study("f.dod", m_video.file, 0);
        QVERIFY(!in.isEmpty());
        const QString out = m_home.path("nicht.dod");
        const CliRun r = m_home.run({"propose", in, out});
        // Each refusal exits with 1, unlike usage errors, which exit with 2.
        QCOMPARE(r.code, 1);
        QVERIFY2(QString::fromUtf8(r.err).contains(message), r.err.constData());
        QVERIFY(!QFile::exists(out));
    }

    void usage_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("confidence above 1") << QStringList{"--min-confidence", "1.5"};
        QTest::newRow("no cycles") << QStringList{"--cycles", "0"};
        QTest::newRow("one file only") << QStringList{};
    }
    void usage() {
        QFETCH(QStringList, args);
        // Neither file exists, and y.dod is left out for the one-file row, so the usage line and
        // code 2 must come whatever the files hold.
        QStringList all{"propose", m_home.path("x.dod")};
        if (!args.isEmpty()) all << m_home.path("y.dod");
        const CliRun r = m_home.run(all + args);
        QCOMPARE(r.code, 2);
        QVERIFY(r.err.contains("propose IN.dod OUT.dod"));
    }

    // Hostile studies: cycle numbers at the int limit, times at the 64-bit
    // limits or beyond, a time origin that overflows with them. Opened, the
    // study's values are brought into range with a message; proposals then
    // go on from there (cycles counted up without wrapping) or are refused
    // for a reason; nothing overflows (the sanitizers' build stops at the
    // first overflow).
    void hostile_data() {
        QTest::addColumn<qint64>("firstCycle");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("lastFz"); // empty: the truth
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("error"); // besides the message of the values changed
        const QString none;
        // With cycle 1 numbered at the int limit the run must still succeed, with the proposed
        // cycles numbered just above 1 000 000.
        QTest::newRow("cycle 2147483647")
            << qint64(2147483647) << "0" << none << QStringList() << 0 << "";
        // Even with 9999 cycles asked, the proposals stay within ten cycles of 1 000 000, as the
        // check below requires.
        QTest::newRow("cycle 2147483000, 9999 cycles asked")
            << qint64(2147483000) << "0" << none << QStringList{"--cycles", "9999"} << 0 << "";
        // Each time row fails with code 1 and the 'kürzer' message after the values are brought
        // into range.
        QTest::newRow("time -2^63") << qint64(1) << "0"
                                    << "-9223372036854775808" << QStringList() << 1 << "kürzer";
        QTest::newRow("time 2^63-1 from 5000 ms on")
            << qint64(1) << "5000"
            << "9223372036854775807" << QStringList() << 1 << "kürzer";
        QTest::newRow("time beyond 64 bits")
            << qint64(1) << "0"
            << "99999999999999999999999" << QStringList() << 1 << "kürzer";
        QTest::newRow("time origin 2^63-1")
            << qint64(1) << "9223372036854775807" << none << QStringList() << 1 << "kürzer";
    }
    void hostile() {
        QFETCH(qint64, firstCycle);
        QFETCH(QString, start);
        QFETCH(QString, lastFz);
        QFETCH(QStringList, options);
        QFETCH(int, code);
        QFETCH(QString, error);
        // study() tests for a null string, so an empty lastFz becomes null and the truth's time is
        // kept.
        const QString in = study(QStringLiteral("feindlich.dod"), m_video.file, 1, 5, true, 0,
                                 firstCycle, start, lastFz.isEmpty() ? QString() : lastFz);
        const QString out = m_home.path(QStringLiteral("feindlich-aus.dod"));
        // An earlier run's output is removed so the no-file check for refused rows is meaningful.
        QFile::remove(out);
        const CliRun r = m_home.run(QStringList{"propose", in, out} + options);
        const QString err = QString::fromUtf8(r.err);
        QVERIFY2(r.code == code, r.err.constData());
        QVERIFY2(err.contains(QStringLiteral("begrenzt")), r.err.constData());
        // 'runtime error' is the text sanitizer reports start with; its absence shows no overflow
        // was reported.
        QVERIFY2(!err.contains(QStringLiteral("runtime error")), r.err.constData());
        if (!error.isEmpty()) QVERIFY2(err.contains(error), r.err.constData());
        if (code != 0) {
            QVERIFY(!QFile::exists(out));
            return;
        }
        // The cycles go on from the highest cycle number a study keeps.
        static const QRegularExpression line("^cycle (-?\\d+) element (\\d+) ");
        int shown = 0;
        for (const QString &l : QString::fromUtf8(r.out).split(u'\n')) {
            const auto m = line.match(l);
            if (!m.hasMatch()) continue;
            ++shown;
            const qint64 c = m.captured(1).toLongLong();
            // Proposed cycles must lie above 1 000 000 and at most ten beyond it, whatever the
            // first cycle was.
            QVERIFY2(c > 1'000'000 && c <= 1'000'000 + 10, qPrintable(l));
        }
        // At least ten proposals, two further cycles of five elements.
        QVERIFY(shown >= 10);
        const std::vector<Row> rows = measuredRows(m_home, out);
        QVERIFY(rows.size() > 5);
        // Saved rows, cycle 1 included, keep cycle numbers in the same band.
        for (const Row &row : rows)
            QVERIFY(row.cycle >= 1'000'000 && row.cycle <= 1'000'000 + 10);
    }

    // Opening alone (resave): times, intervals and the origin beyond the
    // range are brought into it, said on the way, and saved so.
    void hostileOpened() {
        // MEDIA is empty, and the extremes are an origin at 2^63-1, M_EZ and M_FZ at -2^63, a
        // cycle at the int limit, and ZEMKZT60 begin and end at both 64-bit limits.
        const QString text = QStringLiteral(
            "[DOD]\r\nDOD_P=ZT\r\nDOD_START=9223372036854775807\r\nDOD_LG=100\r\n\r\n"
            "[ZEMKZT00]\r\nPGM_NR\tMEDIA\r\n1\t\r\n\r\n"
            "[ZEMKZT10]\r\nAA_NR\tZART\tBESCHR1\r\n1\tTB\tSchritt 1\r\n\r\n"
            "[ZEMKZT20]\r\nSAA\tAA_ZY\tAA_NR\tM_EZ\tM_FZ\r\n"
            "1\t2147483647\t1\t-9223372036854775808\t-9223372036854775808\r\n\r\n"
            "[ZEMKZT60]\r\nNR\tAANR\tZYNR\tM_BEGINN\tM_ENDE\tM_DAUER\r\n"
            "1\t0\t1\t-9223372036854775808\t9223372036854775807\t1\r\n\r\n");
        const QString in = m_home.path(QStringLiteral("offen.dod"));
        const QString out = m_home.path(QStringLiteral("offen-aus.dod"));
        {
            QFile f(in);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(text.toLatin1());
        }
        // resave only opens and saves, so any bringing into range comes from reading the study.
        const CliRun r = m_home.run({"resave", in, out});
        QVERIFY2(r.code == 0, r.err.constData());
        const QString err = QString::fromUtf8(r.err);
        QVERIFY2(err.contains(QStringLiteral("begrenzt")) && !err.contains("runtime error"),
                 r.err.constData());
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray saved = f.readAll();
        // The -2^63 values are caught by their digits without the sign.
        for (const char *extreme : {"9223372036854775807", "9223372036854775808", "2147483647"})
            QVERIFY2(!saved.contains(extreme), saved.constData());
        // A time of 1 000 000 000 000 and a cell holding exactly 1 000 000, with tabs on both
        // sides, must appear in place of the extremes.
        QVERIFY(saved.contains("1000000000000"));
        QVERIFY(saved.contains("\t1000000\t"));
    }
};

QTEST_GUILESS_MAIN(TestCliPropose)
#include "test_cli_propose.moc"
