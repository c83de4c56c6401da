// The view of one StringGrid; see grid_view.h.
#include "widgets/grid_view.h"

#include "common/string_grid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QStyleOptionHeader>

namespace {

// Numbers as the grids store them: an optional sign, digits and, for
// decimals, one separator ("," is taken too; the logic reads either).
const QRegularExpression kInteger(QStringLiteral("-?[0-9]*"));
// Both patterns accept an empty text or a lone "-", so a cell can be cleared while typing; "-12,5"
// passes kDecimal, but "1.2.3" does not, and "1,5" is refused in an Integer column.
const QRegularExpression kDecimal(QStringLiteral("-?[0-9]*([.,][0-9]*)?"));

// A cell counts as a check box whenever the model gives it any check-state value, whatever its
// column's editor kind.
bool isCheckBoxCell(const QModelIndex &xIndex) {
    return xIndex.data(Qt::CheckStateRole).isValid();
}

} // namespace

// --- GridCellDelegate ----------------------------------------------------------------

GridCellDelegate::GridCellDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

// Without an editor-kind function set, every column gets the plain editor.
WorkElements::EditorKind GridCellDelegate::editorKind(int xCol) const {
    return m_kinds ? m_kinds(xCol) : WorkElements::EditorKind::Plain;
}

QWidget *GridCellDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const {
    Q_UNUSED(option);
    // Returning no editor keeps check-box cells out of text editing; their toggling goes through
    // editorEvent instead.
    if (isCheckBoxCell(index)) return nullptr;
    const WorkElements::EditorKind kind = editorKind(index.column());
    if (kind == WorkElements::EditorKind::CheckBox) return nullptr;
    // A text with line breaks keeps them only in a multi-line editor.
    if (kind == WorkElements::EditorKind::Plain &&
        index.data(Qt::EditRole).toString().contains(QLatin1Char('\n'))) {
        auto *memo = new QPlainTextEdit(parent);
        memo->setFrameShape(QFrame::NoFrame);
        return memo;
    }
    // Every other case, Integer and Decimal columns included, uses a frameless line editor; the
    // validator is parented to the editor and is deleted with it.
    auto *edit = new QLineEdit(parent);
    edit->setFrame(false);
    if (kind == WorkElements::EditorKind::Integer)
        edit->setValidator(new QRegularExpressionValidator(kInteger, edit));
    else if (kind == WorkElements::EditorKind::Decimal)
        edit->setValidator(new QRegularExpressionValidator(kDecimal, edit));
    return edit;
}

void GridCellDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const {
    const QString text = index.data(Qt::EditRole).toString();
    if (auto *memo = qobject_cast<QPlainTextEdit *>(editor)) {
        memo->setPlainText(text);
        return;
    }
    if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
        edit->setText(text);
        // Selecting all makes the first key typed replace the old value instead of adding to it.
        edit->selectAll();
    }
}

// Only the two editor types that createEditor makes are read; any other widget writes nothing.
void GridCellDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                    const QModelIndex &index) const {
    QString text;
    if (auto *memo = qobject_cast<QPlainTextEdit *>(editor))
        text = memo->toPlainText();
    else if (auto *edit = qobject_cast<QLineEdit *>(editor))
        text = edit->text();
    else
        return;
    // Leaving an editor unchanged is no edit: the study stays unmodified.
    if (text == index.data(Qt::EditRole).toString()) return;
    // What the cell's owner does with the new text belongs to the same edit.
    const auto commit = [&] {
        // cellCommitted follows only a successful setData; the const_cast is needed because a
        // signal cannot be emitted from this const override.
        if (model->setData(index, text, Qt::EditRole))
            emit const_cast<GridCellDelegate *>(this)->cellCommitted(index);
    };
    // The commit captures locals by reference, so the edit path must run it before it returns;
    // without an edit path it runs at once.
    if (m_editPath)
        m_editPath(commit);
    else
        commit();
}

// The base delegate is never called, so the model's check state is not changed here: it changes
// only if a receiver of checkBoxClicked writes it.
bool GridCellDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                   const QStyleOptionViewItem &option, const QModelIndex &index) {
    Q_UNUSED(model);
    Q_UNUSED(option);
    if (!isCheckBoxCell(index)) return false;
    // In row-selection mode the box is not checkable: the click reaches the
    // view, which may switch the grid to editing.
    if (!(index.flags() & Qt::ItemIsUserCheckable)) return false;
    // A toggle comes only from a left-button release or from Space or Select; presses and other
    // keys return false and go on to the view.
    bool toggle = false;
    if (event->type() == QEvent::MouseButtonRelease) {
        toggle = static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
    } else if (event->type() == QEvent::MouseButtonDblClick) {
        return true; // the second click of a double click is no second toggle
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        toggle = key == Qt::Key_Space || key == Qt::Key_Select;
    }
    if (!toggle) return false;
    // Anything but Qt::Checked, a partial state too, counts as unchecked, so the signal then asks
    // for checked.
    const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    // What the owner makes of the click is one edit, like a typed cell.
    const auto toggled = [&] { emit checkBoxClicked(index, !checked); };
    if (m_editPath)
        m_editPath(toggled);
    else
        toggled();
    return true;
}

// --- GridView ----------------------------------------------------------------------------

GridView::GridView(QWidget *parent) : QTableView(parent), m_delegate(new GridCellDelegate(this)) {
    setItemDelegate(m_delegate);
    // Editing starts on a double click, the platform edit key, any typed key, or a click on the
    // already selected cell; Tab moves between cells instead of leaving the grid.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setAlternatingRowColors(true);
    setWordWrap(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setTabKeyNavigation(true);

    // One height for every row: the header never measures 100 000 rows.
    QHeaderView *rows = verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setMinimumSectionSize(8);
    rows->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
    rows->setHighlightSections(true);
    QHeaderView *titles = horizontalHeader();
    titles->setSectionResizeMode(QHeaderView::Interactive);
    titles->setMinimumSectionSize(4);
    titles->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    titles->setHighlightSections(false);
    titles->setSectionsClickable(true);

    // A click on a row number is passed on as a click in column 0 of that grid row; a section that
    // maps to grid row 0 or less is not reported.
    connect(rows, &QHeaderView::sectionClicked, this, [this](int section) {
        if (!m_grid) return;
        const int row = m_grid->gridRow(m_grid->index(section, 0));
        if (row > 0) emit fixedCellClicked(0, row);
    });
    // A click on a column title is reported as row 0, with the section as the column.
    connect(titles, &QHeaderView::sectionClicked, this,
            [this](int section) { emit fixedCellClicked(section, 0); });
    // Cell clicks, toggles and commits are translated from model indexes to grid rows before they
    // leave the view, and are dropped while no grid is set.
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        if (m_grid && index.isValid()) emit cellClicked(m_grid->gridRow(index), index.column());
    });
    connect(m_delegate, &GridCellDelegate::checkBoxClicked, this,
            [this](const QModelIndex &index, bool checked) {
                if (m_grid) emit checkBoxToggled(m_grid->gridRow(index), index.column(), checked);
            });
    connect(m_delegate, &GridCellDelegate::cellCommitted, this, [this](const QModelIndex &index) {
        if (m_grid) emit cellEdited(m_grid->gridRow(index), index.column());
    });

    // The corner shows the title of column 0 (the markers of the measured
    // values live there) and is a fixed cell, not "select all".
    if (auto *corner = findChild<QAbstractButton *>()) corner->installEventFilter(this);
}

void GridView::setGrid(StringGrid *xGrid) {
    // The previous grid's connections are cut first so it no longer drives this view; a null grid
    // only detaches the model.
    for (const QMetaObject::Connection &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_grid = xGrid;
    setModel(xGrid);
    if (!xGrid) return;

    const QFontMetrics metrics(font());
    // The grid measures texts with the view's font as it is now: width by horizontal advance,
    // height always one line of that font; a later font change is not passed on.
    xGrid->setTextMeasure({[metrics](const QString &s) { return metrics.horizontalAdvance(s); },
                           [metrics](const QString &) { return metrics.height(); }});
    m_connections
        << connect(xGrid, &StringGrid::columnWidthsChanged, this, &GridView::applyColumns)
        << connect(xGrid, &StringGrid::rowSelectChanged, this, &GridView::applyRowSelect)
        << connect(xGrid, &StringGrid::defaultRowHeightChanged, this, &GridView::applyRowHeight)
        << connect(xGrid, &StringGrid::currentCellChanged, this, &GridView::followCurrentCell)
        << connect(xGrid, &QAbstractItemModel::modelReset, this, &GridView::applyModelState)
        << connect(xGrid, &QAbstractItemModel::columnsInserted, this, &GridView::applyColumns)
        << connect(xGrid, &QAbstractItemModel::headerDataChanged, this, [this](Qt::Orientation o) {
               if (o == Qt::Horizontal) updateCorner();
           });
    // Brings columns, row mode, row height, current cell and corner in line with the grid's
    // present state without waiting for any of its signals.
    applyModelState();
}

void GridView::setEditorKinds(GridCellDelegate::EditorKinds xKinds) {
    m_delegate->setEditorKinds(std::move(xKinds));
}

QModelIndex GridView::indexOf(int xRow, int xCol) const {
    return m_grid ? m_grid->modelIndex(xRow, xCol) : QModelIndex();
}

void GridView::applyModelState() {
    if (!m_grid) return;
    applyColumns();
    applyRowSelect(m_grid->rowSelect());
    applyRowHeight(m_grid->defaultRowHeight());
    followCurrentCell(m_grid->currentRow(), m_grid->currentColumn());
    updateCorner();
}

void GridView::applyColumns() {
    if (!m_grid) return;
    QHeaderView *titles = horizontalHeader();
    const int cols = m_grid->gridColumnCount();
    // Column widths come from the grid, and a width of 0 hides the column. With widths {30, 0,
    // 80}, column 1 is hidden, column 2 is 80 pixels wide and the row-number header is 30 pixels.
    for (int c = 1; c < cols; ++c) {
        const int width = m_grid->columnWidth(c);
        setColumnHidden(c, width == 0);
        if (width > 0) titles->resizeSection(c, width);
    }
    // Column 0 is shown as the vertical header.
    if (cols > 0) setColumnHidden(0, true);
    // Column 0 never shows as a table column; its width decides whether the vertical header is
    // visible and sets its least width.
    const int numberWidth = m_grid->columnWidth(0);
    verticalHeader()->setVisible(numberWidth > 0);
    verticalHeader()->setMinimumWidth(numberWidth);
}

void GridView::applyRowSelect(bool xOn) {
    setSelectionBehavior(xOn ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    if (xOn && state() == QAbstractItemView::EditingState) {
        // An open editor would still write into a row-selection grid.
        if (QWidget *editor = indexWidget(currentIndex())) {
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }
    // Re-selecting the current cell makes the selection take its new row or cell form at once.
    if (m_grid) followCurrentCell(m_grid->currentRow(), m_grid->currentColumn());
    viewport()->update();
}

void GridView::applyRowHeight(int xHeight) {
    if (xHeight > 0) verticalHeader()->setDefaultSectionSize(xHeight);
}

void GridView::followCurrentCell(int xRow, int xCol) {
    // m_syncing breaks the loop with currentChanged: a selection set here is not written back into
    // the grid and emits no cellSelected.
    if (!m_grid || m_syncing) return;
    int col = xCol;
    // Column 0 and hidden columns cannot hold the current index, so the first visible column from
    // 1 is taken; e.g. column 0 with column 1 hidden gives column 2. With no visible column it
    // falls back to column 0.
    if (col < 1 || isColumnHidden(col)) {
        col = -1;
        for (int c = 1; c < m_grid->gridColumnCount() && col < 0; ++c)
            if (!isColumnHidden(c)) col = c;
    }
    const QModelIndex index = m_grid->modelIndex(xRow, std::max(col, 0));
    if (!index.isValid() || !selectionModel()) return;
    m_syncing = true;
    QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::ClearAndSelect;
    if (m_grid->rowSelect()) flags |= QItemSelectionModel::Rows;
    selectionModel()->setCurrentIndex(index, flags);
    scrollTo(index);
    m_syncing = false;
}

void GridView::currentChanged(const QModelIndex &current, const QModelIndex &previous) {
    QTableView::currentChanged(current, previous);
    // Only changes made in the view, not those coming from followCurrentCell, are written into the
    // grid and reported as cellSelected; m_syncing also keeps any currentCellChanged the grid
    // emits meanwhile from moving the selection again.
    if (!m_grid || m_syncing || !current.isValid()) return;
    const int row = m_grid->gridRow(current);
    const int col = current.column();
    m_syncing = true;
    m_grid->setCurrentCell(row, col);
    m_syncing = false;
    emit cellSelected(row, col);
}

void GridView::updateCorner() {
    if (auto *corner = findChild<QAbstractButton *>()) corner->update();
}

void GridView::keyPressEvent(QKeyEvent *event) {
    // Enter in a cell editor commits the text (the delegate has done so)
    // and ends there: it must not travel on to the window as a command,
    // such as recording a measuring point.
    if (state() == QAbstractItemView::EditingState &&
        (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        event->accept();
        return;
    }
    // Outside editing, the key handler gets the key first; only keys it reports as used are
    // consumed, and the rest reach the normal table navigation.
    if (state() != QAbstractItemView::EditingState && keyHandler && keyHandler(event->key())) {
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void GridView::mouseDoubleClickEvent(QMouseEvent *event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    // A double click the handler takes stops here; otherwise the default applies, which opens the
    // editor through the DoubleClicked trigger.
    if (m_grid && index.isValid() && doubleClickHandler &&
        doubleClickHandler(m_grid->gridRow(index), index.column())) {
        event->accept();
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

void GridView::showEvent(QShowEvent *event) {
    QTableView::showEvent(event);
    // A current row set while the view was hidden was scrolled to with the
    // size the view had then; the final size is known once the layout ran.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (currentIndex().isValid()) scrollTo(currentIndex());
        },
        Qt::QueuedConnection);
}

void GridView::focusInEvent(QFocusEvent *event) {
    QTableView::focusInEvent(event);
    // m_focusInside makes entered and left come in pairs, so focus coming back from the grid's own
    // cell editor does not report a second entry.
    if (m_focusInside) return;
    m_focusInside = true;
    emit entered();
}

void GridView::focusOutEvent(QFocusEvent *event) {
    QTableView::focusOutEvent(event);
    // A menu or another window takes the focus only for a moment, and an
    // open cell editor is still this grid.
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason) return;
    const QWidget *now = QApplication::focusWidget();
    if (now && isAncestorOf(now)) return;
    if (!m_focusInside) return;
    m_focusInside = false;
    emit left();
}

bool GridView::eventFilter(QObject *watched, QEvent *event) {
    auto *corner = qobject_cast<QAbstractButton *>(watched);
    // Only the corner button is handled here, and only while a grid is set; everything else takes
    // the default path.
    if (!corner || !m_grid) return QTableView::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Paint: {
        // The corner is drawn as a single header section with the text of grid cell (0, 0) in
        // place of the button's own look.
        QStyleOptionHeader option;
        option.initFrom(corner);
        option.rect = corner->rect();
        option.position = QStyleOptionHeader::OnlyOneSection;
        option.text = m_grid->cell(0, 0);
        option.textAlignment = Qt::AlignCenter;
        QPainter painter(corner);
        style()->drawControl(QStyle::CE_Header, &option, &painter, corner);
        return true;
    }
    // Presses and double clicks are swallowed so the button's own select-all never runs; only the
    // release is reported, as a click on fixed cell (0, 0).
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        return true;
    case QEvent::MouseButtonRelease:
        emit fixedCellClicked(0, 0);
        return true;
    default:
        return QTableView::eventFilter(watched, event);
    }
}
