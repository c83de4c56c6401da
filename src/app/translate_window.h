// Translation of a window's texts into the program language: the window
// title, labels, buttons, list and combo items, group and page captions,
// menu items and hints, each through the translation rules for one text.
// Windows call it every time they are shown.
#pragma once

class QObject;
class QWidget;
class Translator;

// Nothing happens while no translation is loaded and no texts are collected.
void TranslateWindow(QWidget *xForm, Translator &xTranslator);

// The settings dialog, the text editor, the time-stamp dialog and the
// description dialog are built where they are needed, without the
// translator: from now on (as long as xOwner lives) each of them is
// translated every time it is shown, known by its form name.
void TranslateDialogsWhenShown(QObject *xOwner, Translator &xTranslator);
