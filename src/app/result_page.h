// The evaluation on the data window: the button "Ergebnis  berechnen" of the
// page " Ergebnis " (the header form shows the totals afterwards) with the
// option "Tg + Prozess (%)", the allowances used last filled into a blank
// header when the page opens, and the detail grid of the page " Daten " with
// its buttons "Min", "Max", "MPos" and "Merker".
// The logic is in src/evaluation; this only connects it to the widgets the
// data window built, found by their objectNames.
#pragma once

#include <QObject>

class QPushButton;
class TZemkvidF;

class ResultPage : public QObject {
    Q_OBJECT
public:
    explicit ResultPage(TZemkvidF &xWindow);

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
    void addDetailButtons();
    void addProcessOption();
    // The page " Ergebnis " opened: blank allowances of the shown header
    // record from the ones used last.
    void fillRememberedAllowances();
    bool onDataPage() const;

    TZemkvidF &m_w;
};
