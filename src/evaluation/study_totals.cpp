/*
 * Evaluates a time analysis and writes the result into its header record. run() resets the state
 * and totals, fills the ratings in the measured grid, reads the header inputs, evaluates every
 * element row and adds each one into StudyTotals. Only when the study has cycles does it then add
 * the interval rows, compute the shares and build the standard time. It finally writes the totals
 * into the header values and the element shares back into the grid. The free functions must run in
 * that order: computePercentages subtracts the pauses from AZ_SUM, so every interval must be in
 * AZ_SUM first and the function must run only once.
 */
#include "evaluation/study_totals.h"

#include "common/messages.h"
#include "common/numbers.h"
#include "common/program_parameters.h"
#include "common/sections.h"
#include "common/string_grid.h"
#include "common/text_utils.h"
#include "common/user_dialogs.h"
#include "evaluation/value_add_shares.h"
#include "study/definition_store.h"
#include "study/time_type_pointers.h"

#include <charconv>
#include <cmath>
#include <utility>

const char *const StudyEvaluation::kHeaderTable = "ZEMKZT00";

// Example: 1.234567 scales to 123457.2, is cut to 123457 and gives 1.23457.
double RoundTo5(double xValue) {
    const double scaled = xValue * 100000 + 0.5;
    // A zero or non-finite product (infinity, NaN) yields 0 rather than a formatted number.
    if (scaled == 0 || !std::isfinite(scaled)) return 0;
    // Cut toward zero as the value reads with 15 significant digits, so that
    // float noise (7.999999999999999) does not lose a unit; a double holds
    // any number of minutes a study can reach.
    char buf[64];
    // Scientific format with 14 digits after the point is 15 significant digits, so
    // 799999.99999999988 prints as 8.00000000000000e+05 and is cut to 800000.
    const auto res =
        std::to_chars(buf, buf + sizeof buf, scaled, std::chars_format::scientific, 14);
    double rounded = 0;
    std::from_chars(buf, res.ptr, rounded);
    return std::trunc(rounded) / 100000;
}

namespace {

// Indexed by the total pointer ZI. Slots 0 and 11 are null, so those totals are never written.
const char *const kTotalFields[15] = {nullptr,  "TI_SUM", "TR_SUM", "VSK_SUM", "VSV_SUM",
                                      "VP_SUM", "E_SUM",  "F_SUM",  "N_SUM",   "Z1_SUM",
                                      "Z2_SUM", nullptr,  "P_SUM",  "TI_SUM0", "SO_SUM"};
// Unlike the totals, slot 11 has a field here (Z3PROZ), so its percentage is written.
const char *const kPercentFields[15] = {nullptr,  "TIPROZ", "TRPROZ", "VSKPROZ", "VSVPROZ",
                                        "VPPROZ", "EPROZ",  "FPROZ",  "NPROZ",   "Z1PROZ",
                                        "Z2PROZ", "Z3PROZ", "PPROZ",  "TIPROZ0", "SOPROZ"};
// Indexed by the part pointer ZE, 0 to 10, matching StudyTotals::parts.
const char *const kPartFields[11] = {"ERG9",  "GTRI1", "GTRI2", "GTIB1", "GTIB2", "GTIB3",
                                     "GTIUH", "GTIUN", "GTB_1", "GTB_2", "GTB_3"};
// The ZI total subtracted from the recording time before the shares are taken.
constexpr int kPauses = 12;
// Receives A_TI0 of every evaluated element, whatever its pointers.
constexpr int kMarked = 13;
// Standard-time parts 3 to 10 are per cycle and scaled to the unit; 0 to 2
// (setup) are not.
constexpr int kFirstScaledPart = 3;

// Slot 0 of the 15-slot arrays is never addressed.
bool validTotal(int xZi) {
    return xZi >= 1 && xZi <= 14;
}

// A text of lines in one cell: lines separated by character 6.
QString cellText(const QStringList &xLines) {
    return ZellText(TextOfLines(xLines));
}

} // namespace

void addElementToTotals(StudyTotals &t, const ElementFigures &e, int xStartEps) {
    if (!e.evaluated) return;
    const int zi = e.pointers.zi;
    const int ze = e.pointers.ze;
    // Pointers outside the defined ranges address no total and no part;
    // the observed time still counts in the recording time.
    if (validTotal(zi)) t.totals[zi] += e.A_TI;
    // Counted even when ZI or ZE is out of range.
    t.AZ_SUM += e.A_TI + e.A_TI0;
    t.totals[kMarked] += e.A_TI0;

    if (ze > -1 && ze <= 10) {
        t.parts[ze] += e.A_TIM;
        // Setup parts 0 to 2 put their basic time into GTRG. For parts 3 to 5 it goes five slots
        // up, for example ZE 4 into parts[9] (GTB_2).
        if (ze < 3)
            t.GTRG += e.A_TG;
        else if (ze < 6)
            t.parts[ze + 5] += e.A_TG;
        // Basic time raised by the element's allowance, for example A_TG 2 with A_ER 10 adds 2.2.
        // buildStandardTime turns this sum into a percentage.
        if (ze > 2) t.GZER += e.A_ER > 0 ? e.A_TG * (100 + e.A_ER) / 100 : e.A_TG;
        // Only elements whose spread was computed carry an epsilon.
        if (e.A_N > xStartEps && e.A_N >= 2 && t.PEPS_ > 0.0001) {
            t.GMAX_N = std::max(t.GMAX_N, e.A_N);
            // The squared products are summed for a root-sum-square that buildStandardTime divides
            // by G_MX.
            t.GMXEPS += (e.A_TIEPS * e.A_EPS) * (e.A_TIEPS * e.A_EPS);
            t.G_MX += e.A_TIEPS;
        }
    }

    // The cost figures are summed for every evaluated element, whatever its ZE.
    t.GIK += e.IK;
    t.GFK_ST += e.FK_ST;
    t.GFK += e.FK;
    t.GRP += e.RP;
    t.GFK_O += e.FK_O;
    if (!e.AS_WS.isEmpty()) {
        QString lines = e.AS_WS;
        // The cell keeps its lines joined by the grid's line-break character; AddValues gets them
        // as newline-separated text.
        lines.replace(StringGrid::kLineBreak, u'\n');
        AddValues(lines, t.GS_WS);
    }
}

void addIntervalsToTotals(StudyTotals &t, const StringGrid &xIntervals,
                          const DefinitionStore &xStore, const TimeTypePointerTable &xPointers,
                          QStringList &xTimeTypeSums) {
    QString table = xStore.tableOfGrid(xIntervals.objectName());
    // A grid not registered in the store is read as the interval table.
    if (table.isEmpty()) table = QStringLiteral("ZEMKZT60");
    const int colDauer = xStore.tableColumn(table, QStringLiteral("DAUER"));
    const int colZart = xStore.tableColumn(table, QStringLiteral("ZART"));
    const int last = LastUsedRow(xIntervals);
    // Row 0 is not read.
    for (int r = 1; r <= last; ++r) {
        // DAUER is divided by 100, so "150" counts as 1.5 minutes.
        const double x = StrToFloatAny(xIntervals.cell(r, colDauer)) / 100;
        const QString zart = xIntervals.cell(r, colZart);
        // The time-type sum is kept even for rows whose ZI addresses no total.
        addRunningSum(xTimeTypeSums, zart, x);
        const int zi = xPointers.lookup(zart).zi;
        if (validTotal(zi)) t.totals[zi] += x;
        t.AZ_SUM += x;
    }
}

void computePercentages(StudyTotals &t) {
    t.AZ_SUM -= t.totals[kPauses];
    // With no recording time left, every percentage stays 0. Example: AZ_SUM 120 with 20 in pauses
    // leaves 100, so a total of 25 becomes 25 %.
    if (t.AZ_SUM <= 0) return;
    for (int i = 1; i <= 14; ++i)
        if (t.totals[i] > 0) t.percentages[i] = t.totals[i] / t.AZ_SUM * 100;
}

void buildStandardTime(StudyTotals &t, bool xOnProcess, int xCycleMaximum) {
    // A blank or zero quantity counts as 1, which keeps perUnit finite. Example: 10 over 5 gives
    // perUnit 2 and doubles parts 3 to 10.
    if (t.GMENGETE == 0) t.GMENGETE = 1;
    if (t.GMENGE_Z == 0) t.GMENGE_Z = 1;
    const double perUnit = t.GMENGETE / t.GMENGE_Z;
    for (int i = kFirstScaledPart; i <= 10; ++i)
        t.parts[i] *= perUnit;
    // Scaled like parts 6 to 10 so that the division below compares like with like.
    t.GZER *= perUnit;

    if (t.GMXEPS > 0.00001 && t.G_MX > 0 && StudentT(t.GMAX_N) > 0) {
        // Example: A_TIEPS 3 and 4, each with A_EPS 5, give GMXEPS 625, whose root 25 over G_MX 7
        // is about 3.57.
        t.G_EPS = std::sqrt(t.GMXEPS) / t.G_MX;
        // The variation number in percent that gives the study epsilon at
        // the largest number of points, as A_VAR gives A_EPS of an element;
        // the standard deviation is that share of the summed mean times, in
        // minutes like A_STAND. (Taking the percentage as the deviation and
        // dividing it by minutes again gave variations of thousands of
        // percent.)
        const double v = std::sqrt(double(t.GMAX_N)) * t.G_EPS / StudentT(t.GMAX_N);
        t.G_VAR = v;
        t.G_STAND = v * t.G_MX / 100;
        t.G_N_ = RequiredCycles(t.GMAX_N, v, t.PEPS_);
    }

    const auto &p = t.parts;
    // The relaxation base becomes the elements' average allowance in percent.
    if (t.GZER > 0) {
        const double rated = (p[6] + p[7] + p[8] + p[9] + p[10]) / 100;
        // Example: parts 6 to 10 summing to 10 give rated 0.1, and a GZER of 11 becomes 11 / 0.1 -
        // 100 = 10 %.
        t.GZER = rated > 0 ? t.GZER / rated - 100 : 0;
    }
    // The header decides: 0 no relaxation, a positive value is the
    // percentage, a negative one asks for the elements' average.
    if (t.headerGZER == 0)
        t.GZER = 0;
    else if (t.headerGZER > 0)
        t.GZER = t.headerGZER;

    // Replaces the cycle count from the header with the largest cycle count found by the run.
    t.ANZ_M = xCycleMaximum;
    t.GTRI = p[1] + p[2];
    t.GTIU = p[6] + p[7];
    t.GTIB = p[3] + p[4] + p[5];
    t.GTGB = p[8] + p[9] + p[10];
    t.GTI = t.GTIU + t.GTIB;
    // Rounded so that float noise in the difference does not leave a stray remainder.
    t.GLGM = RoundTo5(t.GTGB - t.GTIB);
    t.GTG = t.GTIB + t.GTIU + t.GLGM;
    if (t.GTIB > 0) t.GLGMPROZ = t.GTGB / t.GTIB * 100;
    if (t.GTG > 0) t.GTUA = t.GTIU / t.GTG * 100;
    t.GTUZ = RoundTo5(t.GTIU * t.GTUZP / 100);
    // Example: with GTG 10, GTUZ 1 and GZER 10, GTER is 1.1 on process and 1.0 otherwise.
    const double base = xOnProcess ? t.GTG + t.GTUZ : t.GTG;
    t.GTER = RoundTo5(base * t.GZER / 100);
    t.GTV = RoundTo5(base * t.PZV / 100);
    t.GTP = RoundTo5(base * t.PZP / 100);
    t.GTE = t.GTG + t.GTER + t.GTV + t.GTP + t.GTUZ;
    // The setup time gets PZV and PZP but no relaxation allowance.
    t.GTR = (100 + t.PZV + t.PZP) * t.GTRG / 100;
    // Without any measured time the shares keep their initial 0 instead of dividing by zero.
    if (t.GTI > 0) {
        t.GTIBPROZ = t.GTIB / t.GTI * 100;
        t.GTIUPROZ = t.GTIU / t.GTI * 100;
        t.GTGPROZ = (t.GTGB + t.GTIU) / t.GTI * 100;
        t.GTEPROZ = t.GTE / t.GTI * 100;
    }
    if (t.GTRI > 0) t.GTRPROZ = t.GTR / t.GTRI * 100;
}

bool fillRememberedDefaults(QStringList &xHeader, const DefinitionStore &xStore,
                            const ProgramParameters &xPar, const QString &xTable) {
    const int t = xStore.tableNumber(xTable);
    bool filled = false;
    for (const char *name : {"GTUZP", "GZER", "PZER", "PZTU", "PZV", "PZP", "PEPS_"}) {
        const int f = xStore.fieldNumber(t, QLatin1String(name));
        if (f < 0) continue;
        // The list is extended so that the field's index can be written.
        if (xHeader.size() <= f) xHeader.resize(f + 1);
        const QString remembered = xPar.value(QLatin1String(name));
        // Only a blank field with a non-blank remembered value is filled, so typed values always
        // win.
        if (!TrimBlanks(xHeader.at(f)).isEmpty() || TrimBlanks(remembered).isEmpty()) continue;
        xHeader[f] = remembered;
        filled = true;
    }
    return filled;
}

// --- The study evaluation ----------------------------------------------------

StudyEvaluation::StudyEvaluation(const DefinitionStore &xStore, ProgramParameters &xPar,
                                 const Messages &xMessages, const TimeTypePointerTable &xPointers,
                                 UserDialogs &xDialogs)
    : m_store(xStore), m_par(xPar), m_messages(xMessages), m_pointers(xPointers),
      m_dialogs(xDialogs) {}

QString StudyEvaluation::headerValue(const QStringList &xHeader, const char *xField) const {
    // A field missing from the table gives a negative number, which value() turns into an empty
    // text.
    return xHeader.value(m_store.fieldNumber(QLatin1String(kHeaderTable), QLatin1String(xField)));
}

void StudyEvaluation::readHeaderInputs(const QStringList &xHeader) {
    StudyTotals &t = m_totals;
    t.GMENGETE = StrToFloatAny(headerValue(xHeader, "GMENGETE"));
    t.GMENGE_Z = StrToFloatAny(headerValue(xHeader, "GMENGE_Z"));
    t.JMENGE = StrToFloatAny(headerValue(xHeader, "JMENGE"));
    // The allowances the user last used are remembered as parameters.
    const auto allowance = [&](const char *name, double &value) {
        const QString text = TrimBlanks(headerValue(xHeader, name));
        if (text.isEmpty()) return;
        value = StrToFloatAny(text);
        if (value != StrToFloatAny(m_par.value(QLatin1String(name))))
            m_par.setValue(QLatin1String(name), text);
    };
    allowance("GTUZP", t.GTUZP);
    allowance("GZER", t.headerGZER);
    allowance("PZV", t.PZV);
    allowance("PZP", t.PZP);
    allowance("PEPS_", t.PEPS_);
    // Only a cyclic study takes its cycle count from the header.
    t.ANZ_M = m_cyclic ? StrToIntLead(headerValue(xHeader, "ANZ_M")) : 0;
}

bool StudyEvaluation::run(StringGrid &xElements, StringGrid &xMeasured,
                          const StringGrid &xIntervals, QStringList &xHeader) {
    const QString working = m_messages.GetMsg(QStringLiteral("ZTDP02"));
    // Reset so that nothing of a previous run leaks into this one.
    m_state = StudyRunState();
    m_totals = StudyTotals();
    m_figures.clear();
    m_dialogs.status(working);

    const MeasuredColumns &cols = m_store.measuredColumns();
    QString error;
    // On failure the header is untouched and no element has been evaluated.
    if (!fillRatings(xMeasured, cols, m_par.checkBoxState(QStringLiteral("cbLGFuellen")), &error)) {
        m_dialogs.error(error);
        m_dialogs.status(QString());
        return false;
    }

    const int headerFields = m_store.fieldCount(m_store.tableNumber(QLatin1String(kHeaderTable)));
    // Short header lists are extended so that every field index of ZEMKZT00 is valid for writing.
    if (xHeader.size() < headerFields) xHeader.resize(headerFields);
    readHeaderInputs(xHeader);
    m_state.wantedEps = m_totals.PEPS_;
    m_state.headerJMenge = m_totals.JMENGE;
    m_state.numberOfCycles = m_totals.ANZ_M;

    MeasuringPointIndex index;
    // With a point source set, the index stays unbuilt and each element asks the source instead.
    if (!m_pointSource) index.build(xMeasured, cols);

    ElementSettings settings;
    settings.store = &m_store;
    settings.parameters = &m_par;
    settings.pointers = &m_pointers;
    settings.startEps = m_startEps;
    settings.cyclic = m_cyclic;
    ElementEvaluator evaluator(settings, xElements, xMeasured);

    const int last = LastUsedRow(xElements);
    // Indexed by row, so slot 0 stays default.
    m_figures.resize(size_t(last) + 1);
    std::vector<int> ownRows;
    for (int r = 1; r <= last; ++r) {
        m_dialogs.status(QStringLiteral(" %1 / %2 %3").arg(r).arg(last).arg(working));
        const int n = evaluator.elementNumber(r);
        const std::vector<int> *rows = &index.rows(n);
        if (m_pointSource) {
            // Element number 0 gets no measuring points.
            ownRows = n != 0 ? m_pointSource(n) : std::vector<int>();
            rows = &ownRows;
        }
        ElementFigures &figures = m_figures[size_t(r)];
        // The totals keep the elements before this row, but the header is not written.
        if (!evaluator.evaluate(r, *rows, m_state, figures)) {
            reportMissingFields();
            m_dialogs.error(evaluator.error());
            m_dialogs.status(QString());
            return false;
        }
        addElementToTotals(m_totals, figures, m_startEps);
    }

    m_dialogs.status(m_messages.GetMsg(QStringLiteral("ZTDP04")));
    m_totals.ANZ_AA = last;
    m_totals.ANZ_M = m_state.numberOfCycles;
    // Without cycles, the intervals, shares and standard time are skipped, yet the header is still
    // written with the element totals.
    if (m_totals.ANZ_M > 0) {
        addIntervalsToTotals(m_totals, xIntervals, m_store, m_pointers, m_state.sums.timeTypes);
        computePercentages(m_totals);
        buildStandardTime(m_totals, m_par.checkBoxState(QStringLiteral("cbProzess")),
                          m_state.cycleMaximum);
    }
    writeHeader(xHeader);
    // Runs after writeHeader because the shares are read from the header just written.
    writeElementShares(xElements, xHeader);
    m_dialogs.status(QString());
    reportMissingFields();
    return true;
}

void StudyEvaluation::writeHeader(QStringList &xHeader) {
    const StudyTotals &t = m_totals;
    const QString table = QLatin1String(kHeaderTable);
    ResultFieldWriter w(m_store, m_par, m_state.missingFields);
    const auto set = [&](const char *field, double value) {
        w.set(xHeader, table, false, QLatin1String(field), value);
    };
    const auto setText = [&](const char *field, const QString &text) {
        const int f = m_store.fieldNumber(table, QLatin1String(field));
        // A field beyond the list is skipped silently. A field unknown to the store is recorded
        // once for the message.
        if (f >= 0 && f < xHeader.size())
            xHeader[f] = text;
        else if (f < 0 && !m_state.missingFields.contains(QLatin1String(field)))
            m_state.missingFields << QLatin1String(field);
    };

    for (int i = 1; i <= 14; ++i)
        if (kTotalFields[i]) set(kTotalFields[i], t.totals[i]);
    set("AZ_SUM", t.AZ_SUM);
    for (int i = 1; i <= 14; ++i)
        set(kPercentFields[i], t.percentages[i]);
    for (int i = 0; i <= 10; ++i)
        set(kPartFields[i], t.parts[i]);
    // GTGB1 and GTB are always written as 0.
    const std::pair<const char *, double> results[] = {
        {"GZER", t.GZER},
        {"GTGB1", 0.0},
        {"GTGB", t.GTGB},
        {"GTIU", t.GTIU},
        {"GTIB", t.GTIB},
        {"GTI", t.GTI},
        {"GLGM", t.GLGM},
        {"GTG", t.GTG},
        {"GTUZ", t.GTUZ},
        {"GTE", t.GTE},
        {"GTRI", t.GTRI},
        {"GTRG", t.GTRG},
        {"GTR", t.GTR},
        {"GTER", t.GTER},
        {"GTV", t.GTV},
        {"GTP", t.GTP},
        {"GTB", 0.0},
        {"GMENGETE", t.GMENGETE},
        {"GMENGE_Z", t.GMENGE_Z},
        {"GMAX_N", t.GMAX_N},
        {"GMXEPS", t.GMXEPS},
        {"G_MX", t.G_MX},
        {"G_EPS", t.G_EPS},
        {"G_VAR", t.G_VAR},
        {"G_STAND", t.G_STAND},
        {"G_N_", t.G_N_},
        {"ANZ_AA", t.ANZ_AA},
        {"ANZ_M", t.ANZ_M},
        {"GTIUPROZ", t.GTIUPROZ},
        {"GTIBPROZ", t.GTIBPROZ},
        {"GTGPROZ", t.GTGPROZ},
        {"GTUA", t.GTUA},
        {"GTEPROZ", t.GTEPROZ},
        {"GTRPROZ", t.GTRPROZ},
        {"GLGMPROZ", t.GLGMPROZ},
        {"GTUZP", t.GTUZP},
    };
    for (const auto &[field, value] : results)
        set(field, value);
    setText("S_WS", cellText(m_state.sums.valueAdd));
    setText("SVORG", cellText(m_state.sums.activities));
    setText("SZART", cellText(m_state.sums.timeTypes));

    // Example: GFK 1000 over GFK_ST 3 gives 333.
    const double quantity = t.GFK_ST > 0 ? std::nearbyint(t.GFK / t.GFK_ST) : 0;
    const double amortisation = t.GRP > 0 ? t.GIK / t.GRP : 0;
    const std::pair<const char *, double> costs[] = {
        {"GFK_ST", t.GFK_ST}, {"GFK", t.GFK},        {"GIK", t.GIK},           {"GRP", t.GRP},
        {"GFK_O", t.GFK_O},   {"GJMENGE", quantity}, {"GAMORT", amortisation},
    };
    for (const auto &[field, value] : costs)
        set(field, value);
    setText("GS_WS", cellText(t.GS_WS));
}

void StudyEvaluation::writeElementShares(StringGrid &xElements, const QStringList &xHeader) {
    AA_WS_Proz(xElements, m_store, m_par, xHeader);
}

void StudyEvaluation::reportMissingFields() {
    if (m_state.missingFields.isEmpty()) return;
    // Runs on the failure path as well as on success, so fields found missing before an error are
    // still reported.
    m_dialogs.message(ResultFieldWriter::missingMessage(m_state.missingFields));
}
