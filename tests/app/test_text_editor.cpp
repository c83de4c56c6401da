// The text editor on real files, driven by keys and clicks: files keep
// their bytes (Windows-1252 or UTF-8 with its mark, their line ends, blanks
// and tabs) when opened and saved; typed text is stored in the file's code
// page; nothing unsaved is lost without a question; after "Save" under a
// new name the editor stands for that file; one window only; search and
// replace; the catalogue style and the HTML of the coloured text.
#include "common/program_parameters.h"
#include "common/user_dialogs.h"
#include "dialogs/text_editor.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// A missing or unreadable file gives an empty array, the same as an empty file, so a comparison
// cannot tell the two apart.
QByteArray bytesOf(const QString &xFile) {
    QFile f(xFile);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Typed characters, each a key with its text, as a keyboard layout with
// umlauts gives them.
void typeText(QWidget *xWidget, const QString &xText) {
    // Each character goes as its own click with Qt::Key_unknown and the character as its text, so
    // the editor gets characters that have no key code of their own, such as "Ü".
    for (const QChar c : xText)
        QTest::sendKeyEvent(QTest::Click, xWidget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Succeeds only when the file opens and every byte is written; an empty array writes 0 of 0 bytes
// and still counts as success, which the "empty" row needs.
bool write(const QString &xFile, const QByteArray &xBytes) {
    QFile f(xFile);
    return f.open(QIODevice::WriteOnly) && f.write(xBytes) == xBytes.size();
}

// A click on the tool button of an action of the editor's tool row.
void clickTool(TZEMKVIMF *xEditor, const char *xAction) {
    // A failed QVERIFY here returns from this helper only; the failure is recorded and the calling
    // test function goes on.
    auto *bar = xEditor->findChild<QToolBar *>("ToolBar1");
    QAction *a = xEditor->findChild<QAction *>(QLatin1String(xAction));
    QVERIFY(bar && a);
    // The click goes to the button the bar shows for the action, not to the action itself, so a
    // hidden or disabled button fails the check.
    QWidget *button = bar->widgetForAction(a);
    QVERIFY(button && button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace

// Each private slot is a test case, and init and cleanup run around each one. Every case therefore
// gets a new owner widget, no parameter lines and fresh scripted dialogs, while m_dir stays for
// the whole run.
class TestTextEditor : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void unchangedSaveIsByteIdentical_data();
    void unchangedSaveIsByteIdentical();
    void typedTextIsStoredInTheCodePage();
    void askBeforeDiscarding_data();
    void askBeforeDiscarding();
    void saveUnderNewNameSwitches();
    void oneWindowOnly();
    void lastFileWithoutName();
    void findAndReplace();
    void catalogueStyleAndHtml();
    void germanCommands_data();
    void germanCommands();
    void positionKept();
    void screenshot();

private:
    // Returns null when the window does not become active, so callers can stop with QVERIFY(e) in
    // their own function.
    TZEMKVIMF *open(const QString &xFile);

    // Shared by all test cases, so a file written by one case is still there in the next.
    QTemporaryDir m_dir;
    ProgramParameters m_par;
    ScriptedDialogs m_dialogs;
    std::unique_ptr<QWidget> m_owner;
    // Handed by reference to every TextEdit call; being a QPointer, it turns null once the editor
    // is deleted.
    QPointer<TZEMKVIMF> m_editor; // the one editor TextEdit keeps
    // The answers of the file dialog, consumed from the front.
    QStringList m_files;
    // One entry per file dialog shown, so its size counts the dialogs.
    QStringList m_offered; // the proposed paths
};

void TestTextEditor::init() {
    QVERIFY(m_dir.isValid());
    // Without this, a "Dateitxt" or "Pos_ZEMKVIMF" value set by an earlier case would carry into
    // the next one.
    m_par.setLines({});
    m_dialogs = ScriptedDialogs();
    // Editors are created as children of this widget, which is how cleanup and oneWindowOnly find
    // them.
    m_owner = std::make_unique<QWidget>();
    m_files.clear();
    m_offered.clear();
}

void TestTextEditor::cleanup() {
    // Closing without questions: nothing left unsaved matters now.
    for (auto *e : m_owner->findChildren<TZEMKVIMF *>()) {
        // The document is marked unmodified first, so close() asks nothing; askBeforeDiscarding
        // shows that closing modified text does ask.
        e->editor()->document()->setModified(false);
        e->close();
    }
    // Destroying the owner also deletes any editor that is still its child.
    m_owner.reset();
}

TZEMKVIMF *TestTextEditor::open(const QString &xFile) {
    TZEMKVIMF *e = TextEdit(m_editor, m_owner.get(), m_par, m_dir.filePath("par/"), m_dialogs, xFile);
    // The real file dialog is replaced: the proposed path is recorded and the next queued name is
    // answered. When no names are queued, the answer is an empty name.
    e->fileDialog = [this](bool, const QString &xProposed, const QString &, QString *) {
        m_offered << xProposed;
        return m_files.isEmpty() ? QString() : m_files.takeFirst();
    };
    if (!QTest::qWaitForWindowActive(e)) return nullptr;
    return e;
}

void TestTextEditor::unchangedSaveIsByteIdentical_data() {
    QTest::addColumn<QByteArray>("bytes");
    // These rows read files from the source tree; a read that fails yields an empty array, which
    // the check at the start of the test rejects.
    QTest::newRow("shipped catalogue of time types")
        << bytesOf(ZZ_SOURCE_DIR "/data/ZEMKDATA/ZEMKZTU0.INA");
    QTest::newRow("shipped catalogue of activities")
        << bytesOf(ZZ_SOURCE_DIR "/data/ZEMKDATA/ZEMKZTA0.INA");
    QTest::newRow("LF, tabs, trailing blanks, no-break space, no last line end")
        << QByteArray("[Abschnitt]  \n\tTB=1;3 \n\xC4nderung\xA0\x80\x9F\n\nEnde");
    QTest::newRow("CR only") << QByteArray("a\rb\r\r");
    QTest::newRow("UTF-8 with its mark")
        << QByteArray("\xEF\xBB\xBFTB T\xC3\xA4tigkeit \xE2\x82\xAC\r\n");
    QTest::newRow("undefined bytes of the code page") << QByteArray("\x81\x8D\x8F\x90\x9D\r\n");
    QTest::newRow("empty") << QByteArray();
}

void TestTextEditor::unchangedSaveIsByteIdentical() {
    QFETCH(QByteArray, bytes);
    // Only the "empty" row may have no bytes, so a shipped catalogue that could not be read fails
    // here rather than passing trivially.
    QVERIFY(bytes.size() > 0 || QTest::currentDataTag() == QLatin1String("empty"));
    const QString file = m_dir.filePath("KATALOG.INA");
    QVERIFY(write(file, bytes));
    TZEMKVIMF *e = open(file);
    QVERIFY(e);
    QCOMPARE(e->editorFile(), file);
    QVERIFY(e->windowTitle().startsWith(file));
    // Saved in place: no file dialog.
    QTest::keyClick(e->editor(), Qt::Key_S, Qt::ControlModifier);
    QVERIFY(m_offered.isEmpty());
    // The comparison is byte for byte, so it covers line ends, trailing blanks, tabs, the UTF-8
    // mark and bytes the code page leaves undefined.
    QCOMPARE(bytesOf(file), bytes);
    QVERIFY(m_dialogs.messages.isEmpty());
}

void TestTextEditor::typedTextIsStoredInTheCodePage() {
    const QString file = m_dir.filePath("ZEMKZTU0.INA");
    const QByteArray original = bytesOf(ZZ_SOURCE_DIR "/data/ZEMKDATA/ZEMKZTU0.INA");
    QVERIFY(write(file, original));
    TZEMKVIMF *e = open(file);
    QVERIFY(e);
    QCOMPARE(QApplication::focusWidget(), e->editor());
    // Ctrl+End puts the cursor after the file's last line end, so the typed line is appended after
    // the original bytes.
    QTest::keyClick(e->editor(), Qt::Key_End, Qt::ControlModifier);
    typeText(e->editor(), QStringLiteral("TX Übung »neu«"));
    // The file's own line end is expected to be written for this Return, so the expected bytes end
    // in CR LF.
    QTest::keyClick(e->editor(), Qt::Key_Return);
    QVERIFY(e->isWindowModified());
    // Undo and redo through the tool row.
    clickTool(e, "SpeedButton4");
    QTest::qWait(0);
    clickTool(e, "SpeedButton5");
    QTest::keyClick(e->editor(), Qt::Key_S, Qt::ControlModifier);
    // Each typed character is stored as one byte in the code page, not in UTF-8.
    QCOMPARE(bytesOf(file), original + QByteArray("TX \xDC"
                                                  "bung \xBBneu\xAB\r\n"));
    QVERIFY(!e->isWindowModified());
    // A save records the file under "Dateitxt", the value lastFileWithoutName opens when no name
    // is given.
    QCOMPARE(m_par.value("Dateitxt"), file);

    // A character the code page lacks: the user is told, "?" is written.
    typeText(e->editor(), QStringLiteral("\u20AC\u2603"));
    QTest::keyClick(e->editor(), Qt::Key_S, Qt::ControlModifier);
    QVERIFY(bytesOf(file).endsWith("\r\n\x80?"));
    QVERIFY(m_offered.isEmpty());
    // Exactly one message is shown, and it names the character that was replaced.
    QCOMPARE(m_dialogs.messages.size(), 1);
    QVERIFY(m_dialogs.messages.first().contains(QChar(0x2603)));
}

void TestTextEditor::askBeforeDiscarding_data() {
    QTest::addColumn<QString>("command"); // "new", "open" or "close"
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("textKept");
    QTest::addColumn<bool>("saved");
    for (const char *c : {"new", "open", "close"}) {
        // Cancel keeps the text and saves nothing; No drops the text unsaved; Yes saves, then
        // carries out the command.
        QTest::addRow("%s, Abbrechen", c) << c << int(UserDialogs::Answer::Cancel) << true << false;
        QTest::addRow("%s, Nein", c) << c << int(UserDialogs::Answer::No) << false << false;
        QTest::addRow("%s, Ja", c) << c << int(UserDialogs::Answer::Yes) << false << true;
    }
}

void TestTextEditor::askBeforeDiscarding() {
    QFETCH(QString, command);
    QFETCH(int, answer);
    QFETCH(bool, textKept);
    QFETCH(bool, saved);
    const QString file = m_dir.filePath("a.txt");
    const QString other = m_dir.filePath("b.txt");
    QVERIFY(write(file, "alt\r\n"));
    QVERIFY(write(other, "anders\r\n"));
    QPointer<TZEMKVIMF> e = open(file);
    QVERIFY(e);
    // After opening, the cursor is at position 0, so a save gives "neu alt".
    QTest::keyClicks(e->editor(), "neu ");
    m_dialogs.answers = {UserDialogs::Answer(answer)};
    // Saving the opened file asks for no name: only the open dialog.
    m_files = {other};
    if (command == "new")
        clickTool(e, "spbNew");
    else if (command == "open")
        clickTool(e, "spbOpen");
    else
        e->close();
    // Exactly one question is asked, and it names the modified file.
    QCOMPARE(m_dialogs.questions.size(), 1);
    QVERIFY(m_dialogs.questions.first().contains("a.txt"));
    QCOMPARE(bytesOf(file), QByteArray(saved ? "neu alt\r\n" : "alt\r\n"));
    if (command == "close") {
        // Apart from Cancel, closing either hides or deletes the window; e is a QPointer, so
        // deletion is also seen.
        QCOMPARE(e.isNull() || !e->isVisible(), !textKept);
        return;
    }
    // The editor holds "\n" where the file has CR LF.
    QCOMPARE(e->editor()->toPlainText() == "neu alt\n", textKept);
    if (!textKept && command == "open") QCOMPARE(e->editorFile(), other);
    if (!textKept && command == "new") {
        QCOMPARE(e->editorFile(), QString());
        // The "[*]" in the title is Qt's placeholder for the modified mark.
        QCOMPARE(e->windowTitle(), QString("ZiziVudiz Texteditor[*]"));
    }
}

void TestTextEditor::saveUnderNewNameSwitches() {
    const QString file = m_dir.filePath("ZEMKZTA0.INA");
    const QString copy = m_dir.filePath("Kopie.ini");
    QVERIFY(write(file, "TA Arbeit\r\n"));
    // The temporary directory outlives each test case, so an old copy is removed first.
    QFile::remove(copy);
    TZEMKVIMF *e = open(file);
    QVERIFY(e);
    QTest::keyClicks(e->editor(), "X");
    m_files << copy;
    clickTool(e, "spbSaveAs");
    // Save As writes the modified text only to the new file; the original keeps its bytes.
    QCOMPARE(bytesOf(copy), QByteArray("XTA Arbeit\r\n"));
    QCOMPARE(bytesOf(file), QByteArray("TA Arbeit\r\n"));
    QCOMPARE(e->editorFile(), copy);
    QVERIFY(e->windowTitle().startsWith(copy));
    // The filter follows the extension, for example ".ini" gives the configuration filter and
    // ".INA" the definitions filter.
    QCOMPARE(TZEMKVIMF::filterFor(copy), QString("Konfiguration (*.ini)"));
    QCOMPARE(TZEMKVIMF::filterFor(file), QString("ZiziVudiz Definitionen (*.INA)"));
    // The next save writes the new file in place; "Speichern unter" proposes it.
    QTest::keyClicks(e->editor(), "Y");
    QTest::keyClick(e->editor(), Qt::Key_S, Qt::ControlModifier);
    // Still exactly one entry, the one from Save As, so Ctrl+S wrote the new file without a
    // dialog.
    QCOMPARE(m_offered.size(), 1);
    QCOMPARE(bytesOf(copy), QByteArray("XYTA Arbeit\r\n"));
    QCOMPARE(bytesOf(file), QByteArray("TA Arbeit\r\n"));
    // Ctrl+Shift+S opens Save As again, and the path it proposes is the new file. No name is
    // queued, so the dialog answers an empty name.
    QTest::keyClick(e->editor(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(m_offered.last(), copy);
}

void TestTextEditor::oneWindowOnly() {
    const QString a = m_dir.filePath("eins.txt");
    const QString b = m_dir.filePath("zwei.txt");
    QVERIFY(write(a, "eins"));
    QVERIFY(write(b, "zwei"));
    TZEMKVIMF *first = open(a);
    QVERIFY(first);
    // This window takes the focus, so the later check that the editor is active again means the
    // second call brought the editor forward.
    auto *other = new QWidget;
    other->show();
    other->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(other));
    // A second call naming another file gives back the first window, which keeps its file
    // "eins.txt" and its text.
    TZEMKVIMF *second = TextEdit(m_editor, m_owner.get(), m_par, QString(), m_dialogs, b);
    QCOMPARE(second, first);
    QCOMPARE(m_owner->findChildren<TZEMKVIMF *>().size(), 1);
    QCOMPARE(first->editorFile(), a);
    QCOMPARE(first->editor()->toPlainText(), QString("eins"));
    QVERIFY(QTest::qWaitForWindowActive(first));
    // It has no parent, so it has to be deleted here.
    delete other;

    // Once the window is closed (and gone), the next call opens a new one
    // on the file asked for.
    QPointer<TZEMKVIMF> closed = first;
    first->close();
    // QTRY_VERIFY waits until the closed editor is actually deleted; only then does the next open
    // create a new window.
    QTRY_VERIFY(closed.isNull());
    TZEMKVIMF *third = open(b);
    QVERIFY(third);
    QCOMPARE(third->editorFile(), b);
    QCOMPARE(m_owner->findChildren<TZEMKVIMF *>().size(), 1);
}

void TestTextEditor::lastFileWithoutName() {
    const QString a = m_dir.filePath("zuletzt.ini");
    QVERIFY(write(a, "[S]\r\nx=1\r\n"));
    m_par.setValue("Dateitxt", a);
    // An empty name opens the file recorded under "Dateitxt".
    TZEMKVIMF *e = open(QString());
    QVERIFY(e);
    QCOMPARE(e->editorFile(), a);
    // CR LF lines are shown with plain "\n" line ends.
    QCOMPARE(e->editor()->toPlainText(), QString("[S]\nx=1\n"));
}

void TestTextEditor::findAndReplace() {
    const QString file = m_dir.filePath("r.txt");
    QVERIFY(write(file, "TB=1;3\r\ntb=2\r\nTR=2;1\r\n"));
    TZEMKVIMF *e = open(file);
    QVERIFY(e);
    QTest::keyClick(e->editor(), Qt::Key_H, Qt::ControlModifier);
    auto *dialog = e->findChild<EditorFindDialog *>("ReplaceDialog");
    QVERIFY(dialog);
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QTest::keyClicks(dialog->findText(), "tb");
    // The click moves the focus into the replace field, so the following keys land there.
    QTest::mouseClick(dialog->replaceText(), Qt::LeftButton);
    QTest::keyClicks(dialog->replaceText(), "TH");
    QTest::mouseClick(dialog->findChild<QPushButton *>("btReplaceAll"), Qt::LeftButton);
    // Case is not yet matched, so both "TB" and "tb" are replaced and "TR" is left as it was.
    QCOMPARE(e->editor()->toPlainText(), QString("TH=1;3\nTH=2\nTR=2;1\n"));
    // One step undoes the whole replacement.
    e->editor()->undo();
    QCOMPARE(e->editor()->toPlainText(), QString("TB=1;3\ntb=2\nTR=2;1\n"));
    // The click at (4, 4) hits the check box's indicator and turns on case matching.
    QTest::mouseClick(dialog->findChild<QCheckBox *>("cbCase"), Qt::LeftButton, {}, QPoint(4, 4));
    QTest::mouseClick(dialog->findChild<QPushButton *>("btFindNext"), Qt::LeftButton);
    // "TB=1;3\n" is 7 characters long, so the only lowercase "tb" starts at 7.
    QCOMPARE(e->editor()->textCursor().selectionStart(), 7);
    QTest::mouseClick(dialog->findChild<QPushButton *>("btReplace"), Qt::LeftButton);
    // Replace changes just the found match in the second line.
    QCOMPARE(e->editor()->toPlainText(), QString("TB=1;3\nTH=2\nTR=2;1\n"));
    dialog->close();
}

void TestTextEditor::catalogueStyleAndHtml() {
    const QString file = m_dir.filePath("ZEMKZTU0.INA");
    QVERIFY(
        write(file, "[1 T\xE4tigkeit]\r\nTB Beeinflussbar \xBB Standard <x>\r\n; Anmerkung\r\n"));
    TZEMKVIMF *e = open(file);
    QVERIFY(e);
    QCOMPARE(e->styleChoice()->currentText(), QString("Katalog / INI"));
    QTextDocument *doc = e->editor()->document();
    // Gives the format of the range in the block's layout that covers xPos, or a default format
    // when no range covers it.
    const auto formatAt = [&](int xBlock, int xPos) {
        for (const QTextLayout::FormatRange &r : doc->findBlockByNumber(xBlock).layout()->formats())
            if (xPos >= r.start && xPos < r.start + r.length) return r.format;
        return QTextCharFormat();
    };
    QVERIFY(formatAt(0, 3).fontWeight() == QFont::Bold);         // section
    QVERIFY(formatAt(1, 0).fontWeight() == QFont::Bold);         // code
    QVERIFY(formatAt(1, 3).foreground().style() == Qt::NoBrush); // description
    // In "TB Beeinflussbar » Standard" the "»" is at position 17, so position 20 is in the text
    // after it.
    QVERIFY(formatAt(1, 20).fontItalic());                       // "»" hint
    QVERIFY(formatAt(2, 3).fontItalic());                        // comment

    m_files << m_dir.filePath("k.html");
    clickTool(e, "spbHtml");
    const QString html = QString::fromUtf8(bytesOf(m_dir.filePath("k.html")));
    // A character read as one code-page byte must show up in the exported UTF-8.
    QVERIFY(html.contains("T\u00e4tigkeit"));
    // The "<x>" in the text must be escaped in the HTML.
    QVERIFY(html.contains("&lt;x&gt;"));
    QVERIFY(html.contains("<span style=\"color:#"));
    clickTool(e, "spbCopyHtml");
    // Copying puts exactly the exported HTML on the clipboard.
    QCOMPARE(QApplication::clipboard()->mimeData()->html(), html);

    // "Nothing" takes the colours away.
    e->styleChoice()->setCurrentIndex(EditorHighlighter::Nothing);
    // With the "Nothing" style chosen, block 1 has no format ranges left.
    QVERIFY(doc->findBlockByNumber(1).layout()->formats().isEmpty());
}

// The tool row speaks the program's language: German here.
void TestTextEditor::germanCommands_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("caption");
    QTest::newRow("find") << "spbFind"
                          << "Suchen";
    QTest::newRow("replace") << "spbReplace"
                             << "Suchen und ersetzen";
    QTest::newRow("print") << "spbPrint"
                           << "Drucken";
    QTest::newRow("html") << "spbHtml"
                          << "Als HTML exportieren";
    QTest::newRow("copy html") << "spbCopyHtml"
                               << "Als HTML in die Zwischenablage";
    QTest::newRow("save as") << "spbSaveAs"
                             << "Speichern unter";
}

void TestTextEditor::germanCommands() {
    QFETCH(QString, action);
    QFETCH(QString, caption);
    TZEMKVIMF *e = open(QString());
    QVERIFY(e);
    QAction *a = e->findChild<QAction *>(action);
    QVERIFY(a);
    QCOMPARE(a->text(), caption);
    // On failure, QVERIFY2 prints the actual tool tip.
    QVERIFY2(a->toolTip().startsWith(caption), qPrintable(a->toolTip()));
}

// The window comes back where the user left it ("Pos_ZEMKVIMF").
void TestTextEditor::positionKept() {
    TZEMKVIMF *e = open(QString());
    QVERIFY(e);
    const QRect placed(130, 95, 640, 420);
    e->setGeometry(placed);
    // QTRY_COMPARE waits, because the window system may apply the geometry later.
    QTRY_COMPARE(e->geometry(), placed);
    // Places are kept as the window's frame, title bar and borders included.
    const QRect frame = e->frameGeometry();
    QPointer<TZEMKVIMF> closed = e;
    e->close();
    QCOMPARE(m_par.value("Pos_ZEMKVIMF"), QString("%1,%2,%3,%4")
                                              .arg(frame.x())
                                              .arg(frame.y())
                                              .arg(frame.width())
                                              .arg(frame.height()));
    // Deferred deletes are processed by hand, so the closed editor is gone and the next open
    // builds a new window from "Pos_ZEMKVIMF".
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(closed.isNull());
    TZEMKVIMF *again = open(QString());
    QVERIFY(again);
    // The stored frame must give back the same client geometry as was set before.
    QTRY_COMPARE(again->geometry(), placed);
}

void TestTextEditor::screenshot() {
    const QString file = m_dir.filePath("ZEMKZTU0.INA");
    QVERIFY(write(file, bytesOf(ZZ_SOURCE_DIR "/data/ZEMKDATA/ZEMKZTU0.INA")));
    TZEMKVIMF *e = open(file);
    QVERIFY(e);
    e->resize(1280, 640);
    // The short wait lets the resize and layout settle before the grab.
    QTest::qWait(50);
    // Images go to ZZ_SCREENSHOT_DIR when it is set, otherwise into the temporary directory.
    const QString out = qEnvironmentVariable("ZZ_SCREENSHOT_DIR", m_dir.path());
    QVERIFY(e->grab().save(out + "/text_editor.png"));
}

// QTEST_MAIN creates the application and runs every slot, each row of data-driven slots included.
QTEST_MAIN(TestTextEditor)
#include "test_text_editor.moc"
