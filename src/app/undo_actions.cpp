#include "app/undo_actions.h"

#include "workbench/workbench.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QUndoStack>
#include <QWidget>

UndoActions addUndoActions(QMenu *xMenu, Workbench &xBench, QWidget *xWindow) {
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
    const auto update = [a, &stack] {
        a.undo->setEnabled(stack.canUndo());
        a.undo->setText(stack.canUndo() ? QStringLiteral("Rückgängig: ") + stack.undoText()
                                        : QStringLiteral("Rückgängig"));
        a.redo->setEnabled(stack.canRedo());
        a.redo->setText(stack.canRedo() ? QStringLiteral("Wiederholen: ") + stack.redoText()
                                        : QStringLiteral("Wiederholen"));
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
    return a;
}
