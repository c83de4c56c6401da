// TZEMKTLGF: the small dialog that asks for one text (the quantity of a card
// value, for instance): an editable drop-down list with OK and Cancel,
// centred on the screen. The list starts empty each time; the proposed text
// is its one entry, selected, with the focus.
#pragma once

#include <QDialog>

#include <optional>

class QComboBox;

class TZEMKTLGF : public QDialog {
    Q_OBJECT
public:
    TZEMKTLGF(const QString &xTitle, const QString &xText, QWidget *parent = nullptr);

    QComboBox *textDlg() const { return TextDlg; }
    QString text() const;

    // Shows the dialog modally: the text on OK, no value on Cancel.
    static std::optional<QString> ask(const QString &xTitle, const QString &xText,
                                      QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QComboBox *TextDlg = nullptr;
};
