// The single-record view TZEMKVIEF ("Einzeldatensatzsicht"): one record of
// a table as a form generated from the table's field definitions, in one of
// four layouts, with the previous and next record, "OK" and "Abbruch"; and
// RecordViewer, the main window's part that opens it on a grid row or on
// the study's header record and stores what the user changed
// (EinzelSatz, RecSatz).
#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QStringList>

class QLabel;
class QScrollArea;
class StringGrid;
class StudySession;
class TZemkvidF;
class Translator;

class TZEMKVIEF : public QDialog {
    Q_OBJECT
public:
    static const char *const kFormName; // "ZEMKVIEF"
    // The layouts of the program parameter "RecView".
    enum Layout { SideBySide = 0, LabelAbove = 1, LabelLeft = 2, LabelLeftRight = 3 };

    explicit TZEMKVIEF(StudySession &xSession, QWidget *parent = nullptr);
    ~TZEMKVIEF() override;

    // The table, its label and the generated form.
    void TabCreate(const QString &TabName);
    // Builds the controls and their layout anew (also on every resize).
    void Generate();
    // The record's values into the controls, and the controls' values into
    // the record (pictures are not written).
    void RecReadSatz();
    void RecWriteSatz();

    // The record shown: field i at entry i.
    QStringList record() const { return m_record; }
    void setRecord(const QStringList &xRecord) { m_record = xRecord; }
    QString tableName() const { return m_table; }
    // "(" + table + ") " + the table's long name + " <- ".
    QString tableLabel() const { return m_label; }
    void setMinimumLabelHeight(int xHeight) { m_minLabelHeight = xHeight; }
    void setStatusText(const QString &xText);
    QString statusText() const;
    int layoutKind() const { return m_layout; }
    // The layout menu's choice (piItemClick); stored in "RecView".
    void piItemClick(int xKind);
    // The control of a field (nullptr when the field has none).
    QWidget *control(const QString &xField) const;
    // The view's texts follow the program language each time it is shown.
    void setTranslator(Translator *xTranslator) { m_translator = xTranslator; }

signals:
    // "Vorheriger Datensatz" (−1) / "Nächster Datensatz" (+1).
    void stepRequested(int step);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;

private:
    struct Field {
        QString name, typ, label, help;
        int displayWidth = 0;
        bool negative = false; // a minus sign may be typed
        QPointer<QWidget> control;
        QPointer<QLabel> caption;
        QString shown; // the value the control was filled with
    };
    void rebuildKeepingValues();
    void cedEnter(const Field &xField);
    bool cedKeyPress(const Field &xField, const QString &xText) const;
    void restorePosition();
    void storePosition();

    StudySession &m_s;
    QString m_table;
    QString m_label;
    QList<Field> m_fields;
    QStringList m_record;
    int m_layout = SideBySide;
    int m_minLabelHeight = 0;
    bool m_generated = false;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_canvas = nullptr;
    QLabel *m_status = nullptr;
    Translator *m_translator = nullptr;
};

class RecordViewer {
public:
    explicit RecordViewer(StudySession &xSession, QWidget *xParent = nullptr);

    // Opens the view modally on row xRow of the grid (xRow below 0: its
    // current row), or, without a grid, on record xRow of table TabName;
    // true when "OK" stored the record.
    bool EinzelSatz(StringGrid *eStringGrid, const QString &TabName, int xRow);
    // Stores the record shown and moves xi records on (the stored one when
    // the move would leave the table).
    void RecSatz(StringGrid *eStringGrid, const QString &TabName, int xi, int xStufe = 0);
    // What the data window's "Kopfsatzansicht" / "Einzeldatensatzansicht"
    // ask for: the grid the user worked in last when it shows that table,
    // else the table's record; the header form follows a stored header.
    bool openFromDataWindow(TZemkvidF &xData, const QString &xTable, int xRow);

    // The open view (nullptr while none is shown).
    TZEMKVIEF *view() const { return m_view; }
    int currentRow() const { return m_row; }
    int lastRow() const { return m_lastRow; }

private:
    void load(StringGrid *xGrid, const QString &xTable);
    void store(StringGrid *xGrid, const QString &xTable);
    void showRow();

    StudySession &m_s;
    QWidget *m_parent;
    QPointer<TZEMKVIEF> m_view;
    Translator *m_translator = nullptr; // the data window's, once opened from there
    TZemkvidF *m_data = nullptr;        // its edit path, likewise
    int m_row = 1;
    int m_lastRow = 1;
};
