/*
 * Translates a window's visible texts into the program language through a Translator.
 * TranslateWindow() does the window title, then walks every descendant object and hands each kind
 * of widget's texts to translateText(), which writes a text back only when the translation changed
 * it. The owner's object name is passed to the translator with each text, except for list items,
 * which go without one. TranslateDialogsWhenShown() installs an application-wide event filter that
 * runs TranslateWindow() whenever a top-level widget with one of six form names is shown.
 */
#include "app/translate_window.h"

#include "widgets/grid_view.h"
#include "common/messages.h"
#include "common/string_grid.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>

namespace {

// Watches the application for the dialogs that speak the program language.
class DialogTranslation : public QObject {
public:
    DialogTranslation(QObject *xOwner, Translator &xTranslator)
        : QObject(xOwner), m_translator(xTranslator) {}

protected:
    // Always returns false: the filter only looks at Show events and lets every event through to
    // its widget.
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Show) {
            auto *form = qobject_cast<QWidget *>(watched);
            // Dialogs are recognised by object name alone, so a form whose name is not in this
            // list is never translated here.
            static const char *const kForms[] = {"ZEMKVIAF", "ZEMKVIMF", "ZEMKVITF",
                                                 "ZEMKVIBF", "ZEMKTEGF", "ZEMKTREF"};
            // Child widgets also send Show events through the application filter; only top-level
            // windows are translated, and each time they are shown.
            if (form && form->isWindow())
                for (const char *name : kForms)
                    if (form->objectName() == QLatin1String(name))
                        TranslateWindow(form, m_translator);
        }
        return false;
    }

private:
    Translator &m_translator;
};

// Writes a text back only when its translation changed it. A text of several
// lines that has no translation as a whole (a hint with its range below) is
// put together from the translations of its lines.
template <typename Get, typename Set>
void translateText(Translator &xTranslator, const QString &xName, Get get, Set set) {
    const QString text = get();
    QString translated = xTranslator.translate(text, xName);
    // Example: a two-line text "Wert\n(0 bis 100)" with no entry as a whole is translated line by
    // line and joined with '\n' again; a one-line text is never split.
    if (translated == text && text.contains(u'\n')) {
        QStringList lines = text.split(u'\n');
        for (QString &line : lines)
            line = xTranslator.translate(line, xName);
        translated = lines.join(u'\n');
    }
    // An unchanged text is not set again, so a widget whose text the translator does not know
    // keeps its text exactly.
    if (translated != text) set(translated);
}

void translateObject(QObject *xObject, Translator &t) {
    const QString name = xObject->objectName();
    if (auto *action = qobject_cast<QAction *>(xObject)) {
        if (action->isSeparator()) return;
        // The caption without mnemonic ampersands, to compare with the tooltip, which Qt writes
        // without them.
        const QString before = QString(action->text()).remove(u'&');
        translateText(
            t, name, [&] { return action->text(); }, [&](const QString &s) { action->setText(s); });
        // A hint that repeats the caption (with the shortcut) follows it.
        const QString keys = action->shortcut().toString(QKeySequence::NativeText);
        const QString after = QString(action->text()).remove(u'&');
        const QString suffix = keys.isEmpty() ? QString() : QLatin1String(" (") + keys + u')';
        // The tooltip follows the caption only when it was exactly the old caption plus " (keys)",
        // e.g. "Öffnen (Ctrl+O)"; the shortcut part is kept and any other tooltip stays as it is.
        if (after != before && action->toolTip() == before + suffix)
            action->setToolTip(after + suffix);
        // Actions end here, so their tooltips never go through the general tooltip translation at
        // the end of this function.
        return;
    }
    auto *widget = qobject_cast<QWidget *>(xObject);
    if (!widget) return;
    // The column titles of a table are texts of the window too.
    if (auto *view = qobject_cast<GridView *>(widget); view && view->grid()) {
        StringGrid &grid = *view->grid();
        // Row 0 of the grid holds the column titles; each is translated with the view's object
        // name as context.
        for (int c = 0; c < grid.gridColumnCount(); ++c)
            translateText(
                t, name, [&] { return grid.cell(0, c); },
                [&](const QString &s) { grid.setCell(0, c, s); });
    }
    // At most one of the following branches applies to a widget; the tooltip step after them
    // applies to every widget.
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        translateText(
            t, name, [&] { return label->text(); }, [&](const QString &s) { label->setText(s); });
    } else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
        // An editable combo box's items are left alone, since its text is typed by the user.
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
        // A tab bar inside a QTabWidget is skipped: the QTabWidget branch already translated those
        // same tabs.
        if (!qobject_cast<QTabWidget *>(tabs->parent())) {
            for (int i = 0; i < tabs->count(); ++i)
                translateText(
                    t, name, [&] { return tabs->tabText(i); },
                    [&](const QString &s) { tabs->setTabText(i, s); });
        }
    } else if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
        // QAbstractButton covers push, tool, radio and check buttons alike.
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
    // Without an active translator nothing is touched, not even the title.
    if (!xForm || !xTranslator.isActive()) return;
    translateText(
        xTranslator, xForm->objectName(), [&] { return xForm->windowTitle(); },
        [&](const QString &s) { xForm->setWindowTitle(s); });
    // findChildren searches at every depth, so nested widgets and the form's actions are all
    // reached in one pass.
    const QList<QObject *> children = xForm->findChildren<QObject *>();
    for (QObject *child : children)
        translateObject(child, xTranslator);
}

void TranslateDialogsWhenShown(QObject *xOwner, Translator &xTranslator) {
    // The filter is a child of xOwner, so it is destroyed together with it and then no longer sees
    // events.
    qApp->installEventFilter(new DialogTranslation(xOwner, xTranslator));
}
