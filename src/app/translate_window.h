// Translation of a window's texts into the program language: the window
// title, labels, buttons, list and combo items, group and page captions,
// menu items and hints, each through the translation rules for one text.
// Windows call it every time they are shown.
#pragma once

class QWidget;
class Translator;

// Nothing happens while no translation is loaded and no texts are collected.
void TranslateWindow(QWidget *xForm, Translator &xTranslator);
