// StudySession: loading a study document and saving it (see study_session.h).
#include "study/study_session.h"
#include "study/study_session_parts.h"

#include "study/study_limits.h"

using namespace session_parts;

// --- Loading ------------------------------------------------------------------------------

bool StudySession::vReadDatList(const QString &xFile) {
    // 1. The document is read and checked before anything of the open study
    // changes: what cannot be read, or is no study, leaves it as it was.
    QString error = m_data.definitionError();
    QStringList lines;
    if (error.isEmpty()) {
        const QString password = m_data.installation().ReadGstValue(
            QLatin1String(kDodPasswordSection), QLatin1String(kDodPasswordKey));
        DodLinesResult read = readDodLines(xFile, password);
        error = read.error;
        lines = std::move(read.lines);
        const QString shown = QDir::toNativeSeparators(xFile);
        if (error.isEmpty() && QFileInfo::exists(xFile) &&
            !holdsStudySection(lines, m_data.store()))
            error =
                m_dialogs.tr(QStringLiteral("Die Datei enthält keine Zeitstudie: %1")).arg(shown);
        else if (!error.isEmpty() && !error.contains(shown))
            error = shown + QStringLiteral(": ") + error;
    }
    if (!error.isEmpty()) {
        m_dialogs.error(error);
        return false;
    }

    m_loading = true;
    m_units.forgetClockChoice();
    // The result page forgets its header record when it exists (result pages).
    m_analysis = Analysis::ZT;
    m_lowerPage = 0;
    m_measuredIndex = Grid1;
    m_rec.lastElement = 0;
    m_rec.lastElementCycle = 0;

    // 2. The document text.
    m_text = std::move(lines);
    m_measuredInGrid = false;
    setCaption(xFile);
    if (QFileInfo(xFile).isFile())
        m_data.parameters().setValue(QStringLiteral("VideoDaten"), directoryOf(xFile));

    // 3. Header list and media extensions.
    ExtractSection(kDod, false, m_text, m_header);
    if (m_header.isEmpty()) ExtractSection(kDod, false, m_data.definitionLines(), m_header);
    if (m_mediaExt.isEmpty())
        ExtractSection(QStringLiteral("MEDIA_EXT"), false, m_data.definitionLines(), m_mediaExt);

    // Times in frames count the frames of the study's own video from the
    // first column shown, before its video (if any) is opened.
    m_units.setFramesPerSecond(StrToFloatAny(headerValue(QStringLiteral("DOD_vdBilderSek"))));

    // 4., 5. Time origin and simulation inputs.
    SetStart();
    const QString lg = TrimBlanks(headerValue(QStringLiteral("DOD_LG")));
    m_rec.simRating = lg.isEmpty() ? 100 : StrToIntLead(lg);
    const QString zyk = TrimBlanks(headerValue(QStringLiteral("DOD_ZYK")));
    // The spin edit's range: a hand-edited count must not make the
    // simulation on loading lay out billions of pieces.
    m_rec.simCycles =
        zyk.isEmpty() ? 1 : std::clamp(StrToIntLead(zyk), kMinStudyCycles, kMaxStudyCycles);

    // 6. Kind of study.
    const QString pgm = TrimBlanks(recordValue(kZT00, QStringLiteral("PGM_NR")));
    setCyclic(!(pgm == QLatin1String("2") || pgm == QLatin1String("3")));

    // 7. The video, where the study says, else beside the study. It opens
    // before the tables are read: its first picture is on screen while a
    // long study is still being read. Nothing of the tables has changed yet,
    // and the player's reports of the opening belong to no row.
    QString kind = TrimBlanks(headerValue(QStringLiteral("DOD_P")));
    if (kind.isEmpty()) kind = QStringLiteral("ZT");
    // A kind this program does not know is shown and saved with the tables
    // of a time analysis: its video is the one their header record names,
    // kept when the study is saved.
    m_loadedMedia = recordValue(kind == QLatin1String("SV") ? kSV02 : kZT00,
                                QStringLiteral("MEDIA"));
    const bool videoOpened = resolveVideo(xFile);
    if (videoOpened) m_main.awaitFirstPicture();

    // Measured values and intervals.
    QString title;
    int width = 0;
    ReadGridTab(StringGrid1, kZT20, title, true, true, m_measuredWidth);
    ReadGridTab(StringGrid2, kZT20, title, true, false, width);
    ReadGridTab(StringGrid3, kZT60, title, false, true, width);
    const QStringList outOfRange = StudyLimits::bound(*this);

    // 8. Work elements of a time analysis.
    SetAA(0);

    // 9. The SVZ code list of the current page.
    loadSvzCatalog();

    // 10. Display columns of the cycle and interval grids.
    ReadColEHT(StringGrid2, DefinitionStore::MeasuredTriple, 1);
    ReadColEHT(StringGrid3, DefinitionStore::IntervalTriple, 1);
    ReadColEHT_EZ(StringGrid3);

    // 11. Recompute; the markers and the pending-position caption are shown
    // by the recording page from the state the recompute leaves. The
    // measured values of a time study stay in their grid alone (a save
    // writes them from there).
    if (kind != QLatin1String("SV")) {
        removeSection(kZT20);
        m_measuredInGrid = true;
    }
    MWInit(StringGrid1);
    if (m_rec.cyclic) setLastProgressive(0, LastFZ());
    m_rec.elementCount = LastUsedRow(StringGridAA);

    // 12. Measures.
    ReadGridTab(StringGridO, kZTPO, title, false, true, width);
    StringGridO.setDefaultRowHeight(StringGridAA.defaultRowHeight());

    // 13. Kind of analysis.
    if (kind == QLatin1String("ZT")) {
        m_measuredIndex = Grid1;
    } else {
        m_lowerPage = 2;
        if (kind == QLatin1String("SV")) {
            m_analysis = Analysis::SV;
            SetAA(0);
        }
        m_measuredIndex = Grid2;
    }

    // 14.
    m_aaNrColumn = m_data.store().gridColumn(StringGridAA.objectName(), QStringLiteral("AA_NR"));
    m_modified = false;

    // 15. The video opened above stops at the study's start as an opened
    // video does, now with the study's rows to follow it.
    if (videoOpened) m_main.btnStop();

    // 16. Time origin again, and the player at the last point. The value-add
    // shares are computed by the value-add page when it shows them.
    SetStart();
    LastFZPos();

    // 17. A new study starts in editing mode.
    if (StringGridAA.gridRowCount() == 2 && StringGridAA.cell(1, 0).isEmpty()) {
        m_editMode = true;
        if (StringGridAA.rowSelect()) StringGridAA.setRowSelect(false);
    }

    // 18.
    m_main.AddFRecentFile(m_studyPath);
    emit lowerPageChanged(m_lowerPage);
    m_loading = false;
    emit studyOpened();
    if (!outOfRange.isEmpty()) m_dialogs.message(StudyLimits::boundMessage(outOfRange));
    return true;
}

void StudySession::setRecordingState(const RecordingState &xState) {
    // The kind of study is announced when it changes.
    const bool cyclic = m_rec.cyclic;
    m_rec = xState;
    m_rec.cyclic = cyclic;
    if (cyclic != xState.cyclic) setCyclic(xState.cyclic);
}

void StudySession::loadSvzCatalog() {
    Catalogs catalogs(m_data.installation(), m_data.parameters(), &m_dialogs);
    QString caption = m_svzCaption;
    const QStringList items = catalogs.loadPage(QLatin1String(Catalogs::kCode), caption, false);
    m_svzCaption = caption;
    const auto width = [this](const QString &s) { return StringGridSVZ.textWidth(s); };
    const QString title = m_data.store().ReadGridTabTitel(
        StringGridSVZ.objectName(), QStringLiteral("ZEMKSVI0"), m_data.parameters(), width);
    int breite = 0;
    ReadGridTabDaten(StringGridSVZ, title, u'\n' + items.join(u'\n'), false, 0, breite);
}

bool StudySession::resolveVideo(const QString &xFile) {
    m_videoFile.clear();
    const QString expanded = mediaExpanded(m_loadedMedia);
    if (expanded.isEmpty()) return false;
    QString file;
    if (QFileInfo(expanded).isFile()) {
        file = expanded;
    } else {
        const QString beside = directoryOf(xFile) + fileNameOf(expanded);
        if (!directoryOf(xFile).isEmpty() && QFileInfo(beside).isFile()) file = beside;
    }
    if (file.isEmpty()) return false; // no video: the study opens without one
    m_videoFile = file;
    return m_main.OpenFile(file);
}

// --- Saving --------------------------------------------------------------------------------

QString StudySession::mediaToStore(const QString &xDat) const {
    // A study whose video was not found keeps the link it had: the video may
    // only be out of reach today (a drive not mounted).
    if (m_videoFile.isEmpty()) return m_loadedMedia;
    // A name without directory that still leads to the video from where the
    // study is saved stays as the study named it: a study and its video
    // beside it can move together.
    if (!m_loadedMedia.isEmpty() && !m_loadedMedia.contains(u'/')) {
        const QString expanded = mediaExpanded(m_loadedMedia);
        const QString found =
            QFileInfo(expanded).isFile() ? expanded : directoryOf(xDat) + fileNameOf(expanded);
        const QString video = QFileInfo(m_videoFile).canonicalFilePath();
        if (!video.isEmpty() && QFileInfo(found).canonicalFilePath() == video) return m_loadedMedia;
    }
    return mediaStoredForm(m_videoFile);
}

bool StudySession::DatenSpeichern(const QString &xDat) {
    // Without the table definitions every table would be written as unknown,
    // that is dropped: nothing is saved.
    if (!m_data.definitionUsable()) {
        m_dialogs.error(m_data.definitionError());
        return false;
    }
    SanduhrAn();
    const QString media = mediaToStore(xDat);
    const int unit = m_units.currentUnit();

    WriteGridTab(StringGrid3);
    if (!workElementTable().startsWith(QLatin1String("ZEMKZT"))) {
        // An analysis of SVZ codes writes no measured values itself: those
        // of the study go back into the document from their grid.
        attachMeasured();
        writeSvzAnalysis(media);
    } else {
        writeTimeAnalysis(media);
    }

    putSection(kDod, m_header);
    if (m_units.currentUnit() != unit) m_units.SetEHT(unit);

    const TextWriteResult written = WriteTextLines(xDat, m_text);
    if (!written.ok) {
        m_dialogs.error(written.error);
        SanduhrAus();
        return false;
    }
    if (!written.replaced.isEmpty())
        m_dialogs.message(
            QStringLiteral("Nicht speicherbare Zeichen wurden durch \"?\" ersetzt: ") +
            written.replaced.join(u' '));
    m_data.parameters().setValue(QStringLiteral("VideoDaten"), directoryOf(xDat));
    m_data.parameters().setValue(QStringLiteral("Video_dod"), xDat);
    setCaption(xDat);
    m_modified = false;
    m_main.AddFRecentFile(xDat);
    SanduhrAus();
    emit studySaved(xDat);
    return true;
}

QString StudySession::studyDateOrStored(const Record &xRecord, const QString &xField) const {
    return replacesStoredTime(xRecord, xField) ? m_units.studyDate() : xRecord.value(xField);
}

bool StudySession::replacesStoredTime(const Record &xRecord, const QString &xField) const {
    // Without a video or a started clock the study's date and start time are
    // unknown here. A study that holds them keeps them unless its clock was
    // set for it: the file time of a video opened with the study is only a
    // guess (a copied video carries the time of the copy) and would put the
    // begin after the end of the points recorded.
    if (!timeBaseKnown()) return false;
    return m_units.clockChosen() || TrimBlanks(xRecord.value(xField)).isEmpty();
}

bool StudySession::timeBaseKnown() const {
    return !m_units.studyDate().isEmpty();
}

void StudySession::writeSvzAnalysis(const QString &xMedia) {
    Record head = readRecord(kSV02);
    head.setValue(QStringLiteral("MEDIA"), xMedia);
    setHeaderValue(QStringLiteral("DOD_P"), QStringLiteral("SV"));
    head.setValue(QStringLiteral("ERST_DAT"), studyDateOrStored(head, QStringLiteral("ERST_DAT")));
    writeRecord(kSV02, head);
    renumberSvzPositions();
    writeWorkElements();
}

void StudySession::keepWorkElementEdits() {
    // Only a table that was edited: one merely shown stays as it is stored.
    if (StringGridAA.revision() == m_aaLoadedRevision) return;
    // Numbered as a save numbers them: a row without its number in the first
    // field (a card just entered) would not be written.
    if (workElementTable().startsWith(QLatin1String("ZEMKZT")))
        numberTimeElements(StringGridAA);
    else
        renumberSvzPositions();
    writeWorkElements();
}

void StudySession::writeWorkElements() {
    const QString table = workElementTable();
    WriteGridTab(StringGridAA, table);
    // The section of a structured plan is what makes the study one when it
    // is read again: without a row it keeps its title line, or the next
    // reading would take the work elements from another table.
    if (table == QLatin1String(kPlanTable) && FindSection(table, false, m_text) < 0)
        putSection(table, {m_data.store().fieldList(table).join(kTab)});
}

void StudySession::renumberSvzPositions() {
    const int col = m_data.store().gridColumn(StringGridAA.objectName(), QStringLiteral("POS"));
    if (col < 0) return;
    const int last = LastUsedRow(StringGridAA);
    bool renumber = false;
    QSet<QString> seen;
    for (int r = 1; r <= last && !renumber; ++r) {
        const QString pos = TrimBlanks(StringGridAA.cell(r, col));
        const bool numbered = !StringGridAA.cell(r, 0).isEmpty();
        if (pos.isEmpty() || (numbered && StrToIntLead(pos) < 1) || seen.contains(pos))
            renumber = true;
        seen.insert(pos);
    }
    if (!renumber) return;
    GridUpdate update(StringGridAA);
    for (int r = 1; r <= last; ++r)
        StringGridAA.setCell(r, col, QString::number(r * 10));
}

void StudySession::writeTimeAnalysis(const QString &xMedia) {
    const MeasuredColumns &mc = m_data.store().measuredColumns();
    // A kind of analysis this program does not know (written by another
    // program of the suite) stays as it was.
    const QString kind = TrimBlanks(headerValue(QStringLiteral("DOD_P")));
    if (kind.isEmpty() || kind == QLatin1String("ZT") || kind == QLatin1String("SV"))
        setHeaderValue(QStringLiteral("DOD_P"), QStringLiteral("ZT"));
    const QString pgm = m_rec.cyclic ? QStringLiteral("1") : QStringLiteral("2");
    m_data.parameters().setValue(QStringLiteral("pgm_nr"), pgm);

    const int lastPoint = LastUsedRow(StringGrid1);
    const QString lastTime = lastPoint > 0 ? StringGrid1.cell(lastPoint, mc.ZEIT) : QString();
    const QString begin = m_units.ClockText(m_units.studyOrigin());

    const auto dateAndBegin = [&](Record &xRecord) {
        if (replacesStoredTime(xRecord, QStringLiteral("ZAD")))
            xRecord.setValue(QStringLiteral("ZAD"), m_units.studyDate());
        if (replacesStoredTime(xRecord, QStringLiteral("ZAB")))
            xRecord.setValue(QStringLiteral("ZAB"), begin);
    };
    Record head = readRecord(kZT00);
    head.setValue(QStringLiteral("MEDIA"), xMedia);
    head.setValue(QStringLiteral("PGM_NR"), pgm);
    dateAndBegin(head);
    if (lastPoint > 0) head.setValue(QStringLiteral("ZAE"), lastTime);
    writeRecord(kZT00, head);

    Record take = readRecord(kZT50);
    take.setValue(QStringLiteral("ZNR"), QStringLiteral("1"));
    dateAndBegin(take);
    take.setValue(QStringLiteral("ZAE"), lastTime);
    // The duration in minutes with the field's decimals (a frame is less
    // than a thousandth of a minute).
    const DefinitionStore &store = m_data.store();
    const int zt50 = store.tableNumber(kZT50);
    take.setValue(QStringLiteral("ZAG"),
                  FloatToStrDez(store.decimals(zt50, store.fieldNumber(zt50, QStringLiteral("ZAG")),
                                               m_data.parameters()),
                                double(LastFZ()) / 60000.0));
    writeRecord(kZT50, take);

    MWInit(StringGrid1);
    if (m_rec.cyclic) {
        m_units.SetEHT(TimeUnits::HM);
        WriteGridTab(StringGrid3, kZT60);
    }
    WriteSFZ(StringGrid1);
    WriteGridTab(StringGrid1, kZT20);

    numberTimeElements(StringGridAA);
    writeWorkElements();
    WriteGridTab(StringGridO, kZTPO);
}
