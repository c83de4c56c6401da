/*
 * Implements the find/replace dialog and the editor window around one QPlainTextEdit, plus
 * TextEdit, which keeps one window behind a pointer the caller holds. Opentxt reads a file's bytes
 * and records whether they start with the byte-order mark and which line end they use. It then
 * gives the editor text with plain \n line ends and picks a colouring style from the extension.
 * saveTo reverses this: it puts the recorded line end back, encodes as UTF-8 with the mark or
 * through encodeCp1252, and replaces the file in one step. Every action that would drop unsaved
 * text asks mayDiscard first, and the chosen file is remembered as the parameter "Dateitxt".
 */
#include "dialogs/text_editor.h"

#include "widgets/widget_dialogs.h"
#include "common/codec1252.h"
#include "common/file_utils.h"
#include "common/messages.h"
#include "common/program_parameters.h"
#include "common/text_file.h"
#include "common/user_dialogs.h"
#include "dialogs/form_position.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStyle>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolBar>

// The filter is written as "Name|pattern" pairs; filterFor relies on its entry order (txt, INA,
// ini, all files).
const char *const TZEMKVIMF::kFilter =
    "Text-Dateien (*.txt)|*.txt|ZiziVudiz Definitionen (*.INA)|*.INA|Konfiguration (*.ini)|*.ini|"
    "Alle Dateien (*.*)|*.*";
const char *const TZEMKVIMF::kCaption = "ZiziVudiz Texteditor";

namespace {

// A file that starts with these bytes is saved again as UTF-8 with them in front; any other file
// goes through encodeCp1252.
const QByteArray kBom("\xEF\xBB\xBF");

// The line end a file uses: the first one found; CR LF, the suite's own,
// for a file without any.
QString lineEndOf(const QByteArray &xBytes) {
    // "a\r\nb" has CR at 1 and LF at 2, giving CR LF. "a\rb\n" has CR at 1 before LF at 3, giving
    // a lone CR. "a\nb\r" gives LF.
    const qsizetype lf = xBytes.indexOf('\n');
    const qsizetype cr = xBytes.indexOf('\r');
    if (cr >= 0 && (lf < 0 || cr < lf))
        return cr + 1 == lf ? QStringLiteral("\r\n") : QStringLiteral("\r");
    if (lf >= 0) return QStringLiteral("\n");
    return QStringLiteral("\r\n");
}

// The Qt filter entries of a filter in the "Name|*.a|..." form.
QStringList qtFilterEntries(const QString &xFilter) {
    // Splits the result of WidgetDialogs::qtFilter at ";;", the separator of Qt filter strings,
    // into one entry per file type.
    return WidgetDialogs::qtFilter(xFilter).split(QStringLiteral(";;"));
}

} // namespace

// ---- Find and replace -------------------------------------------------------------------------

EditorFindDialog::EditorFindDialog(QPlainTextEdit *xEditor, bool xReplace, QWidget *parent)
    : QDialog(parent), m_editor(xEditor) {
    // The object names tell find and replace apart. The replace field and its two buttons exist
    // only with xReplace, so m_replace stays null in a find dialog.
    setObjectName(xReplace ? QStringLiteral("ReplaceDialog") : QStringLiteral("FindDialog"));
    setWindowTitle(xReplace ? QStringLiteral("Suchen und Ersetzen") : QStringLiteral("Suchen"));
    auto *form = new QFormLayout(this);
    m_find = new QLineEdit(this);
    m_find->setObjectName(QStringLiteral("edFind"));
    // The current selection, if any, becomes the search text.
    m_find->setText(xEditor->textCursor().selectedText());
    form->addRow(QStringLiteral("Suchen nach:"), m_find);
    if (xReplace) {
        m_replace = new QLineEdit(this);
        m_replace->setObjectName(QStringLiteral("edReplace"));
        form->addRow(QStringLiteral("Ersetzen durch:"), m_replace);
    }
    m_case = new QCheckBox(QStringLiteral("Groß-/Kleinschreibung beachten"), this);
    m_case->setObjectName(QStringLiteral("cbCase"));
    form->addRow(m_case);
    auto *buttons = new QHBoxLayout;
    // Buttons are not auto-default, so Enter in a field triggers only "Weitersuchen", the one
    // default button.
    const auto button = [&](const char *xName, const char *xCaption, auto xSlot) {
        auto *b = new QPushButton(QString::fromUtf8(xCaption), this);
        b->setObjectName(QLatin1String(xName));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, xSlot);
        buttons->addWidget(b);
        return b;
    };
    button("btFindNext", "Weitersuchen", [this] { findNext(); })->setDefault(true);
    if (xReplace) {
        button("btReplace", "Ersetzen", [this] { replaceOne(); });
        button("btReplaceAll", "Alle ersetzen", [this] { replaceAll(); });
    }
    button("btClose", "Schließen", [this] { close(); });
    form->addRow(buttons);
}

bool EditorFindDialog::findNext() {
    const QString text = m_find->text();
    // An empty search text finds nothing rather than matching everywhere.
    if (text.isEmpty()) return false;
    const QTextDocument::FindFlags flags =
        m_case->isChecked() ? QTextDocument::FindCaseSensitively : QTextDocument::FindFlags();
    // QPlainTextEdit::find searches forward from the cursor and selects the match. When none
    // follows, the document is searched again from its start, and the match found there becomes
    // the cursor.
    if (m_editor->find(text, flags)) return true;
    // From the start once more.
    QTextCursor start = m_editor->textCursor();
    start.movePosition(QTextCursor::Start);
    const QTextCursor found = m_editor->document()->find(text, start, flags);
    if (found.isNull()) return false;
    m_editor->setTextCursor(found);
    return true;
}

// Replaces only when the selection equals the search text under the current case setting.
// Searching "abc" without case, a selection "ABC" is replaced, while a different selection is left
// alone and the press just finds. Either way the next match is then selected, ready for the next
// press.
void EditorFindDialog::replaceOne() {
    QTextCursor c = m_editor->textCursor();
    const Qt::CaseSensitivity cs = m_case->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    if (c.hasSelection() && c.selectedText().compare(m_find->text(), cs) == 0)
        c.insertText(m_replace->text());
    findNext();
}

int EditorFindDialog::replaceAll() {
    const QString text = m_find->text();
    if (text.isEmpty()) return 0;
    const QTextDocument::FindFlags flags =
        m_case->isChecked() ? QTextDocument::FindCaseSensitively : QTextDocument::FindFlags();
    // All insertions sit in one edit block, so a single undo restores every replacement.
    QTextCursor edit(m_editor->document());
    edit.beginEditBlock(); // one undo step
    int count = 0;
    QTextCursor at(m_editor->document());
    while (true) {
        // Each search starts where the last insertion left the cursor, after the inserted text. A
        // replacement that contains the search text ("a" by "aa") is therefore not searched again,
        // and the loop ends at the document's end.
        at = m_editor->document()->find(text, at, flags);
        if (at.isNull()) break;
        at.insertText(m_replace->text());
        ++count;
    }
    edit.endEditBlock();
    // The count goes to callers; the dialog's button ignores it.
    return count;
}

// ---- The editor window -----------------------------------------------------------------------

TZEMKVIMF::TZEMKVIMF(ProgramParameters &xPar, QString xParDir, UserDialogs &xDialogs,
                     QWidget *parent)
    : QMainWindow(parent, Qt::Window), m_par(xPar), m_parDir(std::move(xParDir)),
      m_dialogs(xDialogs) {
    // The object name is the key of the saved window position, so it is set before RestoreFormPos
    // reads it.
    setObjectName(QStringLiteral("ZEMKVIMF"));
    // "[*]" is Qt's placeholder, which shows the modified mark while setWindowModified is true.
    setWindowTitle(QLatin1String(kCaption) + QStringLiteral("[*]"));
    // The window deletes itself when closed, which clears the QPointer that TextEdit keeps.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(760, 560);
    // Where the user left it last time ("Pos_ZEMKVIMF").
    RestoreFormPos(this, m_par, objectName());

    m_edit = new QPlainTextEdit(this);
    m_edit->setObjectName(QStringLiteral("SynEdit1"));
    m_edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_edit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Tab stops fall every eight spaces of the fixed-width font.
    m_edit->setTabStopDistance(m_edit->fontMetrics().horizontalAdvance(u' ') * 8);
    setCentralWidget(m_edit);
    // The highlighter is parented to the document and colours it from now on. modificationChanged
    // keeps the title's mark in step with the document's modified state.
    m_highlighter = new EditorHighlighter(m_edit->document());
    connect(m_edit->document(), &QTextDocument::modificationChanged, this,
            &QWidget::setWindowModified);

    QToolBar *bar = addToolBar(QStringLiteral("Werkzeuge"));
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setMovable(false);
    QStyle *st = style();
    // Each command becomes a toolbar action; its shortcut, if any, is shown in the tooltip in the
    // platform's native notation.
    const auto command = [&](const char *xName, const QString &xText, const QIcon &xIcon,
                             const QKeySequence &xKey, auto xSlot) {
        auto *a = new QAction(xIcon, xText, this);
        a->setObjectName(QLatin1String(xName));
        if (!xKey.isEmpty()) a->setShortcut(xKey);
        a->setToolTip(xKey.isEmpty() ? xText
                                     : xText + QStringLiteral(" (") +
                                           xKey.toString(QKeySequence::NativeText) + u')');
        connect(a, &QAction::triggered, this, xSlot);
        bar->addAction(a);
        return a;
    };
    command("spbNew", QStringLiteral("Neu"), st->standardIcon(QStyle::SP_FileIcon),
            QKeySequence::New, [this] { spbNewClick(); });
    command("spbOpen", QStringLiteral("Öffnen"), st->standardIcon(QStyle::SP_DialogOpenButton),
            QKeySequence::Open, [this] { spbOpenClick(); });
    command("spbSave", QStringLiteral("Speichern"), st->standardIcon(QStyle::SP_DialogSaveButton),
            QKeySequence::Save, [this] { spbSaveClick(); });
    command("spbSaveAs", QStringLiteral("Speichern unter"), QIcon::fromTheme("document-save-as"),
            QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), [this] { spbSaveAsClick(); });
    bar->addSeparator();
    QAction *cut = command("SpeedButton1", QStringLiteral("Ausschneiden"),
                           QIcon::fromTheme("edit-cut"), {}, [this] { m_edit->cut(); });
    QAction *copy = command("SpeedButton2", QStringLiteral("Kopieren"),
                            QIcon::fromTheme("edit-copy"), {}, [this] { m_edit->copy(); });
    command("SpeedButton3", QStringLiteral("Einfügen"), QIcon::fromTheme("edit-paste"), {},
            [this] { m_edit->paste(); });
    QAction *undo = command("SpeedButton4", QStringLiteral("Rückgängig"),
                            QIcon::fromTheme("edit-undo"), {}, [this] { m_edit->undo(); });
    QAction *redo = command("SpeedButton5", QStringLiteral("Wiederholen"),
                            QIcon::fromTheme("edit-redo"), {}, [this] { m_edit->redo(); });
    // The edit actions start disabled and then follow the editor's signals: Cut and Copy work only
    // with a selection, and Undo and Redo only with history.
    cut->setEnabled(false);
    copy->setEnabled(false);
    undo->setEnabled(false);
    redo->setEnabled(false);
    connect(m_edit, &QPlainTextEdit::copyAvailable, cut, &QAction::setEnabled);
    connect(m_edit, &QPlainTextEdit::copyAvailable, copy, &QAction::setEnabled);
    connect(m_edit, &QPlainTextEdit::undoAvailable, undo, &QAction::setEnabled);
    connect(m_edit, &QPlainTextEdit::redoAvailable, redo, &QAction::setEnabled);
    bar->addSeparator();
    // In the program's language like the rest of the window (the language
    // file carries the other languages).
    command("spbFind", QStringLiteral("Suchen"), QIcon::fromTheme("edit-find"), QKeySequence::Find,
            [this] { findClick(false); });
    command("spbReplace", QStringLiteral("Suchen und ersetzen"),
            QIcon::fromTheme("edit-find-replace"), QKeySequence::Replace,
            [this] { findClick(true); });
    command("spbPrint", QStringLiteral("Drucken"), QIcon::fromTheme("document-print"),
            QKeySequence::Print, [this] { printClick(); });
    command("spbHtml", QStringLiteral("Als HTML exportieren"), QIcon::fromTheme("text-html"), {},
            [this] { exportHtmlClick(); });
    command("spbCopyHtml", QStringLiteral("Als HTML in die Zwischenablage"),
            QIcon::fromTheme("edit-copy"), {}, [this] { copyHtmlClick(); });
    bar->addSeparator();
    bar->addWidget(new QLabel(QStringLiteral("Stil : "), bar));
    m_style = new QComboBox(bar);
    m_style->setObjectName(QStringLiteral("ComboBox1"));
    m_style->addItems(EditorHighlighter::styleNames());
    // The combo index and the Style value are the same number, so starting at Pascal matches the
    // highlighter's initial style, and a changed index is cast straight to Style.
    m_style->setCurrentIndex(EditorHighlighter::Pascal);
    connect(m_style, &QComboBox::currentIndexChanged, this,
            [this](int i) { m_highlighter->setStyle(EditorHighlighter::Style(i)); });
    bar->addWidget(m_style);

    // A file dialog of Qt's own, with the filter of the file chosen.
    fileDialog = [this](bool xSave, const QString &xProposed, const QString &xFilter,
                        QString *xSelected) {
        // The "|" form is converted for Qt; xSelected preselects a filter and receives the one the
        // user picked.
        const QString filter = WidgetDialogs::qtFilter(xFilter);
        return xSave ? QFileDialog::getSaveFileName(this, QString(), xProposed, filter, xSelected)
                     : QFileDialog::getOpenFileName(this, QString(), xProposed, filter, xSelected);
    };
}

// An unknown or missing extension gives entry 3, all files, and entries.value gives an empty
// string should the list be shorter. "Data.INA" lowers to "ina", entry 1.
QString TZEMKVIMF::filterFor(const QString &xFile) {
    const QStringList entries = qtFilterEntries(QLatin1String(kFilter));
    const QString ext = QFileInfo(xFile).suffix().toLower();
    const int i = ext == QLatin1String("txt")   ? 0
                  : ext == QLatin1String("ina") ? 1
                  : ext == QLatin1String("ini") ? 2
                                                : 3;
    return entries.value(i);
}

void TZEMKVIMF::setEditorFile(const QString &xFile) {
    m_file = xFile;
    // A new text shows the caption. The modified mark is then set again from the document's
    // current state.
    setWindowTitle((xFile.isEmpty() ? QLatin1String(kCaption) : xFile) + QStringLiteral("[*]"));
    setWindowModified(m_edit->document()->isModified());
}

void TZEMKVIMF::Opentxt(const QString &fileName) {
    QString f = fileName;
    // A named file becomes the remembered "Dateitxt" at once and is saved to disk when a parameter
    // directory is known; an empty name reopens the remembered file.
    if (!f.isEmpty()) {
        m_par.setValue(QStringLiteral("Dateitxt"), f);
        if (!m_parDir.isEmpty()) (void)m_par.save(m_parDir);
    } else {
        f = m_par.value(QStringLiteral("Dateitxt"));
    }
    QFile file(f);
    // Nothing is loaded for an empty path, a missing file or a directory, but the path still
    // becomes the editor file below, so a later save creates it.
    if (!f.isEmpty() && QFileInfo(f).isFile()) {
        // On a read error the editor keeps its text and its file.
        if (!file.open(QIODevice::ReadOnly)) {
            m_dialogs.error(f + QStringLiteral(": ") + file.errorString());
            return;
        }
        const QByteArray bytes = file.readAll();
        // The mark and the line end are recorded for saveTo, which writes the file back in the
        // same form.
        m_bom = bytes.startsWith(kBom);
        m_lineEnd = lineEndOf(bytes);
        QString text = decodeTextBytes(bytes);
        // CR LF is folded first, so it becomes one \n and not two; each lone CR then becomes \n as
        // well: "a\r\nb\rc" becomes "a\nb\nc".
        text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
        m_edit->setPlainText(text);
        // The freshly loaded text counts as unchanged.
        m_edit->document()->setModified(false);
        // An unknown extension keeps the current style; a changed index reaches the highlighter
        // through the combo box's signal.
        m_style->setCurrentIndex(
            EditorHighlighter::styleForFile(f, EditorHighlighter::Style(m_style->currentIndex())));
    }
    setEditorFile(f);
}

bool TZEMKVIMF::saveTo(const QString &xFile) {
    // Paragraph and line separators in the raw text become \n, and \n then becomes the recorded
    // line end. With CR LF, "a\nb" is written as "a\r\nb".
    QString text = m_edit->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n').replace(QChar::LineSeparator, u'\n');
    if (m_lineEnd != QLatin1String("\n")) text.replace(u'\n', m_lineEnd);
    QByteArray bytes;
    if (m_bom) {
        bytes = kBom + text.toUtf8();
    } else {
        const Cp1252Encoded encoded = encodeCp1252(text);
        bytes = encoded.bytes;
        // Characters listed as replaced are reported to the user, but the file is still written.
        if (!encoded.replaced.isEmpty())
            m_dialogs.message(tx(QStringLiteral("Diese Zeichen kann die Datei nicht speichern; "
                                                "sie wurden durch \"?\" ersetzt: ")) +
                              encoded.replaced.join(QStringLiteral(" ")));
    }
    // An empty result means the file was written; on failure the document keeps its modified
    // state.
    const QString error = replaceFileAtomically(xFile, bytes);
    if (!error.isEmpty()) {
        m_dialogs.error(error);
        return false;
    }
    m_edit->document()->setModified(false);
    return true;
}

QString TZEMKVIMF::chooseFile(bool xSave) {
    // The file dialog opens on the current file with the filter of its extension preselected.
    QString selected = filterFor(m_file);
    const QString proposed = m_file.isEmpty() ? QString() : m_file;
    return fileDialog(xSave, proposed, QLatin1String(kFilter), &selected);
}

QString TZEMKVIMF::tx(const QString &xText) const {
    // Without a translator the German text is used as it stands.
    return m_translator ? m_translator->translate(xText) : xText;
}

bool TZEMKVIMF::mayDiscard() {
    // Unchanged text may always be dropped.
    if (!m_edit->document()->isModified()) return true;
    const QString name = m_file.isEmpty() ? tx(QStringLiteral("Der neue Text")) : m_file;
    switch (m_dialogs.question(name + tx(QStringLiteral(" wurde geändert. Änderungen speichern?")),
                               true)) {
    case UserDialogs::Answer::Yes:
        // Yes counts only if the save succeeds, so a cancelled name dialog or a write error keeps
        // the text and stops the caller.
        return spbSaveClick();
    case UserDialogs::Answer::No:
        return true;
    case UserDialogs::Answer::Cancel:
        return false;
    }
    // Any other answer keeps the text.
    return false;
}

void TZEMKVIMF::spbNewClick() {
    if (!mayDiscard()) return;
    m_edit->clear();
    m_edit->document()->setModified(false);
    // A new text gets the defaults: no byte-order mark and CR LF line ends.
    m_bom = false;
    m_lineEnd = QStringLiteral("\r\n");
    setEditorFile(QString());
}

void TZEMKVIMF::spbOpenClick() {
    if (!mayDiscard()) return;
    // Cancelling the file dialog leaves the current text and file as they are, even after the user
    // agreed to discard.
    const QString f = chooseFile(false);
    if (!f.isEmpty()) Opentxt(f);
}

bool TZEMKVIMF::spbSaveClick() {
    // An opened file is saved where it is, as an editor does; only a new
    // text asks for a name.
    if (!m_file.isEmpty()) {
        if (!saveTo(m_file)) return false;
        // Only a successful save updates the remembered file.
        m_par.setValue(QStringLiteral("Dateitxt"), m_file);
        if (!m_parDir.isEmpty()) (void)m_par.save(m_parDir);
        return true;
    }
    return spbSaveAsClick();
}

bool TZEMKVIMF::spbSaveAsClick() {
    const QString f = chooseFile(true);
    // A cancelled dialog or a failed write leaves the editor on its previous file.
    if (f.isEmpty() || !saveTo(f)) return false;
    m_par.setValue(QStringLiteral("Dateitxt"), f);
    if (!m_parDir.isEmpty()) (void)m_par.save(m_parDir);
    // The editor now stands for the file just written.
    setEditorFile(f);
    return true;
}

void TZEMKVIMF::findClick(bool xReplace) {
    // Each click opens a new modeless dialog that deletes itself when closed; its search field
    // gets the focus.
    auto *dialog = new EditorFindDialog(m_edit, xReplace, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    dialog->findText()->setFocus();
}

void TZEMKVIMF::printClick() {
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    // Nothing is printed when the dialog is cancelled.
    if (dialog.exec() != QDialog::Accepted) return;
    m_edit->print(&printer);
}

bool TZEMKVIMF::exportHtmlClick() {
    QString selected = QStringLiteral("HTML (*.html *.htm)");
    // The proposal is the open file's name from FileNameNoExt with ".html" added; a new text gets
    // no proposal.
    const QString proposed =
        m_file.isEmpty() ? QString() : FileNameNoExt(m_file) + QStringLiteral(".html");
    const QString f =
        fileDialog(true, proposed, QStringLiteral("HTML (*.html)|*.html;*.htm"), &selected);
    if (f.isEmpty()) return false;
    // The page title is the file name without its folder, empty for a new text. The page is
    // written as UTF-8, matching its meta charset.
    const QString error = replaceFileAtomically(
        f, highlightedHtml(m_edit->document(), QFileInfo(m_file).fileName()).toUtf8());
    if (!error.isEmpty()) m_dialogs.error(error);
    // The result is true only when the file was written.
    return error.isEmpty();
}

void TZEMKVIMF::copyHtmlClick() {
    // HTML is for targets that take formatting and plain text for the rest; the clipboard takes
    // ownership of the mime data.
    auto *mime = new QMimeData;
    mime->setHtml(highlightedHtml(m_edit->document(), QFileInfo(m_file).fileName()));
    mime->setText(m_edit->toPlainText());
    QGuiApplication::clipboard()->setMimeData(mime);
}

void TZEMKVIMF::closeEvent(QCloseEvent *event) {
    // Ignoring the event keeps the window open with its text; the position is stored only when the
    // window really closes.
    if (!mayDiscard()) {
        event->ignore();
        return;
    }
    StoreFormPos(this, m_par, objectName());
    event->accept();
}

TZEMKVIMF *TextEdit(QPointer<TZEMKVIMF> &gEditor, QWidget *xOwner, ProgramParameters &xPar,
                    const QString &xParDir, UserDialogs &xDialogs, const QString &xFile,
                    Translator *xTranslator) {
    // An open window is only raised: its file and text stay, and xFile and xTranslator are
    // ignored.
    if (TZEMKVIMF *open = gEditor) {
        open->show();
        open->raise();
        open->activateWindow();
        return open;
    }
    // The wait cursor covers creating the window and loading the file.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto *editor = new TZEMKVIMF(xPar, xParDir, xDialogs, xOwner);
    // gEditor points at the window as soon as it exists. Opentxt with an empty xFile reopens the
    // remembered file.
    gEditor = editor;
    editor->setTranslator(xTranslator);
    editor->show();
    editor->Opentxt(xFile);
    QApplication::restoreOverrideCursor();
    editor->editor()->setFocus();
    return editor;
}
