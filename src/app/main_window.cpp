/*
 * Main video window of the study program: it builds its widgets, menus, timeline, proposal panel
 * and helpers, and hands playback to the PlaybackControl of the Workbench it owns. Start-up runs
 * in three steps: the constructor ends in FormCreate (recent files, parameters, study choice), the
 * first showEvent runs FormShow (language, value-add categories, timeline colours) and queues
 * FormPaint, which opens the chosen study and with it the data window. Opening another study,
 * starting a new one and closing all pass through confirmCloseStudy. FormClose stores parameters,
 * placement and recent files once, and the destructor tears down data window, proposals,
 * workbench, view and player in that order.
 */
#include "app/main_window.h"

#include "widgets/app_context.h"
#include "app/data_window.h"
#include "app/glyph_icons.h"
#include "app/printing.h"
#include "app/proposal_panel.h"
#include "app/record_view.h"
#include "app/snapshots.h"
#include "app/timeline.h"
#include "app/translate_window.h"
#include "widgets/widget_dialogs.h"
#include "app/window_placement.h"
#include "common/file_utils.h"
#include "common/installation.h"
#include "common/messages.h"
#include "common/numbers.h"
#include "common/program_parameters.h"
#include "common/sections.h"
#include "common/string_grid.h"
#include "common/system_format.h"
#include "common/text_file.h"
#include "common/text_utils.h"
#include "common/time_units.h"
#include "common/ui_helpers.h"
#include "dialogs/form_position.h"
#include "evaluation/value_add.h"
#include "player/frame_cache.h"
#include "player/mpv_player.h"
#include "player/video_view.h"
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
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

// Serves both as the window's objectName and as the key its placement is stored under.
const char kFormName[] = "ZIZIVUDIZF";
// Pairs of "name|patterns"; they go through filterInLanguage before they reach the file dialog.
const char kVideoFilter[] =
    "Video Dateien|*.3g2;*.3gp;*.3gp2;*.3gpp;*.amv;*.asf;*.avi;*.bin;*.cue;*.divx;*.dv;*.fly;"
    "*.gxf;*.iso;*.m1v;*.m2v;*.m2t;*.m2ts;*.m4v;*.mkv;*.mov;*.mp2;*.mp2v;*.mp4;*.mp4v;*.mpa;"
    "*.mpe;*.mpeg;*.mpeg1;*.mpeg2;*.mpeg4;*.mpg;*.mpv2;*.mts;*.vob;*.vro;*.webm;*.wmv|"
    "Alle Dateien (*.*)|*.*";
const char kStudyFilter[] = "Video Datei (*.dod)|*.dod";

// A filter "name|patterns|..." with its names in the program language (the
// part of a name before its "(").
QString filterInLanguage(const char *xFilter, const UserDialogs &xDialogs) {
    // Only the even parts are names; the odd parts are patterns and stay. "Alle Dateien (*.*)"
    // gives the name "Alle Dateien", which is replaced by its translation while " (*.*)" stays;
    // "Video Dateien" has no "(" and is replaced whole.
    QStringList parts = QString::fromLatin1(xFilter).split(u'|');
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        const qsizetype open = parts.at(i).indexOf(u'(');
        const QString name = (open < 0 ? parts.at(i) : parts.at(i).left(open)).trimmed();
        parts[i].replace(0, name.size(), xDialogs.tr(name));
    }
    return parts.join(u'|');
}
// The choice list and the index lookup of Einstellen1Click both come from this string, so the
// offered volumes run from 10 to 100 in steps of 10.
const char kVolumeLevels[] = "10;20;30;40;50;60;70;80;90;100";

} // namespace

// ---- Construction -------------------------------------------------------------------------

TZIZIVUDIZF::TZIZIVUDIZF(AppContext &xContext, QWidget *parent)
    : QMainWindow(parent), m_ctx(xContext) {
    // The order of construction matters: the workbench exists before buildMenus, whose playback
    // commands hold a pointer to its PlaybackControl; the frame signal is connected after
    // buildWidgets has made VlcPlayer; the timeline is built before ProposalPanel, which is handed
    // it.
    setObjectName(QLatin1String(kFormName));
    setWindowTitle(QStringLiteral("ZiziVudiz-Analyse"));
    m_player = new MpvPlayer(m_ctx.audioOutput, this);
    m_bench = std::make_unique<Workbench>(m_ctx.data(), m_ctx.units(), m_ctx.dialogs());
    buildWidgets();
    // m_pictureShown records that the view has rendered a frame.
    connect(VlcPlayer, &VideoView::frameRendered, this, [this] { m_pictureShown = true; });
    buildMenus();
    m_bench->playback().attachPlayer(m_player);
    m_bench->playback().attachWindows(this);
    setStudyClock(&m_bench->studyClock());
    buildTimeline();
    // Proposals of measuring points: commands in "Wiedergabe", ticks on the timeline.
    m_proposals = new ProposalPanel(*m_bench, m_timeline, this);
    m_proposals->addCommands(m_menus.Wiedergabe1, this);
    m_proposals->attachVideo(VlcPlayer, [this] { return videoSize(); });
    m_snapshots = new Snapshots(*this);
    m_printing = new Printing(*this);
    m_records = std::make_unique<RecordViewer>(m_bench->session(), this);
    // Only dialogs of the widget kind get this window as parent and the status panel as their
    // status line; other UserDialogs are used as they are.
    if (auto *widgetDialogs = dynamic_cast<WidgetDialogs *>(&m_ctx.dialogs())) {
        widgetDialogs->setParentWidget(this);
        widgetDialogs->setStatusSink([this](const QString &s) { StatusPanel1->setText(s); });
    }

    // FormCreate runs last, once menus, recent files and the playback control are all in place.
    FormCreate();
}

TZIZIVUDIZF::~TZIZIVUDIZF() {
    // The data window was made on the workbench's session and work elements, so it is deleted
    // before the workbench.
    delete m_data;
    m_data = nullptr;
    m_studyClock = nullptr;
    // The workbench outlives nothing of this window: nothing shows
    // playback, and the player goes below.
    m_bench->playback().attachWindows(nullptr);
    m_bench->playback().attachPlayer(nullptr);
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

// findChild searches the window's children by objectName. The data window's copies of the playback
// commands bear the same names but belong to the data window, which is made without a parent, so
// the main window's own action is the one found.
QAction *TZIZIVUDIZF::action(const QString &xName) const {
    return findChild<QAction *>(xName);
}

// ---- Start-up -----------------------------------------------------------------------------

void TZIZIVUDIZF::FormCreate() {
    // The recent list is read before chooseStudy, which is told whether that list is empty.
    m_recent->read();
    VideoButton(false);
    // Cleared so that exactly one FormPaint, after the first show, opens the study.
    m_firstPaint = false;
    m_ctx.units().setStudyOrigin(0);
    restoreFormPos();
    GetPar();
    updateMuteButton();
    bnEHT->setText(m_ctx.units().currentUnitName());
    m_ctx.units().SetEHT(m_ctx.units().currentUnit());

    // Only a chosen file ending in ".dod", in any case, becomes the study path and is remembered
    // as "Video_dod"; anything else leaves m_studyPath as it was.
    const QString chosen = m_ctx.chooseStudy(m_recent->isEmpty());
    Installation &inst = m_ctx.installation();
    // A blank picture directory defaults to DataDir plus "ZEMKDATA/Dokumente/".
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
    // Only the first show runs FormShow and queues FormPaint; later shows, such as after
    // minimising, do not.
    if (!m_firstShow) return;
    m_firstShow = false;
    FormShow();
    // The data window follows once this window is on the screen.
    QTimer::singleShot(0, this, &TZIZIVUDIZF::FormPaint);
}

void TZIZIVUDIZF::FormShow() {
    Installation &inst = m_ctx.installation();
    const ProgramLanguage language = GetSprache(inst.ExeDir);
    // The language entry is hidden when the language is fixed.
    m_menus.Sprache1->setVisible(!language.fixed);
    Translator &translator = m_ctx.translator();
    // In collect mode the clipboard is emptied at start because FormClose writes the collected
    // strings to it at the end.
    if (translator.collectMode() > 0) QGuiApplication::clipboard()->clear();
    if (!language.name.isEmpty()) translator.LoadTranslation(inst.ExeDir, language.name);
    // Texts the logic puts together itself speak the language too.
    m_ctx.dialogs().translate = [&translator](const QString &xText) {
        return translator.translate(xText);
    };

    inst.InitDocDirs(language.name);
    // HTML cards count as available only when both files exist.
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
    // The lambda keeps its own copy of look and looks up the WS column on every call, so it
    // follows the session's grid as it is then. It returns -1, no colour, when there are no
    // categories, no WS column, or the row is 0 or past the grid; for a row whose WS cell reads "
    // A " it returns the colour of code "A".
    m_timeline->setElementColours([this, look](int xElement) {
        if (look.categories.lines().isEmpty()) return -1;
        const StringGrid &elements = m_bench->session().StringGridAA;
        const int ws =
            m_bench->session().store().gridColumn(elements.objectName(), QStringLiteral("WS"));
        if (ws < 0 || xElement < 1 || xElement >= elements.gridRowCount()) return -1;
        return look.colourOfCode(TrimBlanks(elements.cell(xElement, ws)));
    });
}

void TZIZIVUDIZF::FormPaint() {
    // m_closed stops a FormPaint still queued when the window was closed before it ran.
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
    // The data window is made once and kept; later calls do nothing.
    if (m_data) return;
    SanduhrAn();
    m_data = new TZemkvidF(m_bench->session(), m_bench->workElements());
    // Both signals keep the tbDat button's checked state in step with the data window.
    connect(m_data, &TZemkvidF::visibilityChanged, this, [this] { updateDataButton(); });
    connect(m_data, &TZemkvidF::hiddenByClose, this, [this] { updateDataButton(); });
    connect(m_data, &TZemkvidF::openPictureRequested, this, &TZIZIVUDIZF::OpenBild);
    // The data window's start and positioning go to the playback control.
    PlaybackControl *playback = &m_bench->playback();
    connect(m_data, &TZemkvidF::playToggleRequested, playback,
            [playback] { playback->btnStart(0); });
    connect(m_data, &TZemkvidF::showVideoRequested, this, [this] { SetVideo(true); });
    connect(m_data, &TZemkvidF::newStudyRequested, this, &TZIZIVUDIZF::Neu1Click);
    connect(m_data, &TZemkvidF::recordViewRequested, this, [this](const QString &xTable, int xRow) {
        m_records->openFromDataWindow(*m_data, xTable, xRow);
    });
    m_data->setWorkbench(m_bench.get());
    m_data->setTranslator(&m_ctx.translator());
    m_data->setCardsAvailable(m_htmlCards, m_bmpCards);
    // The proposal commands go into the data window's own "Wiedergabe" menu, built from the main
    // window's commands, so buildMenus must have run before.
    m_proposals->addCommands(addPlaybackMenu(m_data), m_data);
    m_data->addRecordingRow(m_proposals->makeRow(m_data));
    // The windows are placed before the data window shows for the first time.
    placeWindowsOnFirstStart();
    m_data->show();
    SanduhrAus();
}

// A study whose recovery journal holds changes newer than its file (the
// program ended without saving them) is offered to be restored as it was.
// A damaged journal is offered with a word on it: what lies before the
// damage is restored, nothing after it.
void TZIZIVUDIZF::offerRecovery(const QString &xFile) {
    // Nothing is asked unless the workbench reports a pending journal.
    if (!m_bench->journalPending()) return;
    const QString journal = m_bench->journal().journalFile(xFile);
    const JournalScan scan = m_bench->journal().scan(xFile);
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
    // Any answer but Yes, closing the question included, discards the journal, so the same changes
    // are not offered again.
    if (m_ctx.dialogs().question(text) != UserDialogs::Answer::Yes) {
        m_bench->discardJournal();
        return;
    }
    SanduhrAn();
    m_bench->restoreJournal();
    SanduhrAus();
}

void TZIZIVUDIZF::readStudy(const QString &xFile) {
    SanduhrAn();
    const bool read = m_bench->openStudy(xFile);
    SanduhrAus();
    // A study that could not be read offers no recovery.
    if (!read) return;
    // A study that names media but has no video file hides the video controls.
    if (m_bench->session().videoFile().isEmpty() &&
        !m_bench->session().loadedMedia().trimmed().isEmpty())
        VideoButton(false);
    offerRecovery(xFile);
}

bool TZIZIVUDIZF::confirmCloseStudy() {
    // Without a data window no study is open yet, so there is nothing to ask about.
    if (!m_data) return true;
    // What is still being typed is part of the study: it becomes an edit
    // before the question, so that it is asked about and saved.
    m_data->commitTyping();
    // An unmodified study, or one whose element grid has no used row, closes without a question.
    if (!m_bench->isModified() || LastUsedRow(m_bench->session().StringGridAA) == 0)
        return true;
    const QString path = m_bench->session().studyPath();
    QString text = m_ctx.messages().GetMsg(QStringLiteral("PGMP11"));
    if (!path.isEmpty()) text = path + QStringLiteral("\n\n") + text;
    // The question offers Cancel as a third answer; it falls through to false and keeps the study
    // open.
    switch (m_ctx.dialogs().question(text, true)) {
    case UserDialogs::Answer::Yes:
        // A save that was cancelled or failed keeps the study open.
        return m_bench->saveStudy(Workbench::SaveTarget::StudyFile);
    case UserDialogs::Answer::No:
        // Thrown away on purpose: nothing to restore either.
        m_bench->abandonChanges();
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
    // m_studyPath is set before readStudy and read back from the session after it.
    m_studyPath = xFile;
    openDataWindow();
    readStudy(xFile);
    // A refused document left the open study, and its path, as they were.
    m_studyPath = m_bench->session().studyPath();
    updateDataButton();
    pnVideo_Anz_Main->setFocus();
}

void TZIZIVUDIZF::updateDataButton() {
    tbDat->setChecked(m_data && m_data->isVisible());
}

void TZIZIVUDIZF::tbDatxClick() {
    // The first click opens the study at m_studyPath, which creates the data window; later clicks
    // show or hide it.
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
    // Once FormClose has run, m_closed lets any further close event through without asking again.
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
    const QString journalStudy = m_bench->session().studyPath();
    const bool unsaved = m_bench->isModified();
    if (m_data) {
        // Without hide-on-close the data window really closes here instead of only hiding.
        m_data->setHideOnClose(false);
        m_data->close();
    }
    // The journal is stopped before deciding whether to discard it.
    m_bench->journal().stop();
    if (!unsaved || !m_bench->isModified()) m_bench->journal().discard(journalStudy);
    Timer1->stop();
    Timer2->stop();
    storeFormPos();
    SetPar();
    Installation &inst = m_ctx.installation();
    // The user parameter directory is created before the parameters are saved into it.
    Installation::ForceDirs(inst.UserParDir);
    m_ctx.parameters().save(inst.UserParDir);
    m_recent->write();
    m_player->Stop();
    // The collected strings go to the clipboard last, joined with CRLF.
    if (translator.collectMode() > 0)
        QGuiApplication::clipboard()->setText(translator.collection().join(QLatin1String("\r\n")));
}

// Both windows are placed by their frames, title bar and borders included
// (window_placement.h); on a first start side by side, later where the user
// left them.
void TZIZIVUDIZF::restoreFormPos() {
    WindowPlacement::restoreMain(this, m_ctx.parameters(), QLatin1String(kFormName));
}

void TZIZIVUDIZF::placeWindowsOnFirstStart() {
    WindowPlacement::placeOnFirstStart(this, QLatin1String(kFormName), m_data,
                                       QLatin1String(TZemkvidF::kFormName), m_ctx.parameters());
}

void TZIZIVUDIZF::storeFormPos() {
    StoreFormPos(this, m_ctx.parameters(), QLatin1String(kFormName));
}

const char *const TZIZIVUDIZF::kFrameCacheParameter = "Bildspeicher";

int TZIZIVUDIZF::frameCacheMB() const {
    // The default is FrameCache::DefaultLimit in bytes shifted right by 20, i.e. megabytes; a
    // negative stored value is raised to 0.
    const int mb = m_ctx.parameters().intValue(QLatin1String(kFrameCacheParameter),
                                               int(FrameCache::DefaultLimit >> 20));
    return std::max(0, mb);
}

void TZIZIVUDIZF::applyFrameCacheLimit() {
    // Widened to qint64 before shifting back to bytes: 3000 MB is 3145728000 bytes, past the range
    // of int.
    m_player->setFrameCacheLimit(qint64(frameCacheMB()) << 20);
}

void TZIZIVUDIZF::GetPar() {
    applyFrameCacheLimit();
    ProgramParameters &par = m_ctx.parameters();
    m_ctx.units().SetEHT(
        par.intValue(QString::fromLatin1(TimeUnits::kUnitIndexKey), TimeUnits::kDefaultUnit));
    // Sound is on only when "Ton" is exactly 1; the volume defaults to 20. SetPar writes the same
    // keys back.
    m_bench->playback().setSound(par.intValue(QStringLiteral("Ton"), 0) == 1,
                                 par.intValue(QStringLiteral("Lautstärke"), 20));
}

void TZIZIVUDIZF::SetPar() {
    ProgramParameters &par = m_ctx.parameters();
    par.setValue(QString::fromLatin1(TimeUnits::kUnitIndexKey), m_ctx.units().currentUnit());
    par.setValue(QStringLiteral("Lautstärke"), m_bench->playback().volume());
    par.setValue(QStringLiteral("Ton"), m_bench->playback().soundOn() ? 1 : 0);
}

void TZIZIVUDIZF::AddFRecentFile(const QString &xFile) {
    m_recent->add(xFile);
}

void TZIZIVUDIZF::setCaption(const QString &xCaption) {
    // Only stored here; nothing in this window shows it.
    m_dataCaption = xCaption;
}

// ---- Playback -----------------------------------------------------------------------------
// The playback control does the work; the window shows it.

bool TZIZIVUDIZF::IsPause() const {
    return m_bench->playback().IsPause();
}

bool TZIZIVUDIZF::IsPlaying() const {
    return m_bench->playback().IsPlaying();
}

void TZIZIVUDIZF::SetFramePosM(qint64 xPos) {
    m_bench->playback().SetFramePosM(xPos);
}

void TZIZIVUDIZF::SetVlcPos(qint64 xPos) {
    m_bench->playback().SetVlcPos(xPos);
}

void TZIZIVUDIZF::btnPause() {
    m_bench->playback().btnPause();
}

void TZIZIVUDIZF::btnResume() {
    m_bench->playback().btnResume();
}

void TZIZIVUDIZF::btnStart(int ok) {
    m_bench->playback().btnStart(ok);
}

void TZIZIVUDIZF::btnStop() {
    m_bench->playback().btnStop();
}

void TZIZIVUDIZF::CheckEnde() {
    m_bench->playback().CheckEnde();
}

bool TZIZIVUDIZF::OpenFile(const QString &xFile) {
    return m_bench->playback().OpenFile(xFile);
}

void TZIZIVUDIZF::tbBvClick() {
    // A picture being shown is stepped first; only when stepPicture returns false does the video
    // move a frame. tbBnClick does the same forward.
    if (m_snapshots->stepPicture(-1)) return;
    m_bench->playback().frameStep(-1);
}

void TZIZIVUDIZF::tbBnClick() {
    if (m_snapshots->stepPicture(1)) return;
    m_bench->playback().frameStep(1);
}

void TZIZIVUDIZF::TrackBar1MouseDown() {
    // CheckEnde runs only while the play button is visible; scrubbing is then switched on for the
    // track moves that follow.
    if (tbPlay->isVisible()) m_bench->playback().CheckEnde();
    m_bench->playback().setScrubbing(true);
}

void TZIZIVUDIZF::TrackBar1MouseMove(int xValue) {
    m_bench->playback().trackMoved(xValue);
}

// ---- Rate, sound and unit -----------------------------------------------------------------

void TZIZIVUDIZF::bnRateClick() {
    QStringList rates;
    // Rates come from the "RATE" section, trimmed, with blank lines dropped; with no rates no
    // dialog opens.
    GetSection(QStringLiteral("RATE"), false, m_ctx.data().definitionLines(), rates);
    for (QString &r : rates)
        r = TrimBlanks(r);
    rates.removeAll(QString());
    if (rates.isEmpty()) return;
    const QString previous = bnRate->text();
    // The current text preselects its entry, or nothing (-1) when it is not listed.
    const int chosen = m_ctx.dialogs().chooseFromList(rates.join(u';'), rates.indexOf(previous));
    if (chosen < 0 || chosen >= rates.size()) return;
    bnRate->setText(rates.at(chosen));
    const int rate = StrToIntLead(rates.at(chosen));
    // The player is told only when the leading number changes: picking the same rate again changes
    // the button text only.
    if (rate != StrToIntLead(previous)) m_player->SetPlayRate(rate);
}

void TZIZIVUDIZF::updateMuteButton() {
    tbMute->setChecked(m_bench->playback().soundOn());
    tbMute->setIcon(glyphIcon(m_bench->playback().soundOn() ? Glyph::SoundOn : Glyph::SoundOff));
}

void TZIZIVUDIZF::EinAus1Click() {
    m_bench->playback().toggleSound();
    updateMuteButton();
}

void TZIZIVUDIZF::Einstellen1Click() {
    const QStringList levels = QString::fromLatin1(kVolumeLevels).split(u';');
    const int chosen = m_ctx.dialogs().chooseFromList(
        QString::fromLatin1(kVolumeLevels),
        levels.indexOf(QString::number(m_bench->playback().volume())));
    if (chosen >= 0 && chosen < levels.size())
        m_bench->playback().setVolume(levels.at(chosen).toInt());
    // The mute button is refreshed after a cancelled choice too.
    updateMuteButton();
}

void TZIZIVUDIZF::bnEHTClick() {
    TimeUnits &units = m_ctx.units();
    const int before = units.currentUnit();
    const int chosen = units.chooseUnit(m_ctx.dialogs());
    // A negative choice means the dialog was cancelled.
    if (chosen < 0) return;
    bnEHT->setText(TimeUnits::unitName(chosen));
    // The text is set even for the same unit; only a change recalculates the data window and
    // resets the session's start with SetStart.
    if (chosen == before) return;
    if (m_data) {
        SanduhrAn();
        m_data->timeUnitChanged();
        m_bench->session().SetStart();
        SanduhrAus();
    }
    showLengthText();
    SetpnUhr();
}

// ---- Video area and controls --------------------------------------------------------------

void TZIZIVUDIZF::OhneVideo1Click() {
    // A video nobody sees must not run on and move the tables with it.
    btnPause();
    VlcPlayer->hide();
    VideoButton(false);
}

void TZIZIVUDIZF::pnLenDblClick() {
    m_bench->session().LastFZPos();
    SetTrackPos();
}

void TZIZIVUDIZF::edPosDblClick() {
    // Typing is over: the keys go back to the video.
    if (edPos->hasFocus()) pnVideo_Anz_Main->setFocus();
    const QString text = edPos->text();
    // An empty field while a picture is shown returns to the video; with no picture it does
    // nothing.
    if (TrimBlanks(text).isEmpty()) {
        if (Image1->isVisible()) SetVideo(true);
        return;
    }
    // enterPosition returns a text for the field, or an empty one to leave the field as typed.
    const QString shownLength = m_bench->playback().enterPosition(text);
    if (!shownLength.isEmpty()) edPos->setText(shownLength);
}

// ---- Opening ------------------------------------------------------------------------------

void TZIZIVUDIZF::tbOpenxClick() {
    const QString video = m_bench->playback().videoPath();
    QString name = QFileInfo(video).fileName();
    // Without a video the proposed name is the "MEDIA" value of the MEDIA_EXT section; a bare
    // extension such as ".mp4" becomes "*.mp4".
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
    // A cancelled dialog or a name that is not an existing file changes nothing.
    if (file.isEmpty() || !QFileInfo(file).isFile()) return;
    SanduhrAn();
    m_bench->chooseVideo(file);
    SanduhrAus();
}

void TZIZIVUDIZF::OpenDatDlg(const QString &xDat, const QString &xTitel) {
    ProgramParameters &par = m_ctx.parameters();
    // The dialog starts at the given file, else the remembered "Video_dod"; in its folder, else
    // the "VideoDaten" parameter; the file name is appended only when that file exists.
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
    QString title = m_menus.O_Datei->text();
    // The "&" mnemonic is removed so the title reads "Datei öffnen".
    title.remove(u'&');
    OpenDatDlg(m_studyPath, title);
}

void TZIZIVUDIZF::Neu1Click() {
    // A new study needs the data window; without it the command does nothing.
    if (!m_data) return;
    // A new study replaces the open one as another study does: a changed
    // study is saved, thrown away or kept open as the user answers, never
    // saved without asking.
    if (!confirmCloseStudy()) return;
    m_data->Datei_Neu();
    // Stopping after Datei_Neu leaves playback at its end state for the empty study.
    btnStop();
}

void TZIZIVUDIZF::Speichern1Click() {
    // Saving needs the data window; without it both save commands do nothing.
    if (m_data) m_bench->saveStudy(Workbench::SaveTarget::StudyFile);
}

void TZIZIVUDIZF::Speichernunter1Click() {
    if (m_data) m_bench->saveStudy(Workbench::SaveTarget::ChosenFile);
}

// ---- Language and help --------------------------------------------------------------------

void TZIZIVUDIZF::Sprache1Click() {
    const ProgramLanguage language = GetSprache(m_ctx.installation().ExeDir);
    ChooseLanguage(m_ctx.dialogs(), m_ctx.installation().ExeDir, language.name, m_ctx.messages());
}

bool TZIZIVUDIZF::FMenuHilfe(int Nr, int ok) {
    static const char *const kPatterns[] = {"zizivudiz_beschreibung.*",
                                            "demo_refa_zemkmobil_v02.*"};
    // Nr 0 is the manual, 1 the REFA basics; any other number returns false.
    if (Nr < 0 || Nr > 1) return false;
    // The manual of the language the program runs in, where it has one.
    QString dir = m_ctx.installation().ExeDir + QLatin1String("handbuch/");
    const QString language = m_ctx.data().language().name;
    // With language "en" and a file matching the pattern in handbuch/en/, that folder is searched;
    // otherwise handbuch/ itself.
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
    // The objectName lets the box be found and translated like the program's other dialogs.
    about.setObjectName(QStringLiteral("ZEMKVI_F"));
    about.exec();
}
