/*
 * Implements the UserDialogs calls with Qt widgets and holds the program's small desktop helpers.
 * Each box is titled with the application's display name and parented to m_parent. File dialogs
 * take filters written as "name|patterns|name|patterns", which qtFilter turns into Qt's ";;" form.
 * status forwards to the optional m_status callback, and busy maps onto the wait cursor helpers
 * SanduhrAn and SanduhrAus. The remaining functions read the keyboard modifiers, fill the
 * clipboard and set tab titles.
 */
#include "app/widget_dialogs.h"

#include "app/simple_popup.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMimeData>
#include <QTabBar>
#include <QTabWidget>

namespace {

QString boxTitle() {
    return QGuiApplication::applicationDisplayName();
}

} // namespace

void WidgetDialogs::message(const QString &text) {
    QMessageBox::information(m_parent, boxTitle(), text);
}

void WidgetDialogs::error(const QString &text) {
    QMessageBox::warning(m_parent, boxTitle(), text);
}

// Escape or closing the box returns neither Yes nor No; that counts as Cancel only when a Cancel
// button was offered, otherwise as No.
UserDialogs::Answer WidgetDialogs::question(const QString &text, bool withCancel) {
    QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
    if (withCancel) buttons |= QMessageBox::Cancel;
    switch (QMessageBox::question(m_parent, boxTitle(), text, buttons)) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return withCancel ? Answer::Cancel : Answer::No;
    }
}

int WidgetDialogs::chooseFromList(const QString &captions, int current) {
    const QStringList list = captions.split(u';');
    // captions is a ";"-separated list; a current index out of range preselects no entry.
    QString text = current >= 0 && current < list.size() ? list.at(current) : QString();
    // The index of the chosen entry, not of the first equal caption.
    return ChooseFromList(list, text, m_parent);
}

// Example: "Bilder (*.jpg)|*.jpg;*.png|Alle Dateien (*.*)|*.*" becomes "Bilder (*.jpg *.png);;Alle
// Dateien (*.*)". Text without "|" passes through unchanged.
QString WidgetDialogs::qtFilter(const QString &xFilter) {
    if (!xFilter.contains(u'|')) return xFilter;
    const QStringList parts = xFilter.split(u'|');
    QStringList filters;
    // The parts are read in name/pattern pairs, and a trailing name without patterns is dropped.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString name = parts.at(i);
        const QString patterns = parts.at(i + 1).split(u';', Qt::SkipEmptyParts).join(u' ');
        // "Alle Dateien (*.*)" already names its patterns.
        if (name.contains(u'(')) name = name.left(name.indexOf(u'(')).trimmed();
        filters << name + QLatin1String(" (") + patterns + u')';
    }
    return filters.join(QLatin1String(";;"));
}

QString WidgetDialogs::openFileName(const QString &title, const QString &dir,
                                    const QString &filter) {
    return QFileDialog::getOpenFileName(m_parent, title, dir, qtFilter(filter));
}

QString WidgetDialogs::saveFileName(const QString &title, const QString &dir,
                                    const QString &filter) {
    return QFileDialog::getSaveFileName(m_parent, title, dir, qtFilter(filter));
}

void WidgetDialogs::status(const QString &text) {
    if (m_status) m_status(text);
}

void WidgetDialogs::busy(bool on) {
    if (on)
        SanduhrAn();
    else
        SanduhrAus();
}

void SanduhrAn() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // This lets the cursor change paint at once; user input is excluded, so clicks and keys queued
    // meanwhile are not handled here.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void SanduhrAus() {
    // Qt stacks override cursors and each restore removes one. The guard makes an extra call
    // harmless when none is set.
    if (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool ShiftDown() {
    // queryKeyboardModifiers reads the keys held now, not those of the last event.
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
}

bool CtrlShiftDown() {
    const Qt::KeyboardModifiers m = QGuiApplication::queryKeyboardModifiers();
    return m.testFlag(Qt::ShiftModifier) && m.testFlag(Qt::ControlModifier);
}

bool TextToClipboard(const QString &xText) {
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard) return false;
    clipboard->setText(xText);
    // The read-back makes the result false when the clipboard did not take the text.
    return clipboard->text() == xText;
}

// Each line of xText titles the page at the same index, and pages beyond the last line are hidden.
// Example: "A\r\nB\r\n" with three pages titles pages 0 and 1 "A" and "B" and hides page 2,
// because the trailing empty line is dropped. The result is 0 without a tab widget, else 1.
int SetPageTitles(QTabWidget *xPages, const QString &xText) {
    if (!xPages) return 0;
    QString text = xText;
    // "\r\n" is replaced first so it counts as one break, not two.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    for (int i = 0; i < xPages->count(); ++i) {
        const bool titled = i < lines.size();
        if (titled) xPages->setTabText(i, lines.at(i));
        xPages->setTabVisible(i, titled);
    }
    if (xPages->count() > 0) xPages->setCurrentIndex(0);
    xPages->setVisible(true);
    return 1;
}
