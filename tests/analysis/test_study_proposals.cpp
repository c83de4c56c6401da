// Proposals recorded as the recording page records points. An interruption
// proposed inside an element must leave the same measured values and
// intervals as an analyst who records it by hand: "Messung" where it
// begins, the interruption's time type chosen in the list where the work
// resumes, "Messung" at the element's end. Also the time type the proposals
// take from the catalog, and proposals that would not be new points.
#include "../study/recording_fixture.h"
#include "analysis/study_proposals.h"
#include "study/catalogs.h"

#include <memory>

namespace {

constexpr int kElements = 5;
constexpr qint64 kElementMs = 1000;

// The catalog of time types in the installation: a hidden page with a code
// that is no activity first, the interruptions on a later page.
const QString kCatalog = QStringLiteral("[1 Tätigkeit]\r\nTB Tätigkeit beeinflussbar\r\n"
                                        "tr Rüsten, klein geschrieben\r\n\r\n"
                                        "[_0 Archiv]\r\nXA Alt\r\n\r\n"
                                        "[2 Unterbrechungen]\r\nZV Verteilzeit » sachlich\r\n"
                                        "S Störung\r\n");

struct Stop {
    int element;
    qint64 from; // ms into the element (interruptions before it counted)
    qint64 length;
};

// "2:300+400,2:900+200": element 2 stops 300 ms after its start for 400 ms,
// and again 900 ms after its start for 200 ms.
QList<Stop> stopsOf(const QString &xSpec) {
    QList<Stop> stops;
    for (const QString &part : xSpec.split(u',', Qt::SkipEmptyParts)) {
        const QStringList a = part.split(u':');
        const QStringList b = a.at(1).split(u'+');
        stops.push_back({a.at(0).toInt(), b.at(0).toLongLong(), b.at(1).toLongLong()});
    }
    return stops;
}

// The second cycle as proposals: each element working kElementMs plus its
// stops, an interruption proposal before the end of the element it falls in.
std::vector<ElementProposal> secondCycle(qint64 xStart, const QList<Stop> &xStops) {
    std::vector<ElementProposal> out;
    qint64 t = xStart;
    for (int e = 1; e <= kElements; ++e) {
        qint64 length = kElementMs;
        for (const Stop &s : xStops) {
            if (s.element != e) continue;
            ElementProposal p;
            p.cycle = 2;
            p.element = e;
            p.ms = t + s.from;
            p.endMs = p.ms + s.length;
            p.interruption = true;
            p.confidence = 0.9;
            out.push_back(p);
            length += s.length;
        }
        t += length;
        ElementProposal p;
        p.cycle = 2;
        p.element = e;
        p.ms = t;
        p.confidence = 0.9;
        out.push_back(p);
    }
    return out;
}

} // namespace

class TestStudyProposals : public QObject {
    Q_OBJECT

    // A cyclic study of five elements ("AA-Grenze": after the last element
    // comes the first) with its first cycle recorded, and the catalog xCatalog.
    std::unique_ptr<RecordingFixture> study(qint64 xOrigin, const QString &xCatalog) {
        auto f = std::make_unique<RecordingFixture>();
        if (!xCatalog.isNull())
            writeCp1252File(f->inst->ZartDir + QStringLiteral("ZEMKZTU0.INA"), xCatalog);
        f->load(studyDocument(true, kElements, xOrigin));
        f->engine->cbAAClick(true);
        for (int e = 1; e <= kElements; ++e)
            f->point(xOrigin + e * kElementMs);
        return f;
    }
    static QList<QStringList> rows(const StringGrid &xGrid) {
        QList<QStringList> all;
        for (int r = 1; r <= LastUsedRow(xGrid); ++r)
            all << xGrid.rowCells(r);
        return all;
    }

private slots:
    // The same cycle recorded from proposals and by hand gives the same
    // rows of measured values and intervals, and the same markers for the
    // next point.
    void interruptionAsByHand_data() {
        QTest::addColumn<qint64>("origin");
        QTest::addColumn<QString>("stops");
        QTest::newRow("no interruption") << qint64(0) << "";
        QTest::newRow("in the first element") << qint64(0) << "1:400+1500";
        QTest::newRow("in a middle element") << qint64(0) << "3:250+2400";
        QTest::newRow("in the last element") << qint64(0) << "5:900+300";
        QTest::newRow("twice in one element") << qint64(0) << "2:200+300,2:900+700";
        QTest::newRow("in two elements") << qint64(0) << "2:500+600,4:100+800";
        QTest::newRow("study origin later") << qint64(7340) << "2:500+1200";
    }
    void interruptionAsByHand() {
        QFETCH(qint64, origin);
        QFETCH(QString, stops);
        const QList<Stop> list = stopsOf(stops);
        const std::vector<ElementProposal> proposals =
            secondCycle(origin + kElements * kElementMs, list);

        auto byHand = study(origin, kCatalog);
        const int zv = byHand->listIndex(kTimeTypes, QStringLiteral("ZV"));
        QVERIFY(zv >= 0);
        for (const ElementProposal &p : proposals) {
            if (!p.interruption) {
                byHand->point(p.ms);
                continue;
            }
            // "Messung" where the work stops, the time type double-clicked
            // in the list where it resumes.
            byHand->point(p.ms);
            byHand->main.position = p.endMs;
            byHand->we->lbAWClick(WorkElements::lbZART, zv, true);
        }

        auto proposed = study(origin, kCatalog);
        QString error;
        const int taken = StudyProposals::record(*proposed->s, *proposed->engine, proposals,
                                                 CycleAligner::kDefaultMinConfidence, error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(taken, int(proposals.size()));

        QCOMPARE(LastUsedRow(proposed->g1()), 2 * kElements + 2 * int(list.size()));
        QCOMPARE(LastUsedRow(proposed->g3()), int(list.size()));
        QCOMPARE(rows(proposed->g1()), rows(byHand->g1()));
        QCOMPARE(rows(proposed->g3()), rows(byHand->g3()));
        QCOMPARE(proposed->engine->markerTitle(), byHand->engine->markerTitle());
        // Every point of the second cycle in cycle 2, the interruptions'
        // intervals of the catalog's first interruption type, as long as
        // the stops.
        for (int r = kElements + 1; r <= LastUsedRow(proposed->g1()); ++r)
            QCOMPARE(proposed->cell(proposed->g1(), r, "AA_ZY"), QStringLiteral("2"));
        for (int i = 0; i < list.size(); ++i) {
            QCOMPARE(proposed->cell(proposed->g3(), i + 1, "ZART"), QStringLiteral("ZV"));
            QCOMPARE(proposed->cell(proposed->g3(), i + 1, "AANR"),
                     QString::number(list[i].element));
            QCOMPARE(proposed->cell(proposed->g3(), i + 1, "M_DAUER"),
                     QString::number(list[i].length));
        }
        // The next point by hand after the cycle: the first element of the
        // third cycle in both.
        byHand->point(origin + 60000);
        proposed->point(origin + 60000);
        QCOMPARE(rows(proposed->g1()), rows(byHand->g1()));
        QCOMPARE(proposed->cell(proposed->g1(), LastUsedRow(proposed->g1()), "AA_ZY"),
                 QStringLiteral("3"));
    }

    // The interruption time type: the first item of the catalog's visible
    // pages whose code does not begin with "T" (either case), cut at its
    // remark; none: the interruption is not recorded, the points before it
    // are, and the message says why.
    void timeType_data() {
        QTest::addColumn<QString>("catalog");
        QTest::addColumn<QString>("expected");
        QTest::newRow("interruptions on a later page") << kCatalog << "ZV Verteilzeit";
        QTest::newRow("only activities")
            << QStringLiteral("[1 Tätigkeit]\r\nTB Tätigkeit\r\ntw warten\r\n") << "";
        QTest::newRow("only on a hidden page")
            << QStringLiteral("[1 Tätigkeit]\r\nTB Tätigkeit\r\n\r\n[_9 Alt]\r\nS Störung\r\n")
            << "";
        QTest::newRow("no catalog") << QString() << "";
    }
    void timeType() {
        QFETCH(QString, catalog);
        QFETCH(QString, expected);
        auto f = study(0, catalog);
        QCOMPARE(StudyProposals::interruptionTimeType(*f->s), expected);
        const std::vector<ElementProposal> proposals =
            secondCycle(kElements * kElementMs, stopsOf(QStringLiteral("2:300+500")));
        QString error;
        const int taken = StudyProposals::record(*f->s, *f->engine, proposals, 0, error);
        if (!expected.isEmpty()) {
            QVERIFY2(error.isEmpty(), qPrintable(error));
            QCOMPARE(taken, int(proposals.size()));
            QCOMPARE(f->cell(f->g3(), 1, "ZART"), CatalogItemPart(expected, 0));
            return;
        }
        QCOMPARE(taken, 1);
        QVERIFY2(error.contains(QStringLiteral("Zeitart")), qPrintable(error));
        QCOMPARE(LastUsedRow(f->g1()), kElements + 1);
        QCOMPARE(LastUsedRow(f->g3()), 0);
    }

    // Proposals that are no new point (at or before the last one, or an
    // interruption that resumes before it begins) are not recorded, with
    // the player paused too, where "Messung" would move the selected point
    // instead: the recorded points stay as they were.
    void noNewPoint_data() {
        QTest::addColumn<bool>("interruption");
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<qint64>("endMs");
        QTest::newRow("end at the last point") << false << qint64(5000) << qint64(0);
        QTest::newRow("end before the last point") << false << qint64(4200) << qint64(0);
        QTest::newRow("interruption beginning at the last point")
            << true << qint64(5000) << qint64(5600);
        QTest::newRow("interruption resuming before its start")
            << true << qint64(5400) << qint64(5300);
    }
    void noNewPoint() {
        QFETCH(bool, interruption);
        QFETCH(qint64, ms);
        QFETCH(qint64, endMs);
        auto f = study(0, kCatalog);
        f->main.paused = true;
        const QList<QStringList> before = rows(f->g1());
        ElementProposal p;
        p.cycle = 2;
        p.element = 1;
        p.ms = ms;
        p.endMs = endMs;
        p.interruption = interruption;
        p.confidence = 1;
        QString error;
        QCOMPARE(StudyProposals::record(*f->s, *f->engine, {p}, 0, error), 0);
        QVERIFY(!error.isEmpty());
        QCOMPARE(rows(f->g1()), before);
        QCOMPARE(LastUsedRow(f->g3()), 0);
    }
};

QTEST_GUILESS_MAIN(TestStudyProposals)
#include "test_study_proposals.moc"
