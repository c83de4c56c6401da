// The choice popup: a menu built from a list of captions, shown at the mouse,
// with the current value ticked. Time unit, rate, volume, language and the
// like are chosen this way; dismissing it changes nothing.
#pragma once

#include <QMenu>
#include <QStringList>

class TSimplePopup : public QMenu {
    Q_OBJECT
    Q_PROPERTY(QStringList Captions READ Captions WRITE setCaptions)
public:
    explicit TSimplePopup(QWidget *parent = nullptr);

    // One item per line, named "MI_" + its index, in the order given.
    QStringList Captions() const { return FCaptions; }
    void setCaptions(const QStringList &xCaptions);
    // The item of a caption index (nullptr outside the list).
    QAction *item(int xIndex) const;

    // The index chosen last; -1 when none.
    int PopIndex = -1;
    // Chooses entry Index as a click on its item would.
    void Click(int Index);

signals:
    void OnClick(QObject *Sender, int Index);

private:
    QStringList FCaptions;
    QList<QAction *> m_items;
};

// Shows xList at the mouse position with the first line equal to xText
// (ignoring case) ticked. xText becomes the chosen line, or the empty text
// when the popup was closed without a choice. Returns the chosen index or -1.
int ChooseFromList(const QStringList &xList, QString &xText, QWidget *xParent = nullptr);
