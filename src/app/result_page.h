// The evaluation on the data window: the button "Ergebnis  berechnen" of the
// page " Ergebnis " (the header form shows the totals afterwards) with the
// option "Tg + Prozess (%)", the allowances used last filled into a blank
// header when the page opens, and the detail grid of the page " Daten " with
// its buttons "Min", "Max", "MPos" and "Merker".
// The page also shows the header record of the study in its form
// (ZEMKZT00, or ZEMKSV02 in an SVZ analysis) with "Daten Speichern".
// The logic is in src/evaluation; this builds the page and connects it.
#pragma once

#include <QHash>
#include <QObject>
#include <QString>

class QPushButton;
class QScrollArea;
class QWidget;
class RecordFormBinder;
class TZemkvidF;

class ResultPage : public QObject {
    Q_OBJECT
public:
    // Builds the page; connectPage() joins it to the study once the window
    // stands.
    explicit ResultPage(TZemkvidF &xWindow);
    void connectPage();

    QWidget *page() const { return m_page; }
    QPushButton *resultButton() const { return m_result; }
    // The header forms' scroll areas and binders (time / SVZ analysis).
    QScrollArea *headerArea(bool xSvz) const { return xSvz ? m_scrollSVZ : m_scrollZA; }
    RecordFormBinder *headerForm(bool xSvz) const { return xSvz ? m_formSV02 : m_formZT00; }

    // The header table the form shows; empty when it shows none.
    QString shownHeaderTable() const { return m_shownHeader; }
    void clearShownHeader() { m_shownHeader.clear(); }
    // The page opened: the form of the analysis shows its header record.
    void opened();
    // The form's texts into the header record (when it shows one); true
    // when a value changed.
    bool storeHeaderForm();

    // What the button runs; false when the evaluation stopped at a cell that
    // is no number (the message has been shown).
    bool gbErgebnisClick();
    // Shows in the detail grid the measuring points of the current element.
    void showElementDetail();
    // "Min", "Max", "MPos" on the detail grid; the selected row (0: none).
    int btMinClick();
    int btMaxClick();
    int btMPosClick();
    // "Merker": the selected measuring point of the detail grid becomes an
    // outlier, or an outlier a counted point again; the row (0: nothing).
    int btnMerkerClick();

private:
    void showHeaderForm();
    void addDetailButtons();
    void addProcessOption();
    // The page " Ergebnis " opened: blank allowances of the shown header
    // record from the ones used last.
    void fillRememberedAllowances();
    bool onDataPage() const;

    TZemkvidF &m_w;
    QWidget *m_page = nullptr;
    QPushButton *m_result = nullptr, *m_excel = nullptr;
    QScrollArea *m_scrollZA = nullptr, *m_scrollSVZ = nullptr;
    RecordFormBinder *m_formZT00 = nullptr, *m_formSV02 = nullptr;
    QString m_shownHeader;
    // Form fields showing an allowance used last, which the record leaves
    // blank: control name and the text filled in.
    QHash<QString, QString> m_filled;
};
