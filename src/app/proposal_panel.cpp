/*
 * Proposes the measuring points of further cycles from the study's video and keeps them in step
 * with what the analyst records. The flow is fixed: propose starts a SignatureJob,
 * analysisFinished aligns cycles on a worker thread, and a queued call hands the result to the
 * panel's thread, after which studyChanged follows every undo-stack change. The open proposals in
 * m_open are restored from m_history when an undo returns to an earlier last point. publish writes
 * the state to the buttons, menu actions, label, status line, timeline and the workbench's open
 * proposal. m_generation marks alignment results that arrive after a clear, a new start or
 * destruction, which are dropped.
 */
#include "app/proposal_panel.h"

#include "analysis/region_store.h"
#include "analysis/signature_cache.h"
#include "analysis/signature_job.h"
#include "analysis/study_proposals.h"
#include "app/region_overlay.h"
#include "app/timeline.h"
#include "common/program_parameters.h"
#include "common/user_dialogs.h"
#include "study/main_window_link.h"
#include "study/point_recorder.h"
#include "study/study_session.h"
#include "workbench/workbench.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QUndoStack>

#include <algorithm>
#include <cmath>
#include <limits>

// Both are program parameters of the study session: the confidence is stored as a whole percent,
// the cycle count as a number where 0 stands for every cycle.
const char *const ProposalPanel::kMinConfidenceKey = "Vorschlag_Konfidenz";
const char *const ProposalPanel::kCyclesKey = "Vorschlag_Zyklen";

ProposalPanel::ProposalPanel(Workbench &xBench, Timeline *xTimeline, QObject *parent)
    : QObject(parent), m_bench(xBench), m_timeline(xTimeline), m_job(new SignatureJob(this)) {
    // The job's share runs from 0 to 1 and the bar from 0 to 1000, so 0.4567 shows as 457.
    connect(m_job, &SignatureJob::progress, this, [this](double xShare) {
        if (m_progress) m_progress->setValue(int(std::lround(xShare * 1000)));
    });
    connect(m_job, &SignatureJob::finished, this, &ProposalPanel::analysisFinished);
    // Every edit, undo and redo: the proposals follow the recorded points.
    connect(&m_bench.undoStack(), &QUndoStack::indexChanged, this, &ProposalPanel::studyChanged);
    // The note about taken proposals lasts until the next undo-stack change; it is republished
    // only when there was one.
    connect(&m_bench.undoStack(), &QUndoStack::indexChanged, this, [this] {
        if (m_note.isEmpty()) return;
        m_note.clear();
        publish();
    });
    // Another study: its video is another, and so are its cycles.
    connect(&m_bench.session(), &StudySession::studyOpened, this, [this] {
        // The job is cancelled and picking stopped before clear, so no result or region of the old
        // video reaches the new study.
        m_job->cancel();
        if (m_overlay) m_overlay->stopPicking();
        clear();
    });
}

// The workbench's open proposal is cleared, and raising m_generation makes a result still queued
// be ignored; the thread captures this, so it is joined before the panel goes.
ProposalPanel::~ProposalPanel() {
    m_bench.setOpenProposal(std::nullopt);
    m_job->cancel();
    ++m_generation;
    joinAlignment();
}

void ProposalPanel::joinAlignment() {
    // Assigning a new thread to a joinable std::thread would call std::terminate, so every start
    // joins the previous one first.
    if (m_align.joinable()) m_align.join();
}

bool ProposalPanel::running() const {
    // Busy through both stages: while the job reads the video and while the thread aligns.
    return m_job->running() || m_aligning;
}

bool ProposalPanel::fromCache() const {
    return m_job->fromCache();
}

double ProposalPanel::minConfidence() const {
    const int percent = m_bench.session().parameters().intValue(
        QLatin1String(kMinConfidenceKey),
        int(std::lround(CycleAligner::kDefaultMinConfidence * 100)));
    // Out-of-range stored values are clamped: 150 reads as 1.0, -5 as 0.0.
    return std::clamp(percent, 0, 100) / 100.0;
}

void ProposalPanel::setMinConfidence(double xConfidence) {
    // Rounded to whole percent: 0.834 is stored as 83.
    const int percent = int(std::lround(std::clamp(xConfidence, 0.0, 1.0) * 100));
    m_bench.session().parameters().setValue(QLatin1String(kMinConfidenceKey), percent);
    // The spin box is set only when it differs; when the call comes from the spin box itself its
    // value already matches, so there is no second round.
    if (m_confidence && m_confidence->value() != percent) m_confidence->setValue(percent);
    publish();
}

int ProposalPanel::cyclesAsked() const {
    // A negative stored count reads as 0, all cycles.
    return std::max(0, m_bench.session().parameters().intValue(QLatin1String(kCyclesKey), 0));
}

void ProposalPanel::setCyclesAsked(int xCycles) {
    xCycles = std::max(0, xCycles);
    m_bench.session().parameters().setValue(QLatin1String(kCyclesKey), xCycles);
    if (m_cycles && m_cycles->value() != xCycles) m_cycles->setValue(xCycles);
}

// ---- Commands -------------------------------------------------------------------------------

void ProposalPanel::addCommands(QMenu *xMenu, QWidget *xOwner) {
    // Each action is owned by xOwner and kept in m_actions; publish enables them and skips any
    // that were deleted meanwhile.
    xMenu->addSeparator();
    const auto add = [&](const char *xName, const QString &xText, const QKeySequence &xKey,
                         void (ProposalPanel::*xSlot)()) {
        auto *a = new QAction(xText, xOwner);
        a->setObjectName(QLatin1String(xName));
        if (!xKey.isEmpty()) a->setShortcut(xKey);
        connect(a, &QAction::triggered, this, xSlot);
        xMenu->addAction(a);
        m_actions << a;
    };
    add("Vorschlaege1", QStringLiteral("Vorschläge"), QKeySequence(Qt::Key_F7),
        &ProposalPanel::propose);
    add("NaechsterVorschlag1", QStringLiteral("Nächster Vorschlag"), QKeySequence(Qt::Key_F8),
        &ProposalPanel::nextProposal);
    add("VorherigerVorschlag1", QStringLiteral("Vorheriger Vorschlag"),
        QKeySequence(Qt::SHIFT | Qt::Key_F8), &ProposalPanel::previousProposal);
    add("AlleUebernehmen1", QStringLiteral("Alle übernehmen"), QKeySequence(),
        &ProposalPanel::acceptAll);
    add("UnterbrechungBestaetigen1", QStringLiteral("Unterbrechung bestätigen"),
        QKeySequence(Qt::Key_F9), &ProposalPanel::confirmInterruption);
    // Sets the new actions' enabled state at once.
    publish();
}

// Every member made here may still be null before this runs, which is why each use elsewhere
// checks it.
QWidget *ProposalPanel::makeRow(QWidget *xParent) {
    auto *row = new QWidget(xParent);
    row->setObjectName(QStringLiteral("pnVorschlaege"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    const auto button = [row](const char *xName, const QString &xText, const QString &xHint) {
        auto *b = new QPushButton(xText, row);
        b->setObjectName(QLatin1String(xName));
        b->setToolTip(xHint);
        b->setAutoDefault(false);
        // Tab focus only: a click on the button leaves keyboard focus where it was.
        b->setFocusPolicy(Qt::TabFocus);
        return b;
    };
    m_propose = button("agbVorschlaege", QStringLiteral("Vorschläge"),
                       QStringLiteral("Messpunkte der weiteren Zyklen im Video suchen (F7)"));
    m_regionButton = button("agbBereich", QStringLiteral("Bereich"),
                            QStringLiteral("Nur einen Bereich des Bildes analysieren: ein Rechteck "
                                           "über dem Video aufziehen; ein zweiter Klick hebt "
                                           "den Bereich auf"));
    m_regionButton->setCheckable(true);
    m_progress = new QProgressBar(row);
    m_progress->setObjectName(QStringLiteral("pbVorschlaege"));
    // Matches the 0-to-1000 scaling of the progress signal; publish switches it to 0..0 while
    // aligning.
    m_progress->setRange(0, 1000);
    m_progress->setTextVisible(false);
    m_progress->setMaximumWidth(160);
    m_cancel = button("agbVorschlaegeAbbrechen", QStringLiteral("Abbrechen"),
                      QStringLiteral("Die Analyse des Videos abbrechen"));
    m_accept = button("agbAlleUebernehmen", QStringLiteral("Alle übernehmen"),
                      QStringLiteral("Alle Vorschläge ab der Mindestkonfidenz als Messpunkte "
                                     "aufnehmen (ein Schritt zum Rückgängigmachen)"));
    m_confidence = new QSpinBox(row);
    m_confidence->setObjectName(QStringLiteral("seVorschlagKonfidenz"));
    m_confidence->setRange(0, 100);
    m_confidence->setSuffix(QStringLiteral(" %"));
    m_confidence->setPrefix(inLanguage(QStringLiteral("ab ")));
    m_confidence->setToolTip(QStringLiteral("Mindestkonfidenz zum Übernehmen"));
    // The values are set before the signals are connected below, so filling them in writes nothing
    // back to the parameters.
    m_confidence->setValue(int(std::lround(minConfidence() * 100)));
    m_cycles = new QSpinBox(row);
    m_cycles->setObjectName(QStringLiteral("seVorschlagZyklen"));
    m_cycles->setRange(0, 9999);
    m_cycles->setSuffix(inLanguage(QStringLiteral(" Zyklen")));
    // 0 asks for every cycle the video holds.
    m_cycles->setSpecialValueText(inLanguage(QStringLiteral("alle Zyklen")));
    m_cycles->setToolTip(
        QStringLiteral("Wie viele Zyklen vorgeschlagen werden (alle: bis zum Ende des Videos)"));
    m_cycles->setValue(cyclesAsked());
    m_label = new QLabel(row);
    m_label->setObjectName(QStringLiteral("lbVorschlaege"));
    layout->addWidget(m_propose);
    layout->addWidget(m_regionButton);
    layout->addWidget(m_cycles);
    layout->addWidget(m_progress);
    layout->addWidget(m_cancel);
    layout->addWidget(m_accept);
    layout->addWidget(m_confidence);
    layout->addStretch(1);
    // What the analysis found is a message: it goes to the window's status
    // line, where a long text squeezes no button of the row.
    if (auto *window = qobject_cast<QMainWindow *>(xParent ? xParent->window() : nullptr))
        window->statusBar()->addWidget(m_label, 1);
    else
        layout->addWidget(m_label, 1);
    connect(m_propose, &QPushButton::clicked, this, &ProposalPanel::propose);
    connect(m_regionButton, &QPushButton::clicked, this, &ProposalPanel::chooseRegion);
    connect(m_cancel, &QPushButton::clicked, this, &ProposalPanel::cancel);
    connect(m_accept, &QPushButton::clicked, this, &ProposalPanel::acceptAll);
    // The spin box gives whole percent; 75 becomes 0.75.
    connect(m_confidence, &QSpinBox::valueChanged, this,
            [this](int xPercent) { setMinConfidence(xPercent / 100.0); });
    connect(m_cycles, &QSpinBox::valueChanged, this, &ProposalPanel::setCyclesAsked);
    publish();
    return row;
}

QString ProposalPanel::inLanguage(const QString &xText) const {
    return m_bench.session().dialogs().tr(xText);
}

void ProposalPanel::refuse(const QString &xWhy) {
    // The reason stays as the row's state and is also shown as a message.
    m_state = xWhy;
    publish();
    m_bench.session().dialogs().message(xWhy);
}

void ProposalPanel::status(const QString &xText) {
    // The note on what was not kept rides once with the next status text, as "text – note", or
    // alone when the text is empty, and is then dropped.
    QString text = xText;
    if (!m_notKept.isEmpty()) {
        text = text.isEmpty() ? m_notKept : text + QStringLiteral(" – ") + m_notKept;
        m_notKept.clear();
    }
    m_bench.session().dialogs().status(text);
}

void ProposalPanel::propose() {
    // A second call while the job or the alignment runs does nothing.
    if (running()) return;
    StudySession &s = m_bench.session();
    const QString why = StudyProposals::checkStudy(s);
    if (!why.isEmpty()) {
        clear();
        refuse(why);
        return;
    }
    clear(inLanguage(QStringLiteral("Video wird analysiert …")));
    // Remembered so that analysisFinished can tell whether the study changed its video meanwhile.
    m_videoFile = s.videoFile();
    if (m_progress) m_progress->setValue(0);
    m_job->start(m_videoFile);
    publish();
}

void ProposalPanel::cancel() {
    // While aligning there is no job to cancel: clear raises m_generation, so the thread's result
    // is dropped when it arrives; the thread itself runs to its end and is joined at the next
    // start or on destruction.
    if (m_aligning) {
        clear(inLanguage(QStringLiteral("Analyse abgebrochen: keine Vorschläge.")));
        return;
    }
    if (!running()) return;
    // The job then reports finished with the outcome Cancelled, handled in analysisFinished.
    m_job->cancel();
}

void ProposalPanel::analysisFinished() {
    // Any outcome other than Done or Cancelled is refused with the job's message, or a generic one
    // when it gave none.
    const SignatureExtraction::Result &r = m_job->result();
    if (r.outcome == SignatureExtraction::Outcome::Cancelled) {
        clear(inLanguage(QStringLiteral("Analyse abgebrochen: keine Vorschläge.")));
        return;
    }
    if (r.outcome != SignatureExtraction::Outcome::Done) {
        const QString why = r.message;
        clear();
        refuse(why.isEmpty() ? QStringLiteral("Das Video kann nicht gelesen werden.") : why);
        return;
    }
    // Said once per panel: m_toldNotKept is set here and not reset in this code.
    if (!m_toldNotKept && !m_job->notKept().isEmpty()) {
        m_toldNotKept = true;
        m_notKept = inLanguage(m_job->notKept());
    }
    StudySession &s = m_bench.session();
    // The study may have changed its video while the analysis ran.
    if (s.videoFile() != m_videoFile) {
        clear(inLanguage(
            QStringLiteral("Das Video der Zeitaufnahme hat gewechselt: keine Vorschläge.")));
        return;
    }
    // The signatures become shared and const, so the thread, the queued result and the panel use
    // one set without copying.
    auto sig = std::make_shared<const VideoSignatures>(m_job->takeSignatures());
    StudyProposals::Recorded recorded;
    QString error;
    if (!StudyProposals::readRecorded(s, *sig, recorded, error)) {
        clear();
        refuse(error);
        // refuse shows a message, not the status, so the note on what was not kept is sent on its
        // own.
        if (!m_notKept.isEmpty()) status(QString());
        return;
    }
    // Aligning a long video takes a while: the window stays responsive.
    joinAlignment();
    m_aligning = true;
    // Captured by the thread; a clear or a newer start raises m_generation and the result is then
    // ignored.
    const int generation = ++m_generation;
    m_state = inLanguage(QStringLiteral("Vorschläge werden gesucht …"));
    const int cycles = cyclesAsked();
    const QRectF region = this->region();
    // The thread works on copies and shared pointers only; it reaches the panel solely through the
    // queued call below, which runs on the panel's thread.
    m_align = std::thread([this, sig, recorded, generation, cycles, region] {
        auto aligner = std::make_shared<CycleAligner>(*sig, recorded.references, region);
        auto open = std::make_shared<std::vector<ElementProposal>>(
            aligner->align(recorded.lastFrame, recorded.lastCycle, recorded.lastElement, cycles));
        QMetaObject::invokeMethod(
            this,
            [this, sig, aligner, open, recorded, generation, cycles] {
                // A result from a cleared or replaced run is dropped without touching the panel.
                if (generation != m_generation) return;
                // The thread has posted this call as its last step, so the join only waits for it
                // to return.
                joinAlignment();
                m_aligning = false;
                m_aligner.reset();
                m_sig = sig;
                m_aligner = aligner;
                m_history.clear();
                m_remembered.clear();
                m_key = Key(recorded.lastFrame, recorded.lastCycle, recorded.lastElement);
                // The aligned proposals replace the old ones; the cycle cap follows, e.g. first
                // proposal in cycle 7 with 3 cycles asked gives 9, summed in qint64 and kept at
                // most INT_MAX; 0 asked leaves no cap.
                m_open = std::move(*open);
                // Asked for N cycles: the one of the first proposal and the
                // N - 1 after it, however the points are corrected later.
                m_lastCycle = cycles > 0 && !m_open.empty()
                                  ? int(std::min<qint64>(std::numeric_limits<int>::max(),
                                                         qint64(m_open.front().cycle) + cycles - 1))
                                  : std::numeric_limits<int>::max();
                publish();
                // Points recorded meanwhile: the proposals go on from them.
                studyChanged();
                // The video window's status line too: "Vorschläge" may come
                // from its menu.
                m_statusSent = m_state;
                status(m_state);
            },
            Qt::QueuedConnection);
    });
    // Shows the busy state: progress bar without share, cancel button, disabled commands.
    publish();
}

void ProposalPanel::clear(const QString &xState) {
    // m_generation is raised only while aligning, so a pending result is dropped; the key (-1, 0,
    // 0) means no last point, which offerFirst treats as nothing to offer.
    if (m_aligning) {
        ++m_generation;
        m_aligning = false;
    }
    m_aligner.reset();
    m_sig.reset();
    m_open.clear();
    m_lastCycle = std::numeric_limits<int>::max();
    m_history.clear();
    m_remembered.clear();
    m_key = Key(-1, 0, 0);
    m_confirmed.clear();
    m_confirmedCycles.clear();
    m_state = xState;
    publish();
}

void ProposalPanel::remember() {
    // Keys form a first-in, first-out list of at most kRemembered entries; a key seen before keeps
    // its place and only its proposals are overwritten.
    if (!m_history.contains(m_key)) {
        m_remembered.push_back(m_key);
        // A long session would keep a list for every point recorded: the
        // last states are the ones an undo returns to.
        if (m_remembered.size() > kRemembered) {
            m_history.erase(m_remembered.front());
            m_remembered.pop_front();
        }
    }
    m_history[m_key] = m_open;
}

// The recorded points changed (an edit, an undo, a redo): the proposals go on
// from the last point as it is now.
void ProposalPanel::studyChanged() {
    // Without an aligner there are no proposals to follow.
    if (!m_aligner) return;
    StudySession &s = m_bench.session();
    if (s.videoFile() != m_videoFile) {
        clear();
        return;
    }
    StudyProposals::Recorded recorded;
    QString error;
    if (!StudyProposals::readRecorded(s, *m_sig, recorded, error)) {
        // No complete cycle any more: nothing to propose until there is one.
        remember();
        m_key = Key(-1, 0, 0);
        m_open.clear();
        publish();
        return;
    }
    const Key key(recorded.lastFrame, recorded.lastCycle, recorded.lastElement);
    // The same last point as before: the proposals stand.
    if (key == m_key) return;
    remember();
    m_key = key;
    if (const auto known = m_history.find(key); known != m_history.end()) {
        // An undo or redo back to a point seen before gets the proposals as they were when that
        // point was left.
        m_open = known->second;
    } else if (StudyProposals::endsInInterruption(s)) {
        // The element goes on after the interruption: its end and what
        // follows stand as proposed (what lies before the point goes below).
        std::erase_if(m_open, [&](const ElementProposal &p) {
            return p.frame <= recorded.lastFrame || p.cycle > m_lastCycle;
        });
    } else {
        // When the new last point is a proposal's element and cycle, the proposals are realigned
        // from that proposal at the frame actually recorded; otherwise they are aligned afresh
        // from the point.
        const auto recordedHere =
            std::find_if(m_open.begin(), m_open.end(), [&](const ElementProposal &p) {
                return !p.interruption && p.cycle == recorded.lastCycle &&
                       p.element == recorded.lastElement;
            });
        if (recordedHere != m_open.end())
            m_open =
                m_aligner->realign(m_open, int(recordedHere - m_open.begin()), recorded.lastFrame);
        else
            m_open = m_aligner->align(recorded.lastFrame, recorded.lastCycle, recorded.lastElement);
        // Points are recorded in time order: what lies before the last one
        // can no longer be recorded.
        std::erase_if(m_open, [&](const ElementProposal &p) {
            return p.frame <= recorded.lastFrame || p.cycle > m_lastCycle;
        });
    }
    publish();
}

void ProposalPanel::publish() {
    // The state text is rebuilt only when not busy; while busy it keeps what propose and
    // analysisFinished set.
    const bool busy = running();
    const bool open = !m_open.empty();
    if (!busy && open) {
        // Counted against the current parameter, so a change of the minimum confidence recounts at
        // once.
        const auto sure =
            std::count_if(m_open.begin(), m_open.end(), [&](const ElementProposal &p) {
                return p.confidence >= minConfidence();
            });
        m_state = inLanguage(QStringLiteral("%1 Vorschläge, %2 davon ab der Mindestkonfidenz"))
                      .arg(m_open.size())
                      .arg(sure);
        const auto unconfirmed =
            std::count_if(m_open.begin(), m_open.end(), [&](const ElementProposal &p) {
                return p.interruption && !confirmed(p);
            });
        if (unconfirmed > 0)
            m_state += QStringLiteral("; ") +
                       inLanguage(QStringLiteral("%1 Unterbrechungen zu bestätigen (F9)"))
                           .arg(unconfirmed);
    } else if (!busy && m_aligner) {
        m_state = inLanguage(QStringLiteral("Keine offenen Vorschläge: nach dem letzten Messpunkt "
                                            "findet sich im Video kein weiterer Zyklus."));
    }
    if (m_propose) m_propose->setEnabled(!busy);
    if (m_progress) {
        m_progress->setVisible(busy);
        // Aligning has no share to show: the bar only says it works.
        m_progress->setRange(0, m_aligning ? 0 : 1000);
    }
    if (m_cancel) m_cancel->setVisible(busy);
    if (m_accept) m_accept->setEnabled(!busy && open);
    // The note, while there is one, precedes the state: "3 Vorschläge übernommen – …".
    const QString said = m_note.isEmpty() ? m_state : m_note + QStringLiteral(" – ") + m_state;
    if (m_label) m_label->setText(said);
    // The video window's status line, once it shows what was found, follows
    // what holds now.
    if (!m_statusSent.isEmpty() && m_statusSent != said) {
        m_statusSent = said;
        m_bench.session().dialogs().status(said);
    }
    offerFirst();
    for (const QPointer<QAction> &a : std::as_const(m_actions)) {
        if (!a) continue;
        // "Vorschläge" needs only an idle panel; every other command also needs open proposals.
        a->setEnabled(a->objectName() == QLatin1String("Vorschlaege1") ? !busy : !busy && open);
    }
    if (m_timeline) {
        QVector<Timeline::Proposal> ticks;
        ticks.reserve(qsizetype(m_open.size()));
        // Times go to the timeline relative to the study's origin.
        const qint64 origin = m_bench.session().studyOrigin();
        for (const ElementProposal &p : m_open)
            ticks.push_back({p.ms - origin, p.confidence, p.element, p.cycle, p.interruption,
                             p.endMs - origin, p.interruption && confirmed(p)});
        m_timeline->setProposals(std::move(ticks));
    }
    publishRegion();
    emit changed();
}

// ---- Reviewing ------------------------------------------------------------------------------

void ProposalPanel::jumpTo(int xIndex) {
    // The player is paused before seeking; xIndex must lie within m_open.
    MainWindowLink &main = m_bench.session().mainWindow();
    if (main.IsPlaying()) main.btnPause();
    main.SetFramePosM(m_open[size_t(xIndex)].ms);
}

void ProposalPanel::nextProposal() {
    if (m_open.empty()) return;
    const qint64 at = m_bench.session().mainWindow().mediaPosition();
    // The first proposal in list order whose time lies after the player's position; none leaves
    // the player where it is.
    const auto it = std::find_if(m_open.begin(), m_open.end(),
                                 [at](const ElementProposal &p) { return p.ms > at; });
    if (it != m_open.end()) jumpTo(int(it - m_open.begin()));
}

void ProposalPanel::previousProposal() {
    if (m_open.empty()) return;
    const qint64 at = m_bench.session().mainWindow().mediaPosition();
    const auto it = std::find_if(m_open.rbegin(), m_open.rend(),
                                 [at](const ElementProposal &p) { return p.ms < at; });
    // Reverse to forward index: with 5 proposals the last one, rbegin, gives 5 - 0 - 1 = 4.
    if (it != m_open.rend()) jumpTo(int(m_open.rend() - it) - 1);
}

// "Messung" and Enter between the last point and the second proposal record
// the first one as its element and cycle, wherever the work-element
// selection stands (where the analyst nudged the player), or begin it when
// it is a confirmed interruption. An interruption not confirmed stays out of
// a point set by hand: the point ends the element it falls in.
void ProposalPanel::offerFirst() {
    const int lastFrame = std::get<0>(m_key);
    size_t first = 0;
    // Unconfirmed interruptions at the front are skipped: the first offered is the first ordinary
    // proposal or a confirmed interruption.
    while (first < m_open.size() && m_open[first].interruption && !confirmed(m_open[first]))
        ++first;
    if (running() || !m_aligner || !m_sig || lastFrame < 0 || first == m_open.size()) {
        m_bench.setOpenProposal(std::nullopt);
        return;
    }
    const ElementProposal &p = m_open[first];
    Workbench::OpenProposal offer;
    // The offer lies between the last recorded frame's time and the next proposal's time.
    offer.after = m_sig->frameMs[size_t(lastFrame)];
    if (first + 1 < m_open.size()) offer.before = m_open[first + 1].ms;
    offer.element = p.element;
    offer.cycle = p.cycle;
    if (p.interruption) {
        // Begun by the point, ended where the work resumes.
        offer.before = std::min(offer.before, p.endMs);
        StudySession &s = m_bench.session();
        const QString type = StudyProposals::interruptionTimeType(s);
        // Without an interruption time type the offer carries a refusal instead of the point that
        // resumes the work.
        if (type.isEmpty())
            offer.refusal = StudyProposals::noInterruptionType(p);
        else
            offer.resumes = PointRequest::interruptionAt(p.endMs, type, p.element, p.cycle);
    }
    m_bench.setOpenProposal(offer);
}

void ProposalPanel::acceptAll() {
    // Pauses the player, then takes only the leading run of acceptable proposals.
    if (running() || m_open.empty()) return;
    StudySession &s = m_bench.session();
    MainWindowLink &main = s.mainWindow();
    if (main.IsPlaying()) main.btnPause();
    const double least = minConfidence();
    const std::vector<ElementProposal> take = acceptable(least);
    if (take.empty()) {
        // Nothing acceptable: an unconfirmed interruption in the first cycle is shown instead of
        // the message, which gives the minimum in whole percent.
        if (showInterruption()) return;
        s.dialogs().message(
            inLanguage(QStringLiteral("Der nächste Vorschlag liegt unter der "
                                      "Mindestkonfidenz von %1 %: nichts übernommen."))
                .arg(int(std::lround(least * 100))));
        return;
    }
    QString error;
    int taken = 0;
    s.dialogs().busy(true);
    // All points are recorded inside one edit, so one undo takes them back.
    m_bench.edit(
        QStringLiteral("Alle übernehmen"),
        [&] { taken = StudyProposals::record(s, m_bench, take, 0, error); },
        Workbench::Naming::Own);
    s.dialogs().busy(false);
    if (!error.isEmpty()) s.dialogs().message(error);
    // Said until the study changes again (an undo takes them back).
    m_note = inLanguage(QStringLiteral("%1 Vorschläge übernommen")).arg(taken);
    publish();
    // Stopped before an interruption: the analyst is shown it.
    if (error.isEmpty()) showInterruption();
}

// ---- Interruptions --------------------------------------------------------------------------

bool ProposalPanel::confirmed(const ElementProposal &xProposal) const {
    // An interruption is identified by cycle, element and frame, so a realigned one at another
    // frame needs confirming again.
    return m_confirmed.contains({xProposal.cycle, xProposal.element, xProposal.frame});
}

std::vector<ElementProposal> ProposalPanel::acceptable(double xLeast) const {
    std::vector<ElementProposal> take;
    for (const ElementProposal &p : m_open) {
        // A confirmed interruption says the analyst has looked at its cycle.
        const bool sure = p.interruption
                              ? confirmed(p)
                              : p.confidence >= xLeast || m_confirmedCycles.contains(p.cycle);
        // Stops at the first proposal not sure: with a minimum of 0.7, confidences 0.9, 0.8, 0.5,
        // 0.9 give the first two.
        if (!sure) break;
        take.push_back(p);
    }
    return take;
}

bool ProposalPanel::showInterruption() {
    if (m_open.empty()) return false;
    // Only the cycle of the first open proposal is searched.
    const int cycle = m_open.front().cycle;
    const auto it = std::find_if(m_open.begin(), m_open.end(), [&](const ElementProposal &p) {
        return p.cycle == cycle && p.interruption && !confirmed(p);
    });
    if (it == m_open.end()) return false;
    jumpTo(int(it - m_open.begin()));
    m_state = inLanguage(QStringLiteral("Unterbrechung in Zyklus %1, Abschnitt %2: mit F9 "
                                        "bestätigen, dann „Alle übernehmen“"))
                  .arg(it->cycle)
                  .arg(it->element);
    // Written directly rather than through publish, which would overwrite the state with the
    // counts.
    if (m_label) m_label->setText(m_state);
    m_bench.session().dialogs().status(m_state);
    return true;
}

void ProposalPanel::confirmInterruption() {
    if (running()) return;
    // Confirms the first unconfirmed interruption in list order; its whole cycle then counts as
    // sure in acceptable.
    const auto it = std::find_if(m_open.begin(), m_open.end(), [this](const ElementProposal &p) {
        return p.interruption && !confirmed(p);
    });
    UserDialogs &dialogs = m_bench.session().dialogs();
    if (it == m_open.end()) {
        dialogs.status(
            inLanguage(QStringLiteral("Keine vorgeschlagene Unterbrechung zu bestätigen.")));
        return;
    }
    m_confirmed.insert({it->cycle, it->element, it->frame});
    m_confirmedCycles.insert(it->cycle);
    const QString said =
        inLanguage(QStringLiteral("Unterbrechung in Zyklus %1, Abschnitt %2 bestätigt: „Alle "
                                  "übernehmen“ nimmt den Zyklus mit ihr auf."))
            .arg(it->cycle)
            .arg(it->element);
    publish();
    dialogs.status(said);
}

void ProposalPanel::setOpenProposals(std::vector<ElementProposal> xOpen) {
    // Ignored without aligned proposals or while a run is busy.
    if (!m_aligner || running()) return;
    m_open = std::move(xOpen);
    publish();
}

// ---- Region of interest ---------------------------------------------------------------------

void ProposalPanel::attachVideo(QWidget *xView, std::function<QSize()> xPictureSize) {
    // The overlay is made once; a second call or a null view does nothing.
    if (m_overlay || !xView) return;
    m_overlay = new RegionOverlay(xView, std::move(xPictureSize));
    connect(m_overlay, &RegionOverlay::regionDrawn, this, &ProposalPanel::regionDrawn);
    publishRegion();
}

RegionOverlay *ProposalPanel::regionOverlay() const {
    return m_overlay;
}

void ProposalPanel::readRegion() {
    m_regionVideo = m_bench.session().videoFile();
    // With no video there is no region; otherwise the region is loaded under the video's cache
    // key.
    m_region = m_regionVideo.isEmpty() ? QRectF()
                                       : RegionStore::load(SignatureCache::keyOf(m_regionVideo));
}

QRectF ProposalPanel::region() {
    // The region is read again only when the study's video differs from the one it was read for.
    if (m_bench.session().videoFile() != m_regionVideo) readRegion();
    return m_region;
}

void ProposalPanel::publishRegion() {
    const QRectF shown = region();
    const bool picking = m_overlay && m_overlay->picking();
    // The frame while proposals are on (or being found): then it says
    // where they were looked for.
    if (m_overlay) m_overlay->setRegion(shown, m_aligner || running());
    // The button stays checked while a region is set or one is being drawn.
    if (m_regionButton) m_regionButton->setChecked(!shown.isEmpty() || picking);
}

void ProposalPanel::chooseRegion() {
    StudySession &s = m_bench.session();
    // Three cases: a click while drawing stops it, a click with a region set removes it, otherwise
    // drawing starts if the study allows proposals.
    if (m_overlay && m_overlay->picking()) {
        m_overlay->stopPicking();
        publishRegion();
        return;
    }
    if (!region().isEmpty()) {
        // The second click: the whole picture again.
        regionDrawn(QRectF());
        return;
    }
    const QString why = StudyProposals::checkStudy(s);
    if (!why.isEmpty()) {
        publishRegion();
        refuse(why);
        return;
    }
    if (m_overlay) {
        m_overlay->startPicking();
        s.dialogs().status(inLanguage(
            QStringLiteral("Ein Rechteck über dem Video aufziehen: die Vorschläge sehen nur dort "
                           "hin.")));
    }
    publishRegion();
}

void ProposalPanel::regionDrawn(const QRectF &xRegion) {
    StudySession &s = m_bench.session();
    m_regionVideo = s.videoFile();
    // The region is normalised before it is saved; when saving fails it still holds in m_region
    // for this session.
    m_region = RegionStore::normalised(xRegion);
    const bool kept = RegionStore::save(SignatureCache::keyOf(m_regionVideo), m_region);
    if (!kept)
        s.dialogs().status(inLanguage(QStringLiteral(
            "Der Bereich kann im Zwischenspeicher nicht abgelegt werden; er gilt bis zum Ende "
            "der Sitzung.")));
    else if (m_region.isEmpty())
        s.dialogs().status(inLanguage(
            QStringLiteral("Bereich aufgehoben: die Vorschläge sehen wieder das ganze Bild.")));
    else
        s.dialogs().status(
            inLanguage(QStringLiteral("Bereich gesetzt: die Vorschläge sehen nur dort hin.")));
    // Proposals on screen are found again in the new region; the
    // signatures come from the cache.
    if (m_aligner && !running())
        propose();
    else
        publishRegion();
}
