// A record form on screen: the controls under a widget whose objectNames
// name a table's fields ("f00_BESCHR" an edit box, "t00_ZAB" a value label,
// "l00_ZAB" the field's title) bound to the RecordForm the study logic fills
// and reads. Edit boxes are QLineEdit, multi-line texts QPlainTextEdit,
// labels QLabel. buildForm lays out such controls for every field of a
// table, where a page has no hand-made form.
#pragma once

#include "study/study_session.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

class DefinitionStore;
class QWidget;

class RecordFormBinder : public QObject {
    Q_OBJECT
public:
    // Binds the controls under xRoot named "f", "t" or "l", xDigits (the
    // table's last two characters) and "_".
    RecordFormBinder(QWidget *xRoot, const QString &xDigits, QObject *parent = nullptr);

    RecordForm &form() { return m_form; }
    const RecordForm &form() const { return m_form; }
    QStringList controlNames() const { return m_form.controls.keys(); }
    QWidget *control(const QString &xName) const;

    // The form's texts into the controls (an edit box of an integer field
    // then takes digits only).
    void showForm();
    // The texts of the edit boxes ("f" controls) into the form.
    void readControls();

    // Lays out a label "l" + digits + "_" + field and an edit box "f" ...
    // (a multi-line box for TYP "M") for every field of xTable, in xColumns
    // column pairs, in a new widget under xParent.
    static QWidget *buildForm(const DefinitionStore &xStore, const QString &xTable, int xColumns,
                              QWidget *xParent);

signals:
    // An edit box got / lost the focus (its name and text at that moment).
    void controlEntered(const QString &name, const QString &text);
    void controlLeft(const QString &name, const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static QString textOf(const QWidget *xControl);

    RecordForm m_form;
    QHash<QString, QPointer<QWidget>> m_controls;
};
