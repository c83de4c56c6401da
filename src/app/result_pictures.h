// The study pictures of the data window's page " Ergebnis " and the field
// help in its status panel.
//
// Pictures: the panel pnKBild (image EImage1, "Bildanzeige einpassen", the
// height edBildH, "Vorheriges Bild", "Nächstes Bild", "Bildauswahl") stands
// to the right of the header form and shows one picture of the header's
// BILD list at a time. Pictures whose files are missing (a share that is
// not connected) are skipped when shown but stay in BILD.
//
// Field help: a selected cell of the measured values, the detail grid or
// the measures shows its row, the table and the field's description; an
// entered edit box of a record form shows its table and field.
#pragma once

#include <QObject>
#include <QStringList>

class QCheckBox;
class QLabel;
class QSpinBox;
class QWidget;
class StringGrid;
class TZemkvidF;

class ResultPictures : public QObject {
    Q_OBJECT
public:
    explicit ResultPictures(TZemkvidF &xWindow);
    ~ResultPictures() override;

    // Shows picture xNr of the shown header's pictures whose files exist;
    // returns how many there are.
    int KBild(int xNr);
    // Moves xNr pictures on; beyond the first or last the picture stays.
    void KBildPos(int xNr);
    // "Bildauswahl": the user chooses the picture.
    void BildauswahlClick();

    int pictureCount() const { return m_count; }
    int pictureIndex() const { return m_index; }
    // The picture file shown (empty when none).
    QString shownFile() const { return m_file; }

    // The help texts (what the status panel shows).
    QString cellHelp(const StringGrid &xGrid, int xRow, int xCol) const;
    QString editHelp(const QString &xName) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildPanel();
    void wrapForms();
    void wireHelp();
    void pageChanged(int xPage);
    QString headerTable() const;
    // The long name of the table + " <- ".
    QString tableLabel(const QString &xTable) const;
    // A field's caption and its description, for the help.
    QString fieldHelp(int xTable, int xField) const;
    void showHelp(const QString &xText);

    TZemkvidF &m_w;
    QWidget *pnKBild = nullptr;
    QWidget *m_tools = nullptr;
    QLabel *EImage1 = nullptr;
    QCheckBox *m_fit = nullptr;
    QSpinBox *edBildH = nullptr;
    QString m_header; // the header table whose pictures were shown last
    QStringList m_files;
    QString m_file;
    QString m_unreadable; // the picture last found unreadable (said once)
    int m_count = 0;
    int m_index = 0;
    QString m_helpTable;
};
