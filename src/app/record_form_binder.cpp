// A record form on screen; see record_form_binder.h.
#include "app/record_form_binder.h"

#include "study/definition_store.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>

namespace {

// A control name is its kind letter, the table's two digits, an underscore and at least one more
// character: with digits "07", "f07_Name" matches, while "x07_Name" and "f07_" (only four
// characters) do not.
bool isFormControl(const QString &xName, const QString &xDigits) {
    if (xName.size() < 5 || xName.at(3) != u'_' || xName.mid(1, 2) != xDigits) return false;
    const QChar kind = xName.at(0);
    return kind == u'f' || kind == u't' || kind == u'l';
}

} // namespace

RecordFormBinder::RecordFormBinder(QWidget *xRoot, const QString &xDigits, QObject *parent)
    : QObject(parent) {
    // With no root the binder has no controls, and showForm and readControls do nothing.
    if (!xRoot) return;
    const QList<QWidget *> widgets = xRoot->findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        const QString name = w->objectName();
        if (!isFormControl(name, xDigits)) continue;
        const bool memo = qobject_cast<QPlainTextEdit *>(w) != nullptr;
        // Only multi-line edits, line edits and labels are bound; other widgets with a matching
        // name are ignored.
        if (!memo && !qobject_cast<QLineEdit *>(w) && !qobject_cast<QLabel *>(w)) continue;
        m_form.add(name, memo);
        m_controls.insert(name, w);
        // Only the f controls report focus changes; l and t controls are shown but never watched.
        if (name.at(0) == u'f') w->installEventFilter(this);
    }
}

// An unknown name gives null.
QWidget *RecordFormBinder::control(const QString &xName) const {
    return m_controls.value(xName);
}

void RecordFormBinder::showForm() {
    for (auto it = m_form.controls.cbegin(); it != m_form.controls.cend(); ++it) {
        QWidget *w = m_controls.value(it.key());
        // A form entry without a widget on screen is skipped.
        if (!w) continue;
        const RecordForm::Control &c = it.value();
        if (auto *memo = qobject_cast<QPlainTextEdit *>(w)) {
            // The text is set only when it differs, because setPlainText clears the memo's undo
            // history and moves its cursor.
            if (memo->toPlainText() != c.text) memo->setPlainText(c.text);
        } else if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            // Integer fields take digits only; the validator comes and goes
            // with the field's type.
            const bool hasValidator = edit->validator() != nullptr;
            if (c.digitsOnly && !hasValidator)
                edit->setValidator(new QRegularExpressionValidator(
                    QRegularExpression(QStringLiteral("[0-9]*")), edit));
            else if (!c.digitsOnly && hasValidator)
                edit->setValidator(nullptr);
            edit->setText(c.text);
            // Puts the cursor at the start so that a long value shows its beginning.
            edit->setCursorPosition(0);
        } else if (auto *label = qobject_cast<QLabel *>(w)) {
            label->setText(c.text);
        }
    }
}

QString RecordFormBinder::textOf(const QWidget *xControl) {
    if (auto *memo = qobject_cast<const QPlainTextEdit *>(xControl)) return memo->toPlainText();
    if (auto *edit = qobject_cast<const QLineEdit *>(xControl)) return edit->text();
    if (auto *label = qobject_cast<const QLabel *>(xControl)) return label->text();
    // Any other kind of widget reads as empty.
    return QString();
}

void RecordFormBinder::readControls() {
    for (auto it = m_form.controls.begin(); it != m_form.controls.end(); ++it) {
        // Only f controls are read back; labels and t controls keep the form's text.
        if (it.key().at(0) != u'f') continue;
        if (const QWidget *w = m_controls.value(it.key())) it.value().text = textOf(w);
    }
}

bool RecordFormBinder::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        if (auto *w = qobject_cast<QWidget *>(watched)) {
            if (event->type() == QEvent::FocusIn)
                emit controlEntered(w->objectName(), textOf(w));
            else
                emit controlLeft(w->objectName(), textOf(w));
        }
    }
    // The event is always passed on, so the control still takes or loses focus.
    return QObject::eventFilter(watched, event);
}

QWidget *RecordFormBinder::buildForm(const DefinitionStore &xStore, const QString &xTable,
                                     int xColumns, QWidget *xParent) {
    auto *form = new QWidget(xParent);
    form->setObjectName(QStringLiteral("pnForm") + xTable);
    auto *grid = new QGridLayout(form);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(3);
    // The last two characters of the table name become the digits in the control names, so a
    // binder given the same digits finds these controls.
    const QString digits = xTable.right(2);
    const int table = xStore.tableNumber(xTable);
    const QStringList fields = xStore.fieldList(xTable);
    const int columns = std::max(1, xColumns);
    // Fields fill the columns top to bottom: 7 fields in 3 columns give 3 rows each, and field 4
    // lands in row 1 of grid column 2; with no fields this is 0 and the loop never divides by it.
    const int perColumn = int((fields.size() + columns - 1) / columns);
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const QString &field = fields.at(i);
        const QString typ = xStore.attribute(table, int(i), QStringLiteral("TYP"));
        const QString description = xStore.attribute(table, int(i), QStringLiteral("BESCHR"));
        const int row = int(i) % perColumn;
        // Each column of fields takes two grid columns, label then edit.
        const int col = 2 * (int(i) / perColumn);

        auto *label = new QLabel(form);
        label->setObjectName(QLatin1Char('l') + digits + QLatin1Char('_') + field);
        label->setToolTip(description);
        QWidget *edit = nullptr;
        if (typ == QLatin1String("M")) {
            auto *memo = new QPlainTextEdit(form);
            memo->setTabChangesFocus(true);
            // A memo is three lines high, and Tab leaves it instead of being typed.
            memo->setFixedHeight(3 * memo->fontMetrics().lineSpacing() + 10);
            edit = memo;
        } else {
            auto *line = new QLineEdit(form);
            // A width that is missing or not a number reads as 0 and becomes 4 characters; larger
            // widths stop at 30.
            const int chars = std::clamp(
                xStore.attribute(table, int(i), QStringLiteral("DisplayWidth")).toInt(), 4, 30);
            line->setMinimumWidth(line->fontMetrics().horizontalAdvance(QString(chars, u'0')) + 12);
            if (typ == QLatin1String("N") || typ == QLatin1String("IS"))
                line->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            edit = line;
        }
        edit->setObjectName(QLatin1Char('f') + digits + QLatin1Char('_') + field);
        edit->setToolTip(description);
        // The label's shortcut moves focus to its edit.
        label->setBuddy(edit);
        grid->addWidget(label, row, col, Qt::AlignLeft | Qt::AlignVCenter);
        grid->addWidget(edit, row, col + 1);
    }
    // Only the edit columns grow when the form widens.
    for (int c = 0; c < columns; ++c)
        grid->setColumnStretch(2 * c + 1, 1);
    // The empty row below the last field takes the spare height, keeping the fields at the top.
    grid->setRowStretch(perColumn, 1);
    return form;
}
