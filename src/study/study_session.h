// The data window's study without widgets: the document text of the open
// study, its header list, the grids the window shows (as StringGrid models,
// each named by objectName like the window's grid), the flags around loading,
// saving and busy work, the kind of study and analysis, and the logic that
// loads a study document into the grids (vReadDatList), writes the grids
// back (DatenSpeichern), the commands around saving and emptying tables, the
// record forms and the recompute of the measured values. The workbench owns
// one (windows and CLI reach it there); the data window (TZemkvidF) shows it.
// Where the window would act on the main window it calls MainWindowLink;
// where it would ask the user, UserDialogs.
#pragma once

#include "common/string_grid.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <QHash>

#include <array>
#include <memory>

class DataModule;
class DefinitionStore;
class MainWindowLink;
class ProgramParameters;
class StudyClock;
class TimeUnits;
class UserDialogs;
class ValueAddGrid;

// A record form: the controls of a window that show one record, by name
// ("f00_BESCHR", "l00_ZAB" ...), with their texts and two properties the
// logic needs. The widgets bind to it; the logic fills and reads it.
struct RecordForm {
    struct Control {
        QString text;
        bool multiLine = false;  // a memo: character 6 shown as a line break
        bool digitsOnly = false; // set by FormReadSatz for integer fields
    };
    QMap<QString, Control> controls;

    void add(const QString &xName, bool xMultiLine = false) {
        Control c;
        c.multiLine = xMultiLine;
        controls.insert(xName, c);
    }
    QString text(const QString &xName) const { return controls.value(xName).text; }
};

// Time units from the definition file's "VEHTDEZ" lines and the unit of the
// program parameter "VHMEHT_Index" (what the main window does at start-up;
// the command-line program and tests call it themselves).
void InitTimeUnits(TimeUnits &xUnits, const DataModule &xData);

class StudySession : public QObject {
    Q_OBJECT
public:
    enum class Analysis { ZT, SV };
    // The measured grids in the order of SeTAdvStringGrid's index.
    enum MeasuredGrid { Grid1 = 0, Grid3 = 1, Grid2 = 2 };
    // The modes of CheckSave.
    enum SaveMode { SaveNow = 0, Save = 1, SaveAs = 2, Closing = 3 };
    static constexpr int kWorkerSlots = 11; // slot 0 cyclic, 1..10 workers

    StudySession(DataModule &xData, TimeUnits &xUnits, UserDialogs &xDialogs, MainWindowLink &xMain,
                 QObject *parent = nullptr);
    ~StudySession() override;

    // --- Parts handed in ------------------------------------------------
    DataModule &dataModule() { return m_data; }
    DefinitionStore &store();
    ProgramParameters &parameters();
    TimeUnits &timeUnits() { return m_units; }
    UserDialogs &dialogs() { return m_dialogs; }
    MainWindowLink &mainWindow() { return m_main; }

    // --- Grids (objectName = the member's name) --------------------------
    StringGrid StringGrid1;   // measured values (ZEMKZT20)
    StringGrid StringGrid2;   // cycles of the simulation page (ZEMKZT20 layout)
    StringGrid StringGrid3;   // intervals (ZEMKZT60)
    StringGrid StringGridAA;  // work elements (ZEMKZT10 / ZEMKSV12 ...)
    StringGrid StringGridO;   // measures (ZEMKZTPO)
    StringGrid StringGridSVZ; // SVZ code list (ZEMKSVI0 titles)
    StringGrid StringGridMWD; // detail copy of the measured values
    // The value-add grid of the optimisation pages (ZEMKZTWS): a share per
    // category of the element shown (value_add_grid.h).
    ValueAddGrid &StringGridWS() { return *m_valueAddGrid; }

    // --- Document state ---------------------------------------------------
    // The whole document, the measured values included (see m_measuredInGrid).
    QStringList &documentText() {
        attachMeasured();
        return m_text;
    }
    // The document text as it is kept (the measured values of a time study
    // may live in their grid alone), and putting it back as it was kept.
    const QStringList &storedText() const { return m_text; }
    // A section of the document text without its header (empty when it is
    // missing), and replacing it (no lines: removing it), for the recovery
    // journal.
    QStringList sectionLines(const QString &xName) const { return tableSection(xName); }
    void replaceSection(const QString &xName, const QStringList &xLines) {
        if (xLines.isEmpty())
            removeSection(xName);
        else
            putSection(xName, xLines);
    }
    bool measuredInGrid() const { return m_measuredInGrid; }
    void restoreStoredText(const QStringList &xText, bool xMeasuredInGrid) {
        m_text = xText;
        m_measuredInGrid = xMeasuredInGrid;
    }
    // The 'key=value' lines of the section "DOD".
    QStringList &headerList() { return m_header; }
    const QStringList &headerList() const { return m_header; }
    QString headerValue(const QString &xKey) const;
    void setHeaderValue(const QString &xKey, const QString &xValue);

    // The current study document path (shared with the main window).
    QString studyPath() const { return m_studyPath; }
    void setStudyPath(const QString &xPath) { m_studyPath = xPath; }
    // The study's video: full path, empty when the study has none open.
    QString videoFile() const { return m_videoFile; }
    void setVideoFile(const QString &xFile) { m_videoFile = xFile; }

    bool isModified() const { return m_modified; }
    void setModified(bool xOn = true) { m_modified = xOn; }
    bool isLoading() const { return m_loading; }
    bool isBusy() const { return m_busy; }
    // Hourglass on/off through UserDialogs; the busy flag follows.
    void SanduhrAn();
    void SanduhrAus();

    bool isCyclic() const { return m_rec.cyclic; }
    // Applies the kind of study (the window's layout switch listens to
    // studyKindChanged).
    void setCyclic(bool xCyclic);
    Analysis analysis() const { return m_analysis; }
    void setAnalysis(Analysis xAnalysis) { m_analysis = xAnalysis; }
    // The table the work-element grid shows.
    QString workElementTable() const;
    // Puts unsaved edits of the work elements back into the document text
    // (not into the file) before the grid shows another table, so that
    // switching the analysis there and back keeps them.
    void keepWorkElementEdits();

    // --- Loading and saving ----------------------------------------------

    // Loads the study document xFile into the grids. A document that cannot
    // be read, that holds no section of a study, or that cannot be read for
    // want of a usable definition file is refused with a message naming the
    // file (false); the open study then stays as it was.
    bool vReadDatList(const QString &xFile);
    // Saves the study into xDat; false (with the file system's message shown)
    // when the file cannot be written or the definition file is not usable;
    // the modified flag then stays set.
    bool DatenSpeichern(const QString &xDat);

    // Loads table xTabName of the document text into gGrid; returns the number
    // of data rows. xTitel receives the display title line, xBreite the width
    // that shows all visible columns.
    int ReadGridTab(StringGrid &gGrid, const QString &xTabName, QString &xTitel, bool Lnr,
                    bool xData, int &xBreite);
    // Loads a grid from a caller's text (";" becomes tab, the first line is
    // skipped), with xRowAdd empty rows more and at least 2 rows.
    void ReadGridTabDaten(StringGrid &gGrid, const QString &xTitel, const QString &xDaten, bool Lnr,
                          int xRowAdd, int &xBreite);
    // The columns of the measured-value grids laid out again from the
    // column switches of the settings, their rows kept: a column switched
    // off is hidden, one switched on is shown as wide as its contents.
    // Returns the width the measured values need (measuredWidth()).
    int relayoutMeasuredGrids();
    // Writes a grid into its table section (xTabName empty: the grid's table
    // from the grid-to-table map).
    void WriteGridTab(StringGrid &gGrid, const QString &xTabName = QString());

    // Record sections (ZEMKZT00, ZEMKZT50, ZEMKSV02): a field of row 1, and
    // writing it (the section is created with an empty record when missing).
    // A field the definition knows but the section's title lacks (an older
    // or hand-made study) is not lost: the section is rebuilt in definition
    // order, as a save of the table would write it.
    QString recordValue(const QString &xTable, const QString &xField) const;
    void setRecordValue(const QString &xTable, const QString &xField, const QString &xValue);
    // The whole of row 1 in the definition's field order (empty for fields
    // the section lacks), and writing it back with one rewrite of the
    // section; nothing is written when no value differs from the document.
    QStringList recordValues(const QString &xTable) const;
    void setRecordValues(const QString &xTable, const QStringList &xValues);

    // The stored form of a video path and its expansion (MEDIA field).
    QString mediaStoredForm(const QString &xFile) const;
    QString mediaExpanded(const QString &xStored) const;

    // --- Work-element table (minimal; editing lives in work_elements) ----

    // Loads the work-element table (ok 0: also consult the header for the
    // table name) and renumbers it.
    void SetAA(int ok);
    // AA_NR, POS and FOLGE renumbered.
    void SetAA_AA();
    // The number of the last non-empty row of the work-element grid.
    int elementCount() const { return m_rec.elementCount; }
    void setElementCount(int xCount) { m_rec.elementCount = xCount; }
    // Grid column of AA_NR in the work-element grid (cached after loading).
    int aaNrColumn() const { return m_aaNrColumn; }
    // Grid column of A_TG (or TEGM) remembered for evaluation.
    int atgColumn() const { return m_atgColumn; }
    // The "SIMULATION" lines of the definition file, each cut at "=".
    const QStringList &simulationLines() const { return m_simulation; }

    // --- Commands ---------------------------------------------------------

    // Saves when needed; returns whether the save dialog was shown.
    bool CheckSave(int ok);
    // The file a save writes: the study's own, or (xAs, or a study without
    // a file) the one the user chooses; empty when the user cancelled or
    // the study has no work elements to save.
    QString chooseSaveFile(bool xAs);
    // The "Speichern" buttons.
    void agbSpeichernClick();
    // The data window closes for good: asks to save, the time origin
    // becomes 0, the study path is cleared and the study clock xClock stops
    // (without one, the main window's clock display).
    void FormClose(StudyClock *xClock);
    // The same without the question: the caller has saved or asked.
    void closeStudy(StudyClock *xClock);
    // Starts a new empty study; the open one is given up without a
    // question (the caller has asked).
    void Datei_Neu();
    // Empties a grid and what depends on it; asks first with ok 1. False
    // when the user said No.
    bool ZADel(StringGrid &aGrid, int ok);
    // "Tabelle löschen" on a grid (always asks).
    bool Tabellelschen(StringGrid &aGrid);
    // "Alle Messwerte löschen"; false when the user said No.
    bool AlleMesswertelschen();
    // Record forms: values of kGridZeile from xOffset on are fields 0.. of
    // TabName. FormWriteSatz returns whether a value changed.
    void FormReadSatz(RecordForm &xForm, const QStringList &kGridZeile, const QString &TabName,
                      int xOffset);
    bool FormWriteSatz(const RecordForm &xForm, QStringList &kGridZeile, const QString &TabName,
                       int xOffset);
    // The measured values into StringGridMWD under the ZEMKZT20 titles.
    void Read_Daten();

    // --- Measured values --------------------------------------------------

    void MWInit(StringGrid &gGrid, int ok = 0);
    void ReadColEHTZeile(StringGrid &gGrid, int xRow, int MSecInd, int MSecFeld);
    // The decimals of the HM times EZ and FZ of the measured values.
    int hmDecimals() const;
    void ReadColEHT(StringGrid &gGrid, int MSecInd, int MSecFeld);
    void ReadColEHT_EZ(StringGrid &gGrid);
    void WriteSFZ(StringGrid &gGrid);
    void SetMWZyk();
    void SetAA_MW();

    // The current measured grid and its index.
    StringGrid &currentMeasuredGrid();
    int currentMeasuredIndex() const { return m_measuredIndex; }
    void SeTAdvStringGrid(int Ind);

    // --- Time base --------------------------------------------------------

    // Applies the study time origin from DOD_START.
    void SetStart();
    qint64 studyOrigin() const;
    // Caption of the "Startpos" buttons.
    QString startCaption() const { return m_startCaption; }
    // The magnitude of M_FZ of the last measuring point (see LastFZ).
    qint64 LastFZ();
    int lastFZRow() const { return m_rec.lastFZRow; }
    // The player to the last measuring point (when it lies within the video)
    // and its row selected.
    void LastFZPos();

    // --- Recording state (filled by the recompute; used by recording) ----

    // The highest cycle in use: set by the recompute, raised by recording.
    int maxCycle() const { return m_rec.maxCycle; }
    void setMaxCycle(int xCycle) { m_rec.maxCycle = xCycle; }
    // Cycle counter of element e (0 when none recorded).
    int cycleCounter(int xElement) const;
    void setCycleCounter(int xElement, int xCount);
    // Last progressive time (ms) of a worker slot.
    qint64 lastProgressive(int xSlot) const;
    void setLastProgressive(int xSlot, qint64 xTime);
    int pointCycle() const { return m_rec.pointCycle; }
    void setPointCycle(int xCycle) { m_rec.pointCycle = xCycle; }
    qint64 pendingPosition() const { return m_rec.pendingPos; }
    void setPendingPosition(qint64 xPos) { m_rec.pendingPos = xPos; }
    QString directionMarker() const { return m_rec.direction; }
    void setDirectionMarker(const QString &xMarker) { m_rec.direction = xMarker; }
    QString splitMarker() const { return m_rec.split; }
    void setSplitMarker(const QString &xMarker) { m_rec.split = xMarker; }
    QString pointMarker() const { return m_rec.pointMarker; }
    void setPointMarker(const QString &xMarker) { m_rec.pointMarker = xMarker; }
    // The work element the next measuring point closes (0: none chosen).
    int nextElement() const { return m_rec.nextElement; }
    void setNextElement(int xElement) { m_rec.nextElement = xElement; }
    int lastElement() const { return m_rec.lastElement; }
    int lastElementCycle() const { return m_rec.lastElementCycle; }
    void setLastElement(int xElement, int xCycle);
    int highestElement() const { return m_rec.highestElement; }
    void setHighestElement(int xElement) { m_rec.highestElement = xElement; }
    int currentWorker() const { return m_rec.worker; }
    void setCurrentWorker(int xWorker) { m_rec.worker = xWorker; }

    // The last point's progressive time of a worker slot: in ms, in the
    // display unit and in hundredths of a minute.
    struct SlotState {
        qint64 ms = 0;
        double display = 0;
        double hm = 0;
    };
    // All the state the recording goes on from, and the figures kept beside
    // the tables (elements in use, simulation inputs, kind of study): what an
    // edit leaves, to be put back with the tables it belongs to.
    struct RecordingState {
        std::array<SlotState, kWorkerSlots> workerSlots{};
        QHash<int, SlotState> extraSlots;
        QHash<int, int> cycleCounters; // element -> cycles recorded
        int maxCycle = 0;
        int pointCycle = 0;
        qint64 pendingPos = 0;
        QString direction = QStringLiteral("v");
        QString split;
        QString pointMarker;
        int nextElement = 0;
        int lastElement = 0;
        int lastElementCycle = 0;
        int highestElement = 0;
        int worker = 1;
        int lastFZRow = 0;
        qint64 lastFZ = 0;
        bool hasMarkers = false;
        int elementCount = 0;
        int simRating = 100;
        int simCycles = 1;
        bool cyclic = true;
    };
    const RecordingState &recordingState() const { return m_rec; }
    void setRecordingState(const RecordingState &xState);
    // After a save: the markers of the recording going on as they were in
    // xBefore (the save's recompute reset them), and shown again.
    void keepRecordingMarkers(const RecordingState &xBefore);

    // Simulation inputs kept in the header (DOD_LG, DOD_ZYK).
    int simulationRating() const { return m_rec.simRating; }
    void setSimulationRating(int xRating) { m_rec.simRating = xRating; }
    int simulationCycles() const { return m_rec.simCycles; }
    void setSimulationCycles(int xCycles) { m_rec.simCycles = xCycles; }

    // --- Window state the logic keeps -----------------------------------

    // Page of the lower page control (0 "Zeit-Analyse", 1 "Störungen -
    // Prozesszeit", 2 "Simulation - Zeit/SVZ-Analyse").
    int lowerPage() const { return m_lowerPage; }
    void setLowerPage(int xPage) { m_lowerPage = xPage; }
    // The menu item "Bearbeitungsmodus ein/aus".
    bool editModeTicked() const { return m_editMode; }
    void setEditModeTicked(bool xOn) { m_editMode = xOn; }
    // Index of the table chooser of the simulation page (cbTABELLE).
    int tableChooser() const { return m_tableChooser; }
    void setTableChooser(int xIndex) { m_tableChooser = xIndex; }
    // "Videosteuerung" (parameter cbVideoSt).
    bool videoControl() const { return m_videoControl; }
    void setVideoControl(bool xOn);
    // The MEDIA value the study was loaded with (stored form).
    QString loadedMedia() const { return m_loadedMedia; }
    // Caption of the SVZ button (the code catalog's page).
    QString svzCaption() const { return m_svzCaption; }
    // Width of the measured-value panel from loading.
    int measuredWidth() const { return m_measuredWidth; }
    // The display name of a table in "DATEI_N", up to its first ";".
    QString tableDisplayName(const QString &xTable) const;

signals:
    void captionChanged(const QString &caption);
    void studyKindChanged(bool cyclic);
    void startCaptionChanged(const QString &caption);
    // The lower page control's page to apply (loading, new study).
    void lowerPageChanged(int page);
    void measuredGridChanged(int index);
    // After every MWInit: the recompute has reset the recording markers and
    // the pending position, which whoever shows them redraws.
    void measuredValuesRecomputed();
    // SetAA has loaded the work-element table (the simulation rebuilds its
    // cycles from it).
    void workElementsLoaded();
    // The study was written to xFile.
    void studySaved(const QString &xFile);
    // Another study was read, or a new one started: what was done to the
    // previous one is no longer the open study's.
    void studyOpened();

private:
    // The data lines of a table in the definition's field order, those
    // whose first cell is below "1" left out.
    QStringList tableRows(const QString &xTabName, const QStringList &xFields);
    // A record section in edit: its lines (title, record, any further lines),
    // the field names of its title line and the table's fields in definition
    // order.
    struct Record {
        QStringList lines;
        QStringList fields;
        QStringList definition;
        QString value(const QString &xField) const;
        void setValue(const QString &xField, const QString &xValue);
        // Row 1 in definition order; setValues returns whether it changed.
        QStringList values() const;
        bool setValues(const QStringList &xValues);
        // Title and data lines rebuilt in definition order.
        void conform();
    };

    QStringList tableSection(const QString &xTable) const;
    void putSection(const QString &xName, const QStringList &xLines);
    void removeSection(const QString &xName);
    Record readRecord(const QString &xTable) const;
    void writeRecord(const QString &xTable, const Record &xRecord);
    QString defaultMediaExtension() const;
    void setCaption(const QString &xCaption);
    void loadSvzCatalog();
    // Opens the study's video; true when the player holds it.
    bool resolveVideo(const QString &xFile);
    bool timeBaseKnown() const;
    QString studyDateOrStored(const Record &xRecord, const QString &xField) const;
    bool replacesStoredTime(const Record &xRecord, const QString &xField) const;
    // MEDIA as a save into xDat stores it.
    QString mediaToStore(const QString &xDat) const;
    void writeTimeAnalysis(const QString &xMedia);
    void writeSvzAnalysis(const QString &xMedia);
    void renumberSvzPositions();
    bool emptyGrid(StringGrid &aGrid, bool xAsk, bool xClearTarget);
    SlotState &slotOf(int xSlot);
    QString unitText(double xMs) const;
    void recompute(StringGrid &gGrid);
    void recomputeRows(StringGrid &gGrid, int xLast, int xHmDecimals);
    // The HM cells of the intervals (BEGINN, ENDE, duration) from their
    // milliseconds.
    void fillIntervalStandardCells();
    void convertMeasuredRow(StringGrid &gGrid, int xRow, int xPrevRow, int xMsCol, int xEzCol);
    void convertIntervalRow(StringGrid &gGrid, int xRow, int xMsCol, int xCol);

    DataModule &m_data;
    TimeUnits &m_units;
    UserDialogs &m_dialogs;
    MainWindowLink &m_main;

    QStringList m_text;
    // Set from loading a time study until its measured values are written:
    // they then live in StringGrid1 alone, not also in m_text. A recompute
    // that changes every row would otherwise hold a long table twice (the
    // document's lines and the grid's), and a save writes it from the grid
    // anyway. attachMeasured() puts the section back into m_text.
    bool m_measuredInGrid = false;
    void attachMeasured();
    // Writes the work-element grid into its table.
    void writeWorkElements();
    QStringList m_header;
    QStringList m_mediaExt;
    QStringList m_simulation;
    QString m_studyPath;
    QString m_videoFile;
    QString m_loadedMedia;
    QString m_startCaption;
    QString m_svzCaption;

    bool m_modified = false;
    bool m_loading = false;
    bool m_busy = false;
    int m_busyDepth = 0;
    Analysis m_analysis = Analysis::ZT;
    int m_measuredIndex = Grid1;
    int m_measuredWidth = 0;
    int m_lowerPage = 0;
    bool m_editMode = false;
    bool m_videoControl = false;
    int m_tableChooser = 0;

    int m_aaNrColumn = -1;
    int m_atgColumn = -1;

    // The recording state and the figures beside the tables, one struct so
    // that an undo snapshot is a plain copy.
    RecordingState m_rec;
    // The work-element grid's revision when its table was loaded.
    quint64 m_aaLoadedRevision = 0;
    struct RecomputeMemo;
    std::unique_ptr<RecomputeMemo> m_recomputed;

    std::unique_ptr<ValueAddGrid> m_valueAddGrid;
};
