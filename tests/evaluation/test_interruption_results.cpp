// An interruption recorded in the middle of an element counts the same in an
// evaluation before the study has been saved as after: the interval's times
// in HM, by which the consolidation recognises the interruption among the
// measured values, are there as soon as it is recorded.
#include "../study/recording_fixture.h"
#include "temporary_registry.h"

#include "common/numbers.h"
#include "evaluation/result_command.h"
#include "evaluation/study_totals.h"
#include "study/time_type_pointers.h"

class TestInterruptionResults : public QObject {
    Q_OBJECT

    TemporaryRegistry m_registry;

    // The results an evaluation writes: the element times and the header's
    // other times and standard time.
    static QStringList evaluate(RecordingFixture &f) {
        TimeTypePointerTable pointers;
        pointers.load(f.inst->IniDir, f.data->definitionLines());
        ResultCommand command(*f.s, pointers);
        if (!command.gbErgebnisClick()) return {"evaluation failed"};
        QStringList results = f.column(f.aa(), "A_TI");
        for (const char *field : {"SO_SUM", "GTE"})
            results << f.s->recordValue(StudyEvaluation::kHeaderTable, QLatin1String(field));
        return results;
    }

private slots:
    void sameResultsBeforeAndAfterSaving() {
        RecordingFixture f;
        const QString file = f.load(studyDocument(true, 2, 0));
        f.engine->cbAAClick(true);
        f.point(10000); // element 1, cycle 1
        f.point(20000); // element 2
        f.point(26000); // element 1, cycle 2: its first part
        // A distribution time breaks into element 1, which then goes on.
        f.main.position = 32000;
        f.we->lbAWClick(WorkElements::lbZART, f.listIndex(kTimeTypes, "ZV"), true);
        f.point(35000);
        f.point(40000); // element 2, cycle 2
        QCOMPARE(LastUsedRow(f.g3()), 1);

        const QStringList before = evaluate(f);
        QVERIFY(f.s->DatenSpeichern(file));
        const QStringList after = evaluate(f);
        QCOMPARE(before, after);
        // The interruption is counted as one, not as a part of element 1.
        QVERIFY2(StrToFloatAny(before.at(2)) > 0, qPrintable(before.join(' ')));
    }
};

QTEST_GUILESS_MAIN(TestInterruptionResults)
#include "test_interruption_results.moc"
