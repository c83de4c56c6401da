// The data window TZemkvidF: the tables of the open study beside the video.
// Two page controls: the main pages (" Video-Analyse ", " Ergebnis ",
// " Daten ", " Optimierung ", " Gesamt-Optimierung ") and, on the first one,
// the recording pages ("Zeit-Analyse", "Störungen - Prozesszeit",
// "Simulation - Zeit/SVZ-Analyse") with their buttons; the measured-value
// panel with the catalog list boxes (ratings, time types, activities, SVZ
// codes) and the work-element grid; the record forms of the header and of
// the selected element; the menu of the grid commands.
//
// The window holds no study state of its own: StudySession and WorkElements
// (owned by the workbench) keep it, the window shows their grids and
// forwards the user's actions to them. It is the host of its pages: each
// page is a class of its own that builds its widgets (recording_page,
// disturbance_page, simulation_page, measured_values_page,
// work_elements_page, result_page, data_page, optimization_page,
// total_optimization_page); the window joins them by typed pointers and
// signals and keeps what they share (the page controls, the menus, the
// edit path, the time base). Closing the window while the main window
// lives only hides it.
#pragma once

#include "common/ui_helpers.h"

#include <QList>
#include <QMainWindow>
#include <QString>

#include <functional>
#include <memory>

class CardDesk;
class Catalogs;
class DataPage;
class DisturbancePage;
class Disturbances;
class GridView;
class MeasuredValuesPanel;
class OptimizationPage;
class QAction;
class QGroupBox;
class QPushButton;
class QSplitter;
class QTabWidget;
class QVBoxLayout;
class RecordFormBinder;
class RecordingEngine;
class RecordingPage;
class ResultPage;
class ResultPictures;
class SimulationPage;
class StringGrid;
class StudyClock;
class StudySession;
struct StudyDelta;
class TimeTypePointerTable;
class TotalOptimizationPage;
class Translator;
class QMenu;
class Workbench;
class WorkElements;
class WorkElementsPanel;

class TZemkvidF : public QMainWindow {
    Q_OBJECT
public:
    // The name under which the window keeps its position ("Pos_" + name).
    static const char *const kFormName; // "ZemkvidF"
    // The main pages and the recording pages, in order.
    enum MainPage { PageVideo = 0, PageErgebnis, PageDaten, PageOptimierung, PageGesamt };
    enum LowerPage { PageZeit = 0, PageStoerung, PageSimulation };

    TZemkvidF(StudySession &xSession, WorkElements &xWork, QWidget *parent = nullptr);
    ~TZemkvidF() override;

    StudySession &session() { return m_s; }
    WorkElements &workElements() { return m_we; }
    Catalogs &catalogs() { return *m_catalogs; }

    // The workbench of the open study (set once): the recording buttons,
    // menu items and the time base act through its recording engine,
    // disturbances and clock, and edits go through its edit path, so that
    // they can be undone. Without it the window only shows the study and
    // records nothing.
    void setWorkbench(Workbench *xBench);
    Workbench *workbench() const { return m_bench; }
    RecordingEngine *recordingEngine() const { return m_engine; }
    Disturbances *disturbances() const { return m_dist; }

    // --- What the main window calls ------------------------------------------

    // Loads a study document (through the workbench when the window has
    // one; without, the study path is set by the caller) and brings the
    // pages, lists and captions up to date.
    // False when the document was refused; the open study then stays.
    bool vReadDatList(const QString &xFile);
    // A new empty study.
    void Datei_Neu();
    // Closing only hides the window while this is set (the main window
    // lives); cleared, closing saves when asked and really closes.
    void setHideOnClose(bool xOn) { m_hideOnClose = xOn; }
    bool hideOnClose() const { return m_hideOnClose; }
    // The display time unit changed: derived columns and unit captions.
    void timeUnitChanged();
    // The settings dialog closed: layout, list panels, rating list, fonts,
    // the measured-value columns, the time-type pointers as they are on
    // disk now and the value-add colours (settingsApplied).
    void settingsChanged();
    // The one time-type pointer table of the evaluation, the simulation and
    // the card desk (read at start, read again after the settings).
    const TimeTypePointerTable &timeTypePointers() const { return *m_pointers; }
    void reloadTimeTypePointers();
    // Which card programs the main window found (their menu items).
    void setCardsAvailable(bool xHtml, bool xBmp);
    // Window texts are translated each time the window is shown.
    void setTranslator(Translator *xTranslator);
    Translator *translator() const { return m_translator; }
    // A text the window or its pages put in place while they run, in the
    // program language (the window's translation only covers what is there
    // when it is shown).
    QString tx(const QString &xText) const;

    // The captions of the "Start" buttons for the player's state.
    void StartCaption();
    // Playback stopped: "Videosteuerung" hides itself as on its own click.
    void hideVideoControl();

    // Row 1 of the work-element grid without the reactions of a user's
    // selection.
    void selectFirstElementQuietly();

    // --- Pages and views (also for tests) --------------------------------------

    QTabWidget *pageControl1() const { return m_pc1; }
    QTabWidget *pageControl2() const { return m_pc2; }
    // The view of a grid of the session (nullptr for a grid not shown).
    GridView *viewOf(const StringGrid &xGrid) const;
    // A row of commands below the recording buttons (the proposals).
    void addRecordingRow(QWidget *xRow);
    RecordFormBinder *headerForm(bool xSvz) const;
    // The header table the result page shows; empty when it shows none.
    QString shownHeaderTable() const;
    // The header form's texts into the header record (when it shows one);
    // true when a value changed.
    bool storeHeaderForm();
    // What the user is still typing (a cell editor, the header form) is
    // committed into the study as an edit.
    void commitTyping();

    ResultPage *resultPage() const { return m_result; }
    DataPage *dataPage() const { return m_data; }
    SimulationPage *simulationPage() const { return m_simulation; }
    // The work elements' group box, which the pages take in while shown.
    QGroupBox *workElementsBox() const;
    // "HTML-Karten" and "BMP-Karten" (the card desk handles them).
    QAction *htmlCardsAction() const { return m_actHtml; }
    QAction *bmpCardsAction() const { return m_actBmp; }

    // --- What the pages call --------------------------------------------------

    // The window sets its controls itself: pages do not react to them.
    bool applying() const { return m_applying; }
    void setApplying(bool xOn) { m_applying = xOn; }
    // Runs xChange as the undoable edit xName (directly without a workbench).
    void editStudy(const QString &xName, const std::function<void()> &xChange);
    // A message of the study's message list.
    QString msg(const char *xKey) const;
    // "Start", "Startpos" and "Speichern" of a recording page, wired.
    QList<QPushButton *> makeStartButtons(const QString &xSuffix, QWidget *xParent);
    // A view of a grid of the session in the window's look.
    GridView *makeView(StringGrid &xGrid);
    // The common reactions of a grid's view: focus, edits, check boxes, the
    // context menu; its keys and the double click on a cell with choices.
    void attachGrid(GridView *xView, StringGrid &xGrid);
    std::function<bool(int)> gridKeys(StringGrid &xGrid);
    std::function<bool(int, int)> cellChoices(StringGrid &xGrid);
    // "Bearbeitungsmodus" shows the editing mode of the study.
    void updateEditAction();
    // "Speichern": the header form first, then the study.
    void agbSpeichernClick();
    // "Startpos" and its kin: the player's position becomes the study's start.
    void btStartClick(QPushButton *xButton);
    // A double click on row xRow of a measured grid positions the player.
    void StringGrid1DblClick(StringGrid &xGrid, int xRow);

signals:
    void visibilityChanged(bool visible);
    // An undo or redo put the study back: the pages redraw what the delta
    // names.
    void studyRestored(const StudyDelta &delta);
    // The window was hidden instead of closed (the main window releases its
    // data-window button).
    void hiddenByClose();
    // The window was really closed.
    void closed();
    // A picture to show in the main window's picture view.
    void openPictureRequested(const QString &file);
    // A "Start" button outside the study clock: play or pause.
    void playToggleRequested();
    // A double click on a measured row positioned the player: the video
    // takes the picture's place.
    void showVideoRequested();
    // "Daten-Datei neu": the main window asks about the open study first.
    void newStudyRequested();
    // "Kopfsatzansicht" / "Einzeldatensatzansicht": the single-record view
    // on a table's record (row 1 of the header, or a grid's row).
    void recordViewRequested(const QString &table, int row);
    // The settings were applied: pages that keep a look of their own
    // (the value-add colours) read it again.
    void settingsApplied();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // Building.
    void buildMenus();
    QWidget *buildVideoPage();
    void wireGrids();
    void wireSession();
    void restorePosition();
    void storePosition();
    void applyFonts();
    QList<GridView *> views() const;
    // The work elements back below the measured values.
    void elementsToVideoPage();

    // Handlers.
    void PageControl1Change(int xPage);
    void PageControl2Change(int xPage);
    void SetPGM();
    void SetMWH();
    void showMeasuredGrid(int xIndex);
    void agbvStartClick();
    void showDisturbanceCaptions();
    void seMWChange(int xValue);
    void BearbeitungsmodusClick();
    // The editing mode on for the grid that has the focus (F2, a double
    // click on a text cell).
    void enterEditMode();
    void Tabellelschen1Click();
    void AlleMesswertelschen1Click();
    void clipboardCommand(int xCommand);
    void prepareForStudy();
    void refreshAfterLoad();
    void updateDirectDial();
    void updateStartposCaptions(const QString &xCaption);
    bool clockMode() const;

    StudySession &m_s;
    WorkElements &m_we;
    std::unique_ptr<Catalogs> m_catalogs;
    std::unique_ptr<TimeTypePointerTable> m_pointers;
    Translator *m_translator = nullptr;
    bool m_hideOnClose = true;
    bool m_applying = false; // the window itself sets controls: no reactions
    int m_previousPage = PageVideo;
    RecordingEngine *m_engine = nullptr;
    Disturbances *m_dist = nullptr;
    StudyClock *m_clock = nullptr;
    Workbench *m_bench = nullptr;

    // Page controls, the video page's splitter and the pages.
    QTabWidget *m_pc1 = nullptr;
    QTabWidget *m_pc2 = nullptr;
    QSplitter *m_split = nullptr;
    QVBoxLayout *m_videoAaSlot = nullptr; // where the work elements sit on " Video-Analyse "
    RecordingPage *m_recording = nullptr;
    DisturbancePage *m_disturbance = nullptr;
    SimulationPage *m_simulation = nullptr;
    MeasuredValuesPanel *m_measured = nullptr;
    WorkElementsPanel *m_elements = nullptr;
    ResultPage *m_result = nullptr;
    DataPage *m_data = nullptr;
    OptimizationPage *m_optimization = nullptr;
    TotalOptimizationPage *m_total = nullptr;
    ResultPictures *m_pictures = nullptr;
    CardDesk *m_cardDesk = nullptr;

    // The "Start" and "Startpos" buttons of the recording pages.
    QList<QPushButton *> m_startButtons;
    QList<QPushButton *> m_startposButtons;

    // Menus and their items.
    QMenu *m_editMenu = nullptr;
    QMenu *m_cardsMenu = nullptr;
    QAction *m_actMwInsert = nullptr, *m_actMwDelete = nullptr;
    QAction *m_actEdit = nullptr, *m_actHtml = nullptr, *m_actBmp = nullptr;
    bool m_htmlCards = false, m_bmpCards = false;
};
