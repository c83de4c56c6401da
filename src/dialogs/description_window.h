// TZEMKVIBF, the description window ("Beschreibung"): the analysis of one MTM
// code from the MTM catalogue, its descriptive fields (every widget named
// "f_" + field shows that field of the code's catalogue line) and its element
// rows in StringGridEL. Non-modal; created on the first MTM lookup, refilled
// by every later one, freed when the user closes it.
#pragma once

#include <QWidget>

#include <memory>

class GridView;
class ProgramParameters;
class QLabel;
class StringGrid;

class TZEMKVIBF : public QWidget {
    Q_OBJECT
public:
    // xFields: the field names of the catalogue line (table ZEMKSVI1);
    // xElementTitle: the tab-separated column titles of the element rows.
    TZEMKVIBF(ProgramParameters &xPar, const QStringList &xFields, const QString &xElementTitle,
              QWidget *parent = nullptr);
    ~TZEMKVIBF() override;

    // Shows a catalogue line: "code\tvalue\t...\telement rows".
    void showLine(const QString &xwert);

    QLabel *pnKopf() const { return m_kopf; }
    StringGrid &StringGridEL() { return *m_elements; }
    // The text a "f_" widget shows.
    QString fieldText(const QString &xField) const;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    ProgramParameters &m_par;
    QStringList m_fields;
    QString m_elementTitle;
    QLabel *m_kopf = nullptr;
    std::unique_ptr<StringGrid> m_elements;
    GridView *m_view = nullptr;
};
