// The text editor TZEMKVIMF ("ZiziVudiz Texteditor"): a small window on one
// plain text file (the catalogues of time types and activities, the INI
// files) with syntax colouring, search and replace, printing and HTML
// export. A file keeps its form: Windows-1252 (or UTF-8 when it carries the
// byte-order mark), its line ends and every blank, so that a file opened
// and saved unchanged is the same file. Unsaved changes are never lost
// without a question.
#pragma once

#include "dialogs/syntax_highlighter.h"

#include <QDialog>
#include <QMainWindow>
#include <QPointer>

#include <functional>

class ProgramParameters;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class Translator;
class UserDialogs;

// "Find" and "Find and replace" of the editor.
class EditorFindDialog : public QDialog {
    Q_OBJECT
public:
    EditorFindDialog(QPlainTextEdit *xEditor, bool xReplace, QWidget *parent);
    QLineEdit *findText() const { return m_find; }
    QLineEdit *replaceText() const { return m_replace; }
    // The next match after the cursor (from the start when none follows);
    // false when the text holds none.
    bool findNext();
    void replaceOne();
    int replaceAll();

private:
    QPlainTextEdit *m_editor;
    QLineEdit *m_find = nullptr;
    QLineEdit *m_replace = nullptr;
    QCheckBox *m_case = nullptr;
};

class TZEMKVIMF : public QMainWindow {
    Q_OBJECT
public:
    static const char *const kFilter;
    static const char *const kCaption; // "ZiziVudiz Texteditor"

    // xParDir: where "Dateitxt" is kept between runs.
    TZEMKVIMF(ProgramParameters &xPar, QString xParDir, UserDialogs &xDialogs,
              QWidget *parent = nullptr);

    // Opens a file: an empty name opens the last one ("Dateitxt"). A file
    // that does not exist leaves the text as it is, but becomes the editor
    // file.
    void Opentxt(const QString &fileName);
    QString editorFile() const { return m_file; }
    QPlainTextEdit *editor() const { return m_edit; }
    EditorHighlighter *highlighter() const { return m_highlighter; }
    QComboBox *styleChoice() const { return m_style; }
    // The editor's questions and messages in the program language.
    void setTranslator(Translator *xTranslator) { m_translator = xTranslator; }

    // The file dialogs: xSave, the proposed path, the filter and, in and
    // out, the chosen filter. Tests put their own in place of Qt's.
    std::function<QString(bool xSave, const QString &xProposed, const QString &xFilter,
                          QString *xSelected)>
        fileDialog;
    // The filter entry for a file, by its extension.
    static QString filterFor(const QString &xFile);

    // The toolbar's commands.
    void spbNewClick();
    void spbOpenClick();
    // Saves the opened file in place (a new text under a chosen name).
    bool spbSaveClick();
    // Saves under a chosen name; the editor then shows and saves that file.
    bool spbSaveAsClick();
    void findClick(bool xReplace);
    void printClick();
    bool exportHtmlClick();
    void copyHtmlClick();
    // Writes the text to xFile in the form the open file had; false (and
    // the user told) when it could not be written.
    bool saveTo(const QString &xFile);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // False when the user keeps the unsaved text (Cancel, or a save that
    // did not happen).
    bool mayDiscard();
    void setEditorFile(const QString &xFile);
    QString chooseFile(bool xSave);
    QString tx(const QString &xText) const;

    ProgramParameters &m_par;
    QString m_parDir;
    UserDialogs &m_dialogs;
    QPlainTextEdit *m_edit = nullptr;
    EditorHighlighter *m_highlighter = nullptr;
    QComboBox *m_style = nullptr;
    QString m_file;
    bool m_bom = false;
    QString m_lineEnd = QStringLiteral("\r\n");
    Translator *m_translator = nullptr;
};

// TextEdit of the main window: the one editor window, kept in gEditor by
// whoever opens it, created below xOwner and opened on xFile when there is
// none; an open one is brought to the front and keeps its file.
TZEMKVIMF *TextEdit(QPointer<TZEMKVIMF> &gEditor, QWidget *xOwner, ProgramParameters &xPar,
                    const QString &xParDir, UserDialogs &xDialogs, const QString &xFile,
                    Translator *xTranslator = nullptr);
