// Proposals of measuring points at the windows: "Vorschläge" analyses the
// study's video in a worker thread (the cached signatures when there are
// any) with a progress bar and "Abbrechen", aligns the cycles not yet
// recorded against the complete ones and shows the proposals on the timeline.
// The analyst walks from proposal to proposal with keys, nudges with the
// usual frame keys and records with "Messung" or Enter as any point is
// recorded; "Alle übernehmen" records every proposal down to a chosen
// confidence as one edit that one undo takes back.
//
// A stretch unlike the recorded cycles comes as a proposed interruption of
// the element it falls in, a hatched band on the timeline. "Alle
// übernehmen" stops before one until the analyst confirms it ("Unterbrechung
// bestätigen", F9); then it records that cycle with its interruption, as
// the recording page records one, and goes on. "Bereich" lets the analyst
// drag the part of the picture to look at over the video; it is kept for
// the video beside its signatures, and a second click clears it.
//
// Proposals are never part of the study: they follow from its recorded
// points. Whenever an edit changes the last recorded point, what follows it
// is aligned again (a corrected proposal realigns the rest; an undo brings
// back what the earlier state proposed).
#pragma once

#include "analysis/cycle_alignment.h"
#include "analysis/video_signatures.h"

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSize>
#include <QString>

#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <thread>
#include <tuple>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QWidget;
class RegionOverlay;
class SignatureJob;
class Timeline;
class Workbench;

class ProposalPanel : public QObject {
    Q_OBJECT
public:
    // The parameter that keeps the minimum confidence of "Alle übernehmen"
    // (in percent).
    static const char *const kMinConfidenceKey; // "Vorschlag_Konfidenz"
    // The parameter that keeps how many cycles are proposed (0: to the
    // video's end).
    static const char *const kCyclesKey; // "Vorschlag_Zyklen"

    // xTimeline (may be null) shows the proposals. The panel tells the
    // workbench which proposal "Messung" and Enter record: xBench must
    // outlive it.
    ProposalPanel(Workbench &xBench, Timeline *xTimeline, QObject *parent = nullptr);
    ~ProposalPanel() override;

    // The commands "Vorschläge", "Nächster Vorschlag", "Vorheriger
    // Vorschlag", "Alle übernehmen" and "Unterbrechung bestätigen" at the
    // end of xMenu, as actions of xOwner, so that their keys work in that
    // window.
    void addCommands(QMenu *xMenu, QWidget *xOwner);
    // The row of the recording page: "Vorschläge", the progress with
    // "Abbrechen", "Alle übernehmen" with its minimum confidence, and what
    // the analysis found. Made once.
    QWidget *makeRow(QWidget *xParent);
    // The video view the region is dragged over and framed on; xPictureSize
    // gives the video's own size (empty while unknown). Once.
    void attachVideo(QWidget *xView, std::function<QSize()> xPictureSize);

    bool running() const;
    // The open proposals, in time order (media times).
    const std::vector<ElementProposal> &proposals() const { return m_open; }
    // The minimum confidence of "Alle übernehmen" in [0, 1].
    double minConfidence() const;
    void setMinConfidence(double xConfidence);
    // How many cycles "Vorschläge" proposes, counted from the cycle of the
    // first proposal (0: until the video ends).
    int cyclesAsked() const;
    void setCyclesAsked(int xCycles);
    // Whether the signatures of the last analysis came from the cache.
    bool fromCache() const;
    // What the last run said (the number of proposals, or why there are none).
    QString stateText() const { return m_state; }
    // The part of the picture the proposals look at (fractions; empty: all),
    // as kept for the study's video.
    QRectF region();
    RegionOverlay *regionOverlay() const;
    // Whether the analyst confirmed the open interruption xProposal.
    bool confirmed(const ElementProposal &xProposal) const;
    // Puts xOpen (in time order, after the last recorded point) in place of
    // the open proposals, for proposals corrected outside the panel; only
    // while proposals are shown.
    void setOpenProposals(std::vector<ElementProposal> xOpen);

public slots:
    void propose();
    void cancel();
    void nextProposal();
    void previousProposal();
    void acceptAll();
    // Confirms the first open interruption not confirmed yet: "Alle
    // übernehmen" then takes it and the rest of its cycle.
    void confirmInterruption();
    // "Bereich": picks a region over the video, or clears the one set.
    void chooseRegion();

signals:
    // The analysis started or ended, or the proposals changed.
    void changed();

private:
    using Key = std::tuple<int, int, int>; // frame, cycle and element of the last point

    void analysisFinished();
    void joinAlignment();
    void remember();
    void studyChanged();
    void clear(const QString &xState = QString());
    void publish();
    // Tells the workbench which proposal a point recorded without an
    // element takes.
    void offerFirst();
    void jumpTo(int xIndex);
    void refuse(const QString &xWhy);
    // What "Alle übernehmen" takes: the open proposals in order down to the
    // first below xLeast or the first interruption not confirmed; the rest
    // of a cycle with a confirmed interruption whatever its confidence.
    std::vector<ElementProposal> acceptable(double xLeast) const;
    // The open interruption not confirmed that stops "Alle übernehmen" in
    // the cycle of the next open proposal: the player goes to it and the
    // status line says how to confirm it. False when there is none.
    bool showInterruption();
    // The stored region of the study's video read again (another video).
    void readRegion();
    void regionDrawn(const QRectF &xRegion);
    // The frame over the video and the state of "Bereich" as they are now.
    void publishRegion();
    // xText in the status line, with the reason the analysis was not kept
    // when that has not been said yet.
    void status(const QString &xText);
    // A text the panel puts in place while it runs, in the program language.
    QString inLanguage(const QString &xText) const;

    Workbench &m_bench;
    QPointer<Timeline> m_timeline;
    SignatureJob *m_job;
    QString m_videoFile;
    // The aligner refers to the signatures: both are shared with the thread
    // that makes them, and replaced together.
    std::shared_ptr<const VideoSignatures> m_sig;
    std::shared_ptr<CycleAligner> m_aligner;
    // The first alignment of a long video runs in a thread of its own; a
    // result of an earlier generation (cancelled, another study) is dropped.
    std::thread m_align;
    bool m_aligning = false;
    int m_generation = 0;
    std::vector<ElementProposal> m_open;
    // The last cycle proposed when the analyst asked for a number of them.
    int m_lastCycle = std::numeric_limits<int>::max();
    Key m_key{-1, 0, 0};
    // What each state of the recorded points proposed: an undo brings its
    // proposals back without aligning again.
    std::map<Key, std::vector<ElementProposal>> m_history;
    std::deque<Key> m_remembered; // the keys of m_history, oldest first
    static constexpr size_t kRemembered = 64;
    QString m_state;
    // Why the analysis could not be kept in the cache: said once in the
    // status line, with the next outcome, and not again while the window runs.
    QString m_notKept;
    bool m_toldNotKept = false;
    // What was just done ("… übernommen"), said until the study changes.
    QString m_note;
    // What the video window's status line was last given (empty: nothing).
    QString m_statusSent;
    // Confirmed interruptions (cycle, element, first frame) and the cycles
    // they fall in, until the next analysis.
    std::set<std::tuple<int, int, int>> m_confirmed;
    std::set<int> m_confirmedCycles;
    QRectF m_region;
    QString m_regionVideo; // the video m_region was read for

    QPointer<QPushButton> m_propose;
    QPointer<QProgressBar> m_progress;
    QPointer<QPushButton> m_cancel;
    QPointer<QPushButton> m_accept;
    QPointer<QSpinBox> m_confidence;
    QPointer<QSpinBox> m_cycles;
    QPointer<QLabel> m_label;
    QPointer<QPushButton> m_regionButton;
    QPointer<RegionOverlay> m_overlay;
    QList<QPointer<QAction>> m_actions;
};
