// The single-record view; see record_view.h.
#include "app/record_view.h"

#include "app/data_window.h"
#include "app/record_form_binder.h"
#include "app/translate_window.h"
#include "common/installation.h"
#include "common/messages.h"
#include "common/numbers.h"
#include "common/program_parameters.h"
#include "common/string_grid.h"
#include "dialogs/form_position.h"
#include "study/data_module.h"
#include "study/definition_store.h"
#include "study/study_session.h"
#include "study/work_elements.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

// Object name of the dialog and the key under which restorePosition and storePosition keep its
// geometry in the program parameters.
const char *const TZEMKVIEF::kFormName = "ZEMKVIEF";

namespace {

// Gap at every edge of the generated canvas; fit also keeps this much free at the right of each
// control.
constexpr int kMargin = 8;
// The standard sizes of a memo and a picture.
constexpr int kMemoHeight = 89;
// Pictures get a fixed square of this many pixels, and their pixmap is stretched into it because
// of setScaledContents.
constexpr int kPictureSize = 105;

QString typeCodes(const char *xCodes) {
    return QLatin1String(xCodes);
}

// TYP occurs within the text of codes (an empty TYP occurs nowhere).
bool typIn(const QString &xTyp, const char *xCodes) {
    // A TYP is matched as a substring of the code text and case-sensitively, so "S" is found in
    // "IS" but "s" is not. A multi-character TYP also matches where it occurs as a run, for
    // example "aI" within "AaISnNCDdTHV".
    return !xTyp.isEmpty() && typeCodes(xCodes).contains(xTyp);
}

} // namespace

// --- The dialog ------------------------------------------------------------------------------

TZEMKVIEF::TZEMKVIEF(StudySession &xSession, QWidget *parent) : QDialog(parent), m_s(xSession) {
    setObjectName(QLatin1String(kFormName));
    setWindowTitle(QStringLiteral("Einzeldatensatzsicht"));
    const ProgramParameters &par = m_s.parameters();
    // An out-of-range stored value is pulled to the nearest layout, for example 7 becomes
    // LabelLeftRight (3) and -2 becomes SideBySide (0).
    m_layout = std::clamp(par.intValue(QStringLiteral("RecView"), 0), 0, 3);
    const QString fontText = par.value(QStringLiteral("RecFont"));
    // The dialog's font is replaced only when "RecFont" holds text, and every generated control
    // inherits it.
    if (!fontText.isEmpty()) {
        setFont(FontOfText(fontText, font()));
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("ScrollBox1"));
    // The canvas keeps the size Generate gives it, so scroll bars appear as soon as the laid-out
    // fields exceed the viewport.
    m_scroll->setWidgetResizable(false);
    m_scroll->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_scroll, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        // The menu is rebuilt for every request, so its check marks always reflect the current
        // m_layout.
        QMenu menu(this);
        // The group makes the four layout entries exclusive, and it is destroyed together with the
        // menu when this lambda returns.
        auto *group = new QActionGroup(&menu);
        auto tx = [this](const char *xText) {
            const QString text = QString::fromUtf8(xText);
            return m_translator ? m_translator->translate(text) : text;
        };
        // Each entry is checked when it is the current layout, and choosing it goes through
        // piItemClick, which stores the choice and rebuilds the form.
        auto item = [&](QMenu *xMenu, const char *xCaption, int xKind) {
            QAction *a = xMenu->addAction(tx(xCaption));
            a->setCheckable(true);
            a->setChecked(m_layout == xKind);
            group->addAction(a);
            connect(a, &QAction::triggered, this, [this, xKind] { piItemClick(xKind); });
        };
        item(&menu, "Felder nebeneinander", SideBySide);
        QMenu *below = menu.addMenu(tx("Felder untereinander"));
        below->menuAction()->setCheckable(true);
        // The submenu's own entry shows checked whenever one of the three "below" layouts (1 to 3)
        // is active.
        below->menuAction()->setChecked(m_layout != SideBySide);
        item(below, "Beschriftung oben", LabelAbove);
        item(below, "Beschriftung links (linksbündig)", LabelLeft);
        item(below, "Beschriftung links (rechtsbündig)", LabelLeftRight);
        menu.exec(m_scroll->mapToGlobal(p));
    });
    layout->addWidget(m_scroll, 1);

    auto *buttons = new QHBoxLayout;
    auto tool = [this](const char *xName, Qt::ArrowType xArrow, const QString &xHint, int xStep) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(xName));
        b->setArrowType(xArrow);
        b->setToolTip(xHint);
        // The arrow buttons do not move the record themselves; RecordViewer::EinzelSatz connects
        // stepRequested to RecSatz, which first stores the record and then loads the next one.
        connect(b, &QToolButton::clicked, this, [this, xStep] { emit stepRequested(xStep); });
        return b;
    };
    buttons->addWidget(
        tool("SpeedButton1", Qt::LeftArrow, QStringLiteral("Vorheriger Datensatz"), -1));
    buttons->addWidget(
        tool("SpeedButton2", Qt::RightArrow, QStringLiteral("Nächster Datensatz"), 1));
    buttons->addStretch(1);
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("btOK"));
    // With autoDefault off, neither button becomes the dialog's default when it receives the
    // focus.
    ok->setAutoDefault(false);
    auto *cancel = new QPushButton(QStringLiteral("Abbruch"), this);
    cancel->setObjectName(QStringLiteral("btAbbruch"));
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("StatusBar1"));
    m_status->setFrameShape(QFrame::StyledPanel);
    layout->addWidget(m_status);

    resize(520, 420);
    // Runs after resize, so a stored position and size override the default 520 by 420.
    restorePosition();
}

TZEMKVIEF::~TZEMKVIEF() = default;

void TZEMKVIEF::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // The texts are translated again on every show, so a change of program language since the last
    // opening is picked up.
    if (m_translator) TranslateWindow(this, *m_translator);
}

void TZEMKVIEF::TabCreate(const QString &TabName) {
    // m_label is the prefix cedEnter puts before a field's help text; for table T with long name L
    // it reads "(T) L <- ".
    m_table = TabName;
    const DefinitionStore &store = m_s.store();
    // The table as the definition names it, and its long name.
    m_label = u'(' + TabName + QLatin1String(") ") + m_s.tableDisplayName(TabName) +
              QLatin1String(" <- ");
    m_fields.clear();
    const int table = store.tableNumber(TabName);
    // Attributes are read by table number and field position, so field i of this list is field i
    // of the definition.
    const QStringList names = store.fieldList(TabName);
    for (int i = 0; i < names.size(); ++i) {
        Field f;
        f.name = names.at(i);
        // TYP is trimmed so that a padded code such as "I " still matches the type tests in
        // Generate and cedKeyPress.
        f.typ = store.attribute(table, i, QStringLiteral("TYP")).trimmed();
        f.label = store.attribute(table, i, QStringLiteral("DisplayLabel"));
        if (f.label.isEmpty()) f.label = f.name;
        f.help = store.attribute(table, i, QStringLiteral("BESCHR"));
        // The definition's display width, read as a number, sets the width of a one-line edit box
        // in Generate.
        f.displayWidth = StrToIntLead(store.attribute(table, i, QStringLiteral("DisplayWidth")));
        // A performance rating marks a filled-in one by its sign, a time in
        // milliseconds a marked measuring point.
        f.negative = f.name.compare(QLatin1String("LG"), Qt::CaseInsensitive) == 0 ||
                     f.name.startsWith(QLatin1String("M_"), Qt::CaseInsensitive);
        // m_fields keeps the definition's field order, so field i matches entry i of m_record and
        // column i+1 of a grid row.
        m_fields << f;
    }
    // m_generated is true only once Generate has built controls for the current fields; until then
    // rebuildKeepingValues does nothing.
    m_generated = false;
    Generate();
}

QWidget *TZEMKVIEF::control(const QString &xField) const {
    // The lookup ignores case and returns the first match; it gives nullptr both for an unknown
    // name and for a field whose TYP gets no control.
    for (const Field &f : m_fields)
        if (f.name.compare(xField, Qt::CaseInsensitive) == 0) return f.control;
    return nullptr;
}

void TZEMKVIEF::setStatusText(const QString &xText) {
    m_status->setText(xText);
}

QString TZEMKVIEF::statusText() const {
    return m_status->text();
}

void TZEMKVIEF::Generate() {
    // The scroll position is saved here and restored at the end, so a rebuild after a resize or a
    // layout change keeps the view where it was.
    const QPoint scrolled(m_scroll->horizontalScrollBar()->value(),
                          m_scroll->verticalScrollBar()->value());
    // takeWidget hands the old canvas back and deleting it destroys all of its controls and
    // captions; the QPointers in m_fields become null until the loop below refills them.
    delete m_scroll->takeWidget();
    m_canvas = new QWidget;
    m_canvas->setObjectName(QStringLiteral("pnFelder"));
    const QFontMetrics fm(font());
    // Captions are at least m_minLabelHeight tall; EinzelSatz sets that minimum from the height of
    // "Mg" for grid tables.
    const int labelHeight = std::max(fm.height(), m_minLabelHeight);
    // A throwaway QLineEdit supplies the standard single-line height, which is also used to centre
    // left-hand captions.
    const int editHeight = QLineEdit().sizeHint().height();
    // The width of a vertical scroll bar is always reserved, whether or not one is showing.
    const int clientWidth =
        m_scroll->viewport()->width() - m_scroll->verticalScrollBar()->sizeHint().width();

    // The controls, their natural sizes first.
    int widestLabel = 0;
    for (Field &f : m_fields) {
        QWidget *control = nullptr;
        // Only these TYPs and "B", "M" and "G" get a control; any other field gets no control and
        // no caption, is skipped by the layout, and is neither read nor written.
        if (typIn(f.typ, "AaISnNCDdTHV")) {
            auto *edit = new QLineEdit(m_canvas);
            // Width is displayWidth times the average character width times 1.8, at least 20; for
            // example 10 characters at 7 pixels gives 126, and a width of 0 gives 20.
            edit->resize(
                std::max(20, int(std::lround(f.displayWidth * fm.averageCharWidth() * 1.8))),
                editHeight);
            control = edit;
        } else if (f.typ == QLatin1String("B")) {
            auto *box = new QCheckBox(m_canvas);
            box->resize(box->sizeHint());
            control = box;
        } else if (f.typ == QLatin1String("M")) {
            auto *memo = new QPlainTextEdit(m_canvas);
            memo->setTabChangesFocus(true);
            // A memo starts at the full client width; fit then narrows it to the room right of its
            // left edge.
            memo->resize(clientWidth, kMemoHeight);
            control = memo;
        } else if (f.typ == QLatin1String("G")) {
            auto *picture = new QLabel(m_canvas);
            picture->setScaledContents(true);
            picture->setFrameShape(QFrame::Box);
            picture->resize(kPictureSize, kPictureSize);
            control = picture;
        }
        f.control = control;
        f.caption = nullptr;
        if (!control) continue;
        control->setObjectName(f.name);
        // The object name is the field name, and the filter routes this control's focus and key
        // events to eventFilter.
        control->installEventFilter(this);
        auto *caption = new QLabel(f.label, m_canvas);
        caption->setObjectName(QLatin1String("lb") + f.name);
        caption->resize(caption->sizeHint().width(), labelHeight);
        // As the buddy, a mnemonic in the caption moves the focus to the control.
        caption->setBuddy(control);
        f.caption = caption;
        widestLabel = std::max(widestLabel, caption->width());
    }

    // No control wider than the room right of its left edge, none narrower
    // than 10 pixels.
    auto fit = [clientWidth](QWidget *xControl, int xLeft) {
        // Example: clientWidth 480 and left 8 give room 464. Memos always take the whole room,
        // while other controls keep their width unless it exceeds the room; the lower bound of 10
        // keeps the clamp valid on a tiny viewport.
        const int room = std::max(10, clientWidth - xLeft - kMargin);
        int width = xControl->width();
        if (qobject_cast<QPlainTextEdit *>(xControl)) width = room;
        xControl->resize(std::clamp(width, 10, room), xControl->height());
    };

    int bottom = kMargin;
    if (m_layout == SideBySide) {
        // The fields flow left to right as caption-over-control cells and wrap into a new row when
        // the next cell would pass the client width.
        int x = kMargin, y = kMargin, tallest = 0;
        for (Field &f : m_fields) {
            if (!f.control) continue;
            fit(f.control, kMargin);
            // A cell is as wide as the wider of caption and control, plus a gap of 4 pixels.
            const int width = std::max(f.caption->width(), f.control->width()) + 4;
            // The x > kMargin test keeps the first cell of a row in place even when it is too
            // wide, so an oversized cell cannot wrap endlessly. Example: clientWidth 480, x 400
            // and width 130 give 530, so the cell wraps.
            if (x > kMargin && x + width > clientWidth) {
                // The next row starts below the tallest control of this row: caption height plus
                // that control's height plus 3.
                y += labelHeight + tallest + 3;
                x = kMargin;
                tallest = 0;
            }
            f.caption->move(x, y);
            f.control->move(x, y + labelHeight + 1);
            tallest = std::max(tallest, f.control->height());
            // geometry().bottom() is the last pixel row, so adding 1 gives the first free row
            // below the control.
            bottom = std::max(bottom, f.control->geometry().bottom() + 1);
            x += width;
        }
    } else {
        // Controls start at the left margin under their captions, or right of the widest caption
        // plus 12 (4 beyond the margin); for example a widest caption of 90 gives 102.
        const int left = m_layout == LabelAbove ? kMargin : widestLabel + 12;
        int y = kMargin;
        for (Field &f : m_fields) {
            if (!f.control) continue;
            fit(f.control, left);
            if (m_layout == LabelAbove) {
                f.caption->move(kMargin, y);
                f.control->move(kMargin, y + labelHeight + 1);
            } else {
                f.control->move(left, y);
                // Captions of one-line and multi-line edits are centred on the one-line height, so
                // a memo's caption lines up with its first line; check boxes and pictures are
                // centred on their own height. Example: editHeight 22 and labelHeight 16 place the
                // caption 3 pixels lower than the control.
                const bool edit = qobject_cast<QLineEdit *>(f.control) ||
                                  qobject_cast<QPlainTextEdit *>(f.control);
                const int height = edit ? editHeight : f.control->height();
                // Every caption gets the width of the widest one, so right alignment brings all
                // captions flush against the control column.
                f.caption->setGeometry(kMargin, y + (height - labelHeight) / 2, widestLabel,
                                       labelHeight);
                f.caption->setAlignment(
                    (m_layout == LabelLeftRight ? Qt::AlignRight : Qt::AlignLeft) |
                    Qt::AlignVCenter);
            }
            // The next field starts 2 pixels below this control.
            y = f.control->geometry().bottom() + 1 + 2;
            bottom = std::max(bottom, f.control->geometry().bottom() + 1);
        }
    }
    // The canvas takes the client width, at least 10, and runs down to the lowest control plus the
    // margin.
    m_canvas->resize(std::max(10, clientWidth), bottom + kMargin);
    m_scroll->setWidget(m_canvas);
    // QScrollBar clamps these values to its range, so a smaller rebuilt canvas cannot leave the
    // view scrolled past its end.
    m_scroll->horizontalScrollBar()->setValue(scrolled.x());
    m_scroll->verticalScrollBar()->setValue(scrolled.y());
    m_generated = true;
}

void TZEMKVIEF::RecReadSatz() {
    for (int i = 0; i < m_fields.size(); ++i) {
        Field &f = m_fields[i];
        // QList::value returns an empty string past the end of the list, so a record shorter than
        // the field list shows its missing fields empty.
        const QString value = m_record.value(i);
        // shown remembers the loaded value; RecWriteSatz compares check boxes against it.
        f.shown = value;
        if (auto *memo = qobject_cast<QPlainTextEdit *>(f.control)) {
            QString text = value;
            // Stored records mark line breaks with StringGrid::kLineBreak; the memo shows them as
            // real newlines, and RecWriteSatz reverses the mapping.
            text.replace(StringGrid::kLineBreak, u'\n');
            memo->setPlainText(text);
        } else if (auto *box = qobject_cast<QCheckBox *>(f.control)) {
            // An empty value is no "yes": it shows empty and stays so.
            box->setChecked(!value.isEmpty() && value != QLatin1String("0"));
        } else if (auto *edit = qobject_cast<QLineEdit *>(f.control)) {
            edit->setText(value);
            // The cursor goes to the start so a long value shows from its first character.
            edit->setCursorPosition(0);
        } else if (auto *picture = qobject_cast<QLabel *>(f.control)) {
            QString file = value.trimmed();
            // A relative picture path is taken from the installation's BildDir; an empty value
            // clears the picture, and a file that fails to load leaves an empty pixmap.
            if (!file.isEmpty() && Installation::IsRelPath(file))
                file = m_s.dataModule().installation().BildDir + file;
            picture->setPixmap(file.isEmpty() ? QPixmap() : QPixmap(file));
        }
    }
}

void TZEMKVIEF::RecWriteSatz() {
    // The record is padded up to one entry per field so the indexed writes below stay in range;
    // fields without a control and picture fields keep their present entry.
    while (m_record.size() < m_fields.size())
        m_record << QString();
    for (int i = 0; i < m_fields.size(); ++i) {
        const Field &f = m_fields.at(i);
        if (auto *memo = qobject_cast<QPlainTextEdit *>(f.control)) {
            QString text = memo->toPlainText();
            // Carriage returns are dropped before newlines become kLineBreak, the inverse of
            // RecReadSatz.
            text.remove(u'\r');
            text.replace(u'\n', StringGrid::kLineBreak);
            m_record[i] = text;
        } else if (auto *box = qobject_cast<QCheckBox *>(f.control)) {
            // A box the user left as it was keeps its value ("" or "X" too).
            const bool shownTicked = !f.shown.isEmpty() && f.shown != QLatin1String("0");
            // Only a box the user toggled is written, as "1" or "0".
            if (box->isChecked() != shownTicked)
                m_record[i] = box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
            else
                m_record[i] = f.shown;
        } else if (auto *edit = qobject_cast<QLineEdit *>(f.control)) {
            // An edit box's text is taken as it is; the key filter only limits what can be typed.
            m_record[i] = edit->text();
        }
    }
}

// The form is rebuilt for a new size or layout: what was typed stays.
void TZEMKVIEF::rebuildKeepingValues() {
    // Resize events can arrive before TabCreate has generated anything; then there is nothing to
    // carry over.
    if (!m_generated) return;
    QList<QString> shown;
    for (const Field &f : std::as_const(m_fields))
        shown << f.shown;
    // The typed values travel through m_record: RecWriteSatz saves them, Generate replaces the
    // controls, and RecReadSatz fills the new controls, which also overwrites shown.
    RecWriteSatz();
    Generate();
    RecReadSatz();
    // The values the record was loaded with decide what counts as changed.
    for (int i = 0; i < m_fields.size(); ++i)
        m_fields[i].shown = shown.at(i);
}

void TZEMKVIEF::piItemClick(int xKind) {
    // The kind is clamped to the four layouts before it is stored as text in "RecView", where the
    // next dialog's constructor reads it.
    m_layout = std::clamp(xKind, 0, 3);
    m_s.parameters().setValue(QStringLiteral("RecView"), QString::number(m_layout));
    rebuildKeepingValues();
}

void TZEMKVIEF::resizeEvent(QResizeEvent *event) {
    QDialog::resizeEvent(event);
    // Every resize rebuilds the whole form, because the layouts wrap or stretch controls to the
    // client width.
    rebuildKeepingValues();
}

void TZEMKVIEF::cedEnter(const Field &xField) {
    // The status bar shows the table prefix, the field name in parentheses and the field's BESCHR
    // help text, for example "(T) L <- (NAME)  help"; RecordViewer::showRow later replaces it with
    // the row counter.
    setStatusText(m_label + u'(' + xField.name + QLatin1String(")  ") + xField.help);
}

// Whether a typed text passes the field's filter.
bool TZEMKVIEF::cedKeyPress(const Field &xField, const QString &xText) const {
    // Keys that produce no text, such as modifier keys, always pass.
    if (xText.isEmpty()) return true;
    const QChar c = xText.at(0);
    if (!c.isPrint()) return true; // backspace and the editing keys
    if (c == u'-' && xField.negative) return true;
    if (typIn(xField.typ, "IS")) return c.isDigit();
    // Types n, N and C accept digits, a comma and a point; every other type accepts any printable
    // character.
    if (typIn(xField.typ, "nNC")) return c.isDigit() || c == u',' || c == u'.';
    return true;
}

bool TZEMKVIEF::eventFilter(QObject *watched, QEvent *event) {
    // Only focus-in and key-press events are examined; all other events go straight to QDialog.
    if (event->type() != QEvent::FocusIn && event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    for (const Field &f : std::as_const(m_fields)) {
        // The first field whose control is the watched object handles the event; other controls
        // are ignored here.
        if (f.control != watched) continue;
        if (event->type() == QEvent::FocusIn) {
            cedEnter(f);
        } else if (qobject_cast<QLineEdit *>(f.control)) {
            const auto *key = static_cast<QKeyEvent *>(event);
            // Keys held with Ctrl pass, so shortcuts keep working; returning true swallows a
            // rejected key before the edit box sees it.
            if (!key->modifiers().testFlag(Qt::ControlModifier) && !cedKeyPress(f, key->text()))
                return true;
        }
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void TZEMKVIEF::done(int result) {
    // done runs for OK, for Abbruch and for Escape, so the position is stored however the dialog
    // closes.
    storePosition();
    QDialog::done(result);
}

void TZEMKVIEF::restorePosition() {
    RestoreFormPos(this, m_s.parameters(), QLatin1String(kFormName));
}

void TZEMKVIEF::storePosition() {
    StoreFormPos(this, m_s.parameters(), QLatin1String(kFormName));
}

// --- Opening and storing ---------------------------------------------------------------------

RecordViewer::RecordViewer(StudySession &xSession, QWidget *xParent)
    : m_s(xSession), m_parent(xParent) {}

void RecordViewer::load(StringGrid *xGrid, const QString &xTable) {
    QStringList record;
    if (xGrid) {
        // The values come from the grid row m_row, columns 1 to the table's field count; column 0
        // is skipped. Without a grid, the session's stored record of the table is used.
        const int fields = int(m_s.store().fieldList(xTable).size());
        for (int i = 0; i < fields; ++i)
            record << xGrid->cell(m_row, i + 1);
    } else {
        record = m_s.recordValues(xTable);
    }
    m_view->setRecord(record);
    // RecReadSatz needs the controls that TabCreate generated, so load must follow TabCreate.
    m_view->RecReadSatz();
    showRow();
}

void RecordViewer::store(StringGrid *xGrid, const QString &xTable) {
    // The controls are read into the record first, so what is compared below is what the user
    // sees.
    m_view->RecWriteSatz();
    const QStringList record = m_view->record();
    // Only cells that differ are written to the grid; the session's record is replaced only when
    // it differs. With a data window, the write runs inside its editStudy under a caption that
    // names a record or header change.
    const auto write = [&] {
        bool changed = false;
        if (xGrid) {
            for (int i = 0; i < record.size(); ++i) {
                if (xGrid->cell(m_row, i + 1) == record.at(i)) continue;
                xGrid->setCell(m_row, i + 1, record.at(i));
                changed = true;
            }
        } else {
            changed = record != m_s.recordValues(xTable);
            if (changed) m_s.setRecordValues(xTable, record);
        }
    };
    // Each record stored (by "OK" or by stepping on) is one edit.
    if (m_data)
        m_data->editStudy(
            xGrid ? QStringLiteral("Datensatz ändern") : QStringLiteral("Kopfsatz ändern"), write);
    else
        write();
}

void RecordViewer::showRow() {
    // Example: row 3 of 12 shows "3/12".
    m_view->setStatusText(QString::number(m_row) + u'/' + QString::number(m_lastRow));
}

bool RecordViewer::EinzelSatz(StringGrid *eStringGrid, const QString &TabName, int xRow) {
    // The dialog lives on the stack for the duration of exec; m_view points at it only in that
    // time, so RecSatz ignores calls outside it.
    TZEMKVIEF view(m_s, m_parent);
    view.setTranslator(m_translator);
    m_view = &view;
    QString table = TabName;
    if (eStringGrid) {
        const QString mapped = m_s.store().tableOfGrid(eStringGrid->objectName());
        // A grid whose object name maps to a table uses the first ";"-separated part of the
        // mapping instead of TabName.
        if (!mapped.isEmpty()) table = mapped.section(u';', 0, 0);
        m_row = xRow < 0 ? eStringGrid->currentRow() : xRow;
        m_lastRow = std::max(1, LastUsedRow(*eStringGrid));
        // Row 0 of a grid is excluded, and the last grid row is the upper bound; for example 20
        // grid rows allow 1 to 19. A row past m_lastRow can be opened, but the first step clamps
        // back to m_lastRow.
        m_row = std::clamp(m_row, 1, std::max(1, eStringGrid->gridRowCount() - 1));
        // Grid tables give every caption at least the height of "Mg", which covers both ascenders
        // and descenders.
        view.setMinimumLabelHeight(view.fontMetrics().boundingRect(QStringLiteral("Mg")).height());
    } else {
        m_row = xRow < 1 ? 1 : xRow;
        m_lastRow = 1; // a record section holds one record
    }
    view.TabCreate(table);
    load(eStringGrid, table);
    // The view is the context object, so this connection ends together with the dialog.
    QObject::connect(&view, &TZEMKVIEF::stepRequested, &view,
                     [this, eStringGrid, table](int step) { RecSatz(eStringGrid, table, step); });
    const bool ok = view.exec() == QDialog::Accepted;
    // Only OK stores the shown record; records already stored by stepping stay stored even after
    // Abbruch.
    if (ok) store(eStringGrid, table);
    m_view = nullptr;
    return ok;
}

void RecordViewer::RecSatz(StringGrid *eStringGrid, const QString &TabName, int xi, int xStufe) {
    Q_UNUSED(xStufe);
    // A step request arriving when no view is open is ignored.
    if (!m_view) return;
    store(eStringGrid, TabName);
    // The move is clamped to rows 1 to m_lastRow. Example: on row 12 of 12, +1 stays on 12, which
    // is stored and then reloaded. Without a grid m_lastRow is 1, so stepping always reloads
    // record 1.
    m_row = std::clamp(m_row + xi, 1, m_lastRow);
    load(eStringGrid, TabName);
}

bool RecordViewer::openFromDataWindow(TZemkvidF &xData, const QString &xTable, int xRow) {
    // The translator and the edit path are taken from the data window, so the view is translated
    // and every store goes through editStudy.
    m_translator = xData.translator();
    m_data = &xData;
    WorkElements &we = xData.workElements();
    StringGrid *grid = we.focusGrid();
    // The focus grid is used only when it shows xTable (compared without case); otherwise the view
    // opens on the table's stored record.
    if (grid && we.focusTableName().compare(xTable, Qt::CaseInsensitive) != 0) grid = nullptr;
    // With a grid, xRow is passed as it is, and a negative row means the grid's current row;
    // without a grid, the record number is at least 1.
    const bool ok = EinzelSatz(grid, xTable, grid ? xRow : std::max(1, xRow));
    if (ok && !grid && xData.shownHeaderTable() == xTable) {
        // The header form shows the stored record, so that leaving the page
        // does not write the old texts back.
        RecordFormBinder *binder = xData.headerForm(xTable == QLatin1String("ZEMKSV02"));
        // The header form is refilled from the session's stored values and then shown in its
        // controls.
        m_s.FormReadSatz(binder->form(), m_s.recordValues(xTable), xTable, 0);
        binder->showForm();
    }
    return ok;
}
