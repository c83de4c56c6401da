/*
 * Evaluates the measured points of a time study per element and writes the results into the
 * element grid. MeasuringPointIndex groups the rows of the measured grid by element number. For
 * each element row, ElementEvaluator sends those rows through accumulate, then derive, then
 * writeResults, which writes the figures into a CurrentRecord, adds costs and running sums to the
 * shared StudyRunState and stores the row back. Cell text is parsed strictly, so a bad entry stops
 * the evaluation with a message naming the field and the row. The remaining functions serve a
 * detail grid: filtering one element's points, finding extreme or negative times, and toggling the
 * minus sign that keeps a point out of the sums.
 */
#include "evaluation/element_statistics.h"

#include "common/numbers.h"
#include "common/program_parameters.h"
#include "common/string_grid.h"
#include "common/text_utils.h"
#include "study/current_record.h"
#include "study/definition_store.h"

#include <QtMath>
#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

// --- Reading cells ---------------------------------------------------------

namespace {

// A cell as a number: empty or "-" is 0; digits with at most one separator
// ("." or ","); false for anything else.
bool readNumber(const QString &xText, double &xValue) {
    // Blanks are trimmed first, so " 12 " reads as 12.
    const QString text = TrimBlanks(xText);
    xValue = 0;
    if (text.isEmpty() || text == QLatin1String("-")) return true;
    qsizetype i = 0;
    bool negative = false;
    // One leading sign at most.
    if (text.at(0) == u'-' || text.at(0) == u'+') {
        negative = text.at(0) == u'-';
        i = 1;
    }
    double whole = 0;
    double fraction = 0;
    double scale = 1;
    bool digits = false;
    bool separator = false;
    // Digits before the separator build the whole part, and each digit after it is worth a tenth
    // of the one before: "3,25" gives 3 + 0.2 + 0.05 = 3.25.
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c >= u'0' && c <= u'9') {
            digits = true;
            if (separator) {
                scale /= 10;
                fraction += (c.unicode() - u'0') * scale;
            } else {
                whole = whole * 10 + (c.unicode() - u'0');
            }
        } else if ((c == u'.' || c == u',') && !separator) {
            separator = true;
        } else {
            return false;
        }
    }
    // A sign or a separator on its own, such as "+" or ".", has no digits and is not a number.
    if (!digits) return false;
    xValue = negative ? -(whole + fraction) : whole + fraction;
    return true;
}

} // namespace

bool readWholeNumber(const QString &xText, int &xValue) {
    double number = 0;
    xValue = 0;
    if (!readNumber(xText, number)) return false;
    // Ties go to the even neighbour, as every rounding to a whole number.
    const double value = std::nearbyint(number);
    // The range is checked before the cast, because converting an out-of-range double to int is
    // undefined.
    if (value > INT_MAX || value < INT_MIN) return false;
    xValue = int(value);
    return true;
}

bool readTimeNumber(const QString &xText, double &xValue) {
    // More than about 308 digits make the whole part infinite, and isfinite rejects that.
    return readNumber(xText, xValue) && std::isfinite(xValue);
}

QString notANumberMessage(const QString &xText, const QString &xField, int xRow) {
    return QStringLiteral("'%1' ist keine gültige Zahl (%2, Zeile %3)")
        .arg(xText, xField)
        .arg(xRow);
}

// --- Which measuring points count ------------------------------------------

namespace {

// A marker that compares below "!" (empty, blank) is no marker.
bool isBlankMarker(const QString &xText) {
    // A marker starting with a space or a control character also counts as blank, for example "
    // x".
    return xText.compare(QLatin1String("!")) < 0;
}

} // namespace

// A row with a non-blank SK marker gives 0 (no element), so index and evaluation leave it out;
// without an SK column every row counts.
int countedElementNumber(const StringGrid &xMeasured, const MeasuredColumns &xCols, int xRow) {
    if (xCols.SK >= 0 && !isBlankMarker(xMeasured.cell(xRow, xCols.SK))) return 0;
    return StrToIntLead(xMeasured.cell(xRow, xCols.AA_NR));
}

// Row 0 is the header, and each element's rows are kept in ascending order; without an AA_NR
// column the index stays empty.
void MeasuringPointIndex::build(const StringGrid &xMeasured, const MeasuredColumns &xCols) {
    m_rows.clear();
    if (xCols.AA_NR < 0) return;
    const int rows = xMeasured.gridRowCount();
    for (int r = 1; r < rows; ++r) {
        const int n = countedElementNumber(xMeasured, xCols, r);
        if (n != 0) m_rows[n].push_back(r);
    }
}

// An unknown number gets the shared empty m_none, and the returned reference holds only until the
// next build.
const std::vector<int> &MeasuringPointIndex::rows(int xElementNumber) const {
    const auto it = m_rows.constFind(xElementNumber);
    return it == m_rows.constEnd() ? m_none : it.value();
}

// --- Writing result fields ---------------------------------------------------

const ResultFieldWriter::Field &ResultFieldWriter::field(const QString &xTable,
                                                         const QString &xField) {
    // The cache key ignores case, so each table and field pair is looked up in the store once;
    // decimals are read only for a field that exists.
    const QString key = xTable.toUpper() + u'\t' + xField.toUpper();
    auto it = m_fields.find(key);
    if (it == m_fields.end()) {
        Field f;
        const int table = m_store.tableNumber(xTable);
        f.index = m_store.fieldNumber(table, xField);
        if (f.index >= 0) f.decimals = m_store.decimals(table, f.index, m_par);
        it = m_fields.insert(key, f);
    }
    return it.value();
}

// For a grid record the value list starts one entry earlier than the field numbers, hence the
// shift by one; a list that is too short is left unchanged.
void ResultFieldWriter::set(QStringList &xValues, const QString &xTable, bool xGridRecord,
                            const QString &xField, double xValue, bool xReport) {
    const Field &f = field(xTable, xField);
    if (f.index < 0) {
        // Each missing field is reported once per name, and only when xReport is set.
        if (xReport && !m_missing->contains(xField)) *m_missing << xField;
        return;
    }
    const int i = f.index + (xGridRecord ? 1 : 0);
    if (i < xValues.size()) xValues[i] = FloatToStrDez(f.decimals, xValue);
}

void ResultFieldWriter::set(CurrentRecord &xRecord, const QString &xField, double xValue,
                            bool xReport) {
    const Field &f = field(xRecord.table(), xField);
    if (f.index < 0) {
        if (xReport && !m_missing->contains(xField)) *m_missing << xField;
        return;
    }
    xRecord.setValue(xField, FloatToStrDez(f.decimals, xValue));
}

// One line per missing field, in the order given.
QString ResultFieldWriter::missingMessage(const QStringList &xMissingFields) {
    QStringList lines;
    for (const QString &f : xMissingFields)
        lines << f + QLatin1String(" <-nicht vorhanden");
    return lines.join(u'\n');
}

// --- Running sums --------------------------------------------------------

void addRunningSum(QStringList &xSums, const QString &xKey, double xValue) {
    // Keys below " !" are skipped, which includes "" and " ".
    if (xKey.compare(QLatin1String(" !")) < 0) return;
    const int i = IndexOfName(xSums, xKey);
    if (i < 0) {
        xSums << xKey + u'=' + FloatToStrDez(4, xValue);
        return;
    }
    QString name;
    QString value;
    SplitNameValue(xSums.at(i), name, value);
    // The stored text is read back and added to: "w" at 1.5 plus 2 becomes 3.5, always written
    // with four decimals.
    xSums[i] = name + u'=' + FloatToStrDez(4, StrToFloatAny(value) + xValue);
}

// --- Element evaluation ----------------------------------------------------

ElementEvaluator::ElementEvaluator(const ElementSettings &xSettings, StringGrid &xElements,
                                   const StringGrid &xMeasured)
    : m_settings(xSettings), m_elements(xElements), m_measured(xMeasured),
      m_cols(xSettings.store->measuredColumns()),
      m_writer(*xSettings.store, *xSettings.parameters, m_noMissing) {
    // Column numbers are looked up by name once per evaluator; a negative number means the table
    // lacks the column.
    const DefinitionStore &store = *m_settings.store;
    m_table = store.tableOfGrid(m_elements.objectName());
    m_colAANR = store.tableColumn(m_table, QStringLiteral("AA_NR"));
    m_colZART = store.tableColumn(m_table, QStringLiteral("ZART"));
    m_colANZ_MA = store.tableColumn(m_table, QStringLiteral("ANZ_MA"));
    m_colBEZUGS_M = store.tableColumn(m_table, QStringLiteral("BEZUGS_M"));
    m_colA_ER = store.tableColumn(m_table, QStringLiteral("A_ER"));
}

int ElementEvaluator::elementNumber(int xRow) {
    if (m_colAANR < 0) return 0;
    // An empty AA_NR is filled with the row number in the grid itself: an empty cell in row 4
    // becomes "4", and the element number is 4.
    if (m_elements.cell(xRow, m_colAANR).isEmpty())
        m_elements.setCell(xRow, m_colAANR, QString::number(xRow));
    return StrToIntLead(m_elements.cell(xRow, m_colAANR));
}

bool ElementEvaluator::evaluate(int xRow, const std::vector<int> &xPointRows, StudyRunState &xState,
                                ElementFigures &xFigures) {
    // Figures are reset on every call, and element number 0 means the row is skipped as successful
    // but not evaluated.
    xFigures = ElementFigures();
    xFigures.row = xRow;
    m_error.clear();
    m_elements.setCurrentRow(xRow);
    xFigures.elementNumber = elementNumber(xRow);
    if (xFigures.elementNumber == 0) return true;

    // An empty ZART is written back into the grid as "TB".
    QString zart = m_elements.cell(xRow, m_colZART);
    if (TrimBlanks(zart).isEmpty()) {
        zart = QStringLiteral("TB");
        m_elements.setCell(xRow, m_colZART, zart);
    }
    // "A" leaves out every point of the element, "A" + n the points of cycle n.
    const QString code = zart.toUpper();
    const bool excludeAll = code == QLatin1String("A");
    const bool excludeCycle = code.size() > 1 && code.startsWith(u'A');
    const int excludedCycle = excludeCycle ? StrToIntLead(code.mid(1)) : 0;
    xFigures.pointers = m_settings.pointers->lookup(zart);

    // An element without points is accepted but keeps evaluated false and writes nothing.
    if (xPointRows.empty()) return true;
    // INT_MIN stands for no excluded cycle; on false m_error holds the message, and only the AA_NR
    // and ZART defaults have reached the grid.
    if (!accumulate(xPointRows, excludeCycle ? excludedCycle : INT_MIN, excludeAll, xState,
                    xFigures))
        return false;
    derive(xRow, xState, xFigures);
    writeResults(xRow, xState, xFigures);
    xFigures.evaluated = true;
    return true;
}

bool ElementEvaluator::accumulate(const std::vector<int> &xPointRows, int xExcludedCycle,
                                  bool xExcludeAll, StudyRunState &xState, ElementFigures &f) {
    const bool cyclic = m_settings.cyclic;
    // The first point without its own quantity counts as 1. For example, BM 4, empty and 2 give b
    // values 4, 4 and 2, so BEZ_ZY is 10 while positiveBm is 6.
    double previousB = 1;
    for (const int r : xPointRows) {
        int c = 0;
        double e = 0;
        const QString cycleText = m_measured.cell(r, m_cols.AA_ZY);
        if (!readWholeNumber(cycleText, c)) {
            m_error = notANumberMessage(cycleText, QStringLiteral("AA_ZY"), r);
            return false;
        }
        const QString timeText = m_measured.cell(r, m_cols.EZ);
        if (!readTimeNumber(timeText, e)) {
            m_error = notANumberMessage(timeText, QStringLiteral("EZ"), r);
            return false;
        }
        // An excluded point gets time 0, so it counts neither as a valid time nor as a negative
        // one.
        if (xExcludeAll || c == xExcludedCycle) e = 0;
        if (e > 0) {
            int g = 0;
            const QString ratingText = m_measured.cell(r, m_cols.LG);
            if (!readWholeNumber(ratingText, g)) {
                m_error = notANumberMessage(ratingText, QStringLiteral("LG"), r);
                return false;
            }
            double b = StrToFloatAny(m_measured.cell(r, m_cols.BM));
            if (b > 0) f.positiveBm += b;
            // EZ is in hundredths: 250 gives t = 2.5.
            const double t = e / 100.0;
            // A point without its own quantity refers to the one before.
            if (b <= 0) b = previousB;
            previousB = b;
            f.BEZ_ZY += b;
            f.A_TI += t;
            f.A_TIB += t;
            // In a cyclic study the time is taken per unit of quantity, and MIN_W and MAX_W keep
            // that value times 100 along with its cycle number.
            const double v = cyclic ? t / b : t;
            if (100 * v < f.MIN_W) {
                f.MIN_W = 100 * v;
                f.IMIN_W = c;
            }
            if (100 * v > f.MAX_W) {
                f.MAX_W = 100 * v;
                f.IMAX_W = c;
            }
            f.S1 += v;
            f.A_TIB2 += v * v;
            ++f.A_N;
            // An unrated point counts as 100 in the time-weighted rating A_TGB, but not in A_LG; a
            // negative (filled) rating counts by its magnitude. For example, t 2.5 and rating 110
            // add 2.75.
            if (g != 0) {
                g = std::abs(g);
                f.A_LG += g;
                ++f.A_LGN;
            } else {
                g = 100;
            }
            f.A_TGB += g * t / 100;
        } else if (e < 0) {
            ++f.negativeTimes;
            f.A_TI0 += -e / 100;
        }
        // For a non-cyclic study the largest cycle number sets the maximum; for a cyclic one it is
        // the number of counted points.
        if (!cyclic) xState.cycleMaximum = std::max(xState.cycleMaximum, c);
    }
    if (cyclic) xState.cycleMaximum = std::max(xState.cycleMaximum, f.A_N);
    return true;
}

void ElementEvaluator::derive(int xRow, StudyRunState &xState, ElementFigures &f) const {
    // With no counted point all derived figures keep their reset values.
    if (f.A_N <= 0) return;
    const bool cyclic = m_settings.cyclic;
    const int ze = f.pointers.ze;
    f.ANZ_MA = StrToFloatAny(m_elements.cell(xRow, m_colANZ_MA));
    f.BEZUGS_M = StrToFloatAny(m_elements.cell(xRow, m_colBEZUGS_M));
    f.A_ER = StrToFloatAny(m_elements.cell(xRow, m_colA_ER));
    f.A_TIEPS = f.S1 / f.A_N;
    // In a cyclic study with entered quantities and a ze above 2, the summed quantities replace
    // the reference quantity from the grid.
    if (cyclic && f.positiveBm > 0 && ze > 2) f.BEZUGS_M = f.BEZ_ZY;
    if (xState.numberOfCycles == 0) xState.numberOfCycles = xState.cycleMaximum;

    // The mean time is chosen by case. For example, cyclic with BEZUGS_M 10 and A_TI 25 gives 2.5,
    // which two workers (ANZ_MA 2) then double to 5.
    if (!cyclic)
        f.A_TIM = f.A_TIB;
    else if (f.BEZUGS_M > 0.0001)
        f.A_TIM = f.A_TI / f.BEZUGS_M;
    else if (f.positiveBm == 0 || ze > 2)
        f.A_TIM = f.A_TIB / f.A_N;
    else
        f.A_TIM = f.A_TIB;
    if (f.ANZ_MA > 0.0001) f.A_TIM *= f.ANZ_MA;

    // The cyclic rating is the mean of the entered ratings (100 if none). The non-cyclic one is
    // time-weighted: A_TGB 2.75 over A_TIB 2.5 gives 110.
    if (cyclic)
        f.A_LGM = f.A_LGN == 0 ? 100 : f.A_LG / f.A_LGN;
    else
        f.A_LGM = f.A_TGB / f.A_TIB * 100;
    f.A_LGM = (ze > 5 || ze < 0) ? 100 : TruncZahl(f.A_LGM + 0.9);
    f.A_TG = f.A_TIM * f.A_LGM / 100;

    // The spread needs two points at least, whatever StartEps says.
    if (f.A_N > m_settings.startEps && f.A_N >= 2 && xState.wantedEps > 0.0001) {
        const double n = f.A_N;
        // Sample standard deviation from the running sums; fabs guards against rounding that
        // leaves a tiny negative. For v = 2 and 4: (20 − 36/2)/1 = 2, so A_STAND is 1.414 and
        // A_VAR is 47.1 percent of the mean 3.
        f.A_STAND = std::sqrt(std::fabs((f.A_TIB2 - f.S1 * f.S1 / n) / (n - 1)));
        f.A_VAR = f.A_STAND / (f.S1 / n) * 100;
        f.A_EPS = StudentT(n) * f.A_VAR / std::sqrt(n);
        f.A_N_ = RequiredCycles(n, f.A_VAR, xState.wantedEps);
    }
}

void ElementEvaluator::writeCosts(CurrentRecord &xRecord, ResultFieldWriter &xWriter,
                                  ElementFigures &f) {
    // Costs use the record's values, so A_TG is the text already written by writeResults, not
    // f.A_TG, and writeCosts must run after the results loop.
    double quantity = xRecord.number(QStringLiteral("JMENGE"));
    if (quantity == 0) quantity = 1;
    f.IK = xRecord.number(QStringLiteral("IK"));
    f.FK_ST =
        xRecord.number(QStringLiteral("KSTD_V")) * xRecord.number(QStringLiteral("A_TG")) / 60;
    // Example: KSTD_V 60 and A_TG 30 give FK_ST 30; a quantity of 10 gives FK 300; RPP 20 gives RP
    // 60 and FK_O 240; IK 600 then gives AMORT 10.
    f.FK = f.FK_ST * quantity;
    f.RP = f.FK * xRecord.number(QStringLiteral("RPP")) / 100;
    f.FK_O = f.FK - f.RP;
    f.AMORT = f.RP > 0 ? f.IK / f.RP : 0;
    xWriter.set(xRecord, QStringLiteral("FK_ST"), f.FK_ST, false);
    xWriter.set(xRecord, QStringLiteral("FK"), f.FK, false);
    xWriter.set(xRecord, QStringLiteral("RP"), f.RP, false);
    xWriter.set(xRecord, QStringLiteral("FK_O"), f.FK_O, false);
    xWriter.set(xRecord, QStringLiteral("AMORT"), f.AMORT, false);
}

void ElementEvaluator::writeResults(int xRow, StudyRunState &xState, ElementFigures &f) {
    ResultFieldWriter &w = m_writer;
    // From here on, missing result fields are collected in the study's list instead of the
    // evaluator's own one.
    w.reportTo(xState.missingFields);
    CurrentRecord rec(*m_settings.store);
    rec.prepareForGrid(m_elements);
    // Changes stay in rec until storeRow, so the grid row is updated all at once.
    rec.loadRow(m_elements, xRow);

    // In this order; BEZUGS_M only when the element has time.
    const std::pair<const char *, double> results[] = {
        {"A_TIEPS", f.A_TIEPS},
        {"A_TI0", f.A_TI0},
        {"A_ZI", double(f.pointers.zi)},
        {"A_ZE", double(f.pointers.ze)},
        {"A_TG1", 0.0},
        {"BEZUGS_M", f.BEZUGS_M},
        {"BEZ_ZY", f.BEZ_ZY},
        {"A_TI", f.A_TI},
        {"A_TIB", f.A_TIB},
        {"A_TGB", f.A_TGB},
        {"A_LG", f.A_LG},
        {"A_LGN", double(f.A_LGN)},
        {"A_N", double(f.A_N)},
        {"A_TIM", f.A_TIM},
        {"A_LGM", f.A_LGM},
        {"A_TG", f.A_TG},
        {"MIN_W", f.MIN_W},
        {"MAX_W", f.MAX_W},
        {"IMIN_W", double(f.IMIN_W)},
        {"IMAX_W", double(f.IMAX_W)},
        {"A_TIB2", f.A_TIB2},
        {"A_EPS", f.A_EPS},
        {"A_VAR", f.A_VAR},
        {"A_STAND", f.A_STAND},
        {"A_N_", double(f.A_N_)},
    };
    for (const auto &[field, value] : results) {
        // Skipped also when A_TI is NaN, because the comparison is then false.
        if (qstrcmp(field, "BEZUGS_M") == 0 && !(f.A_TI > 0)) continue;
        w.set(rec, QLatin1String(field), value);
    }

    // The header's annual quantity goes in before the costs are computed, so
    // that the first evaluation already costs a year's quantity.
    if (xState.headerJMenge > 0 && TrimBlanks(rec.value(QStringLiteral("JMENGE"))).isEmpty())
        w.set(rec, QStringLiteral("JMENGE"), xState.headerJMenge, false);
    writeCosts(rec, w, f);

    // Running sums are keyed by WS (default "w") and by activity (default "nz") with A_TG, and by
    // time type with A_TI.
    QString ws = rec.value(QStringLiteral("WS"));
    if (ws.isEmpty()) {
        ws = QStringLiteral("w");
        rec.setValue(QStringLiteral("WS"), ws);
    }
    addRunningSum(xState.sums.valueAdd, ws, f.A_TG);
    // The activity field is VORG when the record has it and VORGANG otherwise.
    const QString vorgField = rec.indexOf(QStringLiteral("VORG")) >= 0 ? QStringLiteral("VORG")
                                                                       : QStringLiteral("VORGANG");
    QString vorg = rec.value(vorgField);
    if (vorg.isEmpty()) vorg = QStringLiteral("nz");
    addRunningSum(xState.sums.activities, vorg, f.A_TG);
    QString zart = rec.value(QStringLiteral("ZART"));
    if (zart.isEmpty()) zart = QStringLiteral("TB");
    addRunningSum(xState.sums.timeTypes, zart, f.A_TI);
    // An empty BESCHR takes the text of BESCHR1.
    if (rec.value(QStringLiteral("BESCHR")).isEmpty())
        rec.setValue(QStringLiteral("BESCHR"), rec.value(QStringLiteral("BESCHR1")));
    f.AS_WS = rec.value(QStringLiteral("AS_WS"));
    rec.storeRow(m_elements, xRow);
}

// --- Rating fill ------------------------------------------------------------

bool fillRatings(StringGrid &xMeasured, const MeasuredColumns &xCols, bool xTicked,
                 QString *xError) {
    // Without a rating column there is nothing to fill, which counts as success.
    const int lg = xCols.LG;
    if (lg < 0) return true;
    const int last = LastUsedRow(xMeasured);
    GridUpdate batch(xMeasured);
    const auto readRating = [&](int r, int &g) {
        const QString text = xMeasured.cell(r, lg);
        if (readWholeNumber(text, g)) return true;
        if (xError) *xError = notANumberMessage(text, QStringLiteral("LG"), r);
        return false;
    };
    // Unticked: filled ratings, which are the negative ones, are cleared and the entered ones
    // stay.
    if (!xTicked) {
        for (int r = 1; r <= last; ++r) {
            int g = 0;
            if (!readRating(r, g)) return false;
            if (g < 0) xMeasured.setCell(r, lg, QString());
        }
        return true;
    }
    // The rating to start from: the last one entered (the first data row
    // included, so a study rated only there is filled too). Its magnitude,
    // because it may itself be a filled one from an earlier evaluation.
    int b = 0;
    for (int r = last; r >= 1; --r) {
        const QString text = xMeasured.cell(r, lg);
        if (!TrimBlanks(text).isEmpty()) {
            b = std::abs(StrToIntLead(text));
            break;
        }
    }
    if (b == 0) return true;
    const QString filledPrefix = QStringLiteral("-");
    // Works from the bottom up, so each empty or filled row takes the next entered rating below
    // it. For example, 110, empty, 95, empty become 110, -95, 95, -95.
    for (int r = last; r >= 1; --r) {
        int g = 0;
        // A bad cell stops the loop, and rows below it that were already filled stay filled.
        if (!readRating(r, g)) return false;
        if (g <= 0)
            xMeasured.setCell(r, lg, filledPrefix + QString::number(b));
        else
            b = g;
    }
    return true;
}

// --- Detail grid --------------------------------------------------------------

int detailElementNumber(const StringGrid &xElements, const DefinitionStore &xStore, int xRow) {
    const QString aaNr =
        xElements.cell(xRow, xStore.gridColumn(xElements.objectName(), QStringLiteral("AA_NR")));
    // An element's number is its row number; an empty AA_NR stands for it.
    return aaNr.isEmpty() ? xRow : StrToIntLead(aaNr);
}

// The filter captures the grid by reference and applies to its later row queries until replaced;
// the shown row count is returned.
int filterDetail(StringGrid &xDetail, const MeasuredColumns &xCols, int xElementNumber) {
    const int col = xCols.AA_NR;
    xDetail.setRowFilter([&xDetail, col, xElementNumber](int r) {
        return StrToIntLead(xDetail.cell(r, col)) == xElementNumber;
    });
    return xDetail.shownRowCount();
}

namespace {

// The shown row with the extreme positive single time; the first on ties.
int selectExtremeTime(StringGrid &xDetail, const MeasuredColumns &xCols, bool xLargest) {
    // Row 0 stands for none found, and then the current row stays where it was.
    int best = 0;
    double bestValue = 0;
    for (const int r : xDetail.shownRows()) {
        const double ez = StrToFloatAny(xDetail.cell(r, xCols.EZ));
        // Empty, zero and negative (marked) times are never candidates.
        if (ez <= 0) continue;
        if (best == 0 || (xLargest ? ez > bestValue : ez < bestValue)) {
            best = r;
            bestValue = ez;
        }
    }
    if (best > 0) xDetail.setCurrentRow(best);
    return best;
}

} // namespace

int selectSmallestTime(StringGrid &xDetail, const MeasuredColumns &xCols) {
    return selectExtremeTime(xDetail, xCols, false);
}

int selectLargestTime(StringGrid &xDetail, const MeasuredColumns &xCols) {
    return selectExtremeTime(xDetail, xCols, true);
}

int selectNextOutlier(StringGrid &xDetail, const MeasuredColumns &xCols) {
    const QList<int> shown = xDetail.shownRows();
    if (shown.isEmpty()) return 0;
    const int current = xDetail.currentRow();
    // Where the search begins: the first shown row after the current one.
    const qsizetype start =
        std::upper_bound(shown.cbegin(), shown.cend(), current) - shown.cbegin();
    const qsizetype n = shown.size();
    for (qsizetype k = 0; k < n; ++k) {
        const int r = shown.at((start + k) % n);
        if (StrToFloatAny(xDetail.cell(r, xCols.EZ)) < 0) {
            xDetail.setCurrentRow(r);
            return r;
        }
    }
    // None: the search ends at the row it began from.
    const int stay = xDetail.isRowShown(current) ? current : shown.at(start % n);
    xDetail.setCurrentRow(stay);
    return stay;
}

bool toggleOutlierMark(StringGrid &xDetail, StringGrid &xMeasured, const MeasuredColumns &xCols,
                       int xRow) {
    // A row with zero time cannot be marked.
    if (xRow < 1 || xRow >= xDetail.gridRowCount() || xCols.EZ < 0) return false;
    if (StrToFloatAny(xDetail.cell(xRow, xCols.EZ)) == 0) return false;
    int target = xRow;
    // Column 0 holds the point number, used to find the same point in the measured grid; without a
    // number the same row index is used.
    const QString number = TrimBlanks(xDetail.cell(xRow, 0));
    if (!number.isEmpty()) {
        target = -1;
        for (int r = 1; r < xMeasured.gridRowCount() && target < 0; ++r)
            if (TrimBlanks(xMeasured.cell(r, 0)) == number) target = r;
    }
    if (target < 1 || target >= xMeasured.gridRowCount()) return false;

    // The sign of the progressive time decides, so all cells end up alike.
    const bool marked = StrToFloatAny(xDetail.cell(xRow, xCols.M_FZ)) < 0;
    // Each cell loses a leading minus, and when marking, every non-zero cell gets one back: "3.0"
    // becomes "-3.0" and returns to "3.0" on the next toggle, while zero cells stay unsigned.
    for (const int col : {xCols.EZ, xCols.FZ, xCols.M_EZ, xCols.M_FZ, xCols.EZEHT, xCols.FZEHT}) {
        if (col < 0) continue;
        QString text = TrimBlanks(xDetail.cell(xRow, col));
        if (text.startsWith(u'-')) text.remove(0, 1);
        if (!marked && StrToFloatAny(text) != 0) text.prepend(u'-');
        xDetail.setCell(xRow, col, text);
    }
    // The whole detail row, minus signs included, is copied over the matched measured row for the
    // columns both grids have.
    const int columns = std::min(xDetail.gridColumnCount(), xMeasured.gridColumnCount());
    GridUpdate update(xMeasured);
    for (int c = 0; c < columns; ++c)
        xMeasured.setCell(target, c, xDetail.cell(xRow, c));
    return true;
}
