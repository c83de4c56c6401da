#include "app/undo_actions.h"

#include "workbench/workbench.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QUndoStack>
#include <QWidget>
#include <QWindow>

namespace {

// Who gets Ctrl+Z and the redo keys in one window. A line edit asks for them
// before the window's shortcuts see them (it has a text undo of its own);
// it keeps them only while it holds typed text not yet committed (a cell or
// field being typed into). Once its text is taken (Return, or the focus
// leaves), the keys are the study's again. A spin box's text is no such
// text: each of its steps is already an edit of the study.
class UndoKeys : public QObject {
public:
    UndoKeys(QWidget *xWindow) : QObject(xWindow), m_window(xWindow) {}

protected:
    bool eventFilter(QObject *xWatched, QEvent *xEvent) override {
        const QEvent::Type type = xEvent->type();
        if ((type != QEvent::ShortcutOverride && type != QEvent::FocusIn) ||
            !xWatched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(xWatched);
        if (widget->window() != m_window) return false;
        auto *line = qobject_cast<QLineEdit *>(widget);
        if (type == QEvent::FocusIn) {
            // Committed text is no longer the field's to take back.
            if (line && !line->property(kWatched).toBool()) {
                line->setProperty(kWatched, true);
                connect(line, &QLineEdit::editingFinished, line,
                        [line] { line->setModified(false); });
            }
            return false;
        }
        auto *key = static_cast<QKeyEvent *>(xEvent);
        const bool undo = key->matches(QKeySequence::Undo);
        const bool redo = key->matches(QKeySequence::Redo) ||
                          key->keyCombination() == QKeyCombination(Qt::CTRL, Qt::Key_Y);
        if (!undo && !redo) return false;
        const bool spinBox = qobject_cast<QAbstractSpinBox *>(widget) ||
                             (line && qobject_cast<QAbstractSpinBox *>(line->parentWidget()));
        if (!spinBox && line && !line->isReadOnly() && line->isModified() &&
            (undo ? line->isUndoAvailable() : line->isRedoAvailable()))
            return false;
        if (!spinBox && !line) return false;
        // Not accepted: the window's shortcut takes the key.
        key->ignore();
        return true;
    }

private:
    static constexpr const char *kWatched = "zzUndoKeysWatched";
    QWidget *m_window;
};

// The title shows "*" while the study differs from what was last saved or
// opened. The marker goes on the shown title only: the window's own title
// stays the text its owner set (the translation and the tests read it).
class ModifiedMarker : public QObject {
public:
    ModifiedMarker(QWidget *xWindow, Workbench &xBench)
        : QObject(xWindow), m_window(xWindow), m_bench(&xBench) {
        xWindow->installEventFilter(this);
        connect(&xBench, &Workbench::modifiedChanged, this, [this] { show(); });
        show();
    }

    void show() {
        QWindow *handle = m_window->windowHandle();
        // The workbench may go before the window (the window's handle is
        // destroyed last).
        if (!handle || !m_bench) return;
        QString title = m_window->windowTitle();
        title.replace(QLatin1String("[*]"), QString());
        if (m_bench->isModified()) title += u'*';
        if (handle->title() != title) handle->setTitle(title);
    }

protected:
    bool eventFilter(QObject *xWatched, QEvent *xEvent) override {
        if (xWatched == m_window &&
            (xEvent->type() == QEvent::WindowTitleChange || xEvent->type() == QEvent::Show ||
             xEvent->type() == QEvent::WinIdChange))
            show();
        return false;
    }

private:
    QWidget *m_window;
    QPointer<Workbench> m_bench;
};

} // namespace

UndoActions addUndoActions(QMenu *xMenu, Workbench &xBench, QWidget *xWindow,
                           TextTranslation xTranslate) {
    UndoActions a;
    a.undo = new QAction(QStringLiteral("Rückgängig"), xWindow);
    a.undo->setObjectName(QStringLiteral("Rueckgaengig1"));
    a.undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    a.redo = new QAction(QStringLiteral("Wiederholen"), xWindow);
    a.redo->setObjectName(QStringLiteral("Wiederholen1"));
    a.redo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    for (QAction *action : {a.undo, a.redo})
        action->setShortcutContext(Qt::WindowShortcut);

    QUndoStack &stack = xBench.undoStack();
    const auto caption = [tx = std::move(xTranslate)](const char *xVerb, bool xCan,
                                                      const QString &xName) {
        const QString verb = tx(QString::fromUtf8(xVerb));
        return xCan ? verb + QStringLiteral(": ") + tx(xName) : verb;
    };
    const auto update = [a, &stack, caption] {
        a.undo->setEnabled(stack.canUndo());
        a.undo->setText(caption("Rückgängig", stack.canUndo(), stack.undoText()));
        a.redo->setEnabled(stack.canRedo());
        a.redo->setText(caption("Wiederholen", stack.canRedo(), stack.redoText()));
    };
    QObject::connect(&stack, &QUndoStack::indexChanged, a.undo, update);
    QObject::connect(&stack, &QUndoStack::cleanChanged, a.undo, update);
    QObject::connect(a.undo, &QAction::triggered, &xBench, [&xBench] { xBench.undo(); });
    QObject::connect(a.redo, &QAction::triggered, &xBench, [&xBench] { xBench.redo(); });
    update();

    QAction *first = xMenu->actions().value(0);
    xMenu->insertAction(first, a.undo);
    xMenu->insertAction(first, a.redo);
    if (first) xMenu->insertSeparator(first);
    // The keys work while the menu bar is hidden or the menu closed.
    xWindow->addAction(a.undo);
    xWindow->addAction(a.redo);
    qApp->installEventFilter(new UndoKeys(xWindow));
    new ModifiedMarker(xWindow, xBench);
    return a;
}
