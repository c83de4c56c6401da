// The data window on the offscreen platform: a temporary installation with
// the shipped definition file and catalogs, the demonstration study copied
// beside it, a real StudySession and WorkElements behind real widgets, and a
// main window without a player. The checks go through the views' models and
// the widgets as a user would reach them.
#include "app/data_window.h"
#include "widgets/grid_view.h"
#include "app/record_form_binder.h"
#include "common/installation.h"
#include "common/program_parameters.h"
#include "common/registry.h"
#include "common/string_grid.h"
#include "common/system_format.h"
#include "common/time_units.h"
#include "common/user_dialogs.h"
#include "study/data_module.h"
#include "study/definition_store.h"
#include "study/main_window_link.h"
#include "study/study_session.h"
#include "study/work_elements.h"
#include "temporary_registry.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QValidator>

#include <memory>

namespace {

bool copyTree(const QString &from, const QString &to) {
    QDir().mkpath(to);
    const QDir dir(from);
    for (const QFileInfo &fi : dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = to + u'/' + fi.fileName();
        if (fi.isDir()) {
            if (!copyTree(fi.filePath(), target)) return false;
        } else if (fi.suffix() != QLatin1String("mp4") && !QFile::copy(fi.filePath(), target)) {
            return false;
        }
    }
    return true;
}

} // namespace

class TestDataWindow : public QObject {
    Q_OBJECT

    TemporaryRegistry m_registry;
    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<QTemporaryDir> m_studies;
    QString m_exe;
    QString m_demo;
    std::unique_ptr<Installation> m_inst;
    std::unique_ptr<DataModule> m_data;
    std::unique_ptr<TimeUnits> m_units;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<NoVideoMainWindow> m_main;
    std::unique_ptr<StudySession> m_session;
    std::unique_ptr<WorkElements> m_we;
    std::unique_ptr<TZemkvidF> m_window;

    StudySession &s() { return *m_session; }
    TZemkvidF &w() { return *m_window; }
    int col(const StringGrid &grid, const QString &field) {
        return m_data->store().gridColumn(grid.objectName(), field);
    }
    // A cell as the view shows it.
    QString shown(const StringGrid &grid, int row, const QString &field) {
        GridView *view = w().viewOf(grid);
        return view->model()->data(view->indexOf(row, col(grid, field))).toString();
    }

    void makeWindow() {
        m_session = std::make_unique<StudySession>(*m_data, *m_units, *m_dialogs, *m_main);
        m_we = std::make_unique<WorkElements>(*m_session);
        m_window = std::make_unique<TZemkvidF>(*m_session, *m_we);
    }
    void loadDemo() {
        s().setStudyPath(m_demo);
        w().vReadDatList(m_demo);
        QVERIFY(!s().isModified());
    }
    // A double click as the mouse makes it: a click, then the second press
    // that the system reports as a double click.
    static void doubleClick(QListWidget *xList, const QPoint &xAt) {
        QTest::mouseClick(xList->viewport(), Qt::LeftButton, {}, xAt);
        QTest::mouseDClick(xList->viewport(), Qt::LeftButton, {}, xAt);
    }
    void showWindow() {
        w().show();
        QVERIFY(QTest::qWaitForWindowExposed(&w()));
    }

private slots:

    void init() {
        SystemFormat::instance().reset();
        m_root = std::make_unique<QTemporaryDir>();
        m_studies = std::make_unique<QTemporaryDir>();
        QVERIFY(m_root->isValid() && m_studies->isValid());
        m_exe = m_root->path() + "/";
        QVERIFY(copyTree(ZZ_SOURCE_DIR "/data", m_root->path()));
        m_demo = m_studies->path() + "/demo_video.dod";
        QVERIFY(QFile::copy(ZZ_SOURCE_DIR "/data/ZemkMobil/demo_video.dod", m_demo));
        QFile::setPermissions(m_demo, QFile::ReadOwner | QFile::WriteOwner);

        SystemInfo sys;
        sys.userName = "anna";
        sys.systemTempPath = m_exe + "tmp/";
        sys.env = [](const QString &) { return QString(); };
        m_inst = std::make_unique<Installation>(m_exe, sys);
        m_inst->InitVerzeichnisse();
        m_inst->ParDir = m_exe + "par/";
        m_dialogs = std::make_unique<ScriptedDialogs>();
        m_data = std::make_unique<DataModule>(*m_inst);
        m_data->start(m_dialogs.get());
        m_inst->InitDocDirs(QString());
        m_units = std::make_unique<TimeUnits>();
        InitTimeUnits(*m_units, *m_data);
        m_main = std::make_unique<NoVideoMainWindow>();
    }
    void cleanup() {
        m_window.reset();
        m_we.reset();
        m_session.reset();
        m_main.reset();
        m_units.reset();
        m_data.reset();
        m_dialogs.reset();
        m_inst.reset();
        m_studies.reset();
        m_root.reset();
        SystemFormat::instance().reset();
    }

    // The window is built with both page controls, the catalogs filled
    // from the installation's files and the rating list from "btLG".
    void windowHasPagesAndCatalogs() {
        makeWindow();
        QTabWidget *pc1 = w().pageControl1();
        QTabWidget *pc2 = w().pageControl2();
        QCOMPARE(pc1->count(), 5);
        QCOMPARE(pc1->tabText(0), QString(" Video-Analyse "));
        QCOMPARE(pc1->tabText(1), QString(" Ergebnis "));
        QCOMPARE(pc2->count(), 3);
        QCOMPARE(pc2->tabText(0).trimmed(), QString("Zeit-Analyse"));
        QCOMPARE(pc2->tabText(1).trimmed(), QString("Störungen - Prozesszeit"));
        QCOMPARE(pc2->tabText(2).trimmed(), QString("Simulation - Zeit/SVZ-Analyse"));

        auto *lbLG = w().findChild<QListWidget *>("lbLG");
        auto *lbZART = w().findChild<QListWidget *>("lbZART");
        QVERIFY(lbLG && lbZART);
        QCOMPARE(lbLG->count(), 20);
        QCOMPARE(lbLG->item(0)->text(), QString("70"));
        QCOMPARE(lbLG->item(19)->text(), QString("165"));
        QCOMPARE(w().findChild<QPushButton *>("btLG")->text(), QString("70"));
        // What the list shows is what the logic chooses from.
        QVERIFY(lbZART->count() > 0);
        QCOMPARE(lbZART->item(0)->text(), m_we->listBoxItems(WorkElements::lbZART).first());
        QVERIFY(!w().findChild<QPushButton *>("btZart")->text().isEmpty());
        for (const char *name :
             {"agbStopp",     "agbSplitt",    "agbDel",     "agbPos", "agbvStart", "agbStart",
              "agbSpeichern", "agbST1",       "agbST5",     "agbST6", "agbSVZA",   "agbGruppe",
              "seDI",         "seMW",         "rgZG",       "rgZY",   "cbTABELLE", "pnMA",
              "agbM10",       "StringGridAA", "StringGrid1"})
            QVERIFY2(w().findChild<QWidget *>(name), name);
    }

    // Loading shows every row of the demo study through the views.
    void loadsDemoStudy() {
        makeWindow();
        loadDemo();
        GridView *v1 = w().viewOf(s().StringGrid1);
        GridView *vAA = w().viewOf(s().StringGridAA);
        GridView *v3 = w().viewOf(s().StringGrid3);
        QCOMPARE(v1->model()->rowCount(), 32);
        QCOMPARE(vAA->model()->rowCount(), 6);
        QCOMPARE(v3->model()->rowCount(), 1);
        QCOMPARE(shown(s().StringGrid1, 1, "M_FZ"), QString("1000"));
        QCOMPARE(shown(s().StringGrid1, 32, "ZEIT"), QString("08:30:35"));
        QCOMPARE(shown(s().StringGridAA, 4, "BESCHR1"), QString("Bohren"));
        QCOMPARE(shown(s().StringGrid3, 1, "BESCHR"), QString("Störung, technisch"));
        // The number column is the vertical header; hidden fields are hidden.
        QCOMPARE(v1->model()->headerData(0, Qt::Vertical).toString(), QString("1"));
        QVERIFY(v1->isColumnHidden(0));
        for (int c = 1; c < s().StringGrid1.gridColumnCount(); ++c)
            QCOMPARE(v1->isColumnHidden(c), s().StringGrid1.columnWidth(c) == 0);
        // A cyclic study: column 2 reads "Zy"; the page shows StringGrid1.
        QCOMPARE(s().StringGrid1.cell(0, 2), QString("Zy"));
        QCOMPARE(w().pageControl2()->currentIndex(), 0);
        QVERIFY(w().windowTitle().contains("demo_video.dod"));
    }

    // Typing into a cell in editing mode changes the session's grid and
    // marks the study modified; the editor follows the field's type.
    void editingChangesTheStudy_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("text") << "BESCHR1"
                              << "Bohren neu"
                              << "Bohren neu";
        QTest::newRow("integer takes digits only") << "ANZ_MA"
                                                   << "12a-"
                                                   << "12";
        QTest::newRow("decimal takes one separator") << "BM"
                                                     << "2,5x.1"
                                                     << "2,51";
    }
    void editingChangesTheStudy() {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        makeWindow();
        loadDemo();
        showWindow();
        StringGrid &aa = s().StringGridAA;
        GridView *view = w().viewOf(aa);
        // The menu switches the grid with the focus to editing.
        view->setFocus();
        QVERIFY(view->hasFocus());
        w().findChild<QAction *>("Bearbeitungsmodus")->trigger();
        QVERIFY(!aa.rowSelect());
        QVERIFY(s().editModeTicked());
        const QModelIndex index = view->indexOf(2, col(aa, field));
        QVERIFY(index.isValid());
        view->setCurrentIndex(index);
        view->edit(index);
        auto *editor = qobject_cast<QLineEdit *>(view->indexWidget(index));
        QVERIFY(editor);
        editor->clear();
        QTest::keyClicks(editor, typed);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents(); // the delegate commits on a queued call
        QCOMPARE(aa.cell(2, col(aa, field)), stored);
        QVERIFY(s().isModified());
    }

    // In row-selection mode no editor opens, typed keys change nothing.
    void rowSelectionRefusesEdits() {
        makeWindow();
        loadDemo();
        showWindow();
        StringGrid &aa = s().StringGridAA;
        QVERIFY(aa.rowSelect()); // a loaded study starts in row selection
        GridView *view = w().viewOf(aa);
        const int c = col(aa, "BESCHR1");
        const QModelIndex index = view->indexOf(3, c);
        view->setFocus();
        view->setCurrentIndex(index);
        view->edit(index);
        QVERIFY(!view->indexWidget(index));
        QTest::keyClicks(view, "xyz");
        QCOMPARE(aa.cell(3, c), QString("Spannen"));
        QVERIFY(!view->indexWidget(index));
        QVERIFY(!s().isModified());
        // The check box of a row-selection grid does not tick either.
        QVERIFY(!(aa.flags(view->indexOf(3, c)) & Qt::ItemIsEditable));
    }

    // Keys in the work-element grid reach the element logic: Down on the
    // last row starts a new element in editing mode, digits dial an element.
    void keysReachTheElementLogic() {
        m_data->parameters().setValue("DatenDI", "1");
        makeWindow();
        loadDemo();
        showWindow();
        StringGrid &aa = s().StringGridAA;
        GridView *view = w().viewOf(aa);
        view->setFocus();
        QTest::keyClick(view, Qt::Key_3);
        QCOMPARE(aa.currentRow(), 3);
        SelectRow(aa, 6);
        QTest::keyClick(view, Qt::Key_Down);
        QCOMPARE(aa.gridRowCount(), 8);
        QCOMPARE(aa.currentRow(), 7);
        QCOMPARE(aa.cell(7, 0), QString("7"));
        QVERIFY(!aa.rowSelect());
        QVERIFY(s().editModeTicked());
    }

    // A double click on a cell with choices offers them instead of an
    // editor; the chosen code goes into the cell.
    void cellDoubleClickOffersChoices() {
        makeWindow();
        loadDemo();
        showWindow();
        StringGrid &aa = s().StringGridAA;
        GridView *view = w().viewOf(aa);
        const QModelIndex index = view->indexOf(2, col(aa, "ANZ_MA"));
        QVERIFY(!view->isColumnHidden(index.column()));
        view->scrollTo(index);
        const QPoint at = view->visualRect(index).center();
        m_dialogs->choices = {3}; // 0, 1, 2, 3
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(aa.cell(2, col(aa, "ANZ_MA")), QString("3"));
        QVERIFY(!view->indexWidget(index));
        QVERIFY(s().isModified());
    }

    // A double click on a time type writes it into the current element row;
    // the click before it on the same item does not choose it a second time.
    void listBoxDoubleClickFillsElementRow() {
        makeWindow();
        loadDemo();
        showWindow();
        StringGrid &aa = s().StringGridAA;
        auto *lb = w().findChild<QListWidget *>("lbZART");
        QVERIFY(lb && lb->count() > 1);
        int item = -1;
        for (int i = 0; i < lb->count() && item < 0; ++i)
            if (lb->item(i)->text().startsWith("TN ")) item = i;
        QVERIFY2(item >= 0, "no TN in the time-type catalog");
        // The interval grid takes a time type on the recording pages of a
        // cyclic study; elements get it on the simulation page.
        w().pageControl2()->setCurrentIndex(2);
        QCOMPARE(s().lowerPage(), 2);
        QCoreApplication::processEvents(); // the panels take their new places
        SelectRow(aa, 2);
        lb->scrollToItem(lb->item(item));
        const QPoint at = lb->visualItemRect(lb->item(item)).center();
        doubleClick(lb, at);
        QCOMPARE(aa.cell(2, col(aa, "ZART")), QString("TN"));
        QVERIFY(s().isModified());

        // On the last element a choice starts the next element: exactly one.
        SelectRow(aa, 6);
        const int before = LastUsedRow(aa);
        doubleClick(lb, at);
        QCOMPARE(LastUsedRow(aa), before + 1);
        QCOMPARE(aa.cell(before + 1, col(aa, "ZART")), QString("TN"));
    }

    // While the main window lives, closing only hides; once it is gone the
    // close asks to save a changed study and keeps the window's position.
    void closingHidesWhileMainWindowLives() {
        makeWindow();
        loadDemo();
        showWindow();
        QSignalSpy hidden(&w(), &TZemkvidF::hiddenByClose);
        QSignalSpy closed(&w(), &TZemkvidF::closed);
        QVERIFY(!w().close());
        QVERIFY(!w().isVisible());
        QCOMPARE(hidden.count(), 1);
        QCOMPARE(closed.count(), 0);
        QVERIFY(m_dialogs->questions.isEmpty());
        QCOMPARE(s().studyPath(), m_demo);

        w().show();
        s().setModified();
        w().setHideOnClose(false);
        m_dialogs->answers = {UserDialogs::Answer::No};
        QVERIFY(w().close());
        QCOMPARE(closed.count(), 1);
        QCOMPARE(m_dialogs->questions.size(), 1);
        QVERIFY(m_dialogs->questions.first().startsWith(m_demo));
        QVERIFY(s().studyPath().isEmpty());
        QVERIFY(!s().parameters().value("Pos_ZemkvidF").isEmpty());
    }

    // The result page shows the header record; a changed edit box goes back
    // into the record when the page is left.
    void headerFormShowsTheRecord() {
        makeWindow();
        loadDemo();
        showWindow();
        w().pageControl1()->setCurrentIndex(TZemkvidF::PageErgebnis);
        QCOMPARE(w().shownHeaderTable(), QString("ZEMKZT00"));
        auto *za = w().findChild<QLineEdit *>("f00_ZA_NR");
        auto *label = w().findChild<QLabel *>("l00_ZA_NR");
        auto *jm = w().findChild<QLineEdit *>("f00_JMENGE");
        QVERIFY(za && label && jm);
        QCOMPARE(za->text(), QString("ZA-DEMO-01"));
        QCOMPARE(label->text(), QString("ZA-Bezeichnung"));
        QCOMPARE(jm->text(), QString("12000"));
        // An integer field takes digits only.
        jm->clear();
        QTest::keyClicks(jm, "7x5");
        QCOMPARE(jm->text(), QString("75"));
        QVERIFY(!s().isModified());

        za->setText("ZA-02");
        w().pageControl1()->setCurrentIndex(TZemkvidF::PageVideo);
        QCOMPARE(s().recordValue("ZEMKZT00", "ZA_NR"), QString("ZA-02"));
        QCOMPARE(s().recordValue("ZEMKZT00", "JMENGE"), QString("75"));
        QVERIFY(s().isModified());
    }

    // Check boxes start from the parameters and store every change.
    void checkBoxesKeepTheirStateInTheParameters() {
        m_data->parameters().setValue("cbAA", "0");
        m_data->parameters().setValue("cbLGFuellen", "1");
        makeWindow();
        auto *aa = w().findChild<QCheckBox *>("cbAA");
        auto *fill = w().findChild<QCheckBox *>("cbLGFuellen");
        QVERIFY(aa && fill);
        QVERIFY(!aa->isChecked());
        QVERIFY(fill->isChecked());
        showWindow();
        aa->click();
        QCOMPARE(m_data->parameters().value("cbAA"), QString("1"));
        fill->click();
        QCOMPARE(m_data->parameters().value("cbLGFuellen"), QString("0"));
    }

    // The pages are joined through the window: what the user does on one
    // shows on another.
    void pagesFollowEachOther() {
        m_data->parameters().setValue("cbPLZ", "0");
        makeWindow();
        loadDemo();
        showWindow();
        w().activateWindow();
        QApplication::setActiveWindow(&w());
        QVERIFY(QTest::qWaitForWindowActive(&w()));

        // "PLZ-Anz." on the recording page shows the activity list in the
        // measured-value panel.
        auto *activities = w().findChild<QWidget *>("pnVORG");
        auto *plz = w().findChild<QCheckBox *>("cbPLZ");
        QVERIFY(activities && plz);
        QVERIFY(!activities->isVisible());
        QTest::mouseClick(plz, Qt::LeftButton, {}, plz->rect().center());
        QVERIFY(activities->isVisible());

        // "Enter+Stop" hands the focus to the work elements.
        auto *enterStop = w().findChild<QCheckBox *>("cbEnterST");
        QVERIFY(enterStop && enterStop->isVisible());
        QTest::mouseClick(enterStop, Qt::LeftButton, {}, enterStop->rect().center());
        QCOMPARE(QApplication::focusWidget(), w().viewOf(s().StringGridAA));

        // The panel height of the recording page and of the simulation page
        // are one setting.
        auto *height = w().findChild<QSpinBox *>("seMW");
        auto *simulationHeight = w().findChild<QSpinBox *>("seMW1");
        QVERIFY(height && simulationHeight);
        height->setFocus();
        QTest::keyClick(height, Qt::Key_Up);
        QCOMPARE(simulationHeight->value(), height->value());
        QCOMPARE(m_data->parameters().value("DatenMW"), QString::number(height->value()));

        // On " Daten " the element form follows the selected element row.
        w().pageControl1()->setCurrentIndex(TZemkvidF::PageDaten);
        auto *description = w().findChild<QLineEdit *>("f10_BESCHR1");
        QVERIFY(description && description->isVisible());
        GridView *elements = w().viewOf(s().StringGridAA);
        const QModelIndex row4 = elements->indexOf(4, col(s().StringGridAA, "BESCHR1"));
        elements->scrollTo(row4);
        QTest::mouseClick(elements->viewport(), Qt::LeftButton, {},
                          elements->visualRect(row4).center());
        QCOMPARE(s().StringGridAA.currentRow(), 4);
        QCOMPARE(description->text(), QString("Bohren"));
    }
};

QTEST_MAIN(TestDataWindow)
#include "test_data_window.moc"
