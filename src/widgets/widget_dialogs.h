// The person in front of the windows: UserDialogs answered with real dialogs
// (message boxes, the choice popup at the mouse, file dialogs), the status
// panel and the hourglass; and the small chores the windows share: the
// hourglass for the whole application, key states, the clipboard and the
// titles of a page control.
#pragma once

#include "common/user_dialogs.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QDialog;
class QTabWidget;

class WidgetDialogs : public UserDialogs {
public:
    explicit WidgetDialogs(QWidget *xParent = nullptr) : m_parent(xParent) {}

    // The window the dialogs belong to (the main window once it exists).
    void setParentWidget(QWidget *xParent) { m_parent = xParent; }
    // Where status texts go (the main window's status panel).
    void setStatusSink(std::function<void(const QString &)> xSink) { m_status = std::move(xSink); }

    void message(const QString &text) override;
    void error(const QString &text) override;
    Answer question(const QString &text, bool withCancel = false) override;
    int chooseFromList(const QString &captions, int current) override;
    QString openFileName(const QString &title, const QString &dir, const QString &filter) override;
    QString saveFileName(const QString &title, const QString &dir, const QString &filter) override;
    std::optional<QString> askText(const QString &xTitle, const QString &xText) override;
    void status(const QString &text) override;
    void busy(bool on) override;

    // A filter in the "Name|*.a;*.b|..." form of the original dialogs in the
    // "Name (*.a *.b);;..." form of Qt; a Qt filter is returned as it is.
    static QString qtFilter(const QString &xFilter);

    // The window a dialog belongs to: the one the user works in (the active
    // window, or the dialog open over it), else the main window.
    QWidget *callingWindow() const;

private:
    // Runs xDialog over its window, on top where that window stays on top.
    static int exec(QDialog &xDialog);

    QPointer<QWidget> m_parent;
    std::function<void(const QString &)> m_status;
};

// Qt's own texts (the buttons of message boxes, the file dialogs) in the
// program's language (a language name such as "deutsch" or "ENGLISCH"; empty
// for the default, German), in place of the language installed before. False
// when Qt has no translation for it: its texts are English then.
bool InstallStockTranslations(const QString &xLanguage);

// The hourglass for the whole application, then pending window messages run.
// Calls nest: the normal cursor returns with the last SanduhrAus.
void SanduhrAn();
void SanduhrAus();

bool ShiftDown();
bool CtrlShiftDown();
// False when the clipboard could not take the text.
bool TextToClipboard(const QString &xText);

// The lines of xText become the tab captions of xPages in order; pages beyond
// the last line lose their tab. The first page becomes current and the
// control visible. Returns the number of tab rows (Qt's tab bar keeps one).
int SetPageTitles(QTabWidget *xPages, const QString &xText);
