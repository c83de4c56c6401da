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
// (owned by the main window) keep it, the window shows their grids and
// forwards the user's actions to them. Closing the window while the main
// window lives only hides it.
#pragma once

#include "common/ui_helpers.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <array>
#include <functional>
#include <memory>

class Catalogs;
class Disturbances;
class GridView;
class QAction;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSpinBox;
class QSplitter;
class QStackedWidget;
class QTabWidget;
class QVBoxLayout;
class RecordFormBinder;
class RecordingEngine;
class StringGrid;
class StudyClock;
class StudySession;
class TimeTypePointerTable;
class Translator;
class QMenu;
class Workbench;
class WorkElements;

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

    // The recording of the study (owned by the main window, set once): the
    // recording buttons, menu items and the time base act through them.
    // Without them the window only shows the study and records nothing.
    void setRecording(RecordingEngine *xEngine, Disturbances *xDisturbances, StudyClock *xClock);
    RecordingEngine *recordingEngine() const { return m_engine; }
    Disturbances *disturbances() const { return m_dist; }
    // The workbench of the open study (set once): edits go through its edit
    // path, so that they can be undone.
    void setWorkbench(Workbench *xBench);

    // --- What the main window calls ------------------------------------------

    // Loads a study document (the study path is set by the caller) and
    // brings the pages, lists and captions up to date.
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
    // The player to the last measuring point.
    void LastFZPos();

    // Following playback and positioning between player and tables (the
    // recording engine's time base; without an engine they do nothing and
    // GetRowFZHM gives 0). xPlayToNext: a play to the next measuring point
    // is pending; xLengthValue: the media length the main window keeps for
    // stepping in an empty table.
    void SetTimeVar(qint64 xTime, bool xPlayToNext = false);
    void SetFramePos(double xPos);
    void SetRowStart(qint64 xPos);
    void SetFrameMW(int ok, double xLengthValue = 0);
    void SyncAA();
    double GetRowFZHM();
    void clearExplicitSelection();
    void resetFollowedTime();
    // Playback stopped: "Videosteuerung" hides itself as on its own click.
    void hideVideoControl();

    // Row 1 of the current measured grid / of the work-element grid (the
    // latter without the reactions of a user's selection); the work-element
    // grid in row-selection mode.
    void selectFirstMeasuredRow();
    void selectFirstElementQuietly();
    void setElementRowSelect();

    // --- Pages and views (also for tests) --------------------------------------

    QTabWidget *pageControl1() const { return m_pc1; }
    QTabWidget *pageControl2() const { return m_pc2; }
    // The view of a grid of the session (nullptr for a grid not shown).
    GridView *viewOf(const StringGrid &xGrid) const;
    // A row of commands below the recording buttons (the proposals).
    void addRecordingRow(QWidget *xRow);
    RecordFormBinder *headerForm(bool xSvz) const { return xSvz ? m_formSV02 : m_formZT00; }
    // The header table the result page shows; empty when it shows none.
    QString shownHeaderTable() const { return m_shownHeader; }
    // The header form's texts into the header record (when it shows one);
    // true when a value changed.
    bool storeHeaderForm();
    // Positions the player at measured row xRow as a double click on the
    // row does (the start of its element; the row selected).
    void positionAtPoint(int xRow);

signals:
    void visibilityChanged(bool visible);
    // The window was hidden instead of closed (the main window releases its
    // data-window button).
    void hiddenByClose();
    // The window was really closed.
    void closed();
    // A picture to show in the main window's picture view.
    void openPictureRequested(const QString &file);
    // A "Start" button outside the study clock: play or pause.
    void playToggleRequested();
    // A double click on a measured row positions the player: the player
    // must hold its medium first, and the video takes the picture's place.
    void checkEndeRequested();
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
    QWidget *buildRecordingPage();
    QWidget *buildDisturbancePage();
    QWidget *buildSimulationPage();
    QWidget *buildResultPage();
    QWidget *buildDataPage();
    QWidget *buildOptimisationPage();
    QWidget *buildListPanel(const QString &xName, QPushButton *&xButton, QListWidget *&xList,
                            QPushButton **xSecondButton = nullptr);
    GridView *makeView(StringGrid &xGrid);
    QSpinBox *makeSpin(const QString &xName, int xMin, int xMax, const QString &xSuffix,
                       const QString &xHint, QWidget *xParent);
    QWidget *radioPair(QRadioButton *&xFirst, const QString &xFirstName,
                       const QString &xFirstCaption, QRadioButton *&xSecond,
                       const QString &xSecondName, const QString &xSecondCaption, QWidget *xParent);
    // "Start", "Startpos" and "Speichern" of a recording page, wired.
    QList<QPushButton *> makeStartButtons(const QString &xSuffix);
    QScrollArea *formArea(const QString &xName, const QString &xTable, QWidget *xParent);
    QPushButton *makeButton(const QString &xName, const QString &xCaption,
                            const QString &xHint = QString());
    QCheckBox *makeCheckBox(const QString &xName, const QString &xCaption,
                            const QString &xHint = QString());
    void wireGrids();
    void wireSession();
    void applyListPanelWidth(QWidget *xPanel, QPushButton *xButton, const char *xKey, int xDefault);
    void restorePosition();
    void storePosition();
    void applyFonts();

    // FormCreate: catalogs, check boxes, captions.
    void fillCatalogs();
    bool loadCatalog(const char *xKind, QPushButton *xButton, int xBox, bool xInteractive);
    void loadSvzCodes(bool xInteractive);
    void SetLG();
    void fillListBox(int xBox, const QStringList &xItems);
    void listBoxClicked(int xBox, int xIndex, bool xDouble);

    // Handlers.
    void PageControl1Change(int xPage);
    void PageControl2Change(int xPage);
    void SetPGM();
    void SetpnMW(int xLayout);
    void SetMWH();
    void SetMA();
    void SetMAPos(int xPos);
    void showMeasuredGrid(int xIndex);
    void btZartClick();
    void btVorgClick();
    void agbGruppeClick();
    void btLGClick();
    void agbSVZClick();
    void agbSVZAClick();
    void agbSpeichernClick();
    void agbvStartClick();
    void btStartClick(QPushButton *xButton);
    void StringGrid1FixedCellClick(int xCol, int xRow);
    void StringGrid1DblClick(StringGrid &xGrid, int xRow);
    void showDisturbanceCaptions();
    void checkBoxClicked(QCheckBox *xBox, bool xOn);
    void rbZyklischClick(bool xCyclic);
    void rbZAClick(bool xSvz);
    void cbTABELLEChange(int xIndex);
    void rgZGChange(int xValue);
    void rgZYChange(int xValue);
    void seMWChange(int xValue);
    void seDIChange(int xValue);
    void BearbeitungsmodusClick();
    // The editing mode on for the grid that has the focus (F2, a double
    // click on a text cell).
    void enterEditMode();
    void Tabellelschen1Click();
    void AlleMesswertelschen1Click();
    void clipboardCommand(int xCommand);
    void showHeaderForm();
    void showElementForm();
    void refreshAfterLoad();
    void updateEditAction();
    void updateDirectDial();
    void updateStartposCaptions(const QString &xCaption);
    QString msg(const char *xKey) const;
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
    QMenu *m_editMenu = nullptr;
    // Runs xChange as the undoable edit xName (directly without a workbench).
    void editStudy(const QString &xName, const std::function<void()> &xChange);
    QString m_shownHeader;

    // Page controls and panels.
    QTabWidget *m_pc1 = nullptr;
    QTabWidget *m_pc2 = nullptr;
    QSplitter *m_split = nullptr;
    QGroupBox *m_gbMW = nullptr;
    QGroupBox *m_gbAA = nullptr;
    QVBoxLayout *m_videoAaSlot = nullptr; // where gbAA sits on " Video-Analyse "
    QVBoxLayout *m_dataAaSlot = nullptr;  // and on " Daten "
    QStackedWidget *m_mwStack = nullptr;
    QWidget *m_pnLG = nullptr, *m_pnZART = nullptr, *m_pnVORG = nullptr, *m_pnSVZ = nullptr;
    QWidget *m_pnMA = nullptr, *m_pnNZ = nullptr, *m_pnDI = nullptr;
    QLabel *m_diBuffer = nullptr;
    QScrollArea *m_scrollZA = nullptr, *m_scrollSVZ = nullptr;
    QScrollArea *m_scrollA1 = nullptr, *m_scrollA2 = nullptr;

    // Grids.
    GridView *m_v1 = nullptr, *m_v2 = nullptr, *m_v3 = nullptr, *m_vAA = nullptr;
    GridView *m_vO = nullptr, *m_vSVZ = nullptr, *m_vMWD = nullptr;

    // Catalog lists and their buttons (index: WorkElements::ListBox).
    std::array<QListWidget *, 3> m_lists{};
    QPushButton *m_btLG = nullptr, *m_btZart = nullptr, *m_btVorg = nullptr;
    QPushButton *m_agbGruppe = nullptr, *m_agbSVZ = nullptr, *m_agbSVZA = nullptr;
    // The single click that already chose an item (a double click on it
    // then chooses nothing more).
    int m_choiceBox = -1, m_choiceIndex = -1;
    qint64 m_choiceTime = 0;

    // Recording controls.
    QList<QPushButton *> m_startButtons;    // "Start"
    QList<QPushButton *> m_startposButtons; // "Startpos"
    QGridLayout *m_recordingGrid = nullptr;
    QPushButton *m_agbStopp = nullptr, *m_agbDel = nullptr;
    QPushButton *m_agbSplitt = nullptr, *m_agbPos = nullptr, *m_agbST5 = nullptr;
    QPushButton *m_agbST6 = nullptr;
    std::array<QPushButton *, 4> m_agbST{}; // "Beginn", "Ende", "Störung", "Prozesszeit"
    QAction *m_actMwInsert = nullptr, *m_actMwDelete = nullptr;
    std::array<QPushButton *, 10> m_workerButtons{};
    QRadioButton *m_rbZyk = nullptr, *m_rbNZyk = nullptr, *m_rbZA = nullptr, *m_rbSVZ = nullptr;
    QCheckBox *m_cbAA = nullptr, *m_cbEnterST = nullptr, *m_cbVideoSt = nullptr;
    QComboBox *m_cbTABELLE = nullptr;
    QSpinBox *m_rgZG = nullptr, *m_rgZY = nullptr, *m_seMW = nullptr, *m_seMW1 = nullptr;
    QSpinBox *m_seDI = nullptr;

    // Record forms.
    RecordFormBinder *m_formZT00 = nullptr, *m_formSV02 = nullptr;
    RecordFormBinder *m_formZT10 = nullptr, *m_formSV12 = nullptr;

    // Menu items.
    QAction *m_actEdit = nullptr, *m_actHtml = nullptr, *m_actBmp = nullptr;
    bool m_htmlCards = false, m_bmpCards = false;
};
