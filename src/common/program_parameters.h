// The program parameter list ("ZIZIVUDIZ.PAR"): 'name=value' lines held in
// memory for the whole run, read and written by name, written back whole at
// the end. Check boxes keep their state here under their component names.
#pragma once

#include <QString>
#include <QStringList>

class ProgramParameters {
public:
    static const char *const kParFileName;   // "ZIZIVUDIZ.PAR"
    static const char *const kDefaultColors; // default of "F1Color"

    // Loads xDir + "ZIZIVUDIZ.PAR" when it exists (byte-order mark detected,
    // otherwise Windows-1252); else the section "PAR" of the definition file
    // text (cleaned like every parameter section).
    void load(const QString &xUserParDir, const QStringList &xDefinitionLines);
    // Writes the list back whole, creating the directory. False on failure.
    bool save(const QString &xUserParDir) const;

    QString value(const QString &xName, const QString &xDefault = QString()) const;
    int intValue(const QString &xName, int xDefault) const;
    // True when the value is "1"; xDefault when the name is missing.
    bool flag(const QString &xName, bool xDefault) const;
    void setValue(const QString &xName, const QString &xValue);
    void setValue(const QString &xName, int xValue);
    bool contains(const QString &xName) const;

    // Check-box state stored under the box's name, with the defaults of the
    // column check boxes that start ticked.
    bool checkBoxState(const QString &xName) const;
    void setCheckBoxState(const QString &xName, bool xChecked);
    static bool checkBoxDefault(const QString &xName);

    // Colour index lists with their defaults ("FWColor" defaults to "F1Color").
    QString f1Color() const;
    QString fwColor() const;

    const QStringList &lines() const { return m_lines; }
    void setLines(const QStringList &xLines) { m_lines = xLines; }

private:
    QStringList m_lines;
};
