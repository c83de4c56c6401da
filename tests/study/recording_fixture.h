// A study to record into: the shared study set-up (a temporary installation
// with the shipped definition file, a study document written there and
// loaded by a real StudySession, a main window without a video whose
// position, play and pause state the test sets), the work-element logic, the
// study clock with time sources the test sets, and the recording engine.
#pragma once

#include "study_fixture.h"

#include "common/string_grid.h"
#include "common/time_units.h"
#include "study/data_module.h"
#include "study/definition_store.h"
#include "study/recording_engine.h"
#include "study/study_clock.h"
#include "study/study_session.h"
#include "study/work_elements.h"

#include <QDateTime>
#include <QTest>

#include <memory>

inline const QStringList kTimeTypes = {"TB Tätigkeit beeinflussbar", "TR Rüsten", "TW Warten",
                                       "ZV Verteilzeit"};
inline const QStringList kActivities = {"V1 Schrauben", "V2 Nieten"};

// The text of a study document: header with the study time origin, the kind
// of study, xElements work elements and any further sections.
inline QString studyDocument(bool xCyclic, int xElements, qint64 xOrigin,
                             const QString &xMore = QString()) {
    QString text = QStringLiteral("[DOD]\r\nDOD_P=ZT\r\nDOD_START=%1\r\nDOD_LG=100\r\n\r\n"
                                  "[ZEMKZT00]\r\nPGM_NR\tMEDIA\r\n%2\t\r\n\r\n")
                       .arg(xOrigin)
                       .arg(xCyclic ? 1 : 2);
    if (xElements > 0) {
        text += QStringLiteral("[ZEMKZT10]\r\nAA_NR\tZART\tBESCHR1\r\n");
        for (int e = 1; e <= xElements; ++e)
            text += QStringLiteral("%1\tTB\tSchritt %1\r\n").arg(e);
        text += QStringLiteral("\r\n");
    }
    return text + xMore;
}

class RecordingFixture : public StudyFixture {
public:
    std::unique_ptr<WorkElements> we;
    qint64 ticks = 0;      // the study clock's monotonic time
    QDateTime now;         // the study clock's wall clock
    qint64 guardTicks = 0; // the time the repeat guards see
    std::unique_ptr<StudyClock> clock;
    std::unique_ptr<RecordingEngine> engine;

    RecordingFixture() {
        we = std::make_unique<WorkElements>(*s, [this] { return guardTicks; });
        we->setListBoxItems(WorkElements::lbZART, kTimeTypes);
        we->setListBoxItems(WorkElements::lbVORG, kActivities);
        now = QDateTime(QDate(2024, 5, 6), QTime(9, 30, 0));
        clock = std::make_unique<StudyClock>(
            *s, [this] { return ticks; }, [this] { return now; });
        engine =
            std::make_unique<RecordingEngine>(*s, *we, clock.get(), [this] { return guardTicks; });
        // Without a workbench the engine records what the work elements ask.
        we->setRecorder(engine.get());
    }

    // Writes and loads a study; positions show in seconds, the recording
    // began at 08:00:00.
    QString load(const QString &xText, const QString &xName = "studie.dod") {
        const QString file = loadStudy(xText, xName);
        units.setClockStart(QDateTime(QDate(2024, 5, 6), QTime(8, 0, 0)));
        units.SetEHT(TimeUnits::Sek);
        engine->resetForStudy();
        return file;
    }

    // "Messung" with the player at media position xPos.
    void point(qint64 xPos) {
        main.position = xPos;
        engine->agbStoppClick();
    }

    StringGrid &g1() { return s->StringGrid1; }
    StringGrid &g3() { return s->StringGrid3; }
    StringGrid &aa() { return s->StringGridAA; }
    QStringList points(const QString &xField) { return column(g1(), xField); }
    QString msg(const char *xKey) { return data->messages().GetMsg(QLatin1String(xKey)); }
    int listIndex(const QStringList &xItems, const QString &xCode) {
        for (int i = 0; i < xItems.size(); ++i)
            if (xItems.at(i).startsWith(xCode + ' ')) return i;
        return -1;
    }
};

// "1,2,3" as the text list a grid column gives.
inline QStringList texts(const QString &xCommaList) {
    return xCommaList.isEmpty() ? QStringList() : xCommaList.split(',');
}
