/*
 * Implements ScriptedDialogs: every shown text is appended to a list, and every answer is taken
 * from the front of a queue, with a fixed fallback once that queue is empty.
 */
#include "common/user_dialogs.h"

#include <cstdio>

void ScriptedDialogs::message(const QString &text) {
    messages << text;
    // Messages are printed as UTF-8, one per line. Errors pass through here too, so they also end
    // up in messages.
    if (printToStderr)
        std::fprintf(stderr, "%s\n", text.toUtf8().constData());
}

void ScriptedDialogs::error(const QString &text) { message(text); }

UserDialogs::Answer ScriptedDialogs::question(const QString &text, bool withCancel) {
    Q_UNUSED(withCancel);
    questions << text;
    return answers.isEmpty() ? defaultAnswer : answers.takeFirst();
}

int ScriptedDialogs::chooseFromList(const QString &captions, int current) {
    Q_UNUSED(captions);
    Q_UNUSED(current);
    return choices.isEmpty() ? -1 : choices.takeFirst();
}

QString ScriptedDialogs::openFileName(const QString &, const QString &, const QString &) {
    return fileNames.isEmpty() ? QString() : fileNames.takeFirst();
}

QString ScriptedDialogs::saveFileName(const QString &, const QString &, const QString &) {
    return fileNames.isEmpty() ? QString() : fileNames.takeFirst();
}

std::optional<QString> ScriptedDialogs::askText(const QString &xTitle, const QString &xText) {
    askedTexts << xTitle + u'|' + xText;
    if (texts.isEmpty()) return std::nullopt;
    const QString answer = texts.takeFirst();
    // A null text cancels, but an empty non-null text is returned as an answer.
    if (answer.isNull()) return std::nullopt;
    return answer;
}

void ScriptedDialogs::status(const QString &text) { statusTexts << text; }

void ScriptedDialogs::busy(bool on) { busyDepth += on ? 1 : -1; }
