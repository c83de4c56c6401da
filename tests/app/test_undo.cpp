// Undo and redo as the user meets them in the windows: Ctrl+Z, Ctrl+Shift+Z
// and Ctrl+Y on whatever widget has the focus in either window, the items
// "Rückgängig: <name>" / "Wiederholen: <name>" of "Bearbeiten" following the
// stack, a cell editor keeping its own text undo, and the close question
// following the saved state (the rating spin box included).
#include "app/data_window.h"
#include "widgets/grid_view.h"
#include "app/main_window.h"
#include "common/string_grid.h"
#include "study/definition_store.h"
#include "study/study_session.h"
#include "window_app.h"
#include "workbench/workbench.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>
#include <QWindow>

#include <functional>
#include <memory>

namespace {

QAction *actionOf(QWidget *xWindow, const char *xName) {
    return xWindow->findChild<QAction *>(QLatin1String(xName));
}

} // namespace

class TestUndo;
using UserEdit = std::function<void(TestUndo &)>;

Q_DECLARE_METATYPE(UserEdit)

class TestUndo : public QObject {
    Q_OBJECT
public:
    QTemporaryDir m_tmp;
    std::unique_ptr<WindowApp> m_app;
    int m_runs = 0;
    int m_saves = 0;

    TZIZIVUDIZF &w() { return *m_app->window; }
    TZemkvidF &data() { return *w().dataWindow(); }
    StudySession &s() { return w().session(); }
    int col(const StringGrid &xGrid, const char *xField) {
        return s().store().gridColumn(xGrid.objectName(), QLatin1String(xField));
    }
    // The demonstration study (its video missing) opened in a fresh program.
    void start() {
        const QString inst = m_tmp.filePath(QStringLiteral("inst"));
        QVERIFY(WindowApp::makeInstallation(inst));
        const QString study = m_tmp.filePath(QStringLiteral("run%1/study.dod").arg(++m_runs));
        QVERIFY(WindowApp::makeStudy(study, QStringLiteral("fehlt.mp4"), 36660));
        m_app = std::make_unique<WindowApp>();
        QVERIFY(m_app->start(inst, m_tmp.filePath(QStringLiteral("temp")), study));
        QVERIFY(QTest::qWaitFor([&] { return w().dataWindow() && data().isVisible(); }, 20000));
    }
    // A text typed into cell (xRow, xField) of the work elements and
    // committed with Enter.
    void typeCell(int xRow, const char *xField, const QString &xText) {
        StringGrid &aa = s().StringGridAA;
        GridView *view = data().viewOf(aa);
        QVERIFY(view);
        data().activateWindow();
        view->setFocus();
        if (aa.rowSelect()) actionOf(&data(), "Bearbeitungsmodus")->trigger();
        QVERIFY(!aa.rowSelect());
        const QModelIndex index = view->indexOf(xRow, col(aa, xField));
        QVERIFY(index.isValid());
        view->setCurrentIndex(index);
        view->edit(index);
        auto *editor = qobject_cast<QLineEdit *>(view->indexWidget(index));
        QVERIFY(editor);
        // No text: the editor is left with what the cell holds.
        if (!xText.isNull()) {
            editor->selectAll();
            QTest::keyClicks(editor, xText);
        }
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    // What a save writes now (into a file of its own; the study stays).
    QByteArray savedBytes() {
        const QString copy = m_tmp.filePath(QStringLiteral("copy%1.dod").arg(++m_saves));
        const QString path = s().studyPath();
        if (!s().DatenSpeichern(copy)) return QByteArray();
        s().setStudyPath(path);
        QFile f(copy);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A page of the data window shown as a click on its tab does.
    // The user turns to the data window.
    void toData() {
        data().activateWindow();
        QApplication::setActiveWindow(&data());
        QVERIFY(QTest::qWaitForWindowActive(&data()));
    }
    void showPage(int xMain, int xLower = -1) {
        data().pageControl1()->setCurrentIndex(xMain);
        if (xLower >= 0) data().pageControl2()->setCurrentIndex(xLower);
        QCoreApplication::processEvents();
    }
    void click(const char *xButton) {
        auto *b = data().findChild<QPushButton *>(QLatin1String(xButton));
        QVERIFY2(b && b->isVisible() && b->isEnabled(), xButton);
        toData();
        QTest::mouseClick(b, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    // xKey on spin box xName, which the user has clicked into.
    void stepSpin(const char *xName, Qt::Key xKey) {
        auto *spin = data().findChild<QSpinBox *>(QLatin1String(xName));
        QVERIFY(spin && spin->isVisible());
        toData();
        spin->setFocus();
        QTest::keyClick(QApplication::focusWidget(), xKey);
    }
    // A text typed into line edit xName and committed with Return.
    void typeInto(const char *xName, const QString &xText) {
        auto *edit = data().findChild<QLineEdit *>(QLatin1String(xName));
        QVERIFY2(edit && edit->isVisible(), xName);
        toData();
        QTest::mouseClick(edit, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), edit);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, xText);
        QTest::keyClick(edit, Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    // A click on cell (xRow, xCol) of the grid view showing xGrid.
    void clickCell(StringGrid &xGrid, int xRow, int xCol) {
        GridView *view = data().viewOf(xGrid);
        QVERIFY(view && view->isVisible());
        toData();
        const QModelIndex index = view->indexOf(xRow, xCol);
        QVERIFY(index.isValid());
        view->scrollTo(index);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
        QCoreApplication::processEvents();
    }
    // With ZZ_GRAB_DIR set, under a window manager: the screen as it looks
    // now (the titles with their marker).
    void grabScreen(const char *xName) {
        const QString dir = qEnvironmentVariable("ZZ_GRAB_DIR");
        if (dir.isEmpty() || QGuiApplication::platformName() != QLatin1String("xcb")) return;
        QTest::qWait(300);
        const QSize size = data().screen()->size();
        QVERIFY(data().screen()->grabWindow(0).save(dir + QStringLiteral("/%1_%2x%3.png")
                                                              .arg(QLatin1String(xName))
                                                              .arg(size.width())
                                                              .arg(size.height())));
    }
    // A key on the widget that has the focus in xWindow.
    void keyOn(QWidget *xWindow, Qt::Key xKey, Qt::KeyboardModifiers xMods) {
        QApplication::setActiveWindow(xWindow);
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus && focus->window() == xWindow);
        QTest::keyClick(focus, xKey, xMods);
        QCoreApplication::processEvents();
    }

private slots:
    // Each kind of edit made as the user makes it: Ctrl+Z on the widget
    // that has the focus gives back exactly what a save wrote before it,
    // Ctrl+Shift+Z what it wrote after; the items of "Bearbeiten" name it.
    // An edit that changes nothing leaves nothing to undo.
    void everyEditUndoable_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<UserEdit>("prepare"); // its own edits are not counted
        QTest::addColumn<UserEdit>("edit");
        const UserEdit none = [](TestUndo &) {};
        const UserEdit evaluate = [](TestUndo &t) {
            t.showPage(TZemkvidF::PageErgebnis);
            t.click("gbErgebnis");
        };
        const UserEdit optimization = [evaluate](TestUndo &t) {
            evaluate(t);
            t.showPage(TZemkvidF::PageOptimierung);
        };
        QTest::newRow("typed cell") << "Zelle ändern" << none << UserEdit([](TestUndo &t) {
            t.typeCell(1, "BESCHR", QStringLiteral("Schrauben anziehen"));
        });
        QTest::newRow("Löschen") << "Messpunkt löschen" << none << UserEdit([](TestUndo &t) {
            t.showPage(TZemkvidF::PageVideo, TZemkvidF::PageZeit);
            t.click("agbDel");
        });
        QTest::newRow("rating spin box") << "Kopfsatz ändern" << none << UserEdit([](TestUndo &t) {
            t.showPage(TZemkvidF::PageVideo, TZemkvidF::PageSimulation);
            t.stepSpin("rgZG", Qt::Key_Up);
        });
        QTest::newRow("cycles spin box") << "Kopfsatz ändern" << none << UserEdit([](TestUndo &t) {
            t.showPage(TZemkvidF::PageVideo, TZemkvidF::PageSimulation);
            t.stepSpin("rgZY", Qt::Key_Up);
        });
        QTest::newRow("Zeile löschen") << "Zeile löschen" << none << UserEdit([](TestUndo &t) {
            t.clickCell(t.s().StringGridAA, 2, 1);
            t.m_app->dialogs.defaultAnswer = UserDialogs::Answer::Yes;
            actionOf(&t.data(), "Zeilelschen1")->trigger();
        });
        QTest::newRow("Ergebnis berechnen")
            << "Ergebnis berechnen" << none << UserEdit([](TestUndo &t) {
                   t.showPage(TZemkvidF::PageErgebnis);
                   t.click("gbErgebnis");
               });
        QTest::newRow("Merker") << "Merker" << evaluate << UserEdit([](TestUndo &t) {
            t.showPage(TZemkvidF::PageDaten);
            t.clickCell(t.s().StringGridAA, 2, 1);
            t.click("agbMax");
            t.click("btnMerker");
        });
        QTest::newRow("Optimierung input")
            << "Kosten ändern" << optimization
            << UserEdit([](TestUndo &t) { t.typeInto("opt_KSTD_V", QStringLiteral("60")); });
        QTest::newRow("cell left as it was: nothing")
            << QString() << none
            << UserEdit([](TestUndo &t) { t.typeCell(1, "BESCHR", QString()); });
    }
    void everyEditUndoable() {
        QFETCH(QString, name);
        QFETCH(UserEdit, prepare);
        QFETCH(UserEdit, edit);
        start();
        prepare(*this);
        if (QTest::currentTestFailed()) return;
        QUndoStack &stack = w().workbench().undoStack();
        const int done = stack.count();
        const QByteArray before = savedBytes();
        QVERIFY(!before.isEmpty());
        edit(*this);
        if (QTest::currentTestFailed()) return;
        const QByteArray after = savedBytes();
        if (name.isEmpty()) {
            QCOMPARE(stack.count(), done);
            QCOMPARE(after, before);
            return;
        }
        QCOMPARE(stack.count(), done + 1);
        QCOMPARE(stack.undoText(), name);
        QCOMPARE(actionOf(&data(), "Rueckgaengig1")->text(), QStringLiteral("Rückgängig: ") + name);
        QVERIFY2(after != before, "the edit changed nothing a save writes");
        keyOn(&data(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(stack.index(), done);
        QCOMPARE(savedBytes(), before);
        keyOn(&data(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(stack.index(), done + 1);
        QCOMPARE(savedBytes(), after);
    }

    void cleanup() {
        if (m_app) {
            m_app->dialogs.defaultAnswer = UserDialogs::Answer::No;
            m_app.reset();
        }
    }

    // The rating changed with the keys in its spin box: the study is
    // modified, closing asks.
    void ratingSpinBoxAsksAtClose() {
        start();
        QVERIFY(data().pageControl2());
        data().pageControl2()->setCurrentIndex(TZemkvidF::PageSimulation);
        auto *rating = data().findChild<QSpinBox *>(QStringLiteral("rgZG"));
        QVERIFY(rating && rating->isVisible());
        data().activateWindow();
        rating->setFocus();
        const int before = rating->value();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QCOMPARE(rating->value(), before + 1);
        QCOMPARE(s().headerValue(QStringLiteral("DOD_LG")), QString::number(before + 1));
        QVERIFY(s().isModified());
        QCOMPARE(w().workbench().undoStack().undoText(), QStringLiteral("Kopfsatz ändern"));
        m_app->dialogs.answers = {UserDialogs::Answer::No};
        QVERIFY(w().close());
        QCOMPARE(m_app->dialogs.questions.size(), 1);
    }

    // A typed cell: Ctrl+Z in the data window takes it back, Ctrl+Shift+Z
    // there and Ctrl+Y in the main window do it again; the menu items name
    // the edit and are disabled when there is nothing to do; undoing to the
    // opened state leaves nothing to ask at close.
    void keysAndMenuInBothWindows() {
        start();
        StringGrid &aa = s().StringGridAA;
        const int c = col(aa, "BESCHR");
        QVERIFY(c > 0);
        const QString was = aa.cell(1, c);
        QAction *undo = actionOf(&data(), "Rueckgaengig1");
        QAction *redo = actionOf(&data(), "Wiederholen1");
        QAction *mainUndo = actionOf(&w(), "Rueckgaengig1");
        QVERIFY(undo && redo && mainUndo);
        QVERIFY(!undo->isEnabled());
        QVERIFY(!redo->isEnabled());

        typeCell(1, "BESCHR", QStringLiteral("Schrauben anziehen"));
        QCOMPARE(aa.cell(1, c), QStringLiteral("Schrauben anziehen"));
        QVERIFY(s().isModified());
        QVERIFY(undo->isEnabled());
        QCOMPARE(undo->text(), QStringLiteral("Rückgängig: Zelle ändern"));
        QCOMPARE(mainUndo->text(), QStringLiteral("Rückgängig: Zelle ändern"));
        grabScreen("undo_modified");
        // Both titles show the study modified; the titles the windows set stay.
        for (QWidget *window : {static_cast<QWidget *>(&w()), static_cast<QWidget *>(&data())}) {
            QVERIFY(window->windowHandle());
            QCOMPARE(window->windowHandle()->title(), window->windowTitle() + u'*');
        }

        keyOn(&data(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(aa.cell(1, c), was);
        QVERIFY(!s().isModified());
        QVERIFY(!undo->isEnabled());
        for (QWidget *window : {static_cast<QWidget *>(&w()), static_cast<QWidget *>(&data())})
            QCOMPARE(window->windowHandle()->title(), window->windowTitle());
        QCOMPARE(redo->text(), QStringLiteral("Wiederholen: Zelle ändern"));

        keyOn(&data(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(aa.cell(1, c), QStringLiteral("Schrauben anziehen"));
        QVERIFY(s().isModified());

        keyOn(&w(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(aa.cell(1, c), was);
        keyOn(&w(), Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(aa.cell(1, c), QStringLiteral("Schrauben anziehen"));
        undo->trigger();
        QCOMPARE(aa.cell(1, c), was);
        // Back at the opened state: closing asks nothing.
        QVERIFY(w().close());
        QVERIFY(m_app->dialogs.questions.isEmpty());
    }

    // While a cell is typed into, Ctrl+Z is the editor's: the text goes
    // back, the study's edits stay.
    void cellEditorKeepsItsUndo() {
        start();
        StringGrid &aa = s().StringGridAA;
        const int c = col(aa, "BESCHR");
        typeCell(1, "BESCHR", QStringLiteral("Erste Fassung"));
        GridView *view = data().viewOf(aa);
        const QModelIndex index = view->indexOf(2, c);
        view->setCurrentIndex(index);
        view->edit(index);
        auto *editor = qobject_cast<QLineEdit *>(view->indexWidget(index));
        QVERIFY(editor);
        const QString shown = editor->text();
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("abc"));
        QCOMPARE(QApplication::focusWidget(), editor);
        QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(editor->text(), shown);
        QCOMPARE(aa.cell(1, c), QStringLiteral("Erste Fassung"));
        QCOMPARE(w().workbench().undoStack().index(), 1);
    }

    // "Löschen" of the recording page takes the last point; Ctrl+Z on the
    // focused widget brings it back with its row selected, Ctrl+Y takes it
    // again.
    void deletedPointComesBack() {
        start();
        StringGrid &g1 = s().StringGrid1;
        const int last = LastUsedRow(g1);
        QVERIFY(last > 1);
        const QStringList row = g1.rowCells(last);
        auto *del = data().findChild<QPushButton *>(QStringLiteral("agbDel"));
        QVERIFY(del && del->isVisible() && del->isEnabled());
        QTest::mouseClick(del, Qt::LeftButton);
        QCOMPARE(LastUsedRow(g1), last - 1);
        QCOMPARE(w().workbench().undoStack().undoText(), QStringLiteral("Messpunkt löschen"));
        keyOn(&data(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(LastUsedRow(g1), last);
        QCOMPARE(g1.rowCells(last), row);
        QCOMPARE(g1.currentRow(), last);
        QVERIFY(!s().isModified());
        keyOn(&w(), Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(LastUsedRow(g1), last - 1);
        QVERIFY(s().isModified());
    }

    // Edit, save, undo: the study differs from the saved one, closing asks.
    void undoAfterSaveAsks() {
        start();
        typeCell(1, "BESCHR", QStringLiteral("Gespeichert"));
        showPage(TZemkvidF::PageVideo, TZemkvidF::PageZeit);
        click("agbSpeichern");
        QVERIFY(!s().isModified());
        QCOMPARE(data().windowHandle()->title(), data().windowTitle());
        keyOn(&data(), Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(s().isModified());
        m_app->dialogs.answers = {UserDialogs::Answer::No};
        QVERIFY(w().close());
        QCOMPARE(m_app->dialogs.questions.size(), 1);
    }
};

QTEST_MAIN(TestUndo)
#include "test_undo.moc"
