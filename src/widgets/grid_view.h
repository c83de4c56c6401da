// The view of one StringGrid: a QTableView that follows the grid's widths
// (0 hides a column), its current cell, its editing or row-selection mode and
// its row height, shows the number column as the vertical header (so it stays
// in place when the view scrolls sideways) and the title of column 0 in the
// corner, and hands the events the data window reacts to (keys, clicks on
// cells and fixed cells, double clicks, ticked check boxes, edited cells) to
// its owner. Cell editors follow the column's type: integer and decimal
// fields only take numbers. Rows have one height and no widgets of their
// own, so 100 000 rows scroll as fast as ten.
#pragma once

#include "common/string_grid.h"
#include "study/work_elements.h"

#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>

#include <functional>


// The cell editors and check boxes of a GridView.
class GridCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using EditorKinds = std::function<WorkElements::EditorKind(int xCol)>;

    explicit GridCellDelegate(QObject *parent = nullptr);
    void setEditorKinds(EditorKinds xKinds) { m_kinds = std::move(xKinds); }
    // The edit path a committed cell goes through (undoable as one edit);
    // without one the cell is written directly.
    using EditPath = std::function<void(const std::function<void()> &xChange)>;
    void setEditPath(EditPath xPath) { m_editPath = std::move(xPath); }
    WorkElements::EditorKind editorKind(int xCol) const;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;

signals:
    // A check box was clicked (or toggled by the space key): the owner
    // decides what the cell becomes.
    void checkBoxClicked(const QModelIndex &index, bool checked);
    // The editor wrote a changed text into the cell.
    void cellCommitted(const QModelIndex &index);

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    EditorKinds m_kinds;
    EditPath m_editPath;
};

class GridView : public QTableView {
    Q_OBJECT
public:
    explicit GridView(QWidget *parent = nullptr);

    // Shows xGrid (not owned; nullptr shows nothing). The grid's text measure
    // is set to the view's font so that widths computed by the logic fit.
    void setGrid(StringGrid *xGrid);
    StringGrid *grid() const { return m_grid; }
    GridCellDelegate *cellDelegate() const { return m_delegate; }
    void setEditorKinds(GridCellDelegate::EditorKinds xKinds);

    // Handlers the owner installs; each returns true when it used the event.
    // A key pressed while no editor is open (a Qt::Key).
    std::function<bool(int xKey)> keyHandler;
    // A double click on a data cell (grid coordinates), before any editor.
    std::function<bool(int xRow, int xCol)> doubleClickHandler;

    // The model index of a grid cell, and the grid row of a view row.
    QModelIndex indexOf(int xRow, int xCol) const;

signals:
    // The user moved the current cell (grid coordinates).
    void cellSelected(int row, int col);
    // A click on a data cell (grid coordinates).
    void cellClicked(int row, int col);
    // A click on a fixed cell: column 0 of a row (the vertical header),
    // the title row (row 0) of a column, or the corner (0, 0).
    void fixedCellClicked(int col, int row);
    void checkBoxToggled(int row, int col, bool checked);
    // A cell was changed by its editor.
    void cellEdited(int row, int col);
    // The view got / lost the keyboard focus (a popup menu does not count:
    // the menu commands act on the grid that had the focus).
    void entered();
    void left();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyColumns();
    void applyRowSelect(bool xOn);
    void applyRowHeight(int xHeight);
    void followCurrentCell(int xRow, int xCol);
    void applyModelState();
    void updateCorner();

    QPointer<StringGrid> m_grid;
    GridCellDelegate *m_delegate;
    bool m_syncing = false;
    bool m_focusInside = false;
    QList<QMetaObject::Connection> m_connections;
};
