/*
 * Builds a dialog with an editable combo box holding the proposed text, and an OK/Cancel box wired
 * to accept and reject. Each time the dialog is shown it centres itself on its screen and selects
 * the text. ask runs one modally and returns the combo box's current text only when the dialog is
 * accepted.
 */
#include "widgets/text_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

TZEMKTLGF::TZEMKTLGF(const QString &xTitle, const QString &xText, QWidget *parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("ZEMKTLGF"));
    setWindowTitle(xTitle);
    auto *layout = new QHBoxLayout(this);
    TextDlg = new QComboBox(this);
    TextDlg->setObjectName(QStringLiteral("TextDlg"));
    TextDlg->setEditable(true);
    // NoInsert keeps typed text out of the list, so the list only ever holds the proposed entry.
    TextDlg->setInsertPolicy(QComboBox::NoInsert);
    TextDlg->addItem(xText);
    TextDlg->setCurrentIndex(0);
    layout->addWidget(TextDlg, 1);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OKBtn"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelBtn"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(418, 74);
}

QString TZEMKTLGF::text() const {
    return TextDlg->currentText();
}

void TZEMKTLGF::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // Centres on the available area of the dialog's own screen, falling back to the primary
    // screen; with neither, the dialog stays where it is.
    if (QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - rect().center());
    }
    // The proposed text selected, so that typing replaces it.
    TextDlg->setFocus();
    TextDlg->lineEdit()->selectAll();
}

std::optional<QString> TZEMKTLGF::ask(const QString &xTitle, const QString &xText,
                                      QWidget *parent) {
    TZEMKTLGF dialog(xTitle, xText, parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.text();
}
