// What the value-add pages share on screen: the cell painter for value-add
// codes (the cell in the category colour) and shares (a bar in the category
// colour on white), the view of the value-add grid, and the look (categories
// and colours) read afresh whenever a page is shown, so a new "FWColor"
// shows at once.
#pragma once

#include "app/grid_view.h"
#include "evaluation/value_add.h"

#include <functional>

class StudySession;

class ValueAddDelegate : public GridCellDelegate {
    Q_OBJECT
public:
    // xCodeColumn: the grid column that holds the code of a row. A cell of
    // that column is filled with the category colour; a cell of another
    // column is drawn as a bar of its number (0 to 100) in that colour.
    ValueAddDelegate(const ValueAddLook &xLook, int xCodeColumn, QObject *parent);
    void setCodeColumn(int xColumn) { m_codeColumn = xColumn; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

private:
    const ValueAddLook &m_look;
    int m_codeColumn;
};

// The categories of the program's language and the colour lists of the
// parameters.
ValueAddLook currentValueAddLook(StudySession &xSession);

// The view of the value-add grid: the code column painted, the grid built
// from the categories when it has none yet.
GridView *makeValueAddView(ValueAddGrid &xGrid, const ValueAddLook &xLook, QWidget *xParent);
