// What the logic asks of a person: questions, messages, choices, file names,
// status text and the busy state. The windows implement it with real dialogs;
// the command-line program and the tests use ScriptedDialogs.
#pragma once

#include <QString>
#include <QStringList>
#include <QList>

#include <functional>
#include <optional>

class UserDialogs {
public:
    enum class Answer { Yes, No, Cancel };

    virtual ~UserDialogs() = default;

    // A message box with an OK button.
    virtual void message(const QString &text) = 0;
    // An error message (shown the same way, but kept apart for logging/CLI).
    virtual void error(const QString &text) { message(text); }
    // A Yes/No question; withCancel adds a Cancel button.
    virtual Answer question(const QString &text, bool withCancel = false) = 0;
    // A choice from a ";"-separated list of captions; -1 when dismissed.
    virtual int chooseFromList(const QString &captions, int current) = 0;
    // File dialogs; the empty text when cancelled.
    virtual QString openFileName(const QString &title, const QString &dir, const QString &filter) = 0;
    virtual QString saveFileName(const QString &title, const QString &dir, const QString &filter) = 0;
    // A text asked for in the small text dialog, titled xTitle and proposing
    // xText; no value when the user cancelled.
    virtual std::optional<QString> askText(const QString &xTitle, const QString &xText) {
        Q_UNUSED(xTitle);
        Q_UNUSED(xText);
        return std::nullopt;
    }
    // Status panel text of the main window.
    virtual void status(const QString &text) { Q_UNUSED(text); }
    // Hourglass on and off (nested calls are counted by the implementation).
    virtual void busy(bool on) { Q_UNUSED(on); }

    // The program language for texts the logic puts together itself (a
    // German text with its placeholders, before they are filled in); set by
    // the windows once the language is loaded, German without it.
    std::function<QString(const QString &)> translate;
    QString tr(const QString &xText) const { return translate ? translate(xText) : xText; }
};

// Answers from a script, records everything that was shown. Used by the
// command-line program (which prints the messages) and by tests.
class ScriptedDialogs : public UserDialogs {
public:
    QStringList messages;          // every message and error, in order
    QStringList questions;         // every question asked, in order
    QStringList statusTexts;       // every status text
    QList<Answer> answers;         // consumed from the front; defaultAnswer when empty
    Answer defaultAnswer = Answer::No;
    QList<int> choices;            // consumed from the front; -1 when empty
    QStringList fileNames;         // consumed from the front; empty when none
    QStringList texts;             // answers of askText; a null text cancels; cancel when empty
    QStringList askedTexts;        // every askText as title + "|" + proposed text
    int busyDepth = 0;
    bool printToStderr = false;    // the command-line program prints messages

    void message(const QString &text) override;
    void error(const QString &text) override;
    Answer question(const QString &text, bool withCancel = false) override;
    int chooseFromList(const QString &captions, int current) override;
    QString openFileName(const QString &title, const QString &dir, const QString &filter) override;
    QString saveFileName(const QString &title, const QString &dir, const QString &filter) override;
    std::optional<QString> askText(const QString &xTitle, const QString &xText) override;
    void status(const QString &text) override;
    void busy(bool on) override;
};
