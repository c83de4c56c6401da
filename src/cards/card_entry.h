// Card entries: a value picked on a card (a cell of a picture card, a line of
// an HTML card) becomes a short text "tab!mouse!table!fields!values" that
// names the table, its fields and the values to enter. Building the entry
// asks for a quantity when the value is parametric and adds the code's
// description; carrying it out enters the values into the current element of
// the SVZ analysis, or, for a pick with the middle button, shows the MTM
// analysis of the code.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class StudySession;
class SvzEntry;
class UserDialogs;

// A parametric value "code~base~factor~offset~title~description~maximum".
struct ParametricValue {
    QString code;
    double base = 0;
    double factor = 0;
    double offset = 0;
    QString title;
    QString description;
    double maximum = 0;

    static ParametricValue parse(const QString &xValue);
    // The code with every "-" replaced, in one pass, by the whole part of
    // offset + q (so a negative whole part, which itself holds a "-", cannot
    // make the replacement go on for ever).
    QString codeFor(double q) const;
    // The value for the quantity q: base + factor * q (capped at the maximum
    // when that is above 0) for q > 0; the factor for q <= 0 with base 0;
    // otherwise the base.
    double valueFor(double q) const;
};

// The quantity typed into the quantity dialog: 0 when empty, "a/b" the
// quotient (a alone for b = 0), else the number.
double CardQuantity(const QString &xAnswer);

// An entry split into its fields; no value for a text that is not an entry.
struct CardEntryFields {
    QString mouse; // "1" left, "2" right, "3" middle
    QString table;
    QString fields; // field names separated by ","
    QString values; // values separated by ";"

    static std::optional<CardEntryFields> parse(const QString &xEntry);
};

// The pick state of the picture browser: the last value picked on a card,
// the table and field names of the card's definition, the mouse button.
struct CardPick {
    QString values;
    QString table;
    QString fields;
    int mouse = 0;

    bool isEmpty() const { return values.isEmpty(); }
};

class CardEntry {
public:
    // What carrying out an entry did.
    enum class Result {
        Ignored,   // not a card entry
        Cancelled, // the user cancelled the quantity: nothing changed
        Refused,   // the study cannot take the entry (told why)
        Entered,   // the values went into an element
        MtmShown,  // the code's MTM analysis was shown
        NoMtmLine  // a middle-button pick on a code the MTM catalogue lacks
    };

    explicit CardEntry(UserDialogs &xDialogs);

    // Which descriptions an entry of codes adds: 0 none, 1 BESCHR1, 2
    // BESCHR, 3 both (set from the tree navigator's "TreeBesch").
    int descriptionMode = 0;
    // The cards' description list ('code=description' lines).
    QStringList descriptions;

    // Where entries go: the study and its SVZ element entry. Without them
    // an entry of values is refused.
    void setStudy(StudySession *xSession, SvzEntry *xSvz) {
        m_session = xSession;
        m_svz = xSvz;
    }
    // The line of a code in the MTM catalogue (empty when it has none) and
    // the description window that shows it.
    std::function<QString(const QString &)> mtmLine;
    std::function<void(const QString &)> showMtmInfo;
    // A text the entry shows (its messages, a quantity's title) in the
    // program language; without it the texts stay as written (German).
    std::function<QString(const QString &)> translate;

    // The entry for a pick; no value when the user cancelled the quantity.
    std::optional<QString> GetFClip(const QString &TabName, const QString &Feld,
                                    const QString &Wert, int Mouse, const QString &Dat);
    // Carries out an entry.
    Result Karte_Enter(const QString &xErg);
    // Builds the entry from a pick of the picture browser and carries it out.
    Result Karte_Enter_Tab(const CardPick &xPick);

    // The element row the last entry of values went to (0 when none).
    int lastRow() const { return m_lastRow; }

private:
    QString tx(const QString &xText) const { return translate ? translate(xText) : xText; }

    UserDialogs &m_dialogs;
    StudySession *m_session = nullptr;
    SvzEntry *m_svz = nullptr;
    int m_lastRow = 0;
};
