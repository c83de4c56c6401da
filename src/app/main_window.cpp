#include "app/main_window.h"

#include "app/app_context.h"
#include "app/data_window.h"
#include "app/printing.h"
#include "app/proposal_panel.h"
#include "app/record_view.h"
#include "app/report_actions.h"
#include "app/snapshots.h"
#include "app/timeline.h"
#include "app/tools_menu.h"
#include "app/translate_window.h"
#include "app/undo_actions.h"
#include "app/widget_dialogs.h"
#include "app/window_placement.h"
#include "common/file_utils.h"
#include "common/installation.h"
#include "common/messages.h"
#include "common/numbers.h"
#include "common/program_parameters.h"
#include "common/registry.h"
#include "common/sections.h"
#include "common/string_grid.h"
#include "common/system_format.h"
#include "common/text_file.h"
#include "common/text_utils.h"
#include "common/time_units.h"
#include "common/ui_helpers.h"
#include "dialogs/form_position.h"
#include "player/frame_cache.h"
#include "player/mpv_player.h"
#include "player/video_view.h"
#include "evaluation/value_add.h"
#include "study/disturbances.h"
#include "study/recording_engine.h"
#include "study/recovery_journal.h"
#include "study/study_clock.h"
#include "study/study_session.h"
#include "study/work_elements.h"
#include "workbench/workbench.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QSlider>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

const char kFormName[] = "ZIZIVUDIZF";
const char kRecentKey[] = "ZiziVudiz";
const char kVideoFilter[] =
    "Video Dateien|*.3g2;*.3gp;*.3gp2;*.3gpp;*.amv;*.asf;*.avi;*.bin;*.cue;*.divx;*.dv;*.fly;"
    "*.gxf;*.iso;*.m1v;*.m2v;*.m2t;*.m2ts;*.m4v;*.mkv;*.mov;*.mp2;*.mp2v;*.mp4;*.mp4v;*.mpa;"
    "*.mpe;*.mpeg;*.mpeg1;*.mpeg2;*.mpeg4;*.mpg;*.mpv2;*.mts;*.vob;*.vro;*.webm;*.wmv|"
    "Alle Dateien (*.*)|*.*";
const char kStudyFilter[] = "Video Datei (*.dod)|*.dod";

// A filter "name|patterns|..." with its names in the program language (the
// part of a name before its "(").
QString filterInLanguage(const char *xFilter, const UserDialogs &xDialogs) {
    QStringList parts = QString::fromLatin1(xFilter).split(u'|');
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        const qsizetype open = parts.at(i).indexOf(u'(');
        const QString name = (open < 0 ? parts.at(i) : parts.at(i).left(open)).trimmed();
        parts[i].replace(0, name.size(), xDialogs.tr(name));
    }
    return parts.join(u'|');
}
const char kVolumeLevels[] = "10;20;30;40;50;60;70;80;90;100";

// The pictures of the tool buttons, drawn so that they look alike on every
// platform style.
enum class Glyph {
    Play,
    Pause,
    Stop,
    PrevPoint,
    NextPoint,
    PrevUnit,
    NextUnit,
    PrevFrame,
    NextFrame,
    PlayNext,
    Photo,
    SoundOn,
    SoundOff,
    Open,
    Data
};

QIcon glyphIcon(Glyph g) {
    const int s = 20;
    QPixmap pm(s * 2, s * 2);
    pm.setDevicePixelRatio(2);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0x2b, 0x3a, 0x55);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    auto triangle = [&](double x, double y, double w, double h, bool right) {
        QPainterPath path;
        if (right) {
            path.moveTo(x, y);
            path.lineTo(x + w, y + h / 2);
            path.lineTo(x, y + h);
        } else {
            path.moveTo(x + w, y);
            path.lineTo(x, y + h / 2);
            path.lineTo(x + w, y + h);
        }
        path.closeSubpath();
        p.drawPath(path);
    };
    auto bar = [&](double x, double y, double w, double h) { p.drawRect(QRectF(x, y, w, h)); };
    switch (g) {
    case Glyph::Play:
        triangle(6, 4, 10, 12, true);
        break;
    case Glyph::Pause:
        bar(5, 4, 3.5, 12);
        bar(11.5, 4, 3.5, 12);
        break;
    case Glyph::Stop:
        bar(5, 5, 10, 10);
        break;
    case Glyph::PrevPoint:
        bar(4, 4, 2.5, 12);
        triangle(7, 4, 9, 12, false);
        break;
    case Glyph::NextPoint:
        triangle(4, 4, 9, 12, true);
        bar(13.5, 4, 2.5, 12);
        break;
    case Glyph::PrevUnit:
        triangle(2, 5, 8, 10, false);
        triangle(9, 5, 8, 10, false);
        break;
    case Glyph::NextUnit:
        triangle(3, 5, 8, 10, true);
        triangle(10, 5, 8, 10, true);
        break;
    case Glyph::PrevFrame:
        triangle(4, 6, 6, 8, false);
        bar(12, 4, 2, 12);
        bar(15, 4, 2, 12);
        break;
    case Glyph::NextFrame:
        bar(3, 4, 2, 12);
        bar(6, 4, 2, 12);
        triangle(10, 6, 6, 8, true);
        break;
    case Glyph::PlayNext:
        triangle(3, 4, 9, 12, true);
        p.setBrush(QColor(0xc0, 0x30, 0x30));
        bar(13.5, 3, 2.5, 14);
        break;
    case Glyph::Photo:
        p.drawRoundedRect(QRectF(2, 6, 16, 11), 2, 2);
        bar(7, 4, 6, 3);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(10, 11.5), 3.5, 3.5);
        p.setBrush(ink);
        p.drawEllipse(QPointF(10, 11.5), 2, 2);
        break;
    case Glyph::SoundOn:
    case Glyph::SoundOff: {
        QPainterPath path;
        path.moveTo(3, 8);
        path.lineTo(6, 8);
        path.lineTo(10, 4);
        path.lineTo(10, 16);
        path.lineTo(6, 12);
        path.lineTo(3, 12);
        path.closeSubpath();
        p.drawPath(path);
        p.setBrush(Qt::NoBrush);
        if (g == Glyph::SoundOn) {
            p.setPen(QPen(ink, 1.5));
            p.drawArc(QRectF(8, 6, 6, 8), -60 * 16, 120 * 16);
            p.drawArc(QRectF(7, 3, 10, 14), -60 * 16, 120 * 16);
        } else {
            p.setPen(QPen(QColor(0xc0, 0x30, 0x30), 1.8));
            p.drawLine(QPointF(12, 7), QPointF(17, 13));
            p.drawLine(QPointF(17, 7), QPointF(12, 13));
        }
        break;
    }
    case Glyph::Open: {
        p.setBrush(QColor(0xe8, 0xb8, 0x4a));
        QPainterPath path;
        path.moveTo(2, 5);
        path.lineTo(7, 5);
        path.lineTo(9, 7);
        path.lineTo(18, 7);
        path.lineTo(18, 16);
        path.lineTo(2, 16);
        path.closeSubpath();
        p.drawPath(path);
        break;
    }
    case Glyph::Data:
        p.setPen(QPen(ink, 1.2));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(2.5, 3.5, 15, 13));
        p.setBrush(ink);
        p.drawRect(QRectF(2.5, 3.5, 15, 3));
        p.drawLine(QPointF(2.5, 10), QPointF(17.5, 10));
        p.drawLine(QPointF(2.5, 13.3), QPointF(17.5, 13.3));
        p.drawLine(QPointF(8, 6.5), QPointF(8, 16.5));
        break;
    }
    p.end();
    return QIcon(pm);
}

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

// The playback commands the data window offers with keys of its own: keys
// that moving and editing in a grid leave free.
struct PlaybackKey {
    const char *action; // the main window's command
    QKeySequence key;
};

const QList<PlaybackKey> &playbackKeys() {
    static const QList<PlaybackKey> keys = {
        {"Start1", QKeySequence(Qt::Key_F5)},
        {"PlayNext1", QKeySequence(Qt::CTRL | Qt::Key_Space)},
        {"VorherigesBild1", QKeySequence(Qt::CTRL | Qt::Key_Left)},
        {"NaechstesBild1", QKeySequence(Qt::CTRL | Qt::Key_Right)},
        {"VorherigeZeiteinheit1", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Left)},
        {"NaechsteZeiteinheit1", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Right)},
        {"VorherigerMesspunkt1", QKeySequence(Qt::CTRL | Qt::Key_PageUp)},
        {"NaechsterMesspunkt1", QKeySequence(Qt::CTRL | Qt::Key_PageDown)},
    };
    return keys;
}

} // namespace

// ---- Construction -------------------------------------------------------------------------

TZIZIVUDIZF::TZIZIVUDIZF(AppContext &xContext, QWidget *parent)
    : QMainWindow(parent), m_ctx(xContext) {
    setObjectName(QLatin1String(kFormName));
    setWindowTitle(QStringLiteral("ZiziVudiz-Analyse"));
    m_player = new MpvPlayer(m_ctx.audioOutput, this);
    m_bench = std::make_unique<Workbench>(m_ctx.data(), m_ctx.units(), m_ctx.dialogs(), *this);
    buildWidgets();
    buildMenus();
    m_session = &m_bench->session();
    m_work = &m_bench->workElements();
    m_recordingClock = &m_bench->studyClock();
    m_engine = &m_bench->recordingEngine();
    m_disturbances = &m_bench->disturbances();
    m_journal = &m_bench->journal();
    PlaybackWindows &shown = *this;
    m_playback = std::make_unique<PlaybackControl>(*m_player, m_ctx.units(), *m_session,
                                                   m_ctx.dialogs(), shown);
    setStudyClock(m_recordingClock);
    m_playback->setStudyClock(m_recordingClock);
    m_journal->setUnsavedDirectory(m_ctx.installation().UserParDir);
    buildTimeline();
    // Proposals of measuring points: commands in "Wiedergabe", ticks on the timeline.
    m_proposals = new ProposalPanel(*m_bench, m_timeline, this);
    m_proposals->addCommands(m_playbackMenu, this);
    m_snapshots = new Snapshots(*this);
    m_printing = new Printing(*this);
    m_records = std::make_unique<RecordViewer>(*m_session, this);
    // Positioning from the tables sets the row the next play-to-next runs to.
    connect(m_engine, &RecordingEngine::rowPositioned, this,
            [this](double xPos) { m_playback->setRowProgressive(xPos); });
    if (auto *widgetDialogs = dynamic_cast<WidgetDialogs *>(&m_ctx.dialogs())) {
        widgetDialogs->setParentWidget(this);
        widgetDialogs->setStatusSink([this](const QString &s) { StatusPanel1->setText(s); });
    }

    FormCreate();
}

TZIZIVUDIZF::~TZIZIVUDIZF() {
    delete m_data;
    m_data = nullptr;
    m_studyClock = nullptr;
    m_playback.reset();
    // The proposals hook into the workbench's recording: they go before it.
    delete m_proposals;
    m_proposals = nullptr;
    m_bench.reset();
    // The view renders through the player's core: it goes first.
    delete VlcPlayer;
    VlcPlayer = nullptr;
    delete m_player;
    m_player = nullptr;
}

TimeUnits &TZIZIVUDIZF::timeUnits() {
    return m_ctx.units();
}

Player *TZIZIVUDIZF::player() const {
    return m_player;
}

QAction *TZIZIVUDIZF::action(const QString &xName) const {
    return findChild<QAction *>(xName);
}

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
    TrackBar1->setRange(0, 100);
    TrackBar1->setFocusPolicy(Qt::NoFocus);
    connect(TrackBar1, &QSlider::sliderPressed, this, &TZIZIVUDIZF::TrackBar1MouseDown);
    connect(TrackBar1, &QSlider::sliderMoved, this, &TZIZIVUDIZF::TrackBar1MouseMove);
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

    connect(tbPlay, &QToolButton::clicked, this, &TZIZIVUDIZF::tbPlayClick);
    connect(tbPause, &QToolButton::clicked, this, &TZIZIVUDIZF::tbPauseClick);
    connect(tbPlayNext, &QToolButton::clicked, this, &TZIZIVUDIZF::tbPlayNextClick);
    connect(tbStop, &QToolButton::clicked, this, &TZIZIVUDIZF::tbStopClick);
    connect(tbMv, &QToolButton::clicked, this, &TZIZIVUDIZF::tbMvClick);
    connect(tbEv, &QToolButton::clicked, this, &TZIZIVUDIZF::tbEvClick);
    connect(tbBv, &QToolButton::clicked, this, &TZIZIVUDIZF::tbBvClick);
    connect(tbBn, &QToolButton::clicked, this, &TZIZIVUDIZF::tbBnClick);
    connect(tbEn, &QToolButton::clicked, this, &TZIZIVUDIZF::tbEnClick);
    connect(tbMn, &QToolButton::clicked, this, &TZIZIVUDIZF::tbMnClick);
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
    m_timeline = new Timeline(m_session, &m_ctx.units(), centralWidget());
    m_timeline->setFixedHeight(26);
    m_timeline->setToolTip(QString());
    if (auto *column = qobject_cast<QVBoxLayout *>(centralWidget()->layout()))
        column->insertWidget(1, m_timeline);
    m_timeline->setVisible(tbStop->isVisibleTo(this));
    connect(m_timeline, &Timeline::segmentClicked, this, [this](int xRow) {
        if (m_data) m_data->positionAtPoint(xRow);
    });
    // Dragging a point moves it as recording over it while paused does,
    // with the same refusals.
    connect(m_timeline, &Timeline::pointDragged, this, [this](int xRow, qint64 xTime) {
        if (&m_session->currentMeasuredGrid() != &m_session->StringGrid1) return;
        // A point lies on a frame: the one under the mouse, whose time the
        // player reports for it.
        const TimeUnits &units = m_ctx.units();
        qint64 time = xTime;
        if (units.framesPerSecond() > 0)
            time = units.frameStartMs(units.frameAt(xTime + units.studyOrigin())) -
                   units.studyOrigin();
        m_session->StringGrid1.setCurrentRow(xRow);
        bool moved = false;
        if (time > 0)
            m_bench->edit(QStringLiteral("Messpunkt verschieben"),
                          [&] { moved = m_engine->FZChange(time); });
        if (moved && !m_playback->videoPath().isEmpty()) SetFramePosM(time + units.studyOrigin());
    });
}

QAction *TZIZIVUDIZF::addCommand(QMenu *xMenu, const QString &xName, const QString &xText,
                                 const QKeySequence &xKey, void (TZIZIVUDIZF::*xSlot)()) {
    auto *a = new QAction(xText, this);
    a->setObjectName(xName);
    if (!xKey.isEmpty()) a->setShortcut(xKey);
    if (xSlot)
        connect(a, &QAction::triggered, this, xSlot);
    else
        a->setEnabled(false); // provided by a part of the program not present here
    xMenu->addAction(a);
    return a;
}

void TZIZIVUDIZF::buildMenus() {
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));

    QMenu *datei = bar->addMenu(QStringLiteral("&Datei"));
    datei->setObjectName(QStringLiteral("Datei1"));
    addCommand(datei, QStringLiteral("Neu1"), QStringLiteral("&Neu"), QKeySequence::New,
               &TZIZIVUDIZF::Neu1Click);
    addCommand(datei, QStringLiteral("O_Datei"), QStringLiteral("Datei ö&ffnen"),
               QKeySequence::Open, &TZIZIVUDIZF::O_DateiClick);
    addCommand(datei, QStringLiteral("Videoffnen1"), QStringLiteral("&Video öffnen"),
               QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O), &TZIZIVUDIZF::tbOpenxClick);
    addCommand(datei, QStringLiteral("OhneVideo1"), QStringLiteral("Ohne Video"), {},
               &TZIZIVUDIZF::OhneVideo1Click);
    datei->addSeparator();
    addCommand(datei, QStringLiteral("Speichern1"), QStringLiteral("&Speichern"),
               QKeySequence::Save, &TZIZIVUDIZF::Speichern1Click);
    addCommand(datei, QStringLiteral("Speichernunter1"), QStringLiteral("Speichern &unter..."),
               QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), &TZIZIVUDIZF::Speichernunter1Click);
    datei->addSeparator();
    addCommand(datei, QStringLiteral("Drucken1"), QStringLiteral("&Drucken"), {}, nullptr);
    addCommand(datei, QStringLiteral("DruckeBild1"), QStringLiteral("Drucke Bild"), {}, nullptr);
    addCommand(datei, QStringLiteral("Druckeinstellungen1"), QStringLiteral("Druckeinstellungen"),
               {}, nullptr);
    addStudyReportCommand(*this, datei);
    N8 = datei->addSeparator();
    N8->setObjectName(QStringLiteral("N8"));
    Reopen1 = datei->addMenu(QStringLiteral("&Zuletzt geöffnet"));
    Reopen1->setObjectName(QStringLiteral("Reopen1"));
    datei->addSeparator();
    // The program's end as every desktop program offers it (the close
    // question of an unsaved study included).
    auto *quit = new QAction(QStringLiteral("Be&enden"), this);
    quit->setObjectName(QStringLiteral("Programmende1"));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quit->setShortcutContext(Qt::ApplicationShortcut); // from the data window too
    connect(quit, &QAction::triggered, this, [this] { close(); });
    datei->addAction(quit);

    // Playback: the keys an analyst uses to walk the video frame by frame.
    QMenu *wiedergabe = bar->addMenu(QStringLiteral("&Wiedergabe"));
    wiedergabe->setObjectName(QStringLiteral("Wiedergabe1"));
    m_playbackMenu = wiedergabe;
    addCommand(wiedergabe, QStringLiteral("Start1"), QStringLiteral("Start"),
               QKeySequence(Qt::Key_Space), &TZIZIVUDIZF::tbPlayClick);
    addCommand(wiedergabe, QStringLiteral("Pause1"), QStringLiteral("Pause"),
               QKeySequence(Qt::Key_Pause), &TZIZIVUDIZF::tbPauseClick);
    addCommand(wiedergabe, QStringLiteral("PlayNext1"),
               QStringLiteral("Widergabe bis zum nächsten Meßpunkt"),
               QKeySequence(Qt::CTRL | Qt::Key_Space), &TZIZIVUDIZF::tbPlayNextClick);
    wiedergabe->addSeparator();
    addCommand(wiedergabe, QStringLiteral("VorherigerMesspunkt1"),
               QStringLiteral("Vorheriger Messpunkt / Beginn"), QKeySequence(Qt::Key_PageUp),
               &TZIZIVUDIZF::tbMvClick);
    addCommand(wiedergabe, QStringLiteral("VorherigeZeiteinheit1"),
               QStringLiteral("Vorherige Zeiteinheit"), QKeySequence(Qt::SHIFT | Qt::Key_Left),
               &TZIZIVUDIZF::tbEvClick);
    addCommand(wiedergabe, QStringLiteral("VorherigesBild1"), QStringLiteral("Vorheriges Bild"),
               QKeySequence(Qt::Key_Left), &TZIZIVUDIZF::tbBvClick);
    addCommand(wiedergabe, QStringLiteral("Beenden1"), QStringLiteral("Beenden"),
               QKeySequence(Qt::Key_Home), &TZIZIVUDIZF::tbStopClick);
    addCommand(wiedergabe, QStringLiteral("NaechstesBild1"), QStringLiteral("Nächstes Bild"),
               QKeySequence(Qt::Key_Right), &TZIZIVUDIZF::tbBnClick);
    addCommand(wiedergabe, QStringLiteral("NaechsteZeiteinheit1"),
               QStringLiteral("Nächste Zeiteinheit"), QKeySequence(Qt::SHIFT | Qt::Key_Right),
               &TZIZIVUDIZF::tbEnClick);
    addCommand(wiedergabe, QStringLiteral("NaechsterMesspunkt1"),
               QStringLiteral("Nächster Messpunkt / Ende"), QKeySequence(Qt::Key_PageDown),
               &TZIZIVUDIZF::tbMnClick);
    addCommand(wiedergabe, QStringLiteral("LetzterMesspunkt1"), QStringLiteral("Letzter Messpunkt"),
               QKeySequence(Qt::Key_End), &TZIZIVUDIZF::pnLenDblClick);
    wiedergabe->addSeparator();
    QMenu *foto = wiedergabe->addMenu(QStringLiteral("Foto"));
    foto->setObjectName(QStringLiteral("Foto1"));
    addCommand(foto, QStringLiteral("FotoSpeichern1"), QStringLiteral("Speichern"), {}, nullptr);
    addCommand(foto, QStringLiteral("FotoAnzeigen1"), QStringLiteral("Anzeigen"), {}, nullptr);
    QMenu *volume = wiedergabe->addMenu(QStringLiteral("Lautstärke"));
    volume->setObjectName(QStringLiteral("Lautstrke1"));
    addCommand(volume, QStringLiteral("EinAus1"), QStringLiteral("Ein/Aus"),
               QKeySequence(Qt::CTRL | Qt::Key_M), &TZIZIVUDIZF::EinAus1Click);
    addCommand(volume, QStringLiteral("Einstellen1"), QStringLiteral("Einstellen"), {},
               &TZIZIVUDIZF::Einstellen1Click);
    wiedergabe->addSeparator();
    addCommand(wiedergabe, QStringLiteral("VideoZeitaufnahme1"),
               QStringLiteral("Video-Zeitaufnahme / Simulation"), QKeySequence(Qt::Key_F6),
               &TZIZIVUDIZF::tbDatxClick);
    addCommand(wiedergabe, QStringLiteral("Zeiteinheit1"), QStringLiteral("Zeiteinheit"),
               QKeySequence(Qt::CTRL | Qt::Key_U), &TZIZIVUDIZF::bnEHTClick);
    auto *gotoPos = new QAction(QStringLiteral("Position eingeben"), this);
    gotoPos->setObjectName(QStringLiteral("PositionEingeben1"));
    gotoPos->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    connect(gotoPos, &QAction::triggered, this, [this] {
        edPos->setFocus();
        edPos->selectAll();
    });
    wiedergabe->addAction(gotoPos);

    QMenu *bearbeiten = bar->addMenu(QStringLiteral("&Bearbeiten"));
    bearbeiten->setObjectName(QStringLiteral("Bearbeiten1"));
    addUndoActions(bearbeiten, *m_bench, this);
    addCommand(bearbeiten, QStringLiteral("Zeitarten2"), QStringLiteral("Zeitarten"), {}, nullptr);
    addCommand(bearbeiten, QStringLiteral("Vorgnge2"), QStringLiteral("Vorgänge"), {}, nullptr);
    addCommand(bearbeiten, QStringLiteral("Einstellungen1"), QStringLiteral("Einstellungen"), {},
               nullptr);

    QMenu *tools = bar->addMenu(QStringLiteral("&Tools"));
    tools->setObjectName(QStringLiteral("Tools1"));
    addCommand(tools, QStringLiteral("VideoZeitstempel1"), QStringLiteral("Video-Zeitstempel"), {},
               nullptr);
    addCommand(tools, QStringLiteral("Videokonvertieren1"), QStringLiteral("Videos konvertieren"),
               {}, nullptr);
    addCommand(tools, QStringLiteral("VideoAufnahmezeitsetzen1"),
               QStringLiteral("Konvertierte Videos Zeit setzen"), {}, nullptr);
    addCommand(tools, QStringLiteral("Videobearbeiten1"), QStringLiteral("Video bearbeiten"), {},
               nullptr);
    QAction *textEditor =
        addCommand(tools, QStringLiteral("extEditor1"), QStringLiteral("Text-Editor"), {}, nullptr);
    textEditor->setVisible(false);
    connectToolCommands(*this);
    tools->addSeparator();
    Sprache1 = addCommand(tools, QStringLiteral("Sprache1"), QStringLiteral("Sprache"), {},
                          &TZIZIVUDIZF::Sprache1Click);

    QMenu *hilfe = bar->addMenu(QStringLiteral("&Hilfe"));
    hilfe->setObjectName(QStringLiteral("Hilfe1"));
    addCommand(hilfe, QStringLiteral("Inhalt1"), QStringLiteral("Inhalt"),
               QKeySequence::HelpContents, &TZIZIVUDIZF::Inhalt1Click);
    addCommand(hilfe, QStringLiteral("REFAGrundlagen1"), QStringLiteral("REFA-Grundlagen"), {},
               &TZIZIVUDIZF::REFAGrundlagen1Click);
    hilfe->addSeparator();
    addCommand(hilfe, QStringLiteral("Info1"), QStringLiteral("Info"), {},
               &TZIZIVUDIZF::Info1Click);

    // The keys of the data window work here too, so that one set of keys
    // serves in both windows.
    for (const PlaybackKey &k : playbackKeys()) {
        QAction *a = action(QLatin1String(k.action));
        if (a->shortcut() != k.key) a->setShortcuts({a->shortcut(), k.key});
    }

    // The buttons name their key in their hint.
    const QList<QPair<QToolButton *, QString>> keyed = {
        {tbPlay, QStringLiteral("Start1")},
        {tbPause, QStringLiteral("Pause1")},
        {tbPlayNext, QStringLiteral("PlayNext1")},
        {tbMv, QStringLiteral("VorherigerMesspunkt1")},
        {tbEv, QStringLiteral("VorherigeZeiteinheit1")},
        {tbBv, QStringLiteral("VorherigesBild1")},
        {tbStop, QStringLiteral("Beenden1")},
        {tbBn, QStringLiteral("NaechstesBild1")},
        {tbEn, QStringLiteral("NaechsteZeiteinheit1")},
        {tbMn, QStringLiteral("NaechsterMesspunkt1")},
        {tbOpen, QStringLiteral("Videoffnen1")},
        {tbDat, QStringLiteral("VideoZeitaufnahme1")},
    };
    for (const auto &[button, name] : keyed) {
        const QAction *a = action(name);
        if (a && !a->shortcut().isEmpty())
            button->setToolTip(button->toolTip() + QLatin1String(" (") +
                               a->shortcut().toString(QKeySequence::NativeText) + u')');
    }
}

// ---- Start-up -----------------------------------------------------------------------------

void TZIZIVUDIZF::FormCreate() {
    readRecentFiles();
    VideoButton(false);
    m_firstPaint = false;
    m_ctx.units().setStudyOrigin(0);
    restoreFormPos();
    GetPar();
    updateMuteButton();
    bnEHT->setText(m_ctx.units().currentUnitName());
    m_ctx.units().SetEHT(m_ctx.units().currentUnit());

    const QString chosen = m_ctx.chooseStudy(m_recent.isEmpty());
    Installation &inst = m_ctx.installation();
    if (inst.BildDir.isEmpty())
        inst.BildDir = inst.DataDir + QLatin1String("ZEMKDATA/") + QLatin1String("Dokumente/");
    if (QFileInfo(chosen).suffix().toLower() == QLatin1String("dod")) {
        m_studyPath = chosen;
        m_ctx.parameters().setValue(QStringLiteral("Video_dod"), m_studyPath);
    }
    m_ctx.translator().setCollectMode(
        m_ctx.parameters().intValue(QStringLiteral("Translation_Strings"), 0));
    pnLenF->setText(QStringLiteral("/0"));
    pnLen->setText(QStringLiteral("0"));
    pnVideo_Anz_Main->setFocus();
}

void TZIZIVUDIZF::showEvent(QShowEvent *event) {
    QMainWindow::showEvent(event);
    if (!m_firstShow) return;
    m_firstShow = false;
    FormShow();
    // The data window follows once this window is on the screen.
    QTimer::singleShot(0, this, &TZIZIVUDIZF::FormPaint);
}

void TZIZIVUDIZF::FormShow() {
    Installation &inst = m_ctx.installation();
    const ProgramLanguage language = GetSprache(inst.ExeDir);
    Sprache1->setVisible(!language.fixed);
    Translator &translator = m_ctx.translator();
    if (translator.collectMode() > 0) QGuiApplication::clipboard()->clear();
    if (!language.name.isEmpty()) translator.LoadTranslation(inst.ExeDir, language.name);
    // Texts the logic puts together itself speak the language too.
    m_ctx.dialogs().translate = [&translator](const QString &xText) {
        return translator.translate(xText);
    };

    inst.InitDocDirs(language.name);
    m_htmlCards = QFileInfo::exists(inst.HtmlDir + QLatin1String("index.txt")) &&
                  QFileInfo::exists(inst.DataDir + QLatin1String("revuduz"));
    m_bmpCards = QFileInfo::exists(inst.BmpDir + QLatin1String("index.txt"));

    // Value-add categories: the language's file when there is one.
    const QString prefix =
        SprachFilePrefix(SprachFileNr(m_ctx.data().definitionLines(), language.name));
    const QString wsFile = inst.IniDir + prefix + QLatin1String("H_WS.INI");
    m_ctx.valueAddCategories.clear();
    if (QFileInfo::exists(wsFile))
        m_ctx.valueAddCategories = LinesOfText(ReadTextFileBom(wsFile));
    else
        GetSection(QStringLiteral("WS"), false, m_ctx.data().definitionLines(),
                   m_ctx.valueAddCategories);

    TranslateWindow(this, translator);
    if (translator.isActive()) TranslateDialogsWhenShown(this, translator);

    // The timeline paints an element in its value-add category's colour.
    ValueAddLook look{ValueAddCategories(m_ctx.valueAddCategories),
                      ValueAddColours(m_ctx.parameters())};
    m_timeline->setElementColours([this, look](int xElement) {
        if (look.categories.lines().isEmpty()) return -1;
        const StringGrid &elements = m_session->StringGridAA;
        const int ws = m_session->store().gridColumn(elements.objectName(), QStringLiteral("WS"));
        if (ws < 0 || xElement < 1 || xElement >= elements.gridRowCount()) return -1;
        return look.colourOfCode(TrimBlanks(elements.cell(xElement, ws)));
    });
}

void TZIZIVUDIZF::FormPaint() {
    if (m_firstPaint || m_closed) return;
    m_firstPaint = true;
    openStudy(m_studyPath);
    // The data window has just been shown beside this one; the keys go to
    // the video until the user turns to the tables.
    activateWindow();
    raise();
    pnVideo_Anz_Main->setFocus();
}

void TZIZIVUDIZF::openDataWindow() {
    if (m_data) return;
    SanduhrAn();
    m_data = new TZemkvidF(*m_session, *m_work);
    connect(m_data, &TZemkvidF::visibilityChanged, this, [this] { updateDataButton(); });
    connect(m_data, &TZemkvidF::hiddenByClose, this, [this] { updateDataButton(); });
    connect(m_data, &TZemkvidF::openPictureRequested, this, &TZIZIVUDIZF::OpenBild);
    connect(m_data, &TZemkvidF::playToggleRequested, this, [this] { btnStart(0); });
    connect(m_data, &TZemkvidF::checkEndeRequested, this, &TZIZIVUDIZF::CheckEnde);
    connect(m_data, &TZemkvidF::showVideoRequested, this, [this] { SetVideo(true); });
    connect(m_data, &TZemkvidF::newStudyRequested, this, &TZIZIVUDIZF::Neu1Click);
    connect(m_data, &TZemkvidF::recordViewRequested, this, [this](const QString &xTable, int xRow) {
        m_records->openFromDataWindow(*m_data, xTable, xRow);
    });
    m_data->setRecording(m_engine, m_disturbances, m_recordingClock);
    m_data->setWorkbench(m_bench.get());
    m_data->setTranslator(&m_ctx.translator());
    m_data->setCardsAvailable(m_htmlCards, m_bmpCards);
    m_proposals->addCommands(addPlaybackMenu(m_data), m_data);
    m_data->addRecordingRow(m_proposals->makeRow(m_data));
    placeWindowsOnFirstStart();
    m_data->show();
    SanduhrAus();
}

// The analyst steps and plays the video from the data window too, where the
// plain arrow keys and Space belong to the grids.
QMenu *TZIZIVUDIZF::addPlaybackMenu(QMainWindow *xWindow) {
    QMenu *menu = xWindow->menuBar()->addMenu(QStringLiteral("&Wiedergabe"));
    menu->setObjectName(QStringLiteral("Wiedergabe1"));
    for (const PlaybackKey &k : playbackKeys()) {
        QAction *command = action(QLatin1String(k.action));
        auto *a = new QAction(command->text(), xWindow);
        a->setObjectName(QLatin1String(k.action));
        a->setShortcut(k.key);
        connect(a, &QAction::triggered, command, &QAction::trigger);
        menu->addAction(a);
    }
    return menu;
}

// A study whose recovery journal holds changes newer than its file (the
// program ended without saving them) is offered to be restored as it was.
// A damaged journal is offered with a word on it: what lies before the
// damage is restored, nothing after it.
void TZIZIVUDIZF::offerRecovery(const QString &xFile) {
    if (!m_journal->hasChanges(xFile)) {
        m_journal->begin(xFile);
        return;
    }
    const QString journal = m_journal->journalFile(xFile);
    const JournalScan scan = m_journal->scan(xFile);
    // One text per line: the translation file holds lines.
    Translator &tx = m_ctx.translator();
    QString text =
        tx.translate(QStringLiteral("Für %1 gibt es Änderungen vom %2, die nicht gespeichert "
                                    "wurden."))
            .arg(xFile.isEmpty() ? tx.translate(QStringLiteral("die neue Studie")) : xFile,
                 QFileInfo(journal).lastModified().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")));
    if (scan.damaged())
        text +=
            QLatin1String("\n\n") +
            tx.translate(QStringLiteral("Das Änderungsprotokoll ist beschädigt (Zeile %1: %2). "
                                        "Wiederhergestellt werden nur die %3 Änderungen davor."))
                .arg(QString::number(scan.badLine), scan.reason, QString::number(scan.valid));
    text += QLatin1String("\n\n") +
            tx.translate(QStringLiteral("Ja: Wiederherstellen (danach speichern)")) + u'\n' +
            tx.translate(QStringLiteral("Nein: Verwerfen"));
    if (m_ctx.dialogs().question(text) != UserDialogs::Answer::Yes) {
        m_journal->discard(xFile);
        m_journal->begin(xFile);
        return;
    }
    SanduhrAn();
    const int applied = m_journal->replay(xFile);
    if (applied > 0) {
        // The recording goes on from the restored points: the player at the
        // last of them and the elements following it.
        m_session->MWInit(m_session->StringGrid1);
        m_bench->markUnsaved();
        m_session->LastFZPos();
        m_engine->SyncAA();
    }
    // The changes from now on continue the journal where its valid part ends.
    m_journal->begin(xFile, true);
    SanduhrAus();
}

void TZIZIVUDIZF::readStudy(const QString &xFile) {
    // The open study has been given up (saved, thrown away or unchanged):
    // once another takes its place, its journal has nothing left to restore.
    const bool replacing = m_journal->active();
    m_journal->stop();
    SanduhrAn();
    const QString previous = m_session->studyPath();
    m_session->setStudyPath(xFile);
    // The player's reports of the video being opened belong to no row yet.
    m_playback->setEventsSuppressed(true);
    bool read = false;
    if (m_data) {
        read = m_data->vReadDatList(xFile);
    } else {
        read = m_session->vReadDatList(xFile);
        if (read) m_engine->resetForStudy();
    }
    // A document that was refused leaves the open study as it was.
    if (!read) m_session->setStudyPath(previous);
    // A study whose video is missing runs without one: the previous
    // study's video must not take its points.
    if (!xFile.isEmpty() && m_session->studyPath() == xFile && m_session->videoFile().isEmpty() &&
        !m_playback->videoPath().isEmpty())
        m_playback->closeVideo();
    m_playback->setEventsSuppressed(false);
    SanduhrAus();
    // A study that names a video nobody can find says so: the user learns
    // why the clock runs instead of the video.
    if (read && m_session->studyPath() == xFile && m_session->videoFile().isEmpty() &&
        !m_session->loadedMedia().trimmed().isEmpty()) {
        VideoButton(false);
        const UserDialogs &d = m_ctx.dialogs();
        m_ctx.dialogs().message(
            d.tr(QStringLiteral("Das Video der Zeitstudie wurde nicht gefunden: %1"))
                .arg(QDir::toNativeSeparators(m_session->loadedMedia())) +
            u'\n' +
            d.tr(QStringLiteral(
                "Die Zeitstudie wird ohne Video geöffnet, die Uhr misst die Zeit.")));
    }
    if (read) {
        if (replacing) m_journal->discard(previous);
        offerRecovery(xFile);
    } else {
        m_journal->begin(previous, true);
    }
}

bool TZIZIVUDIZF::confirmCloseStudy() {
    if (!m_data || !m_session->isModified() || LastUsedRow(m_session->StringGridAA) == 0)
        return true;
    m_data->storeHeaderForm();
    const QString path = m_session->studyPath();
    QString text = m_ctx.messages().GetMsg(QStringLiteral("PGMP11"));
    if (!path.isEmpty()) text = path + QStringLiteral("\n\n") + text;
    switch (m_ctx.dialogs().question(text, true)) {
    case UserDialogs::Answer::Yes:
        m_session->CheckSave(path.isEmpty() ? StudySession::SaveAs : StudySession::SaveNow);
        // A save that was cancelled or failed keeps the study open.
        return !m_session->isModified();
    case UserDialogs::Answer::No:
        // Thrown away on purpose: nothing to restore either.
        m_session->setModified(false);
        m_journal->discard(path);
        return true;
    case UserDialogs::Answer::Cancel:
        break;
    }
    return false;
}

void TZIZIVUDIZF::openStudy(const QString &xFile) {
    // Another study replaces the open one: its changes are not thrown away
    // without asking, and "Abbrechen" keeps it open.
    if (!confirmCloseStudy()) return;
    m_studyPath = xFile;
    openDataWindow();
    readStudy(xFile);
    // A refused document left the open study, and its path, as they were.
    m_studyPath = m_session->studyPath();
    updateDataButton();
    pnVideo_Anz_Main->setFocus();
}

void TZIZIVUDIZF::updateDataButton() {
    tbDat->setChecked(m_data && m_data->isVisible());
}

void TZIZIVUDIZF::tbDatxClick() {
    if (!m_data) {
        openStudy(m_studyPath);
        return;
    }
    m_data->setVisible(!m_data->isVisible());
    if (m_data->isVisible()) m_data->raise();
    updateDataButton();
}

// ---- Shutdown -----------------------------------------------------------------------------

void TZIZIVUDIZF::closeEvent(QCloseEvent *event) {
    if (!m_closed && !confirmCloseStudy()) {
        event->ignore();
        return;
    }
    if (!m_closed) FormClose();
    event->accept();
}

void TZIZIVUDIZF::FormClose() {
    m_closed = true;
    Translator &translator = m_ctx.translator();
    if (translator.collectMode() > 0)
        m_ctx.dialogs().message(QStringLiteral("Stringliste in Zwischenablage nach Programm-Ende"));
    // Saved or thrown away: a journal is only kept for changes nobody saw
    // through to the end.
    const QString journalStudy = m_session->studyPath();
    const bool unsaved = m_session->isModified();
    if (m_data) {
        m_data->setHideOnClose(false);
        m_data->close();
    }
    m_journal->stop();
    if (!unsaved || !m_session->isModified()) m_journal->discard(journalStudy);
    Timer1->stop();
    Timer2->stop();
    storeFormPos();
    SetPar();
    Installation &inst = m_ctx.installation();
    Installation::ForceDirs(inst.UserParDir);
    m_ctx.parameters().save(inst.UserParDir);
    writeRecentFiles();
    m_player->Stop();
    if (translator.collectMode() > 0)
        QGuiApplication::clipboard()->setText(translator.collection().join(QLatin1String("\r\n")));
}

namespace {
// What a window manager adds around a window, until it has framed one:
// borders and a title bar of the usual desktops.
const QSize kFrameGuess(10, 40);
} // namespace

// Both windows are placed by their frames, title bar and borders included
// (window_placement.h); on a first start side by side, later where the user
// left them.
void TZIZIVUDIZF::restoreFormPos() {
    if (RestoreFormPos(this, m_ctx.parameters(), QLatin1String(kFormName))) return;
    // Until the data window exists its smallest width is not known; it is
    // placed again beside the data window on the first paint.
    QRect main, data;
    WindowPlacement::defaultFrames(WindowPlacement::availableArea(this),
                                   WindowPlacement::minimumFrame(this, kFrameGuess), QSize(), &main,
                                   &data);
    PlaceFrame(this, main);
}

void TZIZIVUDIZF::placeWindowsOnFirstStart() {
    const ProgramParameters &par = m_ctx.parameters();
    const bool mainStored = !StoredFrame(par, QLatin1String(kFormName)).isEmpty();
    if (!StoredFrame(par, QLatin1String(TZemkvidF::kFormName)).isEmpty()) return;
    QRect main, data;
    WindowPlacement::defaultFrames(
        WindowPlacement::availableArea(this), WindowPlacement::minimumFrame(this, kFrameGuess),
        WindowPlacement::minimumFrame(m_data, kFrameGuess), &main, &data);
    if (!mainStored)
        PlaceFrame(this, main);
    else
        data = FitFrameInto(data, WindowPlacement::availableArea(this));
    PlaceFrame(m_data, data);
}

void TZIZIVUDIZF::storeFormPos() {
    StoreFormPos(this, m_ctx.parameters(), QLatin1String(kFormName));
}

const char *const TZIZIVUDIZF::kFrameCacheParameter = "Bildspeicher";

int TZIZIVUDIZF::frameCacheMB() const {
    const int mb = m_ctx.parameters().intValue(QLatin1String(kFrameCacheParameter),
                                               int(FrameCache::DefaultLimit >> 20));
    return std::max(0, mb);
}

void TZIZIVUDIZF::applyFrameCacheLimit() {
    m_player->setFrameCacheLimit(qint64(frameCacheMB()) << 20);
}

void TZIZIVUDIZF::GetPar() {
    applyFrameCacheLimit();
    ProgramParameters &par = m_ctx.parameters();
    m_ctx.units().SetEHT(
        par.intValue(QString::fromLatin1(TimeUnits::kUnitIndexKey), TimeUnits::kDefaultUnit));
    m_playback->setSound(par.intValue(QStringLiteral("Ton"), 0) == 1,
                         par.intValue(QStringLiteral("Lautstärke"), 20));
}

void TZIZIVUDIZF::SetPar() {
    ProgramParameters &par = m_ctx.parameters();
    par.setValue(QString::fromLatin1(TimeUnits::kUnitIndexKey), m_ctx.units().currentUnit());
    par.setValue(QStringLiteral("Lautstärke"), m_playback->volume());
    par.setValue(QStringLiteral("Ton"), m_playback->soundOn() ? 1 : 0);
}

// ---- Recent files -------------------------------------------------------------------------

void TZIZIVUDIZF::readRecentFiles() {
    m_recent.clear();
    const QString key = QLatin1String(kRecentKey);
    const int count = StrToIntLead(RegReadText(key, QStringLiteral("Count")));
    for (int i = 1; i <= count && m_recent.size() < kMaxRecentFiles; ++i) {
        const QString file = RegReadText(key, QStringLiteral("File%1").arg(i));
        if (!file.isEmpty() && !m_recent.contains(file)) m_recent << file;
    }
    rebuildRecentMenu();
}

void TZIZIVUDIZF::writeRecentFiles() const {
    const QString key = QLatin1String(kRecentKey);
    RegWriteText(key, QStringLiteral("Count"), QString::number(m_recent.size()));
    for (int i = 0; i < m_recent.size(); ++i)
        RegWriteText(key, QStringLiteral("File%1").arg(i + 1), m_recent.at(i));
}

void TZIZIVUDIZF::rebuildRecentMenu() {
    Reopen1->clear();
    for (const QString &file : std::as_const(m_recent)) {
        QString caption = file;
        QAction *a = Reopen1->addAction(caption.replace(u'&', QLatin1String("&&")));
        connect(a, &QAction::triggered, this, [this, file] {
            if (!QFileInfo(file).isFile()) return;
            openStudy(file);
        });
    }
    Reopen1->menuAction()->setVisible(!m_recent.isEmpty());
    N8->setVisible(!m_recent.isEmpty());
}

void TZIZIVUDIZF::AddFRecentFile(const QString &xFile) {
    if (xFile.isEmpty() || !QFileInfo(xFile).isFile()) return;
    const QString file = QFileInfo(xFile).absoluteFilePath();
    m_recent.removeAll(file);
    m_recent.prepend(file);
    while (m_recent.size() > kMaxRecentFiles)
        m_recent.removeLast();
    rebuildRecentMenu();
}

void TZIZIVUDIZF::setCaption(const QString &xCaption) {
    m_dataCaption = xCaption;
}

// ---- Video area ---------------------------------------------------------------------------

QRect TZIZIVUDIZF::FitVideoRect(QSize xVideo, QSize xArea, int xStrip) {
    if (xVideo.width() <= 1 || xVideo.height() == 0 || xArea.height() <= 0) return {};
    const double r = double(xVideo.width()) / xVideo.height();
    const int a = xArea.width(), h = xArea.height();
    if (r > double(a) / h) {
        const int height = int(std::trunc(a / r));
        const int top = int(std::trunc((h - xStrip - height) / 2.0));
        return QRect(0, top, a, height);
    }
    const int width = int(std::trunc(r * h));
    return QRect(int(std::trunc((a - width) / 2.0)), 0, width, h);
}

void TZIZIVUDIZF::fitVideo() {
    const QSize area = pnVideo_Anz_Main->size();
    const int strip = pnDatei->isVisible() ? pnDatei->height() : 0;
    QRect rect = FitVideoRect(videoSize(), area, strip);
    if (rect.isEmpty()) {
        // Size not known: the player fills the area.
        if (VlcPlayer->isVisible()) VlcPlayer->setGeometry(QRect(QPoint(0, 0), area));
        return;
    }
    if (VlcPlayer->isVisible())
        VlcPlayer->setGeometry(rect);
    else
        Image1->setGeometry(rect);
}

void TZIZIVUDIZF::placeClockPanel() {
    const QSize area = pnVideo_Anz_Main->size();
    pnZeit->move(qRound((area.width() - pnZeit->width()) / 2.0), qRound(area.height() / 2.0 + 15));
}

void TZIZIVUDIZF::pnVideo_Anz_MainResize() {
    m_areaCaption->setGeometry(QRect(QPoint(0, 0), pnVideo_Anz_Main->size()));
    pnDatei->setGeometry(0, 0, pnVideo_Anz_Main->width(), pnDatei->height());
    placeClockPanel();
    fitVideo();
}

void TZIZIVUDIZF::resizeEvent(QResizeEvent *event) {
    QMainWindow::resizeEvent(event);
    if (m_firstPaint) fitVideo();
}

bool TZIZIVUDIZF::eventFilter(QObject *watched, QEvent *event) {
    if (watched == pnVideo_Anz_Main && event->type() == QEvent::Resize) {
        pnVideo_Anz_MainResize();
    } else if (watched == VlcPlayer &&
               (event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
        // A video is framed in black, as players do; the empty area keeps
        // the window's colour behind its caption.
        QPalette palette = pnVideo_Anz_Main->palette();
        palette.setColor(QPalette::Window, event->type() == QEvent::Show
                                               ? QColor(Qt::black)
                                               : this->palette().color(QPalette::Window));
        pnVideo_Anz_Main->setPalette(palette);
    } else if ((watched == pnLen || watched == pnLenF) &&
               event->type() == QEvent::MouseButtonDblClick) {
        pnLenDblClick();
        return true;
    } else if (watched == edPos && event->type() == QEvent::MouseButtonDblClick) {
        edPosDblClick();
        return true;
    } else if (watched == edPos && event->type() == QEvent::KeyPress &&
               static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        pnVideo_Anz_Main->setFocus();
        return true;
    } else if (watched == StatusPanel1 && event->type() == QEvent::MouseButtonRelease) {
        StatusPanel1Click();
    } else if (watched == tbMute) {
        // Only a press is a mouse event here: the button also gets paint,
        // hover and focus events.
        if (event->type() == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
            Einstellen1Click();
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) updateMuteButton();
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- Displays -----------------------------------------------------------------------------

void TZIZIVUDIZF::SetpnUhrCaption() {
    const qint64 pos = m_playback->position();
    if (m_timeline) m_timeline->setCursorTime(pos - m_ctx.units().studyOrigin());
    QString text;
    if (!m_ctx.units().takeDisplayPosition(pos, &text)) return;
    if (pnLen->text() != text) pnLen->setText(text);
}

void TZIZIVUDIZF::SetpnUhr() {
    SetpnUhrCaption();
    if (m_data) m_data->SetTimeVar(m_playback->position(), m_playback->playToNextTarget() > -1);
}

void TZIZIVUDIZF::setLengthText(const QString &xText) {
    // The study gives the media length, which keeps a margin beyond the
    // last frame; while a video is open the window shows the video's own.
    if (!m_playback->videoPath().isEmpty() && m_playback->videoLength() > 0) {
        showLengthText();
        return;
    }
    m_lengthText = xText;
    pnLenF->setText(u'/' + xText);
}

void TZIZIVUDIZF::showLengthText() {
    TimeUnits &units = m_ctx.units();
    const qint64 len = m_playback->videoLength();
    if (m_timeline) m_timeline->setLength(len - units.studyOrigin());
    m_lengthText = units.PositionText(units.currentUnit(), len);
    pnLenF->setText(u'/' + m_lengthText);
}

void TZIZIVUDIZF::SetTrackPos() {
    const qint64 len = m_playback->length();
    if (len > 0) {
        const double fraction = double(m_playback->position()) / double(len);
        const int thumb = int(std::lround(fraction * kTrackMax));
        if (thumb != TrackBar1->value()) {
            TrackBar1->setValue(thumb);
            SetpnUhrCaption();
        }
    } else {
        m_playback->refreshFromPlayer();
        SetpnUhrCaption();
    }
}

void TZIZIVUDIZF::startClockTimer() {
    m_clock.start();
    m_lastPoint = 0;
    Timer1->start();
}

void TZIZIVUDIZF::stopClockTimer() {
    Timer1->stop();
    pnZeitEF->clear();
}

void TZIZIVUDIZF::Timer1Timer() {
    QString text;
    if (m_studyClock) {
        m_playback->setPosition(m_studyClock->position());
        text = m_studyClock->displayText();
    } else {
        m_playback->setPosition(m_clock.isValid() ? m_clock.elapsed() : 0);
        text = m_ctx.units().stopwatchText(m_playback->position(), m_lastPoint);
    }
    if (!m_ctx.units().noClock()) pnZeitEF->setText(text);
    SetpnUhr();
}

void TZIZIVUDIZF::Timer2Timer() {
    if (m_ctx.units().noClock()) return;
    pnZeitu->setText(QLocale::system().toString(QTime::currentTime(), QLocale::LongFormat));
}

// ---- Playback -----------------------------------------------------------------------------
// The playback control does the work; the window shows it.

bool TZIZIVUDIZF::IsPause() const {
    return m_playback->IsPause();
}

bool TZIZIVUDIZF::IsPlaying() const {
    return m_playback->IsPlaying();
}

void TZIZIVUDIZF::SetFramePosM(qint64 xPos) {
    m_playback->SetFramePosM(xPos);
}

void TZIZIVUDIZF::SetVlcPos(qint64 xPos) {
    m_playback->SetVlcPos(xPos);
}

void TZIZIVUDIZF::btnPause() {
    m_playback->btnPause();
}

void TZIZIVUDIZF::btnResume() {
    m_playback->btnResume();
}

void TZIZIVUDIZF::btnStart(int ok) {
    m_playback->btnStart(ok);
}

void TZIZIVUDIZF::btnStop() {
    m_playback->btnStop();
}

void TZIZIVUDIZF::CheckEnde() {
    m_playback->CheckEnde();
}

bool TZIZIVUDIZF::OpenFile(const QString &xFile) {
    return m_playback->OpenFile(xFile);
}

void TZIZIVUDIZF::tbPlayClick() {
    m_playback->play();
}

void TZIZIVUDIZF::tbPlayNextClick() {
    m_playback->playNext();
}

void TZIZIVUDIZF::tbPauseClick() {
    m_playback->btnPause();
}

void TZIZIVUDIZF::tbStopClick() {
    m_playback->btnStop();
}

void TZIZIVUDIZF::tbMvClick() {
    m_playback->measuringPointStep(-1);
}

void TZIZIVUDIZF::tbMnClick() {
    m_playback->measuringPointStep(1);
}

void TZIZIVUDIZF::tbBvClick() {
    if (m_snapshots->stepPicture(-1)) return;
    m_playback->frameStep(-1);
}

void TZIZIVUDIZF::tbBnClick() {
    if (m_snapshots->stepPicture(1)) return;
    m_playback->frameStep(1);
}

void TZIZIVUDIZF::tbEvClick() {
    m_playback->unitStep(-1);
}

void TZIZIVUDIZF::tbEnClick() {
    m_playback->unitStep(1);
}

void TZIZIVUDIZF::TrackBar1MouseDown() {
    if (tbPlay->isVisible()) m_playback->CheckEnde();
}

void TZIZIVUDIZF::TrackBar1MouseMove(int xValue) {
    m_playback->trackMoved(xValue, TrackBar1->maximum());
}

// ---- What playback shows ------------------------------------------------------------------

void TZIZIVUDIZF::showPlaying(bool xPlaying) {
    const bool controls = tbStop->isVisibleTo(this);
    tbPlay->setVisible(!xPlaying && controls);
    tbPause->setVisible(xPlaying && controls);
    tbPlayNext->setEnabled(!xPlaying && controls);
    if (m_data) m_data->StartCaption();
}

void TZIZIVUDIZF::showTrackFraction(double xFraction) {
    const int thumb = int(std::lround(double(TrackBar1->maximum()) * xFraction));
    if (thumb != TrackBar1->value() && !TrackBar1->isSliderDown()) {
        TrackBar1->setValue(thumb);
        SetpnUhrCaption();
    }
}

void TZIZIVUDIZF::videoOpening(const QString &xFile) {
    VlcPlayer->show();
    VlcPlayer->setGeometry(QRect(QPoint(0, 0), pnVideo_Anz_Main->size()));
    Timer2->stop();
    m_picturePath.clear();
    SetVideo(true);
    setWindowTitle(xFile);
    StatusPanel1->setText(xFile);
}

void TZIZIVUDIZF::showOpenedNote(const QString &xFile) {
    // A note that closes itself after a second: it takes neither the
    // activation nor the keys from the video.
    auto *note = new QLabel(QStringLiteral("Video\n\n") + xFile, this,
                            Qt::ToolTip | Qt::FramelessWindowHint);
    note->setObjectName(QStringLiteral("VideoMessage"));
    note->setAttribute(Qt::WA_DeleteOnClose);
    note->setAttribute(Qt::WA_ShowWithoutActivating);
    note->setFrameShape(QFrame::Box);
    note->setMargin(12);
    note->adjustSize();
    note->move(mapToGlobal(rect().center()) - note->rect().center());
    note->show();
    QTimer::singleShot(1000, note, &QWidget::close);
}

void TZIZIVUDIZF::videoClosed() {
    VlcPlayer->hide();
    VideoButton(false);
    pnLen->setText(QStringLiteral("0"));
    setLengthText(QStringLiteral("0"));
    TrackBar1->setValue(0);
    edPos->clear();
    setWindowTitle(QStringLiteral("ZiziVudiz-Analyse"));
    StatusPanel1->clear();
}

void TZIZIVUDIZF::setRowStart(qint64 xMs) {
    if (m_data) m_data->SetRowStart(xMs);
}

void TZIZIVUDIZF::clearExplicitSelection() {
    if (m_data) m_data->clearExplicitSelection();
}

void TZIZIVUDIZF::selectFirstMeasuredRow() {
    if (m_data) m_data->selectFirstMeasuredRow();
}

double TZIZIVUDIZF::selectedRowProgressive() {
    return m_data ? m_data->GetRowFZHM() : 0;
}

void TZIZIVUDIZF::selectFirstElementQuietly() {
    if (m_data) m_data->selectFirstElementQuietly();
}

void TZIZIVUDIZF::setElementRowSelect() {
    if (m_data) m_data->setElementRowSelect();
}

void TZIZIVUDIZF::syncElementRow() {
    if (m_data) m_data->SyncAA();
}

void TZIZIVUDIZF::resetFollowedTime() {
    if (m_data) m_data->resetFollowedTime();
}

void TZIZIVUDIZF::hideVideoControl() {
    if (m_data) m_data->hideVideoControl();
}

void TZIZIVUDIZF::stepMeasuringPoint(int xDirection, double xLengthHM) {
    if (m_data) m_data->SetFrameMW(xDirection, xLengthHM);
}

void TZIZIVUDIZF::positionTyped(double xMs) {
    if (m_data) m_data->SetFramePos(xMs);
}

// ---- Rate, sound and unit -----------------------------------------------------------------

void TZIZIVUDIZF::bnRateClick() {
    QStringList rates;
    GetSection(QStringLiteral("RATE"), false, m_ctx.data().definitionLines(), rates);
    for (QString &r : rates)
        r = TrimBlanks(r);
    rates.removeAll(QString());
    if (rates.isEmpty()) return;
    const QString previous = bnRate->text();
    const int chosen = m_ctx.dialogs().chooseFromList(rates.join(u';'), rates.indexOf(previous));
    if (chosen < 0 || chosen >= rates.size()) return;
    bnRate->setText(rates.at(chosen));
    const int rate = StrToIntLead(rates.at(chosen));
    if (rate != StrToIntLead(previous)) m_player->SetPlayRate(rate);
}

void TZIZIVUDIZF::updateMuteButton() {
    tbMute->setChecked(m_playback->soundOn());
    tbMute->setIcon(glyphIcon(m_playback->soundOn() ? Glyph::SoundOn : Glyph::SoundOff));
}

void TZIZIVUDIZF::EinAus1Click() {
    m_playback->toggleSound();
    updateMuteButton();
}

void TZIZIVUDIZF::Einstellen1Click() {
    const QStringList levels = QString::fromLatin1(kVolumeLevels).split(u';');
    const int chosen = m_ctx.dialogs().chooseFromList(
        QString::fromLatin1(kVolumeLevels), levels.indexOf(QString::number(m_playback->volume())));
    if (chosen >= 0 && chosen < levels.size()) m_playback->setVolume(levels.at(chosen).toInt());
    updateMuteButton();
}

void TZIZIVUDIZF::bnEHTClick() {
    TimeUnits &units = m_ctx.units();
    const int before = units.currentUnit();
    const int chosen = units.chooseUnit(m_ctx.dialogs());
    if (chosen < 0) return;
    bnEHT->setText(TimeUnits::unitName(chosen));
    if (chosen == before) return;
    if (m_data) {
        SanduhrAn();
        m_data->timeUnitChanged();
        m_session->SetStart();
        SanduhrAus();
    }
    showLengthText();
    SetpnUhr();
}

// ---- Video area and controls --------------------------------------------------------------

void TZIZIVUDIZF::VideoButton(bool xVisible) {
    for (QWidget *w : std::initializer_list<QWidget *>{tbBn, tbBv, tbEn, tbEv, tbMn, tbMv, tbStop,
                                                       bnRate, TrackBar1, edPos, pnLen})
        w->setVisible(xVisible);
    if (m_timeline) m_timeline->setVisible(xVisible);
    tbPlay->setVisible(xVisible && !IsPlaying());
    tbPause->setVisible(xVisible && IsPlaying());
    tbPlayNext->setEnabled(xVisible);
    pnZeit->setVisible(!xVisible);
    if (xVisible) {
        Timer2->stop();
    } else {
        Timer2->start();
        Timer2Timer();
    }
    placeClockPanel();
}

void TZIZIVUDIZF::SetVideo(bool xSet) {
    if (xSet) {
        // Without a video there is nothing to bring back.
        const QString video = m_playback->videoPath();
        if (VlcPlayer->isHidden() && !video.isEmpty()) {
            VlcPlayer->show();
            setWindowTitle(video);
            StatusPanel1->setText(video);
            fitVideo();
        }
    } else if (!VlcPlayer->isHidden()) {
        VlcPlayer->hide();
    }
    Image1->setVisible(VlcPlayer->isHidden() && !m_picturePath.isEmpty());
}

void TZIZIVUDIZF::StatusPanel1Click() {
    SetVideo(true);
}

void TZIZIVUDIZF::OhneVideo1Click() {
    // A video nobody sees must not run on and move the tables with it.
    btnPause();
    VlcPlayer->hide();
    VideoButton(false);
}

void TZIZIVUDIZF::pnLenDblClick() {
    m_session->LastFZPos();
    SetTrackPos();
}

void TZIZIVUDIZF::edPosDblClick() {
    // Typing is over: the keys go back to the video.
    if (edPos->hasFocus()) pnVideo_Anz_Main->setFocus();
    const QString text = edPos->text();
    if (TrimBlanks(text).isEmpty()) {
        if (Image1->isVisible()) SetVideo(true);
        return;
    }
    const QString shownLength = m_playback->enterPosition(text);
    if (!shownLength.isEmpty()) edPos->setText(shownLength);
}

// ---- Opening ------------------------------------------------------------------------------

void TZIZIVUDIZF::tbOpenxClick() {
    const QString video = m_playback->videoPath();
    QString name = QFileInfo(video).fileName();
    if (name.isEmpty()) {
        QStringList ext;
        ExtractSection(QStringLiteral("MEDIA_EXT"), false, m_ctx.data().definitionLines(), ext);
        name = ValueOf(ext, QStringLiteral("MEDIA"));
        if (name.startsWith(u'.')) name = u'*' + name;
    }
    const QString dir =
        video.isEmpty() ? m_ctx.installation().BildDir : AddBackslash(QFileInfo(video).path());
    const QString file =
        m_ctx.dialogs().openFileName(m_ctx.messages().GetMsg(QStringLiteral("PGMO02")), dir + name,
                                     filterInLanguage(kVideoFilter, m_ctx.dialogs()));
    if (file.isEmpty() || !QFileInfo(file).isFile()) return;
    SanduhrAn();
    m_session->setHeaderValue(QStringLiteral("DOD_vdLen"), QString());
    m_session->setVideoFile(file);
    m_playback->OpenFile(file);
    SanduhrAus();
}

void TZIZIVUDIZF::OpenDatDlg(const QString &xDat, const QString &xTitel) {
    ProgramParameters &par = m_ctx.parameters();
    QString proposed = xDat.isEmpty() ? par.value(QStringLiteral("Video_dod")) : xDat;
    QString dir = proposed.isEmpty() ? QString() : AddBackslash(QFileInfo(proposed).path());
    if (dir.isEmpty()) dir = par.value(QStringLiteral("VideoDaten"));
    const QString start =
        QFileInfo(proposed).isFile() ? AddBackslash(dir) + QFileInfo(proposed).fileName() : dir;
    const QString file = m_ctx.dialogs().openFileName(
        xTitel, start, filterInLanguage(kStudyFilter, m_ctx.dialogs()));
    if (file.isEmpty() || !QFileInfo(file).isFile()) return;
    openStudy(file);
}

void TZIZIVUDIZF::O_DateiClick() {
    QString title = action(QStringLiteral("O_Datei"))->text();
    title.remove(u'&');
    OpenDatDlg(m_studyPath, title);
}

void TZIZIVUDIZF::Neu1Click() {
    if (!m_data) return;
    // A new study replaces the open one as another study does: a changed
    // study is saved, thrown away or kept open as the user answers, never
    // saved without asking.
    if (!confirmCloseStudy()) return;
    // Emptying the tables is no change of the study: nothing of it goes
    // into a journal, and the old study's journal has served.
    const QString previous = m_session->studyPath();
    m_journal->stop();
    m_data->Datei_Neu();
    m_journal->discard(previous);
    // The new study has no file yet: its changes go to the journal of
    // studies without one.
    m_journal->discard(QString());
    m_journal->begin(m_session->studyPath());
    btnStop();
}

void TZIZIVUDIZF::Speichern1Click() {
    if (m_data) m_session->CheckSave(StudySession::SaveNow);
}

void TZIZIVUDIZF::Speichernunter1Click() {
    if (m_data) m_session->CheckSave(StudySession::SaveAs);
}

bool TZIZIVUDIZF::pictureShown() const {
    return !m_picturePath.isEmpty() && !Image1->isHidden();
}

bool TZIZIVUDIZF::OpenBild(const QString &xBild) {
    QPixmap picture;
    if (!picture.load(xBild)) {
        // The user chose it: say why nothing is shown.
        if (!xBild.isEmpty())
            m_ctx.dialogs().error(
                m_ctx.dialogs().tr(QStringLiteral("Das Bild kann nicht gelesen werden:")) + u'\n' +
                xBild);
        return false;
    }
    m_picturePath = xBild;
    Image1->setPixmap(picture);
    SetVideo(false);
    Image1->show();
    setWindowTitle(xBild);
    StatusPanel1->setText(xBild);
    const QRect rect = FitVideoRect(videoSize(), pnVideo_Anz_Main->size(),
                                    pnDatei->isVisible() ? pnDatei->height() : 0);
    if (!rect.isEmpty()) Image1->setGeometry(rect);
    Image1->raise();
    pnZeit->raise();
    return true;
}

// ---- Language and help --------------------------------------------------------------------

void TZIZIVUDIZF::Sprache1Click() {
    const ProgramLanguage language = GetSprache(m_ctx.installation().ExeDir);
    ChooseLanguage(m_ctx.dialogs(), m_ctx.installation().ExeDir, language.name, m_ctx.messages());
}

bool TZIZIVUDIZF::FMenuHilfe(int Nr, int ok) {
    static const char *const kPatterns[] = {"zizivudiz_beschreibung.*",
                                            "demo_refa_zemkmobil_v02.*"};
    if (Nr < 0 || Nr > 1) return false;
    // The manual of the language the program runs in, where it has one.
    QString dir = m_ctx.installation().ExeDir + QLatin1String("handbuch/");
    const QString language = m_ctx.data().language().name;
    if (!language.isEmpty()) {
        QStringList translated;
        ListFiles(dir + language + u'/' + QLatin1String(kPatterns[Nr]), translated);
        if (!translated.isEmpty()) dir += language + u'/';
    }
    return OpenMatchingFile(
        dir, QLatin1String(kPatterns[Nr]), ok, &m_ctx.dialogs(),
        [](const QString &file) { QDesktopServices::openUrl(QUrl::fromLocalFile(file)); });
}

void TZIZIVUDIZF::Inhalt1Click() {
    FMenuHilfe(0, 1);
}

void TZIZIVUDIZF::REFAGrundlagen1Click() {
    FMenuHilfe(1, 1);
}

void TZIZIVUDIZF::Info1Click() {
    QMessageBox about(QMessageBox::Information, QStringLiteral("Info"),
                      QStringLiteral("ZiziVudiz  Version %1\n\nZeitaufnahme nach REFA aus Video")
                          .arg(QCoreApplication::applicationVersion()),
                      QMessageBox::Ok, this);
    about.setObjectName(QStringLiteral("ZEMKVI_F"));
    about.exec();
}
