// StudySession: the recompute of the measured values and the time base (see study_session.h).
#include "study/study_session.h"
#include "study/study_session_parts.h"

#include "study/study_limits.h"

using namespace session_parts;

// --- Measured values --------------------------------------------------------------------------

StudySession::SlotState &StudySession::slotOf(int xSlot) {
    if (xSlot >= 0 && xSlot < kWorkerSlots) return m_rec.workerSlots[size_t(xSlot)];
    // A worker number beyond the buttons (a hand-edited study) still gets
    // a slot of its own.
    return m_rec.extraSlots[xSlot];
}

qint64 StudySession::lastProgressive(int xSlot) const {
    if (xSlot >= 0 && xSlot < kWorkerSlots) return m_rec.workerSlots[size_t(xSlot)].ms;
    return m_rec.extraSlots.value(xSlot).ms;
}

void StudySession::setLastProgressive(int xSlot, qint64 xTime) {
    slotOf(xSlot).ms = xTime;
}

int StudySession::cycleCounter(int xElement) const {
    return m_rec.cycleCounters.value(xElement, 0);
}

void StudySession::setCycleCounter(int xElement, int xCount) {
    m_rec.cycleCounters.insert(xElement, xCount);
}

void StudySession::setLastElement(int xElement, int xCycle) {
    m_rec.lastElement = xElement;
    m_rec.lastElementCycle = xCycle;
}

StringGrid &StudySession::currentMeasuredGrid() {
    switch (m_measuredIndex) {
    case Grid3:
        return StringGrid3;
    case Grid2:
        return StringGrid2;
    default:
        return StringGrid1;
    }
}

void StudySession::SeTAdvStringGrid(int Ind) {
    if (Ind < Grid1 || Ind > Grid2) return;
    m_measuredIndex = Ind;
    currentMeasuredGrid().setRowSelect(true);
    emit measuredGridChanged(Ind);
}

QString StudySession::unitText(double xMs) const {
    const int unit = m_units.currentUnit();
    // Whole milliseconds (every stored time) are written from the exact
    // quotient.
    if (std::fabs(xMs) < 4.0e18 && xMs == std::trunc(xMs)) return m_units.MsText(unit, qint64(xMs));
    return m_units.UnitValueText(unit, m_units.Convert(TimeUnits::MSec, unit, xMs));
}

void StudySession::MWInit(StringGrid &gGrid, int ok) {
    Q_UNUSED(ok);
    recompute(gGrid);
    emit measuredValuesRecomputed();
}

void StudySession::fillIntervalStandardCells() {
    const int unit = m_units.currentUnit();
    m_units.SetEHT(TimeUnits::HM);
    ReadColEHT(StringGrid3, DefinitionStore::IntervalTriple, 2);
    ReadColEHT_EZ(StringGrid3);
    m_units.SetEHT(unit);
}

void StudySession::recompute(StringGrid &gGrid) {
    const MeasuredColumns &mc = m_data.store().measuredColumns();
    // The consolidation finds the interruptions among the measured values by
    // the end of their interval in HM; an interval recorded since the last
    // save has none yet, and an evaluation must count it as a save would.
    if (m_rec.cyclic) fillIntervalStandardCells();
    m_rec.maxCycle = 0;
    m_rec.cycleCounters.clear();
    m_rec.lastFZ = 0;
    m_rec.workerSlots.fill(SlotState());
    m_rec.extraSlots.clear();
    m_rec.pointCycle = 0;
    m_rec.hasMarkers = false;

    const int last = LastUsedRow(gGrid);
    if (last == 0) return;
    gGrid.setCurrentRow(last);

    // A recompute is a function of the grid, the intervals and the units. On
    // a grid that a recompute left as it was, and that has not changed since,
    // it would again change nothing and find the same: what it found then is
    // taken (loading, recomputing and saving a study recomputes it once or
    // twice, not three times). A grid the last recompute changed is a fixed
    // point when the next one gives the same contents back.
    RecomputeMemo now;
    now.grid = &gGrid;
    // Filling the intervals' HM cells writes some twice: their contents, not
    // their revision, tell whether they changed.
    now.intervals = StringGrid3.contentHash();
    now.columns = mc;
    now.unit = m_units.currentUnit();
    now.unitDecimals = m_units.unitDecimals();
    now.hmDecimals = hmDecimals();
    now.frameMs = m_units.frameDuration();
    now.separator = SystemFormat::instance().decimalSeparator();
    now.cyclic = m_rec.cyclic;
    const quint64 before = gGrid.revision();
    const bool unchanged =
        m_recomputed && m_recomputed->sameInputs(now) && m_recomputed->revision == before;
    if (unchanged && m_recomputed->fixedPoint) {
        m_rec.maxCycle = m_recomputed->maxCycle;
        m_rec.cycleCounters = m_recomputed->cycleCounters;
        m_rec.lastFZ = m_recomputed->lastFZ;
        m_rec.workerSlots = m_recomputed->slotStates;
        m_rec.extraSlots = m_recomputed->extraSlots;
        m_rec.hasMarkers = m_recomputed->hasMarkers;
    } else {
        recomputeRows(gGrid, last, now.hmDecimals);
        now.revision = gGrid.revision();
        now.fixedPoint = now.revision == before;
        if (!now.fixedPoint) {
            now.hash = gGrid.contentHash();
            now.fixedPoint = unchanged && m_recomputed->hash == now.hash;
        }
        now.maxCycle = m_rec.maxCycle;
        now.cycleCounters = m_rec.cycleCounters;
        now.lastFZ = m_rec.lastFZ;
        now.slotStates = m_rec.workerSlots;
        now.extraSlots = m_rec.extraSlots;
        now.hasMarkers = m_rec.hasMarkers;
        m_recomputed = std::make_unique<RecomputeMemo>(std::move(now));
    }

    m_rec.pendingPos = 0;
    m_rec.direction = QStringLiteral("v");
    m_rec.pointMarker.clear();
    m_rec.split.clear();
}

void StudySession::recomputeRows(StringGrid &gGrid, int xLast, int xHmDecimals) {
    const MeasuredColumns &mc = m_data.store().measuredColumns();
    const int last = xLast;
    const int unit = m_units.currentUnit();
    const bool hm = unit == TimeUnits::HM;
    const int hmDez = xHmDecimals;
    const QString minus = QStringLiteral("-");

    GridUpdate update(gGrid);
    // Rows after the last used one are empty; a recompute must not fill them.
    for (int r = 1; r <= last; ++r) {
        const int k = StrToIntLead(gGrid.cellView(r, 2));
        int slot = 0;
        if (m_rec.cyclic) {
            m_rec.cycleCounters.insert(StrToIntLead(gGrid.cellView(r, 1)), k);
            m_rec.maxCycle = std::max(m_rec.maxCycle, k);
        } else {
            slot = k;
        }
        SlotState &prev = slotOf(slot);
        const qint64 v = leadTime(gGrid.cellView(r, mc.M_FZ));
        const QString sign = v < 0 ? minus : QString();
        const qint64 m = v < 0 ? -v : v;
        gGrid.setCell(r, mc.M_EZ, signedText(sign, QString::number(m - prev.ms)));
        prev.ms = m;
        if (!gGrid.cellView(r, mc.SK).isEmpty()) m_rec.hasMarkers = true;
        if (m > 0) {
            const QString d = unitText(double(m));
            gGrid.setCell(r, mc.FZEHT, signedText(sign, d));
            const double dv = StrToFloatAny(d);
            const double ez = dv - prev.display;
            gGrid.setCell(r, mc.EZEHT, signedText(sign, m_units.UnitValueText(unit, ez)));
            prev.display = dv;
            if (!hm) {
                // HM with the decimals of the field: a single time of one
                // frame must not vanish in whole hundredths of a minute.
                // Halves away from zero, as the time is shown in HM.
                const QString hText = FloatToStrDez(
                    hmDez, m_units.Convert(TimeUnits::MSec, TimeUnits::HM, double(m)));
                const double h = StrToFloatAny(hText);
                gGrid.setCell(r, mc.FZ, signedText(sign, hText));
                gGrid.setCell(r, mc.EZ, signedText(sign, FloatToStrDez(hmDez, h - prev.hm)));
                prev.hm = h;
            } else {
                gGrid.setCell(r, mc.EZ, gGrid.cell(r, mc.EZEHT));
                gGrid.setCell(r, mc.FZ, gGrid.cell(r, mc.FZEHT));
            }
        } else {
            // A point without a time has no time in HM either. Left as they
            // were, its cells would take the consolidated sum of the last
            // save and grow by it with every save.
            gGrid.setCell(r, mc.EZ, QString());
            gGrid.setCell(r, mc.FZ, QString());
        }
    }
    m_rec.lastFZ = m_rec.workerSlots[0].ms;
    if (m_rec.cyclic && m_rec.hasMarkers) SetMWZyk();
}

int StudySession::hmDecimals() const {
    const DefinitionStore &store = m_data.store();
    const int table = store.tableNumber(kZT20);
    return store.decimals(table, store.fieldNumber(table, QStringLiteral("FZ")),
                          m_data.parameters());
}

void StudySession::ReadColEHTZeile(StringGrid &gGrid, int xRow, int MSecInd, int MSecFeld) {
    if (xRow < 1 || xRow >= gGrid.gridRowCount()) return;
    const TimeColumns tc =
        m_data.store().timeColumns(DefinitionStore::TimeTriple(MSecInd == 1 ? 1 : 0));
    const int base = MSecFeld == 2 ? tc.standardColumn : tc.displayColumn;
    if (tc.msColumn < 0 || base < 0) return;
    if (MSecInd == 1) {
        convertIntervalRow(gGrid, xRow, tc.msColumn, base);
        return;
    }
    int prevRow = xRow - 1;
    if (!m_rec.cyclic) {
        const QString worker = gGrid.cell(xRow, 2);
        while (prevRow > 0 && StrToIntLead(gGrid.cell(prevRow, 2)) != StrToIntLead(worker))
            --prevRow;
    }
    convertMeasuredRow(gGrid, xRow, prevRow, tc.msColumn + 1, base);
}

void StudySession::convertMeasuredRow(StringGrid &gGrid, int xRow, int xPrevRow, int xMsCol,
                                      int xEzCol) {
    const double p = xPrevRow > 0 ? std::fabs(StrToFloatAny(gGrid.cell(xPrevRow, xEzCol + 1))) : 0;
    const double f = StrToFloatAny(gGrid.cell(xRow, xMsCol));
    if (!(std::fabs(f) > 0)) return;
    const QString sign = f < 0 ? QStringLiteral("-") : QString();
    const QString d = unitText(std::fabs(f));
    gGrid.setCell(xRow, xEzCol + 1, signedText(sign, d));
    gGrid.setCell(
        xRow, xEzCol,
        signedText(sign, m_units.UnitValueText(m_units.currentUnit(), StrToFloatAny(d) - p)));
}

void StudySession::convertIntervalRow(StringGrid &gGrid, int xRow, int xMsCol, int xCol) {
    for (int k = 0; k < 3; ++k) {
        const QString ms = gGrid.cell(xRow, xMsCol + k);
        if (ms.isEmpty()) continue;
        const double v = StrToFloatAny(ms);
        const QString sign = v < 0 ? QStringLiteral("-") : QString();
        gGrid.setCell(xRow, xCol + k, sign + unitText(std::fabs(v)));
    }
}

void StudySession::ReadColEHT(StringGrid &gGrid, int MSecInd, int MSecFeld) {
    const TimeColumns tc =
        m_data.store().timeColumns(DefinitionStore::TimeTriple(MSecInd == 1 ? 1 : 0));
    const int base = MSecFeld == 2 ? tc.standardColumn : tc.displayColumn;
    if (tc.msColumn < 0 || base < 0) return;
    GridUpdate update(gGrid);
    const int rows = gGrid.gridRowCount();
    if (MSecInd == 1) {
        for (int r = 1; r < rows; ++r)
            convertIntervalRow(gGrid, r, tc.msColumn, base);
        return;
    }
    // The previous point of each worker, tracked in one pass (the row above
    // in a cyclic study).
    QHash<int, int> lastRowOfWorker;
    for (int r = 1; r < rows; ++r) {
        int prev = r - 1;
        if (!m_rec.cyclic) {
            const int worker = StrToIntLead(gGrid.cell(r, 2));
            prev = lastRowOfWorker.value(worker, 0);
            lastRowOfWorker.insert(worker, r);
        }
        convertMeasuredRow(gGrid, r, prev, tc.msColumn + 1, base);
    }
}

void StudySession::ReadColEHT_EZ(StringGrid &gGrid) {
    const TimeColumns tc = m_data.store().timeColumns(DefinitionStore::IntervalTriple);
    if (tc.displayColumn < 0 || tc.standardColumn < 0) return;
    if (gGrid.cell(1, tc.displayColumn).compare(QLatin1String(" ")) < 0) return;
    const int d = tc.displayColumn;
    const int s = tc.standardColumn;
    const int last = LastUsedRow(gGrid);
    GridUpdate update(gGrid);
    for (int r = 1; r <= last; ++r) {
        const double dd = std::fabs(StrToFloatAny(gGrid.cell(r, d + 1))) -
                          std::fabs(StrToFloatAny(gGrid.cell(r, d)));
        gGrid.setCell(r, d + 2, numberText(dd));
        const double sd = std::fabs(StrToFloatAny(gGrid.cell(r, s + 1))) -
                          std::fabs(StrToFloatAny(gGrid.cell(r, s)));
        gGrid.setCell(r, s + 2, numberText(sd));
    }
}

void StudySession::WriteSFZ(StringGrid &gGrid) {
    const MeasuredColumns &mc = m_data.store().measuredColumns();
    if (mc.SFZ < 0 || mc.FZ < 0) return;
    GridUpdate update(gGrid);
    for (int r = 1; r < gGrid.gridRowCount(); ++r) {
        QStringView fz = gGrid.cellView(r, mc.FZ);
        while (!fz.isEmpty() && fz.front() == u' ')
            fz = fz.sliced(1);
        while (!fz.isEmpty() && fz.back() == u' ')
            fz.chop(1);
        if (fz.startsWith(u'-')) fz = fz.sliced(1);
        // The magnitude as FZ writes it (with its decimals); no number, no SFZ.
        bool number = !fz.isEmpty();
        for (const QChar c : fz)
            if ((c < u'0' || c > u'9') && c != u'.') number = false;
        QString sfz;
        if (number) {
            QString magnitude = fz.toString();
            if (StrToFloatAny(magnitude) > 0) sfz = std::move(magnitude);
        }
        if (gGrid.cellView(r, mc.SFZ) != sfz) gGrid.setCell(r, mc.SFZ, sfz);
    }
}

void StudySession::SetMWZyk() {
    const MeasuredColumns &mc = m_data.store().measuredColumns();
    const int endeCol = m_data.store().tableColumn(kZT60, QStringLiteral("ENDE"));
    QHash<QString, int> interruptions;
    if (endeCol >= 0) {
        const int last3 = LastUsedRow(StringGrid3);
        for (int i = 1; i <= last3; ++i) {
            const QString ende = StringGrid3.cell(i, endeCol);
            if (!interruptions.contains(ende)) interruptions.insert(ende, 10000 + i);
        }
    }
    StringGrid &g = StringGrid1;
    const int last = LastUsedRow(g);
    // The points in the order of element, cycle and time: each sort key is
    // "eeee;cccc;ffffffffff=row", every part the last characters of its cell
    // right-aligned in its width (the row number as text). Kept inline: one
    // key per point, and a recompute sorts them all.
    struct Key {
        std::array<char16_t, 32> text;
        int size;
        int row;
        std::u16string_view view() const { return {text.data(), size_t(size)}; }
    };
    const auto put = [](Key &key, QStringView xCell, int xWidth) {
        const qsizetype n = std::min<qsizetype>(xCell.size(), xWidth);
        for (qsizetype i = n; i < xWidth; ++i)
            key.text[size_t(key.size++)] = u' ';
        for (qsizetype i = xCell.size() - n; i < xCell.size(); ++i)
            key.text[size_t(key.size++)] = xCell.at(i).unicode();
    };
    std::vector<Key> keys;
    keys.reserve(size_t(last));
    qint64 n = 20000;
    for (int r = 1; r <= last; ++r) {
        // A point without an element is part of none.
        if (IsRowEmpty(g, r) || StrToIntLead(g.cellView(r, 1)) < 1) continue;
        Key key{{}, 0, r};
        put(key, g.cellView(r, 1), 4);
        key.text[size_t(key.size++)] = u';';
        put(key, g.cellView(r, 2), 4);
        key.text[size_t(key.size++)] = u';';
        put(key, g.cellView(r, mc.FZ), 10);
        key.text[size_t(key.size++)] = u'=';
        for (const QChar c : QString::number(r))
            key.text[size_t(key.size++)] = c.unicode();
        keys.push_back(key);
        n = std::max<qint64>(n, StrToIntLead(g.cellView(r, mc.AA_NR)));
    }
    std::sort(keys.begin(), keys.end(),
              [](const Key &a, const Key &b) { return a.view() < b.view(); });

    GridUpdate update(g);
    const int dez = hmDecimals();
    double s = 0;
    for (size_t i = 0; i < keys.size(); ++i) {
        const int r = keys[i].row;
        const bool lastOfGroup = i + 1 == keys.size() ||
                                 keys[i + 1].view().substr(0, 10) != keys[i].view().substr(0, 10);
        const double ez = std::fabs(StrToFloatAny(g.cell(r, mc.EZ)));
        if (!lastOfGroup) {
            const auto hit = interruptions.constFind(g.cell(r, mc.FZ));
            if (hit != interruptions.cend()) {
                g.setCell(r, mc.AA_NR, QString::number(hit.value()));
                g.setCell(r, mc.SK, QStringLiteral("-"));
            } else {
                if (StrToIntLead(g.cell(r, mc.AA_NR)) <= 20000)
                    g.setCell(r, mc.AA_NR, QString::number(++n));
                g.setCell(r, mc.SK, QStringLiteral("+"));
                s = RoundToDecimals(s + ez, dez);
                g.setCell(r, mc.EZ, FloatToStrDez(dez, s));
            }
        } else {
            if (s > 0) {
                g.setCell(r, mc.EZ, FloatToStrDez(dez, RoundToDecimals(ez + s, dez)));
                g.setCell(r, mc.SK, QString());
            }
            s = 0;
        }
    }
}

void StudySession::SetAA_MW() {
    const MeasuredColumns &mc = m_data.store().measuredColumns();
    const int last = LastUsedRow(StringGrid1);
    GridUpdate update(StringGrid1);
    for (int r = 1; r <= last; ++r) {
        const QString nr = StringGrid1.cell(r, 0);
        StringGrid1.setCell(r, mc.SAA, nr);
        StringGrid1.setCell(r, mc.AA_NR, nr);
    }
}

// --- Time base
// ------------------------------------------------------------------------------------

void StudySession::SetStart() {
    qint64 origin = leadTime(TrimBlanks(headerValue(QStringLiteral("DOD_START"))));
    origin = std::clamp<qint64>(origin, 0, StudyLimits::kMaxMs);
    m_units.setStudyOrigin(origin);
    if (origin > 0 && origin != m_main.mediaPosition()) m_main.SetFramePosM(origin);
    const int unit = m_units.currentUnit();
    m_startCaption =
        m_data.messages().GetMsg(QStringLiteral("PGMV03")) + u'\n' +
        (origin > 0 ? m_units.DurationText(TimeUnits::MSec, unit, origin) : QStringLiteral("0"));
    emit startCaptionChanged(m_startCaption);
    m_main.setLengthText(
        m_units.DurationText(TimeUnits::MSec, unit, m_main.mediaLength() - origin));
    m_main.SetpnUhr();
}

qint64 StudySession::studyOrigin() const {
    return m_units.studyOrigin();
}

qint64 StudySession::LastFZ() {
    const int col = m_data.store().measuredColumns().M_FZ;
    const int lastRow = StringGrid1.gridRowCount() - 1;
    m_rec.lastFZRow = 0;
    if (col < 0 || lastRow < 1) return 0;
    const QString cell = StringGrid1.cell(lastRow, col);
    if (!cell.isEmpty()) {
        m_rec.lastFZRow = lastRow;
        const qint64 v = leadTime(cell);
        return v < 0 ? -v : v;
    }
    for (int r = lastRow - 1; r >= 1; --r) {
        const qint64 v = leadTime(StringGrid1.cell(r, col));
        if (v > 0) {
            m_rec.lastFZRow = r;
            return v;
        }
    }
    return 0;
}

void StudySession::LastFZPos() {
    const qint64 last = LastFZ();
    if (last <= 0 || last > m_main.mediaLength()) return;
    m_main.SetFramePosM(last + m_units.studyOrigin());
    m_main.SetTrackPos();
    SelectRow(StringGrid1, m_rec.lastFZRow);
}
