// The study on a timeline under the video: every measured element occurrence
// as a segment from its start to its measuring point, coloured by its
// element, interruptions and disturbances in their own style, the measuring
// points as ticks and the current position as a cursor. Proposals of
// measuring points not yet recorded show as hollow ticks coloured by their
// confidence, so that they are never taken for recorded points.
//
// A click on a segment positions the video at that point (as a double click
// on the measured row does); dragging a tick moves the measuring point; the
// wheel zooms around the mouse; hovering names the element and its time.
// The ruler along the top (or anywhere with Shift held) scrubs: a press goes
// to the frame under the mouse and dragging follows it.
#pragma once

#include <QColor>
#include <QString>
#include <QVector>
#include <QWidget>

#include <functional>

class QPainter;

class StudySession;
class TimeUnits;

// What the timeline shows, read from the study's tables; times are study
// times in milliseconds (the origin subtracted).
class TimelineModel {
public:
    struct Segment {
        qint64 start = 0;
        qint64 end = 0;  // the measuring point
        int row = 0;     // of the measured grid
        int element = 0; // SAA
        int cycle = 0;   // cycle, or worker of a non-cyclic study
        bool interruption = false;
        bool split = false;
        int colour = -1; // r + 256 g + 65536 b, or -1: the element's own
    };
    struct Interval {
        qint64 begin = 0;
        qint64 end = 0;
        QString type;
    };

    // xColour gives an element's colour (r + 256 g + 65536 b), or -1.
    void rebuild(const StudySession &xSession,
                 const std::function<int(int xElement)> &xColour = {});
    // For tests and benchmarks: segments in time order of their ends.
    void setSegments(QVector<Segment> xSegments) { m_segments = std::move(xSegments); }

    const QVector<Segment> &segments() const { return m_segments; }
    const QVector<Interval> &intervals() const { return m_intervals; }
    // The segment that covers xTime (its start excluded), or -1.
    int segmentAt(qint64 xTime) const;
    // The first segment whose point lies at or after xTime.
    int firstEndingFrom(qint64 xTime) const;
    // The last measuring point or interval end.
    qint64 lastTime() const;

private:
    QVector<Segment> m_segments;
    QVector<Interval> m_intervals;
};

class Timeline : public QWidget {
    Q_OBJECT
public:
    // xSession may be null (a model filled by hand); its tables are read
    // again whenever they change.
    Timeline(StudySession *xSession, TimeUnits *xUnits, QWidget *parent = nullptr);

    const TimelineModel &model();
    // The colour of an element's segments (r + 256 g + 65536 b, -1 for the
    // element's own): its value-add category's.
    void setElementColours(std::function<int(int xElement)> xColour);
    TimelineModel &mutableModel() { return m_model; }
    // A proposed measuring point: study time, confidence in [0, 1], and what
    // it would close (for the hint). A proposed interruption of the element
    // covers the stretch from time to end (its work resumes there), shown as
    // a hatched band; confirmed: the analyst has said it is one.
    struct Proposal {
        qint64 time = 0;
        double confidence = 0;
        int element = 0;
        int cycle = 0;
        bool interruption = false;
        qint64 end = 0;
        bool confirmed = false;
    };
    // The proposals shown (in time order); empty: none.
    void setProposals(QVector<Proposal> xProposals);
    const QVector<Proposal> &proposals() const { return m_proposals; }
    // The colour of a proposal's tick: red for doubtful, through yellow, to
    // green for sure.
    static QColor proposalColour(double xConfidence);
    // The whole length shown when zoomed out: the medium's, at least the
    // last point's.
    void setLength(qint64 xLength);
    // The current position (study time); the view follows it.
    void setCursorTime(qint64 xTime);
    qint64 cursorTime() const { return m_cursor; }
    // The shown span of time.
    void setView(qint64 xFrom, qint64 xTo);
    qint64 viewFrom() const { return m_from; }
    qint64 viewTo() const { return m_to; }
    // Widget x of a time and back.
    int xOf(qint64 xTime) const;
    qint64 timeAt(int xX) const;

    // The height of the ruler along the top.
    static constexpr int kRulerHeight = 8;

    QSize sizeHint() const override { return {400, 26 + kRulerHeight}; }

signals:
    // The user clicked the segment of measured row xRow.
    void segmentClicked(int xRow);
    // The user dragged the point of measured row xRow to xTime.
    void pointDragged(int xRow, qint64 xTime);
    // The user pressed or dragged on the ruler (or with Shift) at xTime.
    void scrubbed(qint64 xTime);
    // A press on the ruler (or with Shift) begins scrubbing, its release
    // ends it.
    void scrubbing(bool xOn);
    // The mouse rests over the ruler at xTime: a press may follow.
    void rulerHovered(qint64 xTime);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool event(QEvent *event) override;

private:
    void markDirty();
    void ensureModel();
    qint64 fullLength() const;
    int tickNear(int xX) const;
    int proposalNear(int xX) const;
    void paintInterruptions(QPainter &xPainter, int xTop, int xHeight) const;
    // The tooltips of a segment and of a proposal's tick, in the window's language.
    QString hint(int xSegment) const;
    QString proposalHint(int xProposal) const;
    QString inLanguage(const QString &xText) const;
    void paintRuler(QPainter &xPainter);
    void scrubTo(int xX);

    StudySession *m_session;
    TimeUnits *m_units;
    TimelineModel m_model;
    QVector<Proposal> m_proposals;
    std::function<int(int)> m_colour;
    bool m_dirty = true;
    qint64 m_length = 0;
    qint64 m_cursor = 0;
    qint64 m_from = 0;
    qint64 m_to = 0; // 0: the whole length
    int m_dragRow = -1;
    int m_pressX = -1;
    int m_dragX = -1;
    bool m_scrubbing = false;
    qint64 m_scrubTime = -1; // the time scrubbed to last
};
