/*
 * Lets a form's QGridLayout of caption/field pairs switch between 1 and a maximum number of column
 * pairs as its scroll area's width changes. FormReflow is parented to the area and filters resize
 * and show events of the area and layout requests of the form. On each, reflow reads the pairs in
 * column-then-row order and picks the most columns whose minimum width fits the room. It then
 * re-places the pairs column by column with fresh stretches, doing nothing when the count has not
 * changed.
 */
#include "app/form_reflow.h"

#include <QEvent>
#include <QGridLayout>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <vector>

namespace {

class FormReflow : public QObject {
public:
    FormReflow(QScrollArea *xArea, QWidget *xForm, int xMaxColumns)
        : QObject(xArea), m_area(xArea), m_form(xForm), m_max(std::max(1, xMaxColumns)),
          m_columns(m_max) {
        xArea->installEventFilter(this);
        // The captions come with the study (and its language).
        xForm->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        const bool area =
            watched == m_area && (event->type() == QEvent::Resize || event->type() == QEvent::Show);
        // The form posts LayoutRequest when its contents change size, for example when captions
        // change, so widths are measured again.
        const bool form = watched == m_form && event->type() == QEvent::LayoutRequest;
        if (area || form) reflow();
        // Returning false means the filter only observes: the area and form still get every event.
        return false;
    }

private:
    // The pairs of caption and field in their order.
    std::vector<std::pair<QWidget *, QWidget *>> pairs(QGridLayout *xGrid) const {
        struct Placed {
            int column, row;
            QWidget *label, *field;
        };
        std::vector<Placed> placed;
        for (int i = 0; i < xGrid->count(); ++i) {
            int row = 0, col = 0, rowSpan = 0, colSpan = 0;
            xGrid->getItemPosition(i, &row, &col, &rowSpan, &colSpan);
            QWidget *w = xGrid->itemAt(i)->widget();
            // Captions stand in even grid columns, and each field is whatever stands in the next
            // column of the same row; it may be nullptr.
            if (!w || col % 2 != 0) continue;
            QLayoutItem *field = xGrid->itemAtPosition(row, col + 1);
            placed.push_back({col, row, w, field ? field->widget() : nullptr});
        }
        // Sorting by column, then row, gives reading order down each column; reflow keeps this
        // order when it re-places the pairs.
        std::sort(placed.begin(), placed.end(), [](const Placed &a, const Placed &b) {
            return a.column != b.column ? a.column < b.column : a.row < b.row;
        });
        std::vector<std::pair<QWidget *, QWidget *>> out;
        for (const Placed &p : placed)
            out.emplace_back(p.label, p.field);
        return out;
    }

    // The smallest width of the form in xColumns columns.
    int widthFor(const std::vector<std::pair<QWidget *, QWidget *>> &xPairs, int xColumns,
                 const QGridLayout *xGrid) const {
        // Ceiling division: 7 pairs in 3 columns gives (7+2)/3 = 3 pairs per column, so the last
        // column holds only 1.
        const int perColumn = int((xPairs.size() + size_t(xColumns) - 1) / size_t(xColumns));
        int width = 0;
        for (int c = 0; c < xColumns; ++c) {
            int label = 0, field = 0;
            for (int r = 0; r < perColumn; ++r) {
                const size_t i = size_t(c * perColumn + r);
                if (i >= xPairs.size()) break;
                label = std::max(label, xPairs[i].first->minimumSizeHint().width());
                if (xPairs[i].second)
                    field = std::max(field, std::max(xPairs[i].second->minimumSizeHint().width(),
                                                     xPairs[i].second->minimumWidth()));
            }
            // Each column pair is as wide as its widest caption plus its widest field, where a
            // field counts the larger of its hint and its set minimum, plus two spacings.
            width += label + field + 2 * xGrid->horizontalSpacing();
        }
        const QMargins m = xGrid->contentsMargins();
        return width + m.left() + m.right();
    }

    void reflow() {
        auto *grid = m_form ? qobject_cast<QGridLayout *>(m_form->layout()) : nullptr;
        if (!grid || !m_area->widget()) return;
        const auto all = pairs(grid);
        if (all.empty()) return;
        // What stands beside the form in the area (the picture panel).
        const int beside = std::max(0, m_area->widget()->minimumSizeHint().width() -
                                           m_form->minimumSizeHint().width());
        // The vertical scroll bar's width is always reserved, whether or not it shows, so its
        // appearing cannot push the form over the edge.
        const int room = m_area->width() - 2 * m_area->frameWidth() -
                         m_area->verticalScrollBar()->sizeHint().width() - beside;
        int columns = m_max;
        // Columns drop one at a time until the form fits; one column is kept even when it is still
        // too wide.
        while (columns > 1 && widthFor(all, columns, grid) > room)
            --columns;
        // Re-placing widgets makes the form request layout again; this check ends that second pass
        // without changing anything.
        if (columns == m_columns) return;
        m_columns = columns;
        const int perColumn = int((all.size() + size_t(columns) - 1) / size_t(columns));
        // All widgets leave the grid before any is re-added, so no pair lands in a cell still held
        // by another.
        for (const auto &[label, field] : all) {
            grid->removeWidget(label);
            if (field) grid->removeWidget(field);
        }
        // Stretches from the previous arrangement are cleared across the grid's full old size,
        // which may be larger than the new one.
        for (int c = 0; c < grid->columnCount(); ++c)
            grid->setColumnStretch(c, 0);
        for (int r = 0; r < grid->rowCount(); ++r)
            grid->setRowStretch(r, 0);
        for (size_t i = 0; i < all.size(); ++i) {
            // Pairs run down one column pair before the next: with 3 per column, pair 4 goes to
            // row 1 of grid columns 2 and 3.
            const int row = int(i) % perColumn;
            const int col = 2 * (int(i) / perColumn);
            grid->addWidget(all[i].first, row, col, Qt::AlignLeft | Qt::AlignVCenter);
            if (all[i].second) grid->addWidget(all[i].second, row, col + 1);
        }
        // Only field columns stretch, and the empty row below the last one takes the spare height
        // so the rows stay at the top.
        for (int c = 0; c < columns; ++c)
            grid->setColumnStretch(2 * c + 1, 1);
        grid->setRowStretch(perColumn, 1);
    }

    QScrollArea *m_area;
    // QPointer turns m_form to null if the form is deleted before the area, and reflow then
    // returns at once.
    QPointer<QWidget> m_form;
    int m_max;
    int m_columns;
};

} // namespace

void ReflowFormInArea(QScrollArea *xArea, QWidget *xForm, int xMaxColumns) {
    new FormReflow(xArea, xForm, xMaxColumns);
}
