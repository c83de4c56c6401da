// Snapshots of the main window: "Foto" › "Speichern" (left button on tbFoto)
// writes the frame on screen at the video's native size as a JPEG beside
// the video, named after the study and the selected work element, and
// records it for that element (or for the study header); "Foto" ›
// "Anzeigen" (right button on tbFoto) offers the study's pictures and shows
// the chosen one in place of the video, "Vorheriges Bild" / "Nächstes Bild"
// step through them while one is shown.
#pragma once

#include <QObject>
#include <QStringList>

class TZIZIVUDIZF;

class Snapshots : public QObject {
    Q_OBJECT
public:
    explicit Snapshots(TZIZIVUDIZF &xWindow);

    // The name every picture of a study starts with: the video's directory
    // and the study's file name without extension (the video's when there is
    // no study).
    static QString pictureBase(const QString &xStudy, const QString &xVideo);
    // "__7", "__12", "_123": the last four characters of "__" and the row;
    // empty for the study header (row below 1).
    static QString elementSuffix(int xRow);
    // The first free name base + suffix + "_" + number + ".jpg": one more
    // than the last stored one-digit number, 0 when there is none. After
    // "_9" the number goes on with two digits ("_10", "_11" ...), and so on,
    // so that no stored picture is ever overwritten.
    static QString freeName(const QString &xBase, const QString &xSuffix);
    // Converts a picture (BMP, PNG or JPEG by its extension) into format 1
    // BMP, 2 PNG or 3 JPEG; the extension is appended when the target has
    // none. The written file, or the empty text when it was not written.
    static QString convertPicture(const QString &xSource, QString xTarget, int xFormat);

    // Saves a snapshot of the frame on screen; the JPEG written, or the
    // empty text (the user has been told why).
    QString FotoSpeichernClick();
    // Offers the pictures of the study and shows the chosen one.
    void FotoAnzeigenClick();
    // "Vorheriges Bild" / "Nächstes Bild": while a picture is shown, the
    // previous or next one of the offered list (true: the command is
    // handled, the video must not step).
    bool stepPicture(int xStep);

    QStringList pictureList() const { return m_list; }
    int pictureIndex() const { return m_index; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The element the snapshot belongs to: its row, 0 for the header.
    int elementRow() const;
    QString base() const;

    TZIZIVUDIZF &m_w;
    QStringList m_list;
    int m_index = 0;
};
