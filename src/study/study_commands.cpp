// StudySession: the commands around saving and emptying tables, and the record forms (see
// study_session.h).
#include "study/study_session.h"
#include "study/study_session_parts.h"

using namespace session_parts;

// --- Commands --------------------------------------------------------------------------------

bool StudySession::CheckSave(int ok) {
    // An empty work-element table leaves nothing to save, so no dialog appears and false is
    // returned.
    if (LastUsedRow(StringGridAA) == 0) return false;
    // Closing a named study saves it only when it was modified and the user answers Yes; an
    // unnamed study goes straight on to the save dialog.
    if (ok == Closing && !m_studyPath.isEmpty()) {
        if (!m_modified) return false;
        const QString text = m_studyPath + QStringLiteral("\n\n") +
                             m_data.messages().GetMsg(QStringLiteral("PGMP11"));
        // Always with "Abbrechen" (Escape): no key throws a study away.
        if (m_dialogs.question(text, true) != UserDialogs::Answer::Yes) return false;
    }
    // True exactly when chooseSaveFile opens its dialog, and returned whether the user then saved,
    // cancelled or the write failed.
    const bool shown = m_studyPath.isEmpty() || ok == SaveAs;
    const QString file = chooseSaveFile(ok == SaveAs);
    if (file.isEmpty()) return shown;
    // The recording state is copied first because saving recomputes it, and the markers are put
    // back even when the write fails.
    const RecordingState kept = m_rec;
    // The path changes only on a successful write, so a failed Save As keeps the old file as the
    // study.
    if (DatenSpeichern(file)) m_studyPath = file;
    keepRecordingMarkers(kept);
    return shown;
}

QString StudySession::chooseSaveFile(bool xAs) {
    if (LastUsedRow(StringGridAA) == 0) return QString();
    ProgramParameters &par = m_data.parameters();
    if (!m_studyPath.isEmpty()) par.setValue(QStringLiteral("Video_dod"), m_studyPath);
    // A plain Save of a named study writes to its own path without asking.
    if (!m_studyPath.isEmpty() && !xAs) return m_studyPath;
    // The dialog opens in the first non-empty of these: the study's folder, the MINIDAT setting,
    // the folder of the VideoDatei file, or ZemkMobil under ExeDir.
    QString dir = directoryOf(m_studyPath);
    if (dir.isEmpty()) dir = m_data.installation().ZemkRegRead(QStringLiteral("MINIDAT"));
    if (dir.isEmpty()) {
        const QString video = par.value(QStringLiteral("VideoDatei"));
        dir = directoryOf(video);
    }
    if (dir.isEmpty()) dir = m_data.installation().ExeDir + QStringLiteral("ZemkMobil/");
    dir = AddBackslash(dir);
    const QString chosen =
        m_dialogs.saveFileName(m_data.messages().GetMsg(QStringLiteral("PGMV20")),
                               dir + fileNameOf(m_studyPath), QStringLiteral("ZiziVudiz (*.dod)"));
    // Only an answer that sorts after a single blank counts as a file; an empty one from
    // cancelling, or " " itself, gives none.
    QString file = chosen.compare(QLatin1String(" ")) > 0 ? chosen : QString();
    // A name typed without an extension is a study all the same; the open
    // dialog shows only ".dod" files.
    if (!file.isEmpty() && QFileInfo(file).suffix().isEmpty()) file += QLatin1String(".dod");
    return file;
}

void StudySession::keepRecordingMarkers(const RecordingState &xBefore) {
    // Saving recomputes the measured values, which would reset the
    // recording: a pending "Lösch Pos" time, the direction and the markers
    // belong to the recording going on and stay.
    m_rec.pendingPos = xBefore.pendingPos;
    m_rec.direction = xBefore.direction;
    m_rec.split = xBefore.split;
    m_rec.pointMarker = xBefore.pointMarker;
    // Emitted after the restore, so listeners see the kept markers.
    emit measuredValuesRecomputed();
}

void StudySession::agbSpeichernClick() {
    // Marked modified first, so a cancelled or failed save leaves the study flagged and closing
    // asks about it again.
    m_modified = true;
    CheckSave(Save);
}

void StudySession::FormClose(StudyClock *xClock) {
    // The study is closed whatever the answer, so declining or cancelling the save drops its
    // changes.
    CheckSave(Closing);
    closeStudy(xClock);
}

void StudySession::closeStudy(StudyClock *xClock) {
    m_units.setStudyOrigin(0);
    m_studyPath.clear();
    // Without a clock object only the main window's timer is stopped.
    if (xClock)
        xClock->EndeUhr();
    else
        m_main.stopClockTimer();
}

void StudySession::Datei_Neu() {
    // Whoever starts a new study has asked about the open one first (as
    // closing does): saving it here unasked would write changes the user
    // may have meant to throw away.
    setVideoControl(false);
    // The result page forgets its header record when it exists (result pages).
    m_text.clear();
    m_measuredInGrid = false;
    m_loadedMedia.clear();
    m_units.forgetClockChoice();
    // With a table chooser other than 0, the lower page and measured grid stay as they were.
    if (m_tableChooser == 0) {
        m_lowerPage = 0;
        m_measuredIndex = Grid1;
    }
    SetAA(0);
    // With ok 0 the tables are emptied without asking; emptying StringGridAA this way also resets
    // the next element.
    ZADel(StringGrid1, 0);
    ZADel(StringGrid2, 0);
    ZADel(StringGridAA, 0);
    ZADel(StringGridO, 0);
    setCyclic(m_rec.cyclic);
    m_studyPath.clear();
    setCaption(QString());
    m_header.clear();
    // The new header comes from the definitions' kDod section because the document text was just
    // cleared.
    ExtractSection(kDod, false, m_data.definitionLines(), m_header);
    SetStart();
    m_rec.lastElement = 0;
    m_rec.lastElementCycle = 0;
    m_editMode = true;
    StringGridAA.setRowSelect(false);
    // The first work-element row gets the number 1 in its first column.
    StringGridAA.setCell(1, 0, QStringLiteral("1"));
    emit studyOpened();
}

bool StudySession::emptyGrid(StringGrid &aGrid, bool xAsk, bool xClearTarget) {
    if (xAsk) {
        const QString table = m_data.store().tableOfGrid(aGrid.objectName());
        const QString name = tableDisplayName(table);
        // The prompt names the table by its display name, or by the table name when it has none.
        const QString text = (name.isEmpty() ? table : name) + QStringLiteral("\n\n") +
                             m_data.messages().GetMsg(QStringLiteral("ASCP11"));
        if (m_dialogs.question(text) != UserDialogs::Answer::Yes) return false;
    }
    aGrid.clearRowFilter();
    ClearTable(aGrid);
    // Emptying the measured values also selects the first work element, and in a cyclic study it
    // empties the interval grid StringGrid3 too.
    if (&aGrid == &StringGrid1) {
        MWInit(StringGrid1);
        SelectRow(StringGridAA, 1);
        if (m_rec.cyclic) ClearTable(StringGrid3);
    }
    if (&aGrid == &StringGridAA) {
        m_rec.elementCount = 0;
        // Only a full reset clears the next element; Tabellelschen passes false and keeps it.
        if (xClearTarget) m_rec.nextElement = 0;
    }
    return true;
}

bool StudySession::ZADel(StringGrid &aGrid, int ok) {
    // ok 1 asks first, and any other value empties the table silently.
    return emptyGrid(aGrid, ok == 1, true);
}

bool StudySession::Tabellelschen(StringGrid &aGrid) {
    if (!emptyGrid(aGrid, true, false)) return false;
    // The study is marked modified only when the table was actually emptied.
    m_modified = true;
    return true;
}

bool StudySession::AlleMesswertelschen() {
    // The user's No leaves the work elements' fields alone too.
    if (!Tabellelschen(StringGrid1)) return false;
    // The caption keeps the study's name: the study is still the same file.
    setVideoControl(false);
    const DefinitionStore &store = m_data.store();
    const QString grid = StringGridAA.objectName();
    // A column missing from the grid definitions gives -1 and is skipped below.
    const int colAusb = store.gridColumn(grid, QStringLiteral("AUSB"));
    const int colRf = store.gridColumn(grid, QStringLiteral("RF_NR"));
    GridUpdate update(StringGridAA);
    // Row 0 is the heading; every row after it, used or not, loses its AUSB and RF_NR values.
    for (int r = 1; r < StringGridAA.gridRowCount(); ++r) {
        if (colAusb >= 0) StringGridAA.setCell(r, colAusb, QString());
        if (colRf >= 0) StringGridAA.setCell(r, colRf, QString());
    }
    return true;
}

// --- Record forms ----------------------------------------------------------------------------

namespace {

// The field a control shows for table xTable: its name is "f", "t" or "l",
// the table's last two characters, "_" and the field name.
bool controlField(const QString &xControl, const QString &xTable, QChar &xKind, QString &xField) {
    // For example, "f20_ZEIT" with table "ZEMKZT20" gives kind f and field "ZEIT", while
    // "f21_ZEIT" or "x20_ZEIT" is rejected. The minimum length of 5 leaves at least one character
    // of field name.
    if (xControl.size() < 5 || xTable.size() < 2) return false;
    const QChar kind = xControl.at(0);
    if (kind != u'f' && kind != u't' && kind != u'l') return false;
    if (xControl.mid(1, 2) != xTable.right(2) || xControl.at(3) != u'_') return false;
    xKind = kind;
    xField = xControl.mid(4);
    return true;
}

} // namespace

void StudySession::FormReadSatz(RecordForm &xForm, const QStringList &kGridZeile,
                                const QString &TabName, int xOffset) {
    const DefinitionStore &store = m_data.store();
    const int table = store.tableNumber(TabName);
    for (auto it = xForm.controls.begin(); it != xForm.controls.end(); ++it) {
        QChar kind;
        QString field;
        if (!controlField(it.key(), TabName, kind, field)) continue;
        RecordForm::Control &control = it.value();
        const int f = store.fieldNumber(table, field);
        // Of the fields the table does not know, only ABL_NR is shown: its label gets the ABL_NR
        // message and its other kinds get the study's file name.
        if (f < 0) {
            if (field.compare(QLatin1String("ABL_NR"), Qt::CaseInsensitive) != 0) continue;
            control.text = kind == u'l' ? m_data.messages().GetMsg(QStringLiteral("ABL_NR"))
                                        : fileNameOf(m_studyPath);
            continue;
        }
        if (kind == u'l') {
            // A label shows the field's DisplayLabel attribute, or else its name from the table's
            // field list.
            const QString label = store.attribute(table, f, QStringLiteral("DisplayLabel"));
            control.text = label.isEmpty() ? store.fieldList(TabName).at(f) : label;
            continue;
        }
        // value() gives an empty string when the row is shorter than xOffset + f, so a short row
        // shows blanks.
        const QString value = kGridZeile.value(xOffset + f);
        if (control.multiLine) {
            QString shown = value;
            // The grid's stored line-break marker becomes a real line break here, and
            // FormWriteSatz turns it back.
            shown.replace(StringGrid::kLineBreak, u'\n');
            control.text = shown;
        } else {
            control.text = value;
            // Only an f control whose TYP attribute contains "IS" is limited to digits; t controls
            // never are.
            control.digitsOnly =
                kind == u'f' &&
                store.attribute(table, f, QStringLiteral("TYP")).contains(QLatin1String("IS"));
        }
    }
}

bool StudySession::FormWriteSatz(const RecordForm &xForm, QStringList &kGridZeile,
                                 const QString &TabName, int xOffset) {
    const DefinitionStore &store = m_data.store();
    const int table = store.tableNumber(TabName);
    bool changed = false;
    for (auto it = xForm.controls.cbegin(); it != xForm.controls.cend(); ++it) {
        QChar kind;
        QString field;
        // Only f controls are written back, so t and l controls never change the row.
        if (!controlField(it.key(), TabName, kind, field) || kind != u'f') continue;
        const int f = store.fieldNumber(table, field);
        if (f < 0) continue;
        QString text = it.value().text;
        if (it.value().multiLine) {
            // The \r is dropped before \n is replaced, so a CR LF line end becomes one marker.
            text.remove(u'\r');
            text.replace(u'\n', StringGrid::kLineBreak);
        }
        const int i = xOffset + f;
        if (i < 0) continue;
        // The row grows to hold the field: xOffset 1 and field 3 give index 4, so a row of 3 cells
        // becomes 5 with a blank between.
        if (kGridZeile.size() <= i) kGridZeile.resize(i + 1);
        // Only a real difference sets the result, which tells the caller whether the row changed
        // at all.
        if (kGridZeile.at(i) != text) {
            kGridZeile[i] = text;
            changed = true;
        }
    }
    return changed;
}

void StudySession::Read_Daten() {
    const auto width = [this](const QString &s) { return StringGridMWD.textWidth(s); };
    const QString title = m_data.store().ReadGridTabTitel(StringGridMWD.objectName(), kZT20,
                                                          m_data.parameters(), width);
    const int cols = StringGrid1.gridColumnCount();
    QList<QStringList> rows;
    rows.reserve(StringGrid1.gridRowCount());
    // The heading row splits the kZT20 title into the columns after the first, and the first
    // column keeps StringGrid1's own corner cell.
    QStringList head = splitCells(title, cols - 1);
    head.prepend(StringGrid1.cell(0, 0));
    rows << head;
    for (int r = 1; r < StringGrid1.gridRowCount(); ++r)
        rows << StringGrid1.rowCells(r);
    StringGridMWD.setContents(cols, std::move(rows));
    for (int c = 0; c < cols; ++c) {
        // A column whose new heading is empty is hidden with width 0, and the others take
        // StringGrid1's width.
        const bool shown = !StringGridMWD.cell(0, c).isEmpty();
        StringGridMWD.setColumnWidth(c, shown ? StringGrid1.columnWidth(c) : 0);
    }
}
