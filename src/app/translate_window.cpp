#include "app/translate_window.h"

#include "common/messages.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>

namespace {

// Writes a text back only when its translation changed it.
template <typename Get, typename Set>
void translateText(Translator &xTranslator, const QString &xName, Get get, Set set) {
    const QString text = get();
    const QString translated = xTranslator.translate(text, xName);
    if (translated != text) set(translated);
}

void translateObject(QObject *xObject, Translator &t) {
    const QString name = xObject->objectName();
    if (auto *action = qobject_cast<QAction *>(xObject)) {
        if (action->isSeparator()) return;
        translateText(
            t, name, [&] { return action->text(); }, [&](const QString &s) { action->setText(s); });
        return;
    }
    auto *widget = qobject_cast<QWidget *>(xObject);
    if (!widget) return;
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        translateText(
            t, name, [&] { return label->text(); }, [&](const QString &s) { label->setText(s); });
    } else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
        if (!combo->isEditable()) {
            for (int i = 0; i < combo->count(); ++i)
                translateText(
                    t, name, [&] { return combo->itemText(i); },
                    [&](const QString &s) { combo->setItemText(i, s); });
        }
    } else if (auto *list = qobject_cast<QListWidget *>(widget)) {
        // List items are data of their own: collected without a name.
        for (int i = 0; i < list->count(); ++i)
            translateText(
                t, QString(), [&] { return list->item(i)->text(); },
                [&](const QString &s) { list->item(i)->setText(s); });
    } else if (auto *group = qobject_cast<QGroupBox *>(widget)) {
        translateText(
            t, name, [&] { return group->title(); }, [&](const QString &s) { group->setTitle(s); });
    } else if (auto *pages = qobject_cast<QTabWidget *>(widget)) {
        for (int i = 0; i < pages->count(); ++i)
            translateText(
                t, name, [&] { return pages->tabText(i); },
                [&](const QString &s) { pages->setTabText(i, s); });
    } else if (auto *tabs = qobject_cast<QTabBar *>(widget)) {
        if (!qobject_cast<QTabWidget *>(tabs->parent())) {
            for (int i = 0; i < tabs->count(); ++i)
                translateText(
                    t, name, [&] { return tabs->tabText(i); },
                    [&](const QString &s) { tabs->setTabText(i, s); });
        }
    } else if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
        translateText(
            t, name, [&] { return button->text(); }, [&](const QString &s) { button->setText(s); });
    }
    // Edit fields hold the user's data, which is never translated.
    if (!widget->toolTip().isEmpty())
        translateText(
            t, name, [&] { return widget->toolTip(); },
            [&](const QString &s) { widget->setToolTip(s); });
}

} // namespace

void TranslateWindow(QWidget *xForm, Translator &xTranslator) {
    if (!xForm || !xTranslator.isActive()) return;
    translateText(
        xTranslator, xForm->objectName(), [&] { return xForm->windowTitle(); },
        [&](const QString &s) { xForm->setWindowTitle(s); });
    const QList<QObject *> children = xForm->findChildren<QObject *>();
    for (QObject *child : children)
        translateObject(child, xTranslator);
}
