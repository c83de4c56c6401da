/*
 * Builds the timeline's model from the study's measured grid (StringGrid1) and its interval grid
 * (StringGrid3), then draws it and turns mouse input into signals. Changes to the grids only mark
 * the model dirty. ensureModel rebuilds it lazily before painting, pressing, releasing and
 * tooltips. Segments are kept sorted by their end, so firstEndingFrom can binary-search them. The
 * view runs from m_from to m_to, where m_to 0 means the full length, and xOf/timeAt convert
 * between time and pixels. A press on the ruler or with Shift scrubs; a press near a tick can
 * become a drag reported on release; any other release reports the segment clicked.
 */
#include "app/timeline.h"

#include "common/string_grid.h"
#include "common/time_units.h"
#include "common/user_dialogs.h"
#include "study/definition_store.h"
#include "study/study_session.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>
#include <iterator>

namespace {

// Returns the magnitude of the trimmed cell: "-250" and "250" both give 250, while an empty or
// unparsable cell gives 0.
qint64 msOf(const QString &xCell) {
    bool ok = false;
    const qint64 v = xCell.trimmed().toLongLong(&ok);
    // The most negative value has no magnitude of its own in 64 bits.
    return !ok ? 0 : v < 0 ? -std::max(v, -std::numeric_limits<qint64>::max()) : v;
}

// A segment in its category's colour; otherwise neighbouring elements get
// well-told-apart colours.
QColor segmentColour(const TimelineModel::Segment &xSegment) {
    // colour packs r + 256 g + 65536 b with red in the low byte, so 0x0000ff unpacks to pure red.
    if (xSegment.colour >= 0)
        return QColor(xSegment.colour & 0xff, (xSegment.colour >> 8) & 0xff,
                      (xSegment.colour >> 16) & 0xff);
    // The hue steps 67 degrees per element number: elements 1, 2 and 3 get hues 67, 134 and 201.
    return QColor::fromHsv((xSegment.element * 67) % 360, 120, 225);
}

// tickNear and proposalNear start their best distance at kTickReach + 1, so only hits within 4
// pixels count.
constexpr int kTickReach = 4; // pixels either side of a tick that take hold of it

} // namespace

// ---- Model ------------------------------------------------------------------------------

void TimelineModel::rebuild(const StudySession &xSession,
                            const std::function<int(int xElement)> &xColour) {
    auto &session = const_cast<StudySession &>(xSession);
    // Both lists are emptied first, so a study without the needed columns shows nothing instead of
    // stale data.
    m_segments.clear();
    m_intervals.clear();
    const MeasuredColumns &mc = session.store().measuredColumns();
    const StringGrid &g = session.StringGrid1;
    // Segments need both the measuring point (M_FZ) and the element time (M_EZ); without them only
    // intervals are read.
    if (mc.M_FZ >= 0 && mc.M_EZ >= 0) {
        const int last = LastUsedRow(g);
        // last is only an upper bound, because rows without a point are skipped.
        m_segments.reserve(last);
        for (int r = 1; r <= last; ++r) {
            Segment s;
            // Rows whose point reads as 0 are left out, for example empty rows.
            s.end = msOf(g.cell(r, mc.M_FZ));
            if (s.end <= 0) continue;
            // start = point minus element time, floored at 0: a point of 5000 with an element time
            // of 1200 gives 3800..5000, and with 7000 it gives 0..5000.
            s.start = std::max<qint64>(0, s.end - msOf(g.cell(r, mc.M_EZ)));
            s.row = r;
            // Column 1 holds the element number and column 2 the cycle; toInt gives 0 for anything
            // unparsable.
            s.element = g.cell(r, 1).trimmed().toInt();
            s.cycle = g.cell(r, 2).trimmed().toInt();
            // Without a colour callback, colour stays -1 and the element's own hue is used.
            if (xColour) s.colour = xColour(s.element);
            // In the SK column, "-" marks an interruption and "+" a split part; any other mark is
            // neither.
            if (mc.SK >= 0) {
                const QString mark = g.cell(r, mc.SK).trimmed();
                s.interruption = mark == QLatin1String("-");
                s.split = mark == QLatin1String("+");
            }
            m_segments << s;
        }
        // A recording is in time order; one edited out of it is sorted so
        // that lookups by time hold.
        std::stable_sort(m_segments.begin(), m_segments.end(),
                         [](const Segment &a, const Segment &b) { return a.end < b.end; });
    }
    const StringGrid &g3 = session.StringGrid3;
    const DefinitionStore &store = session.store();
    // The interval columns are looked up by name for StringGrid3; the type column is optional.
    const int begin = store.gridColumn(g3.objectName(), QStringLiteral("M_BEGINN"));
    const int end = store.gridColumn(g3.objectName(), QStringLiteral("M_ENDE"));
    const int type = store.gridColumn(g3.objectName(), QStringLiteral("ZART"));
    if (begin >= 0 && end >= 0) {
        const int last = LastUsedRow(g3);
        for (int r = 1; r <= last; ++r) {
            Interval i{msOf(g3.cell(r, begin)), msOf(g3.cell(r, end)),
                       type >= 0 ? g3.cell(r, type).trimmed() : QString()};
            // Intervals of zero or negative length are dropped.
            if (i.end > i.begin) m_intervals << i;
        }
    }
}

// The lower_bound search relies on segments sorted by end. With ends 1000, 2500 and 4000, xTime
// 2500 gives 1, 2501 gives 2, and 5000 gives 3 (the size, meaning none).
int TimelineModel::firstEndingFrom(qint64 xTime) const {
    const auto it = std::lower_bound(m_segments.cbegin(), m_segments.cend(), xTime,
                                     [](const Segment &s, qint64 t) { return s.end < t; });
    return int(it - m_segments.cbegin());
}

int TimelineModel::segmentAt(qint64 xTime) const {
    const int i = firstEndingFrom(xTime);
    if (i >= m_segments.size()) return -1;
    const Segment &s = m_segments.at(i);
    // A segment covers (start, end]. Time 0 is the one exception, counting for a segment that
    // starts at 0. Only the first segment ending at or after xTime is tested, so a gap returns -1:
    // with a segment 1500..2500, time 1200 gives -1.
    return s.start < xTime || (s.start == 0 && xTime == 0) ? i : -1;
}

qint64 TimelineModel::lastTime() const {
    // Segments are sorted, so the last one has the largest end; intervals are unsorted and must be
    // scanned.
    qint64 last = m_segments.isEmpty() ? 0 : m_segments.constLast().end;
    for (const Interval &i : m_intervals)
        last = std::max(last, i.end);
    return last;
}

// ---- Widget -----------------------------------------------------------------------------

Timeline::Timeline(StudySession *xSession, TimeUnits *xUnits, QWidget *parent)
    : QWidget(parent), m_session(xSession), m_units(xUnits) {
    setObjectName(QStringLiteral("Timeline"));
    setMinimumHeight(22);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Tracking delivers moves without a button, which drive the ruler cursor shape and
    // rulerHovered.
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    // Without a session nothing is connected and the model keeps whatever mutableModel was given.
    if (!m_session) return;
    // Whatever changes the measured values, the intervals or the elements'
    // categories shows at the next paint.
    for (StringGrid *grid :
         {&m_session->StringGrid1, &m_session->StringGrid3, &m_session->StringGridAA}) {
        // StringGridAA is watched as well, because the element colours passed to rebuild come from
        // the categories.
        connect(grid, &QAbstractItemModel::dataChanged, this, &Timeline::markDirty);
        connect(grid, &QAbstractItemModel::rowsInserted, this, &Timeline::markDirty);
        connect(grid, &QAbstractItemModel::rowsRemoved, this, &Timeline::markDirty);
        connect(grid, &QAbstractItemModel::modelReset, this, &Timeline::markDirty);
        connect(grid, &QAbstractItemModel::layoutChanged, this, &Timeline::markDirty);
    }
}

void Timeline::setElementColours(std::function<int(int xElement)> xColour) {
    m_colour = std::move(xColour);
    // Colours are baked into the segments at rebuild, so the model must be rebuilt.
    markDirty();
}

// Only flags the model, so a burst of grid changes costs a single rebuild at the next ensureModel.
void Timeline::markDirty() {
    m_dirty = true;
    update();
}

void Timeline::ensureModel() {
    // Without a session the hand-filled model is never overwritten.
    if (!m_dirty || !m_session) return;
    m_dirty = false;
    m_model.rebuild(*m_session, m_colour);
}

const TimelineModel &Timeline::model() {
    ensureModel();
    return m_model;
}

void Timeline::setProposals(QVector<Proposal> xProposals) {
    m_proposals = std::move(xProposals);
    update();
}

QColor Timeline::proposalColour(double xConfidence) {
    // Confidence maps to a hue from 0 (red) through 60 (yellow) to 120 (green); 0.75 gives hue 90,
    // and values outside [0, 1] are clamped.
    return QColor::fromHsv(int(std::lround(120 * std::clamp(xConfidence, 0.0, 1.0))), 230, 255);
}

void Timeline::setLength(qint64 xLength) {
    m_length = std::max<qint64>(0, xLength);
    update();
}

qint64 Timeline::fullLength() const {
    // At least 1000 ms, so an empty study with no medium length still has a span to draw.
    return std::max<qint64>({m_length, m_model.lastTime(), 1000});
}

void Timeline::setView(qint64 xFrom, qint64 xTo) {
    const qint64 full = fullLength();
    // The span is kept between 40 ms and the full length, and the start is moved so the view fits.
    // With a full length of 10000, setView(9000, 12000) becomes 7000..10000. A span as long as the
    // whole stores m_to 0, the zoomed-out state.
    qint64 span = std::clamp<qint64>(xTo - xFrom, 40, full);
    xFrom = std::clamp<qint64>(xFrom, 0, full - span);
    m_from = xFrom;
    m_to = span >= full ? 0 : xFrom + span;
    update();
}

void Timeline::setCursorTime(qint64 xTime) {
    if (xTime == m_cursor) return;
    m_cursor = xTime;
    // Zoomed in, the view follows the cursor during playback.
    if (m_to > 0 && (xTime < m_from || xTime > m_to)) {
        // The cursor is placed a tenth of the span from the left edge: with a span of 5000 and a
        // cursor at 12000, the view becomes 11500..16500.
        const qint64 span = m_to - m_from;
        setView(xTime - span / 10, xTime - span / 10 + span);
    }
    update();
}

int Timeline::xOf(qint64 xTime) const {
    const qint64 to = m_to > 0 ? m_to : fullLength();
    const double scale = double(width()) / double(std::max<qint64>(1, to - m_from));
    // Maps time linearly and floors it: width 500 over 0..10000 puts 2500 at x 125. Times outside
    // the view give x outside the widget.
    return int(std::floor(double(xTime - m_from) * scale));
}

qint64 Timeline::timeAt(int xX) const {
    const qint64 to = m_to > 0 ? m_to : fullLength();
    // The inverse of xOf, rounded to a millisecond: x 125 in that view gives 2500.
    return m_from + qint64(std::llround(double(xX) * double(to - m_from) / std::max(1, width())));
}

// A segment is filled in its element's own colour, so that neighbouring
// elements stay apart at a glance also where all share one value-add
// category; the category's colour runs as a band along its top.
static QColor elementColour(const TimelineModel::Segment &xSegment) {
    TimelineModel::Segment own = xSegment;
    // Clearing colour makes segmentColour fall back to the element's hue.
    own.colour = -1;
    return segmentColour(own);
}

static void paintSegment(QPainter &xPainter, const QRect &xBox,
                         const TimelineModel::Segment &xSegment) {
    xPainter.fillRect(xBox, elementColour(xSegment));
    if (xSegment.colour < 0) return;
    // The category band takes a quarter of the box height, but at least 3 pixels: a box 20 high
    // gets a band of 5.
    const int band = std::max(3, xBox.height() / 4);
    xPainter.fillRect(QRect(xBox.left(), xBox.top(), xBox.width(), band), segmentColour(xSegment));
}

void Timeline::paintEvent(QPaintEvent *) {
    // The model is rebuilt before painting, so the paint reads fresh segments.
    ensureModel();
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, QColor(0x30, 0x30, 0x30));
    paintRuler(p);
    const QVector<TimelineModel::Segment> &segs = m_model.segments();
    const int top = kRulerHeight + 2, height = r.height() - top - 3;
    const qint64 to = m_to > 0 ? m_to : fullLength();

    // first..last are the segments whose point lies in the view, plus the one ending just after
    // it, which is partly visible. last is capped because firstEndingFrom can return the size.
    const int first = m_model.firstEndingFrom(m_from);
    const int last = std::min<int>(m_model.firstEndingFrom(to), int(segs.size()) - 1);
    const int visible = last - first + 1;
    // When there are more segments than pixels, one rectangle per segment would overdraw.
    if (visible > width()) {
        // More segments than pixels: each pixel column shows the segment
        // that covers its middle, neighbouring columns of one segment as
        // one rectangle.
        int runStart = 0, runSegment = -2;
        // Draws the finished run from runStart up to x. The -2 start value and the -1 for gaps
        // draw nothing, and interruptions are plain grey here.
        const auto flush = [&](int x) {
            if (runSegment >= 0) {
                const TimelineModel::Segment &s = segs.at(runSegment);
                const QRect run(runStart, top, x - runStart, height);
                if (s.interruption)
                    p.fillRect(run, QColor(0x80, 0x80, 0x80));
                else
                    paintSegment(p, run, s);
            }
        };
        for (int x = 0; x < width(); ++x) {
            // Samples the middle of each pixel column. At 20 ms per pixel, x 3 asks for 60 + 10 =
            // 70.
            const int seg = m_model.segmentAt(timeAt(x) + (to - m_from) / (2 * width()));
            if (seg != runSegment) {
                flush(x);
                runStart = x;
                runSegment = seg;
            }
        }
        // The last run ends at the right edge.
        flush(width());
    } else {
        for (int i = std::max(0, first); i <= last; ++i) {
            const TimelineModel::Segment &s = segs.at(i);
            // Every segment gets at least one pixel, even when it is shorter than a pixel.
            const int x0 = xOf(s.start), x1 = std::max(xOf(s.end), x0 + 1);
            const QRect box(x0, top, x1 - x0, height);
            if (s.interruption) {
                p.fillRect(box, QBrush(QColor(0xa0, 0xa0, 0xa0), Qt::BDiagPattern));
            } else {
                paintSegment(p, box, s);
                // The element number is drawn only where there are more than 18 pixels to hold it.
                if (box.width() > 18) {
                    p.setPen(QColor(0x20, 0x20, 0x20));
                    p.drawText(box.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                               QString::number(s.element));
                }
            }
        }
        // The measuring points; a split part's point is drawn short.
        if (visible * 3 < width()) {
            // Ticks are drawn only when there are on average at least three pixels per segment.
            p.setPen(QPen(Qt::white, 1));
            for (int i = std::max(0, first); i <= last; ++i) {
                const int x = xOf(segs.at(i).end);
                // A split part's tick runs from mid-height down; all others run full height.
                p.drawLine(x, segs.at(i).split ? top + height / 2 : top, x, top + height);
            }
        }
    }
    // Disturbances as a band along the bottom.
    for (const TimelineModel::Interval &i : m_model.intervals()) {
        // Intervals partly in view are drawn, and x values outside the widget are clipped by the
        // painter.
        if (i.end < m_from || i.begin > to) continue;
        const int x0 = xOf(i.begin), x1 = std::max(xOf(i.end), x0 + 1);
        p.fillRect(QRect(x0, r.height() - 5, x1 - x0, 4), QColor(0xe0, 0x40, 0x40));
    }
    // Proposals: hollow ticks in their confidence's colour above the band
    // of disturbances, told apart from the white lines of recorded points.
    if (!m_proposals.isEmpty()) {
        // Needs the proposals in time order to skip those before the view.
        const auto begin =
            std::lower_bound(m_proposals.cbegin(), m_proposals.cend(), m_from,
                             [](const Proposal &xP, qint64 xTime) { return xP.time < xTime; });
        p.setBrush(Qt::NoBrush);
        int lastX = -10;
        // Interruption bands are painted before the ticks, so the ticks lie over them. Every
        // proposal is checked there, including bands that begin before m_from.
        paintInterruptions(p, top, height);
        for (auto it = begin; it != m_proposals.cend() && it->time <= to; ++it) {
            if (it->interruption) continue;
            const int x = xOf(it->time);
            // lastX starts at -10, so the first tick is always drawn; later ticks within one pixel
            // of the last drawn are skipped.
            if (x - lastX < 2) continue; // more proposals than pixels
            lastX = x;
            p.setPen(QPen(proposalColour(it->confidence), 1));
            p.drawRect(x - 2, top, 4, height - 3);
        }
    }
    // The dashed line appears only once the drag has actually moved (m_dragX set).
    if (m_dragRow >= 0 && m_dragX >= 0) {
        p.setPen(QPen(QColor(0xff, 0xd0, 0x40), 2, Qt::DashLine));
        p.drawLine(m_dragX, 0, m_dragX, r.height());
    }
    // The cursor is drawn last, so it stays on top of everything.
    const int cx = xOf(m_cursor);
    p.setPen(QPen(QColor(0xff, 0x30, 0x30), 2));
    p.drawLine(cx, 0, cx, r.height());
}

// Ticks at a round interval, at least 40 pixels apart, whole seconds on a
// longer mark.
void Timeline::paintRuler(QPainter &xPainter) {
    xPainter.fillRect(QRect(0, 0, width(), kRulerHeight), QColor(0x48, 0x48, 0x48));
    const qint64 to = m_to > 0 ? m_to : fullLength();
    const double msPerPixel = double(std::max<qint64>(1, to - m_from)) / std::max(1, width());
    // The first step that gives at least 40 pixels between ticks wins. At 100 ms per pixel, 5000
    // ms is the first to reach 50 pixels; if none reaches 40, the last, an hour, is used.
    static constexpr qint64 kSteps[] = {40,     100,    200,    500,     1000,
                                        2000,   5000,   10000,  30000,   60000,
                                        120000, 300000, 600000, 1800000, 3600000};
    qint64 step = kSteps[std::size(kSteps) - 1];
    for (const qint64 s : kSteps)
        if (double(s) / msPerPixel >= 40) {
            step = s;
            break;
        }
    xPainter.setPen(QColor(0xa0, 0xa0, 0xa0));
    // Starts at the multiple of step at or below m_from and skips it when it lies before the view.
    for (qint64 t = (m_from / step) * step; t <= to; t += step) {
        if (t < m_from) continue;
        const int x = xOf(t);
        // Ticks on whole seconds run the full ruler height; all others run from halfway down.
        xPainter.drawLine(x, t % 1000 == 0 ? 1 : kRulerHeight / 2, x, kRulerHeight - 1);
    }
}

void Timeline::scrubTo(int xX) {
    const qint64 time =
        std::clamp<qint64>(timeAt(std::clamp(xX, 0, std::max(0, width() - 1))), 0, fullLength());
    // Only a change of time is signalled; the press resets m_scrubTime to -1, so the first call
    // always emits.
    if (time == m_scrubTime) return;
    m_scrubTime = time;
    emit scrubbed(time);
}

int Timeline::tickNear(int xX) const {
    const QVector<TimelineModel::Segment> &segs = m_model.segments();
    int best = -1, bestDistance = kTickReach + 1;
    // The search starts at the first point at or right of x - 4 and stops at the first one right
    // of x + 4. The nearest wins and ties go to the earlier point: for ticks at 98 and 103 and a
    // press at 100, 98 wins.
    const int i = m_model.firstEndingFrom(timeAt(xX - kTickReach));
    for (int k = i; k < segs.size(); ++k) {
        const int d = std::abs(xOf(segs.at(k).end) - xX);
        if (xOf(segs.at(k).end) > xX + kTickReach) break;
        if (d < bestDistance) {
            best = k;
            bestDistance = d;
        }
    }
    return best;
}

// Proposed interruptions: a band hatched in the confidence's colour over
// the stretch, framed, under the ticks; a confirmed one framed in white.
void Timeline::paintInterruptions(QPainter &xPainter, int xTop, int xHeight) const {
    const qint64 to = m_to > 0 ? m_to : fullLength();
    for (const Proposal &pr : m_proposals) {
        // Interruption proposals are drawn only when they overlap the view.
        if (!pr.interruption || pr.end < m_from || pr.time > to) continue;
        // At least 2 pixels wide, so a short interruption stays visible.
        const int x0 = xOf(pr.time), x1 = std::max(xOf(pr.end), x0 + 2);
        const QRect band(x0, xTop, x1 - x0, xHeight - 3);
        const QColor colour = proposalColour(pr.confidence);
        // A dark fill first hides the segments beneath, so the hatching reads clearly.
        xPainter.fillRect(band, QColor(0x30, 0x30, 0x30));
        xPainter.fillRect(band, QBrush(colour, Qt::BDiagPattern));
        xPainter.setBrush(Qt::NoBrush);
        xPainter.setPen(QPen(pr.confirmed ? QColor(Qt::white) : colour, 1));
        // The frame is shrunk by one pixel so it lies inside the band.
        xPainter.drawRect(band.adjusted(0, 0, -1, -1));
    }
}

int Timeline::proposalNear(int xX) const {
    int best = -1, bestDistance = kTickReach + 1;
    for (int i = 0; i < m_proposals.size(); ++i) {
        const Proposal &pr = m_proposals.at(i);
        // Anywhere over an interruption's band names it.
        if (pr.interruption && xOf(pr.time) <= xX && xX <= xOf(pr.end)) return i;
        const int d = std::abs(xOf(pr.time) - xX);
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

void Timeline::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    ensureModel();
    const int x = int(event->position().x());
    // The ruler, or Shift anywhere, starts scrubbing instead of a click or drag.
    if (event->position().y() < kRulerHeight || (event->modifiers() & Qt::ShiftModifier)) {
        m_scrubbing = true;
        m_scrubTime = -1;
        emit scrubbing(true);
        scrubTo(x);
        return;
    }
    // m_pressX sets the 2-pixel threshold before a drag starts. m_dragRow is the measured row of
    // the tick near the press (-1 for none), and m_dragX stays -1 until the mouse moves.
    m_pressX = x;
    const int tick = tickNear(x);
    m_dragRow = tick >= 0 ? m_model.segments().at(tick).row : -1;
    m_dragX = -1;
}

void Timeline::mouseMoveEvent(QMouseEvent *event) {
    if (m_scrubbing) {
        // While scrubbing, moves are followed only with the left button held.
        if (event->buttons() & Qt::LeftButton) scrubTo(int(event->position().x()));
        return;
    }
    const bool overRuler = event->position().y() < kRulerHeight;
    setCursor(overRuler ? Qt::SizeHorCursor : Qt::ArrowCursor);
    // Hover times are reported only without buttons, ahead of a possible press.
    if (overRuler && event->buttons() == Qt::NoButton)
        emit rulerHovered(std::clamp<qint64>(timeAt(int(event->position().x())), 0, fullLength()));
    if (m_dragRow >= 0 && (event->buttons() & Qt::LeftButton)) {
        const int x = int(event->position().x());
        // A drag begins after 2 pixels of movement; once begun, it follows every move, even back
        // near the press.
        if (std::abs(x - m_pressX) >= 2 || m_dragX >= 0) {
            m_dragX = x;
            update();
        }
    }
}

void Timeline::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    const int x = int(event->position().x());
    if (m_scrubbing) {
        m_scrubbing = false;
        scrubTo(x);
        emit scrubbing(false);
        return;
    }
    // The row is copied before the drag state is reset and repainted away.
    const int row = m_dragRow;
    const bool dragged = row >= 0 && m_dragX >= 0;
    m_dragRow = -1;
    m_dragX = -1;
    update();
    if (dragged) {
        // The time is floored at 1 ms, because rebuild drops rows whose point is 0.
        emit pointDragged(row, std::max<qint64>(1, timeAt(x)));
        return;
    }
    ensureModel();
    // A press near a tick that never moved ends here as a plain click.
    const int seg = m_model.segmentAt(timeAt(x));
    if (seg >= 0) emit segmentClicked(m_model.segments().at(seg).row);
}

void Timeline::wheelEvent(QWheelEvent *event) {
    // One notch is 120 units; smaller deltas divide to 0 and are ignored.
    const int steps = event->angleDelta().y() / 120;
    if (steps == 0) return;
    const qint64 at = timeAt(int(event->position().x()));
    const qint64 to = m_to > 0 ? m_to : fullLength();
    // Each notch forward zooms in by 1.25 around the time under the mouse. For the view 0..10000
    // at 5000, one notch gives 1000..9000, and setView then clamps the result.
    const double factor = std::pow(1.25, -steps);
    const qint64 from = at - qint64(double(at - m_from) * factor);
    setView(from, from + qint64(double(to - m_from) * factor));
    event->accept();
}

QString Timeline::inLanguage(const QString &xText) const {
    // Without a session the text stays in the source language.
    return m_session ? m_session->dialogs().tr(xText) : xText;
}

QString Timeline::hint(int xSegment) const {
    const TimelineModel::Segment &s = m_model.segments().at(xSegment);
    // A non-cyclic study names the worker ("MA") where a cyclic one names the cycle.
    QString text = inLanguage(QStringLiteral("Ablaufabschnitt %1, %2 %3"))
                       .arg(s.element)
                       .arg(inLanguage(m_session && !m_session->isCyclic()
                                           ? QStringLiteral("MA")
                                           : QStringLiteral("Zyklus")))
                       .arg(s.cycle);
    if (m_units) {
        const int unit = m_units->currentUnit();
        // The element time end - start is shown in the unit currently chosen.
        text += u'\n' + inLanguage(QStringLiteral("Ez %1 %2"))
                             .arg(m_units->DurationText(TimeUnits::MSec, unit, s.end - s.start),
                                  TimeUnits::unitName(unit));
    }
    if (s.interruption) text += u'\n' + inLanguage(QStringLiteral("Unterbrechung"));
    return text;
}

QString Timeline::proposalHint(int xProposal) const {
    const Proposal &p = m_proposals.at(xProposal);
    // Line by line: each line is a text of the language file.
    if (p.interruption)
        return inLanguage(QStringLiteral("Vorschlag: Unterbrechung in Ablaufabschnitt %1, Zyklus %2"))
                   .arg(p.element)
                   .arg(p.cycle) +
               u'\n' +
               inLanguage(p.confirmed ? QStringLiteral("bestätigt")
                                      : QStringLiteral("F9 bestätigt sie"));
    // Confidence is shown as a rounded percentage: 0.874 gives 87.
    return inLanguage(QStringLiteral("Vorschlag: Ablaufabschnitt %1, Zyklus %2"))
               .arg(p.element)
               .arg(p.cycle) +
           u'\n' +
           inLanguage(QStringLiteral("Konfidenz %1 %")).arg(int(std::lround(p.confidence * 100)));
}

bool Timeline::event(QEvent *event) {
    if (event->type() == QEvent::ToolTip) {
        ensureModel();
        auto *help = static_cast<QHelpEvent *>(event);
        // Proposals are checked before segments, so a proposal tick over a segment shows the
        // proposal's hint.
        const int proposal = proposalNear(help->pos().x());
        if (proposal >= 0) {
            QToolTip::showText(help->globalPos(), proposalHint(proposal), this);
            return true;
        }
        const int seg = m_model.segmentAt(timeAt(help->pos().x()));
        if (seg >= 0)
            QToolTip::showText(help->globalPos(), hint(seg), this);
        else
            QToolTip::hideText();
        // The event counts as handled whether or not a tip is shown, so a stale tip is hidden.
        return true;
    }
    return QWidget::event(event);
}
