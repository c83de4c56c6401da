// The region definition of a picture card: a text file beside the picture
// that divides the picture into regions ("#0=left;right;...", "#1=...") of
// rows ("yyyy,xxxx=value") and further cells of a row ("----,xxxx=value"),
// coordinates in pixels of the picture at its natural size. A click on the
// picture becomes the value of the cell under it, completed from the
// defaults of its row; "#0" also names the table and fields the values are
// entered into and the caption of the card.
#pragma once

#include <QString>
#include <QStringList>

class CardDefinition {
public:
    // The definition of a picture: its path with the last three characters
    // replaced by "txt" (Karte.jpg -> Karte.txt).
    static QString definitionFileOf(const QString &xPicture);

    // Reads the file with the comment rules of parameter texts; a missing
    // file gives an empty definition (false).
    bool load(const QString &xFile);
    void setLines(const QStringList &xLines) { m_lines = xLines; }
    const QStringList &lines() const { return m_lines; }
    bool isEmpty() const { return m_lines.isEmpty(); }

    // Value xNr of region header "#0": 4 the table, 5 the field names, 6 the
    // caption.
    QString headerValue(int xRegion, int xNr) const;
    QString table() const { return headerValue(0, 4); }
    QString fields() const { return headerValue(0, 5); }
    QString caption() const { return headerValue(0, 6); }

    struct Hit {
        QString value; // the cell's text after "=", trimmed
        int line = -1; // the cell's line; -1 when the point has no value
    };
    // The value of the picture point (x, y) on a picture of xWidth x xHeight.
    Hit fWert(int y, int x, int xWidth, int xHeight) const;
    // The defaults of the row of the cell on line xLine (only for a card
    // with several field names): the text after the first ";" of the last
    // row line up to xLine that carries "|" and ";".
    QString defaultsFor(int xLine) const;
    // Empty fields 1, 2, ... of a value filled from the defaults' fields 0,
    // 1, ...; a trailing ";" is removed. Commands (with "!") stay as they are.
    static QString completeValue(const QString &xValue, const QString &xDefaults);

private:
    // The line of header "#n=", -1 when the definition has none.
    int headerLine(int xRegion) const;

    QStringList m_lines;
};
