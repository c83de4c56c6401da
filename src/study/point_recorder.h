// Recording a measuring point, as the work-element logic asks for it: a key,
// a click or a list choice that records goes to the one who records points
// for the open study. The workbench does (each point one undoable edit); a
// test that drives the work elements and the engine without a workbench
// hands them the engine itself. Given once by the owner of both.
#pragma once

#include <QString>
#include <QtGlobal>

#include <limits>

// Where and for what a point is recorded. What is left at its default the
// recording engine chooses as "Messung" does: the time from the study clock
// while it runs, else from the player; the element after the last one (or
// the one chosen in the work-element grid); the element's next cycle.
struct PointRequest {
    static constexpr qint64 kNow = std::numeric_limits<qint64>::min();
    qint64 time = kNow; // media position (ms)
    int element = 0;    // the work element the point closes
    int cycle = 0;      // its cycle (cyclic study)
    // A point beyond the last element opens that element with this time
    // type or activity ("ZA+Stop", "PLZ+Stop").
    QString timeType;
    QString activity;
    // Not empty: the point is an interruption of this time type, in a cyclic
    // study whatever page the window shows. It is marked "-" and closes the
    // element's part since the point before it as an interval of that type;
    // the element goes on in the same cycle (the split marker is set).
    QString interruption;

    static PointRequest at(qint64 xTime, int xElement = 0, int xCycle = 0) {
        PointRequest p;
        p.time = xTime;
        p.element = xElement;
        p.cycle = xCycle;
        return p;
    }
    static PointRequest forElement(int xElement) { return at(kNow, xElement); }
    static PointRequest interruptionAt(qint64 xTime, const QString &xTimeType, int xElement = 0,
                                       int xCycle = 0) {
        PointRequest p = at(xTime, xElement, xCycle);
        p.interruption = xTimeType;
        return p;
    }
    static PointRequest openingWith(const QString &xTimeType, const QString &xActivity) {
        PointRequest p;
        p.timeType = xTimeType;
        p.activity = xActivity;
        return p;
    }
};

class PointRecorder {
public:
    // A measuring point; true when one was recorded.
    virtual bool recordPoint(const PointRequest &xPoint) = 0;
    // A time type chosen during a cyclic recording: a code that is not a
    // working time ("T...") records an interruption of that type.
    virtual void recordInterruption(const QString &xItem) = 0;
    // The user chose work element xElement himself (xHow 1 by a click, 2 by
    // number): the next point closes it.
    virtual void elementChosen(int xElement, int xHow) = 0;
    // Whether the study clock or the player runs.
    virtual bool clockRuns() const = 0;

protected:
    ~PointRecorder() = default;
};
