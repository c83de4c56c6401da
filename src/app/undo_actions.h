// "Rückgängig" and "Wiederholen" for a window: two actions at the top of its
// "Bearbeiten" menu, named after the edit they take back or do again and
// disabled when there is none, with Ctrl+Z and Ctrl+Shift+Z / Ctrl+Y in the
// whole window. A text field that has the keys (a cell being typed into)
// keeps its own text undo: Qt gives it the key first.
#pragma once

#include <QString>

#include <functional>

class QAction;
class QMenu;
class QWidget;
class Workbench;

struct UndoActions {
    QAction *undo = nullptr;
    QAction *redo = nullptr;
};

// xTranslate puts a German text into the window's language; the captions
// are put together whenever the stack changes, so "Rückgängig" and the
// edit's name are translated each on its own.
using TextTranslation = std::function<QString(const QString &)>;
UndoActions addUndoActions(QMenu *xMenu, Workbench &xBench, QWidget *xWindow,
                           TextTranslation xTranslate);
