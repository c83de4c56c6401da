/*
 * Computes the results of an SVZ analysis. MAERG reads one element row into a CurrentRecord, picks
 * the time column from the time type's pointer entry, scales TE by the counts and the simultaneous
 * pieces, and writes the result fields. It also adds the element's time to running sums keyed by
 * value-add code and by time type. run resets the sums, totals and missing-field list, then calls
 * MAERG on every used row while adding up the totals. After that, writeHeader derives the header
 * totals and allowances, and AA_WS_Proz derives the value-add shares from them. runSvzEvaluation
 * connects this to a study session.
 */
#include "evaluation/svz_results.h"

#include "common/messages.h"
#include "common/numbers.h"
#include "common/program_parameters.h"
#include "common/sections.h"
#include "common/string_grid.h"
#include "common/text_utils.h"
#include "common/user_dialogs.h"
#include "evaluation/value_add_shares.h"
#include "study/current_record.h"
#include "study/data_module.h"
#include "study/definition_store.h"
#include "study/study_session.h"
#include "study/time_type_pointers.h"

namespace {

// Several lines become the text of one grid cell: the lines are joined into a text, which is then
// converted to cell text.
QString cellText(const QStringList &xLines) {
    return ZellText(TextOfLines(xLines));
}

} // namespace

const char *const SvzEvaluation::kHeaderTable = "ZEMKSV02";

// m_writer is built from m_missing, which the class declares before m_writer, so m_missing is
// already constructed when m_writer's initializer runs.
SvzEvaluation::SvzEvaluation(const DefinitionStore &xStore, ProgramParameters &xPar,
                             const Messages &xMessages, const TimeTypePointerTable &xPointers,
                             UserDialogs &xDialogs)
    : m_store(xStore), m_par(xPar), m_messages(xMessages), m_pointers(xPointers),
      m_dialogs(xDialogs), m_writer(xStore, xPar, m_missing) {}

SvzElementTimes SvzEvaluation::MAERG(StringGrid &xElements, int xi) {
    SvzElementTimes out;
    CurrentRecord rec(m_store);
    rec.prepareForGrid(xElements);
    rec.loadRow(xElements, xi);
    // Fields the element table lacks are noted once each in m_missing instead of being written.
    const auto setText = [&](const char *xField, const QString &xValue) {
        if (rec.indexOf(QLatin1String(xField)) < 0) {
            if (!m_missing.contains(QLatin1String(xField))) m_missing << QLatin1String(xField);
            return;
        }
        rec.setValue(QLatin1String(xField), xValue);
    };
    const auto set = [&](const char *xField, double xValue) {
        m_writer.set(rec, QLatin1String(xField), xValue);
    };

    // 1., 2. The time type decides the column.
    QString zart = rec.value(QStringLiteral("ZART"));
    // An empty ZART is looked up as TB. TB is written into ZART only further down, on the path
    // that computes results.
    const int ze = m_pointers.lookup(zart.isEmpty() ? QStringLiteral("TB") : zart).ze;

    // 4. first: without a time the element has no results. Its result
    // fields are zeroed, not left from an earlier time, and the repairs of
    // the counts are not made.
    const double te = rec.number(QStringLiteral("TE"));
    // The negated test is also true for a NaN TE. The early return skips the running sums and
    // leaves ANZ, PANZ, WS and ZART as they were.
    if (!(te > 0)) {
        for (const char *f : {"TB", "TU", "TR", "ATB", "ATU", "ATR", "TEG", "TEGM"})
            set(f, 0);
        setText("GA", QString());
        setText("ZT", QString());
        rec.storeRow(xElements, xi);
        return out;
    }

    // 3. Counts of 0 are repaired.
    double anz = rec.number(QStringLiteral("ANZ"));
    if (anz == 0) {
        anz = 1;
        rec.setValue(QStringLiteral("ANZ"), QStringLiteral("1"));
    }
    double panz = rec.number(QStringLiteral("PANZ"));
    if (panz == 0) {
        panz = 1;
        rec.setValue(QStringLiteral("PANZ"), QStringLiteral("1.000"));
    }
    // f is the count per product: ANZ times PANZ, divided by PANZBM when PANZBM is above 0. For
    // example, ANZ 2, PANZ 1 and PANZBM 4 give f 0.5.
    double f = anz * panz;
    const double panzbm = rec.number(QStringLiteral("PANZBM"));
    if (panzbm > 0) f /= panzbm;

    // 5. The column of the time.
    double tb = 0, tu = 0, tr = 0;
    QString zt;
    // A pointer ze of 1 or 2 makes the time a setup time (TR). A ze above 5 makes it a TU time
    // marked TH. Any other ze, including 0 or a negative value, makes it a TB time with an empty
    // ZT.
    if (ze == 1 || ze == 2) {
        tr = te;
        zt = QStringLiteral("TR");
    } else if (ze > 5) {
        tu = te;
        zt = QStringLiteral("TH");
    } else {
        tb = te;
    }

    // 6. Per piece, with the pieces made at the same time.
    const double aglzg = rec.number(QStringLiteral("AGLZG"));
    const double aglzr = rec.number(QStringLiteral("AGLZR"));
    // Pieces made at the same time share the time. With f 0.5 and AGLZG 2, a TE of 100 in TB gives
    // ATB = 100 × 0.25 = 25. Setup uses AGLZR in the same way, and counts of 1 or less leave f
    // unchanged.
    const double fB = aglzg > 1 ? f / aglzg : f;
    const double fR = aglzr > 1 ? f / aglzr : f;
    QString ga;
    if (aglzg > 1) ga = QStringLiteral("A");
    // When both counts exceed 1, GA ends as X.
    if (aglzr > 1) ga = QStringLiteral("X");
    out.computed = true;
    out.ATB = tb * fB;
    out.ATU = tu * fB;
    out.ATR = tr * fR;
    // TEG is the element's time per piece and excludes setup; TEGM is the same value in minutes.
    const double teg = out.ATB + out.ATU;
    set("TB", tb);
    set("TU", tu);
    set("TR", tr);
    set("ATB", out.ATB);
    set("ATU", out.ATU);
    set("ATR", out.ATR);
    set("TEG", teg);
    set("TEGM", teg * kMinutesPerTmu);
    setText("GA", ga);
    setText("ZT", zt);

    // 7. Defaults and the running sums.
    if (rec.value(QStringLiteral("BESCHR")).isEmpty())
        rec.setValue(QStringLiteral("BESCHR"), rec.value(QStringLiteral("BESCHR1")));
    QString ws = rec.value(QStringLiteral("WS"));
    if (ws.isEmpty()) {
        ws = QStringLiteral("w");
        rec.setValue(QStringLiteral("WS"), ws);
    }
    // The value-add sum and the time-type sum both get the element's time including its setup
    // share (TEG + ATR). They are keyed by WS and ZART, each of which is given its default first.
    addRunningSum(m_sums.valueAdd, ws, teg + out.ATR);
    if (zart.isEmpty()) {
        zart = QStringLiteral("TB");
        rec.setValue(QStringLiteral("ZART"), zart);
    }
    addRunningSum(m_sums.timeTypes, zart, teg + out.ATR);

    // 8.
    rec.storeRow(xElements, xi);
    return out;
}

bool SvzEvaluation::run(StringGrid &xElements, QStringList &xHeader) {
    // Everything is reset first, so the totals, sums and missing fields reflect only this run.
    m_sums.clear();
    m_totals = SvzTotals();
    m_missing.clear();
    const QString table = m_store.tableOfGrid(xElements.objectName());
    // The TEG field marks an SVZ element table. Any other table returns before a row or the header
    // is touched.
    if (m_store.fieldNumber(table, QStringLiteral("TEG")) < 0) return false;

    const QString working = m_messages.GetMsg(QStringLiteral("ZTDP02"));
    m_dialogs.status(working);
    SvzTotals &t = m_totals;
    const int last = LastUsedRow(xElements);
    {
        // GridUpdate lives only for the scope of the row loop.
        GridUpdate update(xElements);
        for (int r = 1; r <= last; ++r) {
            m_dialogs.status(QStringLiteral(" %1 / %2 %3").arg(r).arg(last).arg(working));
            const SvzElementTimes e = MAERG(xElements, r);
            t.GTB += e.ATB;
            t.GTU += e.ATU;
            t.GTR += e.ATR;
        }
    }
    m_dialogs.status(m_messages.GetMsg(QStringLiteral("ZTDP04")));
    // GTE is the execution time per unit, without the setup time GTR.
    t.GTE = t.GTB + t.GTU;

    const int fields = m_store.fieldCount(m_store.tableNumber(QLatin1String(kHeaderTable)));
    // A shorter header list is grown to the header table's field count, so every field index the
    // writer uses exists.
    if (xHeader.size() < fields) xHeader.resize(fields);
    writeHeader(xHeader);
    // AA_WS_Proz reads GTE and GTR from xHeader, so it must run after writeHeader has written
    // them.
    AA_WS_Proz(xElements, m_store, m_par, xHeader);
    m_dialogs.status(QString());
    return true;
}

void SvzEvaluation::writeHeader(QStringList &xHeader) {
    const QString table = QLatin1String(kHeaderTable);
    const auto text = [&](const char *xField) {
        return TrimBlanks(xHeader.value(m_store.fieldNumber(table, QLatin1String(xField))));
    };
    // The allowances the user last used are remembered as parameters.
    const auto allowance = [&](const char *xName) {
        const QString value = text(xName);
        // An empty allowance counts as 0 and leaves the parameter unchanged.
        if (value.isEmpty()) return 0.0;
        const double number = StrToFloatAny(value);
        if (number != StrToFloatAny(m_par.value(QLatin1String(xName))))
            m_par.setValue(QLatin1String(xName), value);
        return number;
    };
    const double pztu = allowance("PZTU");
    const double pzer = allowance("PZER");
    const double pzv = allowance("PZV");
    const double pzp = allowance("PZP");
    const auto atLeastOne = [](double x) { return x > 0 ? x : 1.0; };
    // A MENGE of 0 counts as 1. GLZG and GLZR count as 1 when they are 0 or less.
    const double menge = StrToFloatAny(text("MENGE")) == 0 ? 1 : StrToFloatAny(text("MENGE"));
    const double glzg = atLeastOne(StrToFloatAny(text("GLZG")));
    const double glzr = atLeastOne(StrToFloatAny(text("GLZR")));

    SvzTotals &t = m_totals;
    t.GTE_T = t.GTE / glzg;
    t.GTR_T = t.GTR / glzr;
    // Worked example: GTE 1000 TMU, GTR 500, MENGE 10, PZP 5, PZV 3, PZER 2 and PZTU 0 give GTA
    // 10500 TMU, GTE_M 0.6 min, MTP 0.03, MTV 0.018, MTER 0.012, MTE 0.66, MTR 0.024 and MTA
    // 6.624.
    t.GTA = t.GTR + t.GTE * menge;
    t.GTE_M = t.GTE * kMinutesPerTmu;
    t.GTA_M = t.GTA * kMinutesPerTmu;
    t.MTP = t.GTE_M * pzp / 100;
    t.MTV = t.GTE_M * pzv / 100;
    t.MTER = t.GTE_M * pzer / 100;
    // The allowance PZTU applies only to the TU part of the time.
    t.MTTU = t.GTU * kMinutesPerTmu * pztu / 100;
    // The distribution allowances on the setup time, without the setup
    // time itself; the order time in TMU (GTA) holds the whole setup time.
    t.MTR = (pzp + pzv) * t.GTR * kMinutesPerTmu / 100;
    t.MTE = t.GTE_M + t.MTP + t.MTV + t.MTER + t.MTTU;
    t.MTA = menge * t.MTE + t.MTR;

    const std::pair<const char *, double> results[] = {
        {"GTB", t.GTB},     {"GTU", t.GTU},     {"GTR", t.GTR}, {"GTE", t.GTE},
        {"GTE_T", t.GTE_T}, {"GTR_T", t.GTR_T}, {"GTA", t.GTA}, {"GTE_M", t.GTE_M},
        {"GTA_M", t.GTA_M}, {"MTP", t.MTP},     {"MTV", t.MTV}, {"MTER", t.MTER},
        {"MTTU", t.MTTU},   {"MTR", t.MTR},     {"MTE", t.MTE}, {"MTA", t.MTA},
    };
    for (const auto &[field, value] : results)
        m_writer.set(xHeader, table, false, QLatin1String(field), value);
    for (const auto &[field, sums] :
         {std::pair{"S_WS", &m_sums.valueAdd}, std::pair{"SZART", &m_sums.timeTypes}}) {
        const int f = m_store.fieldNumber(table, QLatin1String(field));
        // Each running sum is written as one multi-line cell. A field missing from the definition
        // is noted once.
        if (f >= 0 && f < xHeader.size())
            xHeader[f] = cellText(*sums);
        else if (f < 0 && !m_missing.contains(QLatin1String(field)))
            m_missing << QLatin1String(field);
    }
}

bool runSvzEvaluation(StudySession &xSession, const TimeTypePointerTable &xPointers) {
    DataModule &data = xSession.dataModule();
    // MWInit runs on StringGrid1 before the evaluation is built and the header values are read.
    xSession.MWInit(xSession.StringGrid1);
    SvzEvaluation evaluation(data.store(), data.parameters(), data.messages(), xPointers,
                             xSession.dialogs());
    const QString table = QLatin1String(SvzEvaluation::kHeaderTable);
    QStringList header = xSession.recordValues(table);
    // The header is written back only after a successful run. On false, the session's record and
    // its changed flag stay as they were.
    if (!evaluation.run(xSession.StringGridAA, header)) return false;
    xSession.setRecordValues(table, header);
    xSession.setModified(true);
    // Missing result fields are reported in one message, after the results have been stored.
    if (!evaluation.missingFields().isEmpty())
        xSession.dialogs().message(ResultFieldWriter::missingMessage(evaluation.missingFields()));
    return true;
}
