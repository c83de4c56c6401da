// The page "Störungen - Prozesszeit" without widgets: a begin and an end
// marked in the running video give a duration, which is recorded as a
// disturbance interval or, scaled by the time degree, put into the current
// work element as its process time. Also the time degree itself (kept in the
// study's header) and the layout of the recording page for the kind of
// study.
#pragma once

#include <QObject>
#include <QString>
#include <QtGlobal>

class RecordingEngine;
class StudySession;

class Disturbances : public QObject {
    Q_OBJECT
public:
    // Which parts of the recording page are shown for the kind of study.
    struct Layout {
        bool cyclic = true;            // the radio button ticked
        bool recordingPage = true;     // "Zeit-Analyse" shown: the rest applies
        bool workers = false;          // pnMA, the worker buttons
        bool directDial = false;       // pnDI
        bool enterStop = false;        // "Enter+Stop"
        bool elementLimit = false;     // "AA-Grenze"
        bool nonCyclicOptions = false; // pnNZ: "ZA+Stop", "PLZ+Stop"
        QString splitCaption;          // "Splitten" / "Gleichzeitig"
    };
    static constexpr int kMinDegree = 60;
    static constexpr int kMaxDegree = 200;
    static constexpr int kDefaultDegree = 100;

    Disturbances(StudySession &xSession, RecordingEngine &xEngine, QObject *parent = nullptr);

    // P = D x degree / 100, rounded to whole milliseconds (ties to even).
    static qint64 processTime(qint64 xDuration, int xDegree);

    // "Beginn", "Ende": the current position minus the study time origin.
    void agbST1Click();
    void agbST2Click();
    // "Störung": the interval from begin to end as a disturbance; false when
    // it overlaps the interval before it.
    bool agbST3Click();
    // "Prozesszeit" into the current work element; true when a cell changed.
    bool agbST4Click();

    qint64 intervalBegin() const { return m_begin; }
    qint64 intervalEnd() const { return m_end; }
    qint64 duration() const { return m_end - m_begin; }
    qint64 processTime() const { return processTime(duration(), timeDegree()); }

    // The time degree in percent ("Zeitgrad", header key DOD_LG).
    int timeDegree() const;
    // A change of the spin edit: stored in the header at once.
    void setTimeDegree(int xDegree);

    // Button captions: title, line break, value.
    QString beginCaption() const { return m_beginCaption; }
    QString endCaption() const { return m_endCaption; }
    QString disturbanceCaption() const { return m_disturbanceCaption; }
    QString processCaption() const { return m_processCaption; }
    QString degreeCaption() const;
    QString unitCaption() const;

    // The recording page for the kind of study: the column titles of the
    // measured values, the direction marker reset, and what to show.
    Layout SetPGM();
    // The same for a window that records nothing (no engine to show the
    // markers): the marker title is written into the grid directly.
    static Layout layoutFor(StudySession &xSession);

signals:
    void captionsChanged();

private:
    QString msg(const char *xKey) const;
    QString caption(const char *xKey, const QString &xValue) const;
    bool confirmCell(int xRow, const QString &xField, const QString &xText);

    StudySession &m_session;
    RecordingEngine &m_engine;
    qint64 m_begin = 0;
    qint64 m_end = 0;
    QString m_beginCaption;
    QString m_endCaption;
    QString m_disturbanceCaption;
    QString m_processCaption;
};
