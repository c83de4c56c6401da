// The settings dialog without widgets: what it shows when it opens (the
// display switches and sizes from the program parameters, the value-add
// categories with their colours, the colour table, the time-type pointers)
// and what OK writes back: the parameters, "H_WS.INI", "FWColor", the order
// of "F1Color", "EditVideoEXE" and "ZIZIVUDIZ.ZIZE". Only what the user
// changed is written, so that confirming an untouched dialog leaves every
// file as it was; each file is replaced atomically and a file that cannot
// be written is reported while the rest is still applied.
#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class ProgramParameters;
class StringGrid;

// The controls of the page "Anzeige" and the video editor's path.
struct SettingsPage {
    QMap<QString, bool> checkBoxes; // by component name
    int rgAW = 0;
    int pnLG = 60;
    int pnZART = 90;
    int MAAnz = 3;
    QString editVideoExe;

    bool operator==(const SettingsPage &) const = default;
};

// What OK did.
struct SettingsWriteResult {
    QStringList errors;             // one line per file that could not be written
    bool parametersChanged = false; // "ZIZIVUDIZ.PAR" rewritten
    bool categoriesWritten = false; // "H_WS.INI" (takes effect at the next start)
    bool coloursChanged = false;    // "FWColor" (takes effect at once)
    bool paletteChanged = false;    // "F1Color"
    bool pointersChanged = false;   // "ZIZIVUDIZ.ZIZE" written
    QStringList pointerLines;       // the pointer lines the dialog asked for

    bool anyChange() const {
        return parametersChanged || categoriesWritten || coloursChanged || paletteChanged ||
               pointersChanged;
    }
};

class SettingsWriteback {
public:
    // The check boxes of the page "Anzeige" in the order of the page.
    static const QStringList &checkBoxNames();
    // The allowed values of the two pointer columns, as the lists beside the
    // grid show them.
    static const QStringList &ziValues();
    static const QStringList &zeValues();

    // xParDir: where "ZIZIVUDIZ.PAR" is kept; xIniDir: where "H_WS.INI" (with
    // the language's prefix xLanguagePrefix) and "ZIZIVUDIZ.ZIZE" go. Both
    // end in "/".
    SettingsWriteback(ProgramParameters &xPar, QString xParDir, QString xIniDir,
                      QString xLanguagePrefix);

    // The page as the parameters give it (with the dialog's defaults).
    SettingsPage readPage() const;
    // StringGridWSP: the value-add grid StringGridWS without its sum row,
    // column 2 "ColorIndex" holding the colour index each category is painted
    // in, rows numbered.
    void fillValueAddGrid(StringGrid &gGrid, const StringGrid &xValueAddGrid) const;
    // Remembers what the dialog shows, to tell the user's changes from it.
    void remember(const SettingsPage &xPage, const StringGrid &xValueAdd,
                  const StringGrid &xPointers);

    // OK: writes back what differs from what was remembered.
    SettingsWriteResult apply(const SettingsPage &xPage, const StringGrid &xValueAdd,
                              const StringGrid &xColours, const StringGrid &xPointers);

    // --- The steps, each on its own -----------------------------------------

    // The lines of "H_WS.INI": every row with a key, the key padded with
    // blanks to one more than the longest key, then the description.
    static QStringList valueAddLines(const StringGrid &xValueAdd);
    // The colour indices of column 2, each followed by ",".
    static QString valueAddColours(const StringGrid &xValueAdd);
    // The new "F1Color": the indices whose "Sort" holds a place from 1 to the
    // number of rows first, in the places given, then every other index in
    // table order; each followed by ",". A place beyond the table is ignored.
    static QString sortedPalette(const StringGrid &xColours);
    // The lines "key=ZI;ZE" of every row with a key.
    static QStringList pointerLines(const StringGrid &xPointers);

    // A pointer cell's choice: the value list with "_" (empty) in front,
    // joined by ";", and the entry whose beginning is the cell's text
    // (-1 when none).
    static QString pointerChoices(const QStringList &xValues);
    static int pointerChoiceOf(const QStringList &xValues, const QString &xCell);
    // The cell text for choice xChoice of pointerChoices: the text before the
    // entry's first blank; "_" gives the empty text.
    static QString pointerOfChoice(const QStringList &xValues, int xChoice);
    // The colour-name list ("index name;...") entry of a colour index (-1
    // when none) and the index an entry names.
    static int colourChoiceOf(const QString &xNames, const QString &xIndex);
    static QString colourOfChoice(const QString &xNames, int xChoice);

private:
    ProgramParameters &m_par;
    QString m_parDir;
    QString m_iniDir;
    QString m_prefix;
    SettingsPage m_shown;
    QList<QStringList> m_shownCategories;
    QList<QStringList> m_shownCategoryColours;
    QList<QStringList> m_shownPointers;
};
