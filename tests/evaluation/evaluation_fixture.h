// A small time study for the evaluation tests: the shipped definition file
// (or a variant of it), the work-element, measured-value and interval grids
// as the data window names them, and the header record ZEMKZT00 as values.
#pragma once

#include "common/dod_container.h"
#include "common/messages.h"
#include "common/numbers.h"
#include "common/program_parameters.h"
#include "common/sections.h"
#include "common/string_grid.h"
#include "common/user_dialogs.h"
#include "evaluation/study_totals.h"
#include "study/definition_store.h"
#include "study/time_type_pointers.h"

#include <QTest>

// Reads the definition file kept in the source tree, whose location is given by ZZ_SOURCE_DIR at
// build time, and returns its text as lines. The fixture's default argument calls it for each
// fixture.
inline QStringList shippedDefinition() {
    const DodReadResult read =
        readDodChecked(QStringLiteral(ZZ_SOURCE_DIR "/data/ZIZIVUDIZ.INI"), QString());
    return LinesOfText(read.text);
}

// The definition lines without the field lines xFields of section xSection.
inline QStringList withoutFields(QStringList xLines, const QString &xSection,
                                 const QStringList &xFields) {
    // FindSection gives the header line's index or a negative value; a wrong name aborts the whole
    // test run through qFatal.
    const int header = FindSection(xSection, false, xLines);
    if (header < 0) qFatal("no section %s", qPrintable(xSection));
    // The section ends at the next line starting with "[". i advances only when no line was
    // removed, because removeAt moves the following line into place i.
    for (int i = header + 1; i < xLines.size() && !xLines.at(i).startsWith(u'[');) {
        const QString name = xLines.at(i).section(u'=', 0, 0);
        if (xFields.contains(name))
            xLines.removeAt(i);
        else
            ++i;
    }
    // xLines came by value, so the caller's list stays unchanged.
    return xLines;
}

class EvaluationFixture {
public:
    explicit EvaluationFixture(const QStringList &xDefinition = shippedDefinition())
        : evaluation(store, par, messages, pointers, dialogs) {
        store.build(xDefinition);
        par.load(QStringLiteral("/nonexistent/"), xDefinition);
        messages.load(xDefinition);
        QStringList zize;
        // The ZARTZIZE.INI section becomes the time-type pointer table.
        GetSection(QStringLiteral("ZARTZIZE.INI"), false, xDefinition, zize);
        pointers.setLines(zize);
        // Each grid is named as the data window names it and bound to its table before any row is
        // added, because addRow finds the table by grid name.
        setUp(elements, "StringGridAA", "ZEMKZT10");
        setUp(measured, "StringGrid1", "ZEMKZT20");
        setUp(intervals, "StringGrid3", "ZEMKZT60");
        // One empty value per ZEMKZT00 field, with PEPS_ preset to 5.
        header = QStringList(store.fieldCount(store.tableNumber("ZEMKZT00")));
        setHeader("PEPS_", "5");
    }

    DefinitionStore store;
    ProgramParameters par;
    Messages messages;
    TimeTypePointerTable pointers;
    ScriptedDialogs dialogs;
    StringGrid elements, measured, intervals;
    QStringList header;
    StudyEvaluation evaluation;

    // A work element: "FIELD=value;FIELD=value"; returns its row.
    int addElement(const QString &xFields) { return addRow(elements, xFields); }
    // A measuring point of element xElement.
    int addPoint(int xElement, int xCycle, const QString &xEz, const QString &xLg = QString(),
                 const QString &xBm = QString(), const QString &xSk = QString()) {
        // .arg(xElement) fills both %1 places, so SAA and AA_NR both carry the element number; the
        // four-string arg then fills %3 to %6.
        return addRow(measured, QStringLiteral("SAA=%1;AA_NR=%1;AA_ZY=%2;EZ=%3;LG=%4;BM=%5;SK=%6")
                                    .arg(xElement)
                                    .arg(xCycle)
                                    .arg(xEz, xLg, xBm, xSk));
    }
    int addInterval(const QString &xFields) { return addRow(intervals, xFields); }

    void setHeader(const QString &xField, const QString &xValue) {
        header[store.fieldNumber("ZEMKZT00", xField)] = xValue;
    }
    QString headerText(const QString &xField) const {
        // value() returns an empty string for an index outside the list.
        return header.value(store.fieldNumber("ZEMKZT00", xField));
    }
    QString elementText(int xRow, const QString &xField) const {
        return elements.cell(xRow, store.tableColumn("ZEMKZT10", xField));
    }
    QString measuredText(int xRow, const QString &xField) const {
        return measured.cell(xRow, store.tableColumn("ZEMKZT20", xField));
    }
    // A value as the evaluation writes it: with the field's decimals.
    QString formatted(const QString &xTable, const QString &xField, double xValue) const {
        const int t = store.tableNumber(xTable);
        // Gives the text the evaluation would write for xValue, so expected numbers can be
        // compared as text.
        return FloatToStrDez(store.decimals(t, store.fieldNumber(t, xField), par), xValue);
    }

    // The defaults match most test rows: a cyclic study with StartEps 4.
    bool evaluate(bool xCyclic = true, int xStartEps = 4) {
        evaluation.setCyclic(xCyclic);
        evaluation.setStartEps(xStartEps);
        return evaluation.run(elements, measured, intervals, header);
    }

private:
    void setUp(StringGrid &xGrid, const char *xName, const char *xTable) {
        xGrid.setObjectName(QLatin1String(xName));
        store.setGridTable(QLatin1String(xName), QLatin1String(xTable));
        const QStringList fields = store.fieldList(QLatin1String(xTable));
        // One header row holds an empty first cell, then the field names; column 0 of each data
        // row holds its row number, so data rows start at 1.
        xGrid.setContents(int(fields.size()) + 1, {QStringList{QString()} + fields});
    }
    int addRow(StringGrid &xGrid, const QString &xFields) {
        // The new row goes at the current row count, which is 1 for the first data row after the
        // header.
        const int row = xGrid.gridRowCount();
        xGrid.setGridRowCount(row + 1);
        xGrid.setCell(row, 0, QString::number(row));
        const QString table = store.tableOfGrid(xGrid.objectName());
        // Empty pairs from ";;" are skipped; an unknown field name aborts the run.
        for (const QString &pair : xFields.split(u';', Qt::SkipEmptyParts)) {
            const qsizetype eq = pair.indexOf(u'=');
            const int col = store.tableColumn(table, pair.left(eq));
            if (col < 0) qFatal("no field %s in %s", qPrintable(pair.left(eq)), qPrintable(table));
            xGrid.setCell(row, col, pair.mid(eq + 1));
        }
        return row;
    }
};
