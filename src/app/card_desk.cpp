/*
 * Connects CardEntry to the data window's card menu items, its "Detail-Analyse" button, the
 * work-element grid and the card windows. An external HTML card program runs in a QProcess. While
 * it runs and the simulation page is shown, two timers poll the clipboard for card entries and
 * check whether the program has ended. setTimers switches both timers together: HTMLKarten1Click
 * and pageChanged start them, and Timer1Timer, also run on the process's finished signal, stops
 * them. The picture browser, tree navigator and description window are made on first use and
 * signal back into the entry methods. Every card entered goes through the window's editStudy as
 * one edit and is then scrolled into view.
 */
#include "app/card_desk.h"

#include "app/data_window.h"
#include "widgets/grid_view.h"
#include "app/simulation_page.h"
#include "common/installation.h"
#include "common/messages.h"
#include "common/sections.h"
#include "common/string_grid.h"
#include "dialogs/description_window.h"
#include "dialogs/picture_browser.h"
#include "dialogs/tree_navigator.h"
#include "study/catalogs.h"
#include "study/current_record.h"
#include "study/data_module.h"
#include "study/definition_store.h"
#include "study/study_session.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>

const char *const CardDesk::kHtmlProgram = "revuduz";

namespace {

// Reads the file with ReadTextFileBom and splits it into lines. removeAll(QString()) also matches
// empty strings, so blank lines, including one after a final line break, never become list
// entries.
QStringList linesOfFile(const QString &xFile) {
    QStringList lines = LinesOfText(ReadTextFileBom(xFile));
    lines.removeAll(QString());
    return lines;
}

} // namespace

CardDesk::CardDesk(TZemkvidF &xWindow)
    : QObject(&xWindow), m_w(xWindow), m_entry(xWindow.session().dialogs()) {
    StudySession &s = m_w.session();
    m_svz = std::make_unique<SvzEntry>(s, m_w.timeTypePointers());
    m_entry.setStudy(&s, m_svz.get());
    // A new Catalogs is built on each lookup, so the session's current parameters apply; the
    // lookup always passes false for the data-directory flag.
    m_entry.mtmLine = [this](const QString &xCode) {
        StudySession &session = m_w.session();
        return Catalogs(session.dataModule().installation(), session.parameters())
            .lookupSvzDetail(false, xCode);
    };
    m_entry.showMtmInfo = [this](const QString &xLine) { MTMInfo(xLine); };
    m_entry.translate = [this](const QString &xText) { return m_w.tx(xText); };
    // An existing file is opened as a local file URL; anything else goes through fromUserInput, so
    // a web address typed without a scheme still opens.
    openDocument = [](const QString &xTarget) {
        const QUrl url = QFileInfo(xTarget).isFile() ? QUrl::fromLocalFile(xTarget)
                                                     : QUrl::fromUserInput(xTarget);
        QDesktopServices::openUrl(url);
    };
    // Only the first top-level widget inheriting that class is closed; if there is none, the data
    // window's own close runs instead.
    closeProgram = [this] {
        // The main window's close asks to save the study as usual.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->inherits("TZIZIVUDIZF")) {
                w->close();
                return;
            }
        m_w.close();
    };

    // The clipboard is polled every 300 ms and the program is checked every 5 s, but only while
    // setTimers has started them.
    m_clipTimer = new QTimer(this);
    m_clipTimer->setInterval(300);
    connect(m_clipTimer, &QTimer::timeout, this, &CardDesk::HTML_Timer1Timer);
    m_watchTimer = new QTimer(this);
    m_watchTimer->setInterval(5000);
    connect(m_watchTimer, &QTimer::timeout, this, &CardDesk::Timer1Timer);

    const Installation &inst = s.dataModule().installation();
    m_actHtml = m_w.htmlCardsAction();
    m_actBmp = m_w.bmpCardsAction();
    if (m_actHtml) {
        // The check runs once, here: a program installed later stays disabled until the next
        // start. ExeDir is joined to the name without a separator.
        const bool installed = QFileInfo(inst.ExeDir + QLatin1String(kHtmlProgram)).isFile();
        m_actHtml->setEnabled(installed);
        // The hint in the program language, which is known once the window is shown.
        auto hint = [this, installed] {
            const QString text =
                installed
                    ? m_w.tx(QStringLiteral("HTML-Karten des Katalogs öffnen"))
                    : m_w.tx(QStringLiteral("Das HTML-Kartenprogramm \"%1\" ist nicht installiert"))
                          .arg(QLatin1String(kHtmlProgram));
            m_actHtml->setToolTip(text);
            m_actHtml->setStatusTip(text);
        };
        hint();
        // tx only translates once a translator is set, so the hint is rebuilt each time the window
        // is shown.
        connect(&m_w, &TZemkvidF::visibilityChanged, this, [hint](bool xShown) {
            if (xShown) hint();
        });
        connect(m_actHtml, &QAction::triggered, this, [this] { HTMLKarten1Click(); });
    }
    if (m_actBmp) {
        m_actBmp->setEnabled(true);
        connect(m_actBmp, &QAction::triggered, this, &CardDesk::BMPKarten1Click);
    }
    if (QPushButton *detail = m_w.simulationPage()->detailButton()) {
        detail->setEnabled(true);
        // The button leaves the focus where it is: it decides which code.
        detail->setFocusPolicy(Qt::NoFocus);
        connect(detail, &QPushButton::clicked, this, &CardDesk::agbSVZIClick);
    }
    connect(m_w.pageControl2(), &QTabWidget::currentChanged, this, &CardDesk::pageChanged);
    // Stops the timers as soon as the program ends instead of waiting up to 5 s for the next
    // check.
    connect(&m_program, &QProcess::finished, this, [this] { Timer1Timer(); });
    wireDrop();
}

CardDesk::~CardDesk() {
    // A running program is asked to terminate and given at most 2 s to end.
    if (m_program.state() != QProcess::NotRunning) {
        m_program.terminate();
        m_program.waitForFinished(2000);
    }
}

TZEMKTEGF *CardDesk::browser() const {
    return m_browser;
}

TZEMKTREF *CardDesk::navigator() const {
    return m_navigator;
}

TZEMKVIBF *CardDesk::descriptionWindow() const {
    return m_description;
}

bool CardDesk::onSimulationPage() const {
    return m_w.pageControl2()->currentIndex() == TZemkvidF::PageSimulation;
}

bool CardDesk::timersActive() const {
    return m_clipTimer->isActive() || m_watchTimer->isActive();
}

void CardDesk::setTimers(bool xOn) {
    if (xOn) {
        m_clipTimer->start();
        m_watchTimer->start();
    } else {
        m_clipTimer->stop();
        m_watchTimer->stop();
    }
}

void CardDesk::pageChanged(int xPage) {
    // The clipboard is the user's: opening the page clears nothing.
    setTimers(xPage == TZemkvidF::PageSimulation && m_program.state() != QProcess::NotRunning);
}

void CardDesk::loadCardLists(const QString &xDescriptionDir) {
    const Installation &inst = m_w.session().dataModule().installation();
    // Each list is read only while it is empty, so later clicks reuse it. If a file yields no
    // lines, it is read again on the next click. A browser made later gets the values in
    // BildEingabe.
    if (m_descriptions.isEmpty())
        setDescriptions(linesOfFile(xDescriptionDir + QLatin1String("index_bes.txt")));
    if (m_values.isEmpty()) {
        m_values = linesOfFile(inst.MtmDataFile);
        m_svz->setCardLists(m_values, m_descriptions);
        if (m_browser) m_browser->setCardValues(m_values);
    }
}

void CardDesk::setDescriptions(const QStringList &xDescriptions) {
    m_descriptions = xDescriptions;
    m_entry.descriptions = xDescriptions;
    m_svz->setCardLists(m_values, m_descriptions);
}

bool CardDesk::HTMLKarten1Click() {
    // Returns false if the program already runs, its file is missing, or it has not started within
    // 5 s. In each of these cases the timers and lists stay as they were.
    if (m_program.state() != QProcess::NotRunning) return false;
    const Installation &inst = m_w.session().dataModule().installation();
    const QString program = inst.ExeDir + QLatin1String(kHtmlProgram);
    if (!QFileInfo(program).isFile()) return false;
    m_program.setProgram(program);
    m_program.setWorkingDirectory(inst.ExeDir);
    m_program.start();
    if (!m_program.waitForStarted(5000)) return false;
    setTimers(true);
    loadCardLists(inst.HtmlDir);
    return true;
}

void CardDesk::BMPKarten1Click() {
    loadCardLists(m_w.session().dataModule().installation().BmpDir);
    BildEingabe(QString());
}

void CardDesk::HTML_Timer1Timer() {
    StudySession &s = m_w.session();
    // Entries are only taken on the simulation page of an SV analysis; in any other state the
    // clipboard stays untouched.
    if (!onSimulationPage() || s.analysis() != StudySession::Analysis::SV) return;
    QClipboard *clipboard = QGuiApplication::clipboard();
    const QString text = clipboard->text();
    // Only a card entry is taken; whatever else the user copied stays.
    if (!text.startsWith(QLatin1String("tab!"))) return;
    // Cleared before entering, so the next tick, 300 ms later, cannot enter the same card twice.
    clipboard->clear();
    Karte_Enter(text);
}

void CardDesk::Timer1Timer() {
    // A program that ended, or crashed, stops the watch; the next click on
    // "HTML-Karten" starts it again.
    if (m_program.state() == QProcess::NotRunning) setTimers(false);
}

// Only an Entered result scrolls: the view shows the entry's lastRow at column 1. Any other result
// passes through unchanged.
CardEntry::Result CardDesk::shown(CardEntry::Result xResult) {
    // The element entered comes into view.
    if (xResult == CardEntry::Result::Entered)
        if (GridView *view = m_w.viewOf(m_w.session().StringGridAA))
            view->scrollTo(view->indexOf(m_entry.lastRow(), 1));
    return xResult;
}

// A card entered (from the clipboard, picked or dropped) is one edit.
CardEntry::Result CardDesk::Karte_Enter(const QString &xErg) {
    CardEntry::Result result{};
    // result keeps its default value unless the change runs. Both paths of editStudy run it, with
    // or without a workbench.
    m_w.editStudy(QStringLiteral("Karte eintragen"), [&] { result = m_entry.Karte_Enter(xErg); });
    return shown(result);
}

CardEntry::Result CardDesk::Karte_Enter_Tab(const CardPick &xPick) {
    // The navigator's current description mode is copied in before each entry so the entry uses
    // what the navigator shows.
    if (m_navigator) m_entry.descriptionMode = m_navigator->descriptionMode();
    CardEntry::Result result{};
    m_w.editStudy(QStringLiteral("Karte eintragen"),
                  [&] { result = m_entry.Karte_Enter_Tab(xPick); });
    return shown(result);
}

// Changes no study data; it only puts the entry text on the clipboard. Nothing is written when
// GetFClip gives no entry.
bool CardDesk::FClip(const QString &TabName, const QString &Feld, const QString &Wert, int Mouse,
                     const QString &Dat) {
    if (m_navigator) m_entry.descriptionMode = m_navigator->descriptionMode();
    const std::optional<QString> entry = m_entry.GetFClip(TabName, Feld, Wert, Mouse, Dat);
    if (!entry) return false;
    QGuiApplication::clipboard()->setText(*entry);
    return true;
}

// The window is made once and parented to the data window. The QPointer lets it be made again if
// it was destroyed.
void CardDesk::MTMInfo(const QString &xwert) {
    StudySession &s = m_w.session();
    s.SanduhrAn();
    if (!m_description) {
        const DefinitionStore &store = s.store();
        m_description =
            new TZEMKVIBF(s.parameters(), store.fieldList(QStringLiteral("ZEMKSVI1")),
                          store.displayTitle(QStringLiteral("StringGridEL"),
                                             QStringLiteral("ZEMKSVI2"), s.parameters()),
                          &m_w);
    }
    m_description->show();
    m_description->raise();
    m_description->showLine(xwert);
    s.SanduhrAus();
}

// With the code grid focused, column 1 of its current row is used, and data-directory lookup
// applies when svzLevel is non-zero. Otherwise APL_VARI of the current element row is used with
// the flag set; if that is empty, CODE is used with the flag clear. Example: APL_VARI empty and
// CODE " A2 " look up "A2" with false.
void CardDesk::agbSVZIClick() {
    StudySession &s = m_w.session();
    const Installation &inst = s.dataModule().installation();
    Catalogs catalogs(inst, s.parameters());
    GridView *codes = m_w.viewOf(s.StringGridSVZ);
    QString code;
    bool dataDir = false;
    if (codes && codes->hasFocus()) {
        code = s.StringGridSVZ.cell(s.StringGridSVZ.currentRow(), 1);
        dataDir = catalogs.svzLevel() != 0;
    } else {
        CurrentRecord rec(s.store());
        rec.prepareForGrid(s.StringGridAA);
        rec.loadRow(s.StringGridAA, s.StringGridAA.currentRow());
        code = rec.value(QStringLiteral("APL_VARI"));
        dataDir = !code.isEmpty();
        if (code.isEmpty()) code = rec.value(QStringLiteral("CODE"));
    }
    code = code.trimmed();
    // A blank code opens no window at all.
    if (code.isEmpty()) return;
    MTMInfo(catalogs.lookupSvzDetail(dataDir, code));
}

// Made once, with the card values known so far. Its signals lead to entry, navigator, description
// window and documents.
void CardDesk::BildEingabe(const QString &BildName) {
    StudySession &s = m_w.session();
    if (!m_browser) {
        m_browser = new TZEMKTEGF(s.dataModule().installation(), s.parameters(), &m_w);
        m_browser->setCardValues(m_values);
        connect(m_browser, &TZEMKTEGF::picked, this,
                [this](const CardPick &xPick) { Karte_Enter_Tab(xPick); });
        connect(m_browser, &TZEMKTEGF::commandRequested, this, [this](const QString &xCommand) {
            // A command before any tree was opened creates the navigator with no index.
            if (!m_navigator) openNavigator(QString());
            m_navigator->Exe_Form(xCommand);
        });
        connect(m_browser, &TZEMKTEGF::treeRequested, this, [this](const QString &xIndex) {
            openNavigator(xIndex);
            m_navigator->show();
            m_navigator->raise();
        });
        connect(m_browser, &TZEMKTEGF::mtmInfoRequested, this,
                [this](const QString &xCode) { MTMInfo(m_entry.mtmLine(xCode)); });
        connect(m_browser, &TZEMKTEGF::documentRequested, this,
                [this](const QString &xFile) { openDocument(xFile); });
    }
    m_browser->show();
    m_browser->raise();
    m_browser->activateWindow();
    // A named picture is always opened. An empty name opens only when the browser has no picture
    // yet, so reopening keeps the one shown.
    if (!BildName.isEmpty() || m_browser->pictureFile().isEmpty()) m_browser->OpenFile(BildName);
}

void CardDesk::openNavigator(const QString &xIndex) {
    StudySession &s = m_w.session();
    if (!m_navigator) {
        m_navigator =
            new TZEMKTREF(s.dataModule().installation(), s.parameters(), s.dialogs(), &m_w);
        // Descriptions loaded by the navigator replace those read from index_bes.txt for both
        // CardEntry and the SVZ entry.
        connect(m_navigator, &TZEMKTREF::descriptionsLoaded, this, &CardDesk::setDescriptions);
        connect(m_navigator, &TZEMKTREF::pictureRequested, this, &CardDesk::BildEingabe);
        connect(m_navigator, &TZEMKTREF::documentRequested, this,
                [this](const QString &xTarget) { openDocument(xTarget); });
        connect(m_navigator, &TZEMKTREF::exitRequested, this, [this] { closeProgram(); });
        m_entry.descriptionMode = m_navigator->descriptionMode();
    }
    // The index it shows already only comes to the front.
    if (!xIndex.isEmpty() && xIndex != m_navigator->indexFile()) m_navigator->Tree_Index(xIndex);
}

// Runs once, from the constructor. If the element grid has no view then, no drops are ever taken.
void CardDesk::wireDrop() {
    GridView *view = m_w.viewOf(m_w.session().StringGridAA);
    if (!view) return;
    // Drops reach only widgets that accept them (the view hands its own
    // setting on to its viewport).
    view->setAcceptDrops(true);
    view->viewport()->setAcceptDrops(true);
    view->viewport()->installEventFilter(this);
    m_dropView = view;
    m_dropViewport = view->viewport();
}

bool CardDesk::eventFilter(QObject *watched, QEvent *event) {
    // Compared with the pointers kept at wiring, never looked up: the
    // viewport also reports while the data window tears its views down.
    if (!m_dropViewport || watched != m_dropViewport.data() || !m_dropView)
        return QObject::eventFilter(watched, event);
    GridView *view = m_dropView.data();
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
        // Anything may be dragged over the elements.
        static_cast<QDropEvent *>(event)->acceptProposedAction();
        return true;
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        StringGrid &grid = m_w.session().StringGridAA;
        const QModelIndex at = view->indexAt(drop->position().toPoint());
        // A drop on grid row r makes row r + 1 current; a drop outside any row makes the last grid
        // row current. Example: dropping on row 3 makes row 4 current.
        grid.setCurrentRow(at.isValid() ? at.row() + 1 : grid.gridRowCount() - 1);
        drop->acceptProposedAction();
        // Only a card drag from the browser with a pending pick is entered. Other drops are
        // accepted but change nothing beyond the current row.
        if (drop->mimeData()->hasFormat(QLatin1String(TZEMKTEGF::kCardMime)) && m_browser &&
            !m_browser->pick().isEmpty()) {
            // The pick is copied before dropped() is told, and the entry uses that copy.
            const CardPick pick = m_browser->pick();
            m_browser->dropped();
            Karte_Enter_Tab(pick);
        }
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}
