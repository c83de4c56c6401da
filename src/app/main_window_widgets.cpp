#include "app/main_window.h"

#include "widgets/app_context.h"
#include "app/data_window.h"
#include "app/glyph_icons.h"
#include "app/timeline.h"
#include "common/string_grid.h"
#include "common/time_units.h"
#include "player/video_view.h"
#include "study/recording_engine.h"
#include "study/study_session.h"
#include "workbench/workbench.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QSlider>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

// The window's widgets, named as the window names them: the video area with
// its picture, file strip and clock panel, the timeline, the track row and
// the button row, the status strip and the two timers.

namespace {

// The track bar's style: a left press on the groove sets the handle there
// (as media players do) rather than paging towards the mouse.
class TrackStyle : public QProxyStyle {
public:
    explicit TrackStyle(QObject *xOwner) { setParent(xOwner); }
    int styleHint(StyleHint xHint, const QStyleOption *xOption, const QWidget *xWidget,
                  QStyleHintReturn *xReturn) const override {
        if (xHint == SH_Slider_AbsoluteSetButtons) return Qt::LeftButton;
        return QProxyStyle::styleHint(xHint, xOption, xWidget, xReturn);
    }
};

QToolButton *toolButton(QWidget *xParent, const char *xName, Glyph xGlyph, const QString &xHint) {
    auto *b = new QToolButton(xParent);
    b->setObjectName(QLatin1String(xName));
    b->setIcon(glyphIcon(xGlyph));
    b->setIconSize(QSize(20, 20));
    b->setAutoRaise(true);
    b->setToolTip(xHint);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QLabel *panel(QWidget *xParent, const char *xName, Qt::Alignment xAlign) {
    auto *l = new QLabel(xParent);
    l->setObjectName(QLatin1String(xName));
    l->setAlignment(xAlign | Qt::AlignVCenter);
    return l;
}

} // namespace

void TZIZIVUDIZF::buildWidgets() {
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("pnMain"));
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The video area: its own caption shows while nothing covers it.
    pnVideo_Anz_Main = new QFrame(central);
    pnVideo_Anz_Main->setObjectName(QStringLiteral("pnVideo_Anz_Main"));
    pnVideo_Anz_Main->setFrameShape(QFrame::StyledPanel);
    pnVideo_Anz_Main->setMinimumSize(160, 120);
    pnVideo_Anz_Main->installEventFilter(this);
    // The video area holds the keyboard focus, so that the playback keys
    // (Space, arrows, Home, End ...) reach the window's commands; a click
    // on the video brings the focus back here.
    pnVideo_Anz_Main->setFocusPolicy(Qt::StrongFocus);
    m_areaCaption = new QLabel(QStringLiteral("ZiziVudiz"), pnVideo_Anz_Main);
    m_areaCaption->setObjectName(QStringLiteral("pnVideo_Anz_MainCaption"));
    m_areaCaption->setAlignment(Qt::AlignCenter);
    QFont big = m_areaCaption->font();
    big.setPointSize(24);
    big.setBold(true);
    m_areaCaption->setFont(big);
    m_areaCaption->setStyleSheet(QStringLiteral("color: #0000ff;"));

    VlcPlayer = new VideoView(m_player, pnVideo_Anz_Main, m_ctx.renderer);
    VlcPlayer->setObjectName(QStringLiteral("VlcPlayer"));
    VlcPlayer->hide();
    VlcPlayer->installEventFilter(this);
    pnVideo_Anz_Main->setAutoFillBackground(true);
    Image1 = new QLabel(pnVideo_Anz_Main);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setScaledContents(true);
    Image1->hide();
    pnDatei = new QLabel(pnVideo_Anz_Main);
    pnDatei->setObjectName(QStringLiteral("pnDatei"));
    pnDatei->setFixedHeight(25);
    pnDatei->hide();

    pnZeit = new QFrame(pnVideo_Anz_Main);
    pnZeit->setObjectName(QStringLiteral("pnZeit"));
    pnZeit->setFixedSize(300, 90);
    pnZeit->setFrameShape(QFrame::Box);
    pnZeit->setStyleSheet(
        QStringLiteral("#pnZeit { background: #ffff80; border: 1px solid #a0a040; }"
                       " QLabel { color: #202020; }"));
    auto *clockLayout = new QVBoxLayout(pnZeit);
    clockLayout->setContentsMargins(4, 4, 4, 4);
    clockLayout->setSpacing(0);
    pnZeitu = panel(pnZeit, "pnZeitu", Qt::AlignHCenter);
    QFont clockFont = pnZeitu->font();
    clockFont.setPointSize(clockFont.pointSize() + 10);
    clockFont.setBold(true);
    pnZeitu->setFont(clockFont);
    pnZeitEF = panel(pnZeit, "pnZeitEF", Qt::AlignHCenter);
    QFont efFont = pnZeitEF->font();
    efFont.setPointSize(efFont.pointSize() + 2);
    pnZeitEF->setFont(efFont);
    clockLayout->addWidget(pnZeitu, 3);
    clockLayout->addWidget(pnZeitEF, 2);
    column->addWidget(pnVideo_Anz_Main, 1);

    // Footer: the track row and the button row.
    auto *footer = new QWidget(central);
    footer->setObjectName(QStringLiteral("pnFooter"));
    footer->setFixedHeight(60);
    auto *rows = new QVBoxLayout(footer);
    rows->setContentsMargins(2, 2, 2, 2);
    rows->setSpacing(2);

    auto *trackRow = new QHBoxLayout;
    trackRow->setSpacing(2);
    TrackBar1 = new QSlider(Qt::Horizontal, footer);
    TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
    // One position per millisecond of the video's own length (set when it
    // is known); a press on the groove puts the handle under the mouse.
    TrackBar1->setRange(0, 0);
    TrackBar1->setFocusPolicy(Qt::NoFocus);
    TrackBar1->setStyle(new TrackStyle(TrackBar1));
    connect(TrackBar1, &QSlider::sliderPressed, this, &TZIZIVUDIZF::TrackBar1MouseDown);
    connect(TrackBar1, &QSlider::sliderReleased, this,
            [this] { m_bench->playback().setScrubbing(false); });
    // Every move of the handle by the user, dragged or paged, not those
    // that follow the video.
    connect(TrackBar1, &QSlider::actionTriggered, this,
            [this] { TrackBar1MouseMove(TrackBar1->sliderPosition()); });
    trackRow->addWidget(TrackBar1, 1);

    auto *toolBar1 = new QWidget(footer);
    toolBar1->setObjectName(QStringLiteral("ToolBar1"));
    auto *tb1 = new QHBoxLayout(toolBar1);
    tb1->setContentsMargins(0, 0, 0, 0);
    tb1->setSpacing(0);
    tbPlayNext = toolButton(toolBar1, "tbPlayNext", Glyph::PlayNext,
                            QStringLiteral("Widergabe bis zum nächsten Meßpunkt"));
    tbFoto = toolButton(toolBar1, "tbFoto", Glyph::Photo,
                        QStringLiteral("Foto speichern / Rechte Mousetaste Fotos anzeigen"));
    tbMute = toolButton(toolBar1, "tbMute", Glyph::SoundOff,
                        QStringLiteral("Lautstärke (rechte Mouse-Taste -> Stärke)"));
    tbMute->setCheckable(true);
    tbMute->installEventFilter(this);
    tbOpen = toolButton(toolBar1, "tbOpen", Glyph::Open, QStringLiteral("Video öffnen"));
    tbDat = toolButton(toolBar1, "tbDat", Glyph::Data,
                       QStringLiteral("Daten-Fenster  öffnen oder schließen"));
    tbDat->setCheckable(true);
    for (QToolButton *b : {tbPlayNext, tbFoto, tbMute, tbOpen, tbDat})
        tb1->addWidget(b);
    trackRow->addWidget(toolBar1);

    edPos = new QLineEdit(footer);
    edPos->setObjectName(QStringLiteral("edPos"));
    edPos->setFixedWidth(52);
    edPos->setToolTip(QStringLiteral("Positioniere auf..  mit DoppelClick"));
    // The field takes the keys only while the user types into it (after a
    // click or Ctrl+G); Enter or Escape hand them back to the video.
    edPos->setFocusPolicy(Qt::ClickFocus);
    edPos->installEventFilter(this);
    connect(edPos, &QLineEdit::returnPressed, this, &TZIZIVUDIZF::edPosDblClick);
    // While a position is typed, the player starts decoding there.
    connect(edPos, &QLineEdit::textEdited, this,
            [this](const QString &xText) { m_bench->playback().prefetchEntry(xText); });
    trackRow->addWidget(edPos);
    rows->addLayout(trackRow);

    auto *buttonRow = new QHBoxLayout;
    buttonRow->setSpacing(2);
    auto *toolBar3 = new QWidget(footer);
    toolBar3->setObjectName(QStringLiteral("ToolBar3"));
    auto *tb3 = new QHBoxLayout(toolBar3);
    tb3->setContentsMargins(0, 0, 0, 0);
    tb3->setSpacing(0);
    tbPlay = toolButton(toolBar3, "tbPlay", Glyph::Play, QStringLiteral("Start"));
    tbPause = toolButton(toolBar3, "tbPause", Glyph::Pause, QStringLiteral("Pause"));
    tbPause->hide();
    tbMv = toolButton(toolBar3, "tbMv", Glyph::PrevPoint,
                      QStringLiteral("Vorheriger Messpunkt / Beginn"));
    tbEv = toolButton(toolBar3, "tbEv", Glyph::PrevUnit, QStringLiteral("Vorherige Zeiteinheit"));
    tbBv = toolButton(toolBar3, "tbBv", Glyph::PrevFrame, QStringLiteral("Vorheriges Bild"));
    tbStop = toolButton(toolBar3, "tbStop", Glyph::Stop, QStringLiteral("Beenden"));
    tbBn = toolButton(toolBar3, "tbBn", Glyph::NextFrame, QStringLiteral("Nächstes Bild"));
    tbEn = toolButton(toolBar3, "tbEn", Glyph::NextUnit, QStringLiteral("Nächste Zeiteinheit"));
    tbMn =
        toolButton(toolBar3, "tbMn", Glyph::NextPoint, QStringLiteral("Nächster Messpunkt / Ende"));
    auto separator = [&] {
        auto *line = new QFrame(toolBar3);
        line->setFrameShape(QFrame::VLine);
        line->setFrameShadow(QFrame::Sunken);
        line->setFixedWidth(8);
        return line;
    };
    for (QToolButton *b : {tbPlay, tbPause, tbMv, tbEv, tbBv})
        tb3->addWidget(b);
    tb3->addWidget(separator());
    tb3->addWidget(tbStop);
    tb3->addWidget(separator());
    for (QToolButton *b : {tbBn, tbEn, tbMn})
        tb3->addWidget(b);
    buttonRow->addWidget(toolBar3);
    buttonRow->addStretch(1);

    auto *pnAnz = new QFrame(footer);
    pnAnz->setObjectName(QStringLiteral("pnAnz"));
    pnAnz->setMinimumWidth(160);
    pnAnz->setFrameShape(QFrame::StyledPanel);
    auto *anz = new QHBoxLayout(pnAnz);
    anz->setContentsMargins(2, 0, 2, 0);
    anz->setSpacing(1);
    bnRate = new QToolButton(pnAnz);
    bnRate->setObjectName(QStringLiteral("bnRate"));
    bnRate->setText(QStringLiteral("100"));
    bnRate->setToolTip(QStringLiteral("Aktuelle Wiedergabegeschwindigkeit"));
    bnRate->setFocusPolicy(Qt::NoFocus);
    pnLen = panel(pnAnz, "pnLen", Qt::AlignRight);
    pnLenF = panel(pnAnz, "pnLenF", Qt::AlignLeft);
    const QString lenHint =
        QStringLiteral("Mit Doppelclick auf letzte Fortschrittszeit positionieren");
    for (QLabel *l : {pnLen, pnLenF}) {
        l->setToolTip(lenHint);
        l->installEventFilter(this);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    pnLen->setMinimumWidth(44);
    pnLenF->setMinimumWidth(50);
    bnEHT = new QToolButton(pnAnz);
    bnEHT->setObjectName(QStringLiteral("bnEHT"));
    bnEHT->setToolTip(QStringLiteral("Zeiteinheit"));
    bnEHT->setFocusPolicy(Qt::NoFocus);
    anz->addWidget(bnRate);
    anz->addWidget(pnLen, 1);
    anz->addWidget(pnLenF, 1);
    anz->addWidget(bnEHT);
    buttonRow->addWidget(pnAnz);
    rows->addLayout(buttonRow);
    column->addWidget(footer);
    setCentralWidget(central);

    // The status strip: the shown file; a click brings the video back.
    StatusPanel1 = new QLabel(this);
    StatusPanel1->setObjectName(QStringLiteral("StatusPanel1"));
    StatusPanel1->installEventFilter(this);
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    statusBar()->setFixedHeight(23);
    statusBar()->setSizeGripEnabled(true);
    statusBar()->addWidget(StatusPanel1, 1);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(67);
    connect(Timer1, &QTimer::timeout, this, &TZIZIVUDIZF::Timer1Timer);
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(1000);
    connect(Timer2, &QTimer::timeout, this, &TZIZIVUDIZF::Timer2Timer);

    connect(tbBv, &QToolButton::clicked, this, &TZIZIVUDIZF::tbBvClick);
    connect(tbBn, &QToolButton::clicked, this, &TZIZIVUDIZF::tbBnClick);
    connect(tbOpen, &QToolButton::clicked, this, &TZIZIVUDIZF::tbOpenxClick);
    connect(tbDat, &QToolButton::clicked, this, &TZIZIVUDIZF::tbDatxClick);
    connect(tbMute, &QToolButton::clicked, this, &TZIZIVUDIZF::EinAus1Click);
    connect(bnRate, &QToolButton::clicked, this, &TZIZIVUDIZF::bnRateClick);
    connect(bnEHT, &QToolButton::clicked, this, &TZIZIVUDIZF::bnEHTClick);
    // Snapshots are saved and shown by their own part of the window.
    tbFoto->setEnabled(false);
}

// The study on a timeline between the video and the controls.
void TZIZIVUDIZF::buildTimeline() {
    m_timeline = new Timeline(&m_bench->session(), &m_ctx.units(), centralWidget());
    m_timeline->setFixedHeight(m_timeline->sizeHint().height());
    m_timeline->setToolTip(QString());
    if (auto *column = qobject_cast<QVBoxLayout *>(centralWidget()->layout()))
        column->insertWidget(1, m_timeline);
    m_timeline->setVisible(tbStop->isVisibleTo(this));
    // The ruler scrubs as the track bar does (in study time).
    connect(m_timeline, &Timeline::scrubbed, this, [this](qint64 xTime) {
        m_bench->playback().trackMoved(xTime + m_ctx.units().studyOrigin());
    });
    connect(m_timeline, &Timeline::scrubbing, this,
            [this](bool xOn) { m_bench->playback().setScrubbing(xOn); });
    connect(m_timeline, &Timeline::rulerHovered, this, [this](qint64 xTime) {
        m_bench->playback().prefetch(xTime + m_ctx.units().studyOrigin());
    });
    // A click on a point positions the player there, as a double click on
    // its row does.
    connect(m_timeline, &Timeline::segmentClicked, this, [this](int xRow) {
        m_bench->playback().positionAtPoint(xRow);
        SetVideo(true);
    });
    // Dragging a point moves it as recording over it while paused does,
    // with the same refusals.
    connect(m_timeline, &Timeline::pointDragged, this, [this](int xRow, qint64 xTime) {
        if (&m_bench->session().currentMeasuredGrid() != &m_bench->session().StringGrid1) return;
        // A point lies on a frame: the one under the mouse, whose time the
        // player reports for it.
        const TimeUnits &units = m_ctx.units();
        qint64 time = xTime;
        if (units.framesPerSecond() > 0)
            time = units.frameStartMs(units.frameAt(xTime + units.studyOrigin())) -
                   units.studyOrigin();
        m_bench->session().StringGrid1.setCurrentRow(xRow);
        bool moved = false;
        if (time > 0)
            m_bench->edit(QStringLiteral("Messpunkt verschieben"),
                          [&] { moved = m_bench->recordingEngine().FZChange(time); });
        if (moved && !m_bench->playback().videoPath().isEmpty())
            SetFramePosM(time + units.studyOrigin());
    });
}
