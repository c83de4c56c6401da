// What the value-add pages share on screen: the cell painter for value-add
// codes (the cell in the category colour) and shares (a bar in the category
// colour on white), the view of the value-add grid, and the look (categories
// and colours) read afresh whenever a page is shown, so a new "FWColor"
// shows at once.
#pragma once

#include "widgets/grid_view.h"
#include "evaluation/value_add.h"

#include <functional>

class QFormLayout;
class QGroupBox;
class QLineEdit;
class QSplitter;
class QVBoxLayout;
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

// The row both value-add pages show: the slot where the work elements sit
// while the page is shown, the value-add grid in its group, and the page's
// group of cost fields (a field goes below its caption where the group is
// narrow), side by side in a splitter.
struct ValueAddSplit {
    QSplitter *split = nullptr;
    QVBoxLayout *elementSlot = nullptr;
    GridView *view = nullptr;
    QGroupBox *costs = nullptr;
    QFormLayout *costForm = nullptr;
};
ValueAddSplit makeValueAddSplit(QWidget *xPage, ValueAddGrid &xGrid, const ValueAddLook &xLook,
                                const QString &xCostsTitle, const QString &xCostsName);
// A field of the cost group, wide enough for "0000000.00".
QLineEdit *addCostField(const ValueAddSplit &xSplit, const QString &xName, const QString &xCaption,
                        bool xInput);
