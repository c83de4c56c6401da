/*
 * Builds one checkable menu item per caption and reports a choice by index through Click, which
 * records PopIndex and emits OnClick. ChooseFromList runs such a popup modally at the mouse and
 * reads PopIndex afterwards.
 */
#include "widgets/simple_popup.h"

#include <QApplication>
#include <QCursor>

TSimplePopup::TSimplePopup(QWidget *parent) : QMenu(parent) {
    // Captions are data (unit names, rates): "&" must not become an accelerator.
    setObjectName(QStringLiteral("SimplePopup"));
}

void TSimplePopup::setCaptions(const QStringList &xCaptions) {
    FCaptions = xCaptions;
    clear();
    m_items.clear();
    for (int i = 0; i < FCaptions.size(); ++i) {
        QString caption = FCaptions.at(i);
        // A caption such as "R&D" shows its ampersand instead of underlining the next letter.
        caption.replace(u'&', QLatin1String("&&"));
        QAction *item = addAction(caption);
        item->setObjectName(QStringLiteral("MI_%1").arg(i));
        item->setCheckable(true);
        connect(item, &QAction::triggered, this, [this, item] {
            // The index is looked up when the item is triggered, so it is the item's place in
            // m_items.
            const int index = int(m_items.indexOf(item));
            if (index >= 0) Click(index);
        });
        m_items << item;
    }
}

QAction *TSimplePopup::item(int xIndex) const {
    return xIndex >= 0 && xIndex < m_items.size() ? m_items.at(xIndex) : nullptr;
}

void TSimplePopup::Click(int Index) {
    PopIndex = Index;
    emit OnClick(this, Index);
}

int ChooseFromList(const QStringList &xList, QString &xText, QWidget *xParent) {
    TSimplePopup popup(xParent);
    popup.setCaptions(xList);
    popup.PopIndex = -1;
    for (int i = 0; i < xList.size(); ++i) {
        if (xList.at(i).compare(xText, Qt::CaseInsensitive) == 0) {
            popup.item(i)->setChecked(true);
            popup.setActiveAction(popup.item(i));
            break;
        }
    }
    popup.exec(QCursor::pos());
    QApplication::processEvents();
    const int chosen = popup.PopIndex;
    // PopIndex stays at -1 when the menu is dismissed, and that empties xText.
    xText = chosen >= 0 ? xList.at(chosen) : QString();
    return chosen;
}
