// The data window's page building blocks; see page_widgets.h.
#include "app/page_widgets.h"

#include "app/form_reflow.h"
#include "app/record_form_binder.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Puts the second of two widgets of a grid row below the first while the
// row is narrower than both need side by side.
class WrapOnResize : public QObject {
public:
    // Parented to the page, the filter lives as long as the page; the minimum width is set at
    // once, before the first layout.
    WrapOnResize(QWidget *xPage, QWidget *xFirst, QWidget *xSecond)
        : QObject(xPage), m_first(xFirst), m_second(xSecond) {
        updateMinimum(xPage);
    }

protected:
    // On each resize the room inside the layout margins is compared with the first widget's size
    // hint, the spacing and the second's minimum hint: page width 500 with margins 4 and 4 gives
    // 492, against 300 + 6 + 200 = 506, so the second wraps below. Returns false so the page still
    // handles every event.
    bool eventFilter(QObject *watched, QEvent *event) override {
        auto *page = static_cast<QWidget *>(watched);
        // A layout request may bring new size hints, so the minimum width is worked out again.
        if (event->type() == QEvent::LayoutRequest) updateMinimum(page);
        if (event->type() != QEvent::Resize) return false;
        auto *grid = qobject_cast<QGridLayout *>(page->layout());
        if (!grid) return false;
        const QMargins m = grid->contentsMargins();
        const int room = page->width() - m.left() - m.right();
        const int need = m_first->sizeHint().width() + grid->horizontalSpacing() +
                         m_second->minimumSizeHint().width();
        const bool wrap = room < need;
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(grid->indexOf(m_second), &row, &column, &rowSpan, &columnSpan);
        // Row 1 means wrapped already; the widget moves only when that differs from what the width
        // needs, spanning both columns when below.
        if (wrap != (row == 1)) {
            grid->removeWidget(m_second);
            grid->addWidget(m_second, wrap ? 1 : 0, wrap ? 0 : 1, 1, wrap ? 2 : 1);
        }
        return false;
    }

private:
    // The page is as narrow as its two parts one below the other, also
    // while they stand side by side: the window can then shrink until they
    // wrap.
    void updateMinimum(QWidget *xPage) {
        // A page without layout counts no margins.
        const QMargins m = xPage->layout() ? xPage->layout()->contentsMargins() : QMargins();
        const int width =
            std::max(m_first->minimumSizeHint().width(), m_second->minimumSizeHint().width()) +
            m.left() + m.right();
        // Set only on a change, so a layout request that leaves the hints as they were changes
        // nothing.
        if (xPage->minimumWidth() != width) xPage->setMinimumWidth(width);
    }

    QWidget *m_first;
    QWidget *m_second;
};

} // namespace

namespace PageWidgets {

QWidget *hBox(QWidget *xParent, const QList<QWidget *> &xWidgets, bool xStretch) {
    auto *box = new QWidget(xParent);
    auto *layout = new QHBoxLayout(box);
    // No margins and a spacing of 4 px between the widgets, which the layout takes into the box.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    for (QWidget *w : xWidgets)
        layout->addWidget(w);
    if (xStretch) layout->addStretch(1);
    return box;
}

QPushButton *button(QWidget *xParent, const QString &xName, const QString &xCaption,
                    const QString &xHint) {
    auto *b = new QPushButton(xCaption, xParent);
    b->setObjectName(xName);
    b->setToolTip(xHint);
    // At least 40 px high and 64 px wide.
    b->setMinimumHeight(40);
    b->setMinimumWidth(64);
    b->setAutoDefault(false);
    return b;
}

QCheckBox *checkBox(QWidget *xParent, const QString &xName, const QString &xCaption,
                    const QString &xHint) {
    auto *c = new QCheckBox(xCaption, xParent);
    c->setObjectName(xName);
    c->setToolTip(xHint);
    return c;
}

QSpinBox *spin(QWidget *xParent, const QString &xName, int xMin, int xMax, const QString &xSuffix,
               const QString &xHint) {
    auto *spin = new QSpinBox(xParent);
    spin->setObjectName(xName);
    spin->setRange(xMin, xMax);
    spin->setSuffix(xSuffix);
    spin->setToolTip(xHint);
    return spin;
}

QWidget *radioPair(QRadioButton *&xFirst, const QString &xFirstName, const QString &xFirstCaption,
                   QRadioButton *&xSecond, const QString &xSecondName,
                   const QString &xSecondCaption, QWidget *xParent) {
    auto *box = new QWidget(xParent);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    xFirst = new QRadioButton(xFirstCaption, box);
    xFirst->setObjectName(xFirstName);
    xSecond = new QRadioButton(xSecondCaption, box);
    xSecond->setObjectName(xSecondName);
    // The group belongs to the box and makes the two buttons exclusive between themselves only,
    // not with other radio buttons of the parent.
    auto *group = new QButtonGroup(box);
    group->addButton(xFirst);
    group->addButton(xSecond);
    layout->addWidget(xFirst);
    layout->addWidget(xSecond);
    return box;
}

QScrollArea *formArea(const DefinitionStore &xStore, const QString &xName, const QString &xTable,
                      QWidget *xParent) {
    auto *area = new QScrollArea(xParent);
    area->setObjectName(xName);
    // The form follows the area's width, which the reflow of its columns relies on.
    area->setWidgetResizable(true);
    // The form is built with 3 columns, the same count the reflow is given.
    QWidget *form = RecordFormBinder::buildForm(xStore, xTable, 3, area);
    area->setWidget(form);
    // Fewer columns where the window is narrow, so that no value is cut.
    ReflowFormInArea(area, form, 3);
    return area;
}

void wrapWhenNarrow(QWidget *xPage, QWidget *xFirst, QWidget *xSecond) {
    // The filter is owned by the page and watches its layout requests and resizes.
    xPage->installEventFilter(new WrapOnResize(xPage, xFirst, xSecond));
}

} // namespace PageWidgets
