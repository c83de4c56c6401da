/*
 * Paints and assembles the value-add parts that the pages share. ValueAddDelegate colours a cell
 * by the category of its row's code: it fills code cells with that colour and draws other cells as
 * a percentage bar in it. makeValueAddView() puts the delegate on the code column of a grid view,
 * and makeValueAddSplit() lays out the element slot, the value-add group and an empty cost form
 * side by side in a horizontal splitter; addCostField() then adds rows to that form. The delegate
 * keeps a reference to the look it is given, so that look must outlive the view.
 */
#include "app/value_add_view.h"

#include "common/numbers.h"
#include "study/data_module.h"
#include "study/study_session.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPainter>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// The integer holds red in its lowest byte, green in the next and blue in the third: 0x0000FF is
// red, 0xFF0000 is blue.
QColor colourOf(int xColour) {
    return QColor(xColour & 0xff, (xColour >> 8) & 0xff, (xColour >> 16) & 0xff);
}

} // namespace

ValueAddDelegate::ValueAddDelegate(const ValueAddLook &xLook, int xCodeColumn, QObject *parent)
    : GridCellDelegate(parent), m_look(xLook), m_codeColumn(xCodeColumn) {}

void ValueAddDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const {
    // The colour comes from the row's code, not from the painted cell; a row without a code is
    // looked up as "w".
    const QString code = index.sibling(index.row(), m_codeColumn).data().toString().trimmed();
    const int colour = m_look.colourOfCode(code.isEmpty() ? QStringLiteral("w") : code);
    // A negative colour means the code has no category colour, and the cell is painted the
    // ordinary way.
    if (colour < 0) {
        GridCellDelegate::paint(painter, option, index);
        return;
    }
    // The colour is filled first; the base painting then runs with transparent backgrounds, so it
    // draws only the text over the colour.
    if (index.column() == m_codeColumn) {
        painter->fillRect(option.rect, colourOf(colour));
        QStyleOptionViewItem o = option;
        o.backgroundBrush = Qt::NoBrush;
        o.palette.setColor(QPalette::Base, Qt::transparent);
        o.palette.setColor(QPalette::AlternateBase, Qt::transparent);
        GridCellDelegate::paint(painter, o, index);
        return;
    }
    // A share: a bar of its percent on white, the number over it.
    const double percent = std::clamp(StrToFloatAny(index.data().toString()), 0.0, 100.0);
    // For a 100 px wide cell the inner rectangle is 98 px, so a value of 50 gives a 49 px bar; the
    // value is clamped first, so 150 fills the whole rectangle and -5 none of it.
    const QRect r = option.rect.adjusted(1, 2, -1, -2);
    painter->fillRect(option.rect, Qt::white);
    painter->fillRect(QRect(r.topLeft(), QSize(int(r.width() * percent / 100), r.height())),
                      colourOf(colour));
    painter->setPen(option.palette.color(QPalette::Text));
    painter->drawText(r, Qt::AlignCenter, index.data().toString());
}

ValueAddLook currentValueAddLook(StudySession &xSession) {
    DataModule &data = xSession.dataModule();
    return {ValueAddCategories::forLanguage(data.installation(), data.definitionLines()),
            ValueAddColours(data.parameters())};
}

GridView *makeValueAddView(ValueAddGrid &xGrid, const ValueAddLook &xLook, QWidget *xParent) {
    auto *view = new GridView(xParent);
    view->setObjectName(xGrid.objectName());
    view->setGrid(&xGrid);
    // The delegate is installed for the code column only, so in this view only the code cells are
    // coloured.
    view->setItemDelegateForColumn(ValueAddGrid::kColCode,
                                   new ValueAddDelegate(xLook, ValueAddGrid::kColCode, view));
    // One background for every row, so the category colours are the only shading.
    view->setAlternatingRowColors(false);
    return view;
}

ValueAddSplit makeValueAddSplit(QWidget *xPage, ValueAddGrid &xGrid, const ValueAddLook &xLook,
                                const QString &xCostsTitle, const QString &xCostsName) {
    ValueAddSplit v;
    v.split = new QSplitter(Qt::Horizontal, xPage);
    auto *aa = new QWidget(v.split);
    v.elementSlot = new QVBoxLayout(aa);
    v.elementSlot->setContentsMargins(0, 0, 0, 0);

    // The middle pane of the splitter: the value-add grid in its own group.
    auto *ws = new QGroupBox(QStringLiteral("Wertschöpfung"), v.split);
    auto *wl = new QVBoxLayout(ws);
    wl->setContentsMargins(4, 4, 4, 4);
    v.view = makeValueAddView(xGrid, xLook, ws);
    wl->addWidget(v.view);

    // The third pane: the cost group, its object name given by the caller.
    v.costs = new QGroupBox(xCostsTitle, v.split);
    v.costs->setObjectName(xCostsName);
    v.costForm = new QFormLayout(v.costs);
    // Where the group is narrow, a value goes below its caption rather than
    // shrinking until its digits are cut.
    v.costForm->setRowWrapPolicy(QFormLayout::WrapLongRows);
    return v;
}

QLineEdit *addCostField(const ValueAddSplit &xSplit, const QString &xName, const QString &xCaption,
                        bool xInput) {
    auto *edit = new QLineEdit(xSplit.costs);
    // The minimum width is that of "0000000.00" in the field's font, so ten-character values stay
    // readable.
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0000000.00")));
    edit->setObjectName(xName);
    // With xInput false the field only shows values; with true the user may type into it.
    edit->setReadOnly(!xInput);
    xSplit.costForm->addRow(xCaption, edit);
    return edit;
}
