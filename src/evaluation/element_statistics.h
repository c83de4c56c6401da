// The evaluation of one work element of a time analysis: its counted
// measuring points give the mean time, the average rating, the basic time,
// the spread with the confidence interval and the number of observations the
// wanted precision needs; the figures go into the element's row. Also the
// rating fill that runs before the element loop, the running sums by
// value-add code, activity and time type, and the detail grid operations of
// the " Daten " page (smallest, largest single time, next outlier).
//
// Measuring points are grouped by their AA_NR once per study evaluation
// (MeasuringPointIndex), so evaluating every element stays linear in the
// number of points.
#pragma once

#include "study/time_type_pointers.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

class CurrentRecord;
class DefinitionStore;
class ProgramParameters;
class StringGrid;
struct MeasuredColumns;

// --- Reading cells ---------------------------------------------------------

// A cycle or rating cell read as a whole number: empty or "-"
// is 0, a number with a decimal separator ("." or ",") is rounded (ties to
// even). False for a text that is no number, and for one beyond the integer
// range.
bool readWholeNumber(const QString &xText, int &xValue);

// A single time in HM as read for the statistics: like a whole number, but
// with its decimals (a frame is a fraction of a hundredth of a minute).
bool readTimeNumber(const QString &xText, double &xValue);

// The message that stops an evaluation at a cell that is no number.
QString notANumberMessage(const QString &xText, const QString &xField, int xRow);

// --- Which measuring points count ------------------------------------------

// The element a measured row counts for: its AA_NR read as a number, or 0
// when its marker SK is not blank (compares below "!") or it has no number.
int countedElementNumber(const StringGrid &xMeasured, const MeasuredColumns &xCols, int xRow);

// The counted measuring points of every element, in grid order, collected
// in one pass over the measured-value grid.
class MeasuringPointIndex {
public:
    void build(const StringGrid &xMeasured, const MeasuredColumns &xCols);
    // The grid rows of an element; empty for an element without points.
    const std::vector<int> &rows(int xElementNumber) const;

private:
    QHash<int, std::vector<int>> m_rows;
    std::vector<int> m_none;
};

// --- Writing result fields ---------------------------------------------------

// Sets numeric fields of a record formatted with each field's decimals.
// A field the table lacks is skipped and noted once in missingFields.
class ResultFieldWriter {
public:
    ResultFieldWriter(const DefinitionStore &xStore, const ProgramParameters &xPar,
                      QStringList &xMissingFields)
        : m_store(xStore), m_par(xPar), m_missing(&xMissingFields) {}
    // Where missing fields are noted from now on (the field cache stays).
    void reportTo(QStringList &xMissingFields) { m_missing = &xMissingFields; }

    // On a record of a table (values in field order) or of a grid (value i
    // is grid column i).
    // xReport false: a missing field is skipped without a note.
    void set(QStringList &xValues, const QString &xTable, bool xGridRecord, const QString &xField,
             double xValue, bool xReport = true);
    void set(CurrentRecord &xRecord, const QString &xField, double xValue, bool xReport = true);
    // The message text of the missing fields: one line per field.
    static QString missingMessage(const QStringList &xMissingFields);

private:
    struct Field {
        int index = -1; // field number, -1 when missing
        int decimals = 0;
    };
    const Field &field(const QString &xTable, const QString &xField);

    const DefinitionStore &m_store;
    const ProgramParameters &m_par;
    QStringList *m_missing;
    QHash<QString, Field> m_fields; // "TABLE\tFIELD" -> field
};

// --- Running sums --------------------------------------------------------

// 'key=value' lines; adding x to a key replaces its value by
// FloatToStrDez(4, old + x), creating the line for a new key. Keys that
// compare below " !" (empty or blank) are not added.
void addRunningSum(QStringList &xSums, const QString &xKey, double xValue);

struct RunningSums {
    QStringList valueAdd;   // by WS
    QStringList activities; // by VORG
    QStringList timeTypes;  // by ZART
    void clear() {
        valueAdd.clear();
        activities.clear();
        timeTypes.clear();
    }
};

// --- Element evaluation ----------------------------------------------------

// What one study evaluation shares between its elements.
struct StudyRunState {
    int cycleMaximum = 0;   // highest cycle, worker or point count seen
    int numberOfCycles = 0; // ANZ_M: the header's, else set from cycleMaximum
    double wantedEps = 0;   // PEPS_ of the header
    double headerJMenge = 0;
    RunningSums sums;
    QStringList missingFields;
};

// The figures one element leaves for the study totals.
struct ElementFigures {
    bool evaluated = false; // false: skipped (element number 0 or no point)
    int row = 0;
    int elementNumber = 0;
    TimeTypePointers pointers;

    // Accumulated over the counted points (minutes).
    double A_TI = 0, A_TIB = 0, A_TI0 = 0;
    int negativeTimes = 0;
    double BEZ_ZY = 0, positiveBm = 0, S1 = 0, A_TIB2 = 0;
    int A_N = 0;
    double A_LG = 0;
    int A_LGN = 0;
    double A_TGB = 0;
    double MIN_W = 99999, MAX_W = 0;
    int IMIN_W = 0, IMAX_W = 0;

    // Derived.
    double ANZ_MA = 0, BEZUGS_M = 0, A_ER = 0;
    double A_TIEPS = 0, A_TIM = 0, A_LGM = 0, A_TG = 0;
    double A_STAND = 0, A_VAR = 0, A_EPS = 0;
    int A_N_ = 0;

    // Cost figures and value-add split of the element record.
    double IK = 0, FK_ST = 0, FK = 0, RP = 0, FK_O = 0, AMORT = 0;
    QString AS_WS;
};

struct ElementSettings {
    const DefinitionStore *store = nullptr;
    const ProgramParameters *parameters = nullptr;
    const TimeTypePointerTable *pointers = nullptr;
    int startEps = 4; // statistics only for more points than this
    bool cyclic = true;
};

class ElementEvaluator {
public:
    // The element grid must be registered in the store's grid-to-table map
    // (ZEMKZT10 or ZEMKZT11).
    ElementEvaluator(const ElementSettings &xSettings, StringGrid &xElements,
                     const StringGrid &xMeasured);

    // Evaluates element row xRow over the measured rows xPointRows (the
    // counted points of the element, in grid order). False when a cell of a
    // point is no number; error() then holds the message and the row is
    // left unchanged.
    bool evaluate(int xRow, const std::vector<int> &xPointRows, StudyRunState &xState,
                  ElementFigures &xFigures);
    // The element number of a row as step 1 reads it (an empty AA_NR is
    // first filled with the row number); 0 for a row that is skipped.
    int elementNumber(int xRow);
    const QString &error() const { return m_error; }

    // The cost and amortisation figures of an element record, written with
    // the fields' decimals: FK_ST, FK, RP, FK_O, AMORT (from KSTD_V, A_TG,
    // JMENGE, RPP, IK).
    static void writeCosts(CurrentRecord &xRecord, ResultFieldWriter &xWriter,
                           ElementFigures &xFigures);

private:
    bool accumulate(const std::vector<int> &xPointRows, int xExcludedCycle, bool xExcludeAll,
                    StudyRunState &xState, ElementFigures &xFigures);
    void derive(int xRow, StudyRunState &xState, ElementFigures &xFigures) const;
    void writeResults(int xRow, StudyRunState &xState, ElementFigures &xFigures);

    ElementSettings m_settings;
    StringGrid &m_elements;
    const StringGrid &m_measured;
    const MeasuredColumns &m_cols;
    QStringList m_noMissing;
    ResultFieldWriter m_writer; // one field cache for all elements
    QString m_table;
    int m_colAANR = -1, m_colZART = -1, m_colANZ_MA = -1, m_colBEZUGS_M = -1, m_colA_ER = -1;
    QString m_error;
};

// --- Rating fill ("LG auffüllen") ----------------------------------------

// Ticked: every measuring point without a positive rating takes the rating
// of the nearest rated point below it (the points below the last rated one
// take that one's), stored negative to mark it as filled. Not ticked: the
// filled (negative) ratings are removed. False, with the message in
// *xError, when a rating is no number.
bool fillRatings(StringGrid &xMeasured, const MeasuredColumns &xCols, bool xTicked,
                 QString *xError);

// --- Detail grid of the " Daten " page -----------------------------------

// The element number the detail grid shows for element row xRow: its AA_NR,
// or the row number when AA_NR is empty.
int detailElementNumber(const StringGrid &xElements, const DefinitionStore &xStore, int xRow);
// Shows in the detail grid (ZEMKZT20 layout) only the measuring points of
// the element; returns how many there are.
int filterDetail(StringGrid &xDetail, const MeasuredColumns &xCols, int xElementNumber);
// "Min" / "Max": selects the shown row with the smallest / largest positive
// EZ (the first on ties). Returns the row, or 0 (nothing selected) when no
// row has a positive EZ.
int selectSmallestTime(StringGrid &xDetail, const MeasuredColumns &xCols);
int selectLargestTime(StringGrid &xDetail, const MeasuredColumns &xCols);
// "Merker": flips the measuring point of detail row xRow between marked and
// counted: EZ, FZ, M_EZ, M_FZ, EZEHT and FZEHT all take a "-" (an outlier:
// the statistics leave it out and sum it in A_TI0) or all lose it, and the
// row is copied into the measured-value grid, at the row with the same
// number in column 0 (the same row when it has none). False, and nothing
// changes, for a row whose EZ is 0 or that is not in the grid.
bool toggleOutlierMark(StringGrid &xDetail, StringGrid &xMeasured, const MeasuredColumns &xCols,
                       int xRow);
// "MPos": selects the next shown row after the current one, wrapping round,
// whose EZ is negative; when there is none the search ends where it began
// and that row stays selected. Returns the selected row (0 when no row is
// shown).
int selectNextOutlier(StringGrid &xDetail, const MeasuredColumns &xCols);
