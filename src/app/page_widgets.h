// The building blocks the data window's pages share: named buttons, check
// boxes, spin boxes and radio pairs in the window's look, rows of widgets,
// scrolled record forms, and a two-part row that wraps where the window is
// narrow.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QWidget>

class DefinitionStore;
class QCheckBox;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSpinBox;

namespace PageWidgets {

// A page of a page control, named, with its layout.
template <class Layout> QWidget *newPage(QWidget *xParent, const char *xName, Layout *&xLayout) {
    auto *page = new QWidget(xParent);
    page->setObjectName(QLatin1String(xName));
    xLayout = new Layout(page);
    xLayout->setContentsMargins(4, 4, 4, 4);
    xLayout->setSpacing(5);
    return page;
}

// The widgets side by side, stretched at the end unless xStretch is false.
QWidget *hBox(QWidget *xParent, const QList<QWidget *> &xWidgets, bool xStretch = true);
// A recording button: tall enough to hit, never the dialog's default.
QPushButton *button(QWidget *xParent, const QString &xName, const QString &xCaption,
                    const QString &xHint = QString());
QCheckBox *checkBox(QWidget *xParent, const QString &xName, const QString &xCaption,
                    const QString &xHint = QString());
QSpinBox *spin(QWidget *xParent, const QString &xName, int xMin, int xMax, const QString &xSuffix,
               const QString &xHint);
// Two radio buttons one below the other, in a group of their own.
QWidget *radioPair(QRadioButton *&xFirst, const QString &xFirstName, const QString &xFirstCaption,
                   QRadioButton *&xSecond, const QString &xSecondName,
                   const QString &xSecondCaption, QWidget *xParent);
// The record form of xTable in a scroll area named xName.
QScrollArea *formArea(const DefinitionStore &xStore, const QString &xName, const QString &xTable,
                      QWidget *xParent);
// Puts xSecond below xFirst while xPage (a grid layout holding both in row
// 0) is narrower than both need side by side.
void wrapWhenNarrow(QWidget *xPage, QWidget *xFirst, QWidget *xSecond);

} // namespace PageWidgets
