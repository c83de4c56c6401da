// The single-record view as the user meets it: opened from the data
// window's "Kopfsatzansicht" and "Einzeldatensatzansicht", values typed
// into the generated form with the keys, the key filter, "OK" and
// "Abbruch", stepping through the rows, a resize and another layout while
// values are typed; the header edited in the view survives save and open.
#include "app/data_window.h"
#include "widgets/grid_view.h"
#include "app/main_window.h"
#include "app/record_form_binder.h"
#include "app/record_view.h"
#include "common/program_parameters.h"
#include "common/string_grid.h"
#include "study/definition_store.h"
#include "study/study_session.h"
#include "study/work_elements.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <functional>

#include "user_clicks.h"
#include "window_app.h"

class TestRecordView : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void headerEditedSurvivesSaveAndOpen();
    void keyFilter_data();
    void keyFilter();
    void gridRowsStepOkAndCancel();
    void layoutChosenIsKept();

private:
    bool start();
    // Runs xWhile on the view once it is shown (modal) while xOpen opens it.
    bool withView(const std::function<void()> &xOpen,
                  const std::function<void(TZEMKVIEF &)> &xWhile);
    // A click into the field's control and keys typed there, as a user
    // replaces the value.
    static void typeInto(TZEMKVIEF &xView, const QString &xField, const QString &xKeys);
    static QString text(TZEMKVIEF &xView, const QString &xField) {
        auto *edit = qobject_cast<QLineEdit *>(xView.control(xField));
        return edit ? edit->text() : QStringLiteral("<none>");
    }
    QAction *dataAction(const char *xName) const {
        return m_app->window->dataWindow()->findChild<QAction *>(QLatin1String(xName));
    }
    int elementColumn(const char *xField) const {
        StudySession &s = m_app->window->session();
        return s.store().gridColumn(s.StringGridAA.objectName(), QLatin1String(xField));
    }

    QTemporaryDir m_tmp;
    QString m_inst;
    QString m_study;
    std::unique_ptr<WindowApp> m_app;
};

void TestRecordView::initTestCase() {
    QVERIFY(m_tmp.isValid());
    m_inst = m_tmp.filePath(QStringLiteral("inst"));
    QVERIFY(WindowApp::makeInstallation(m_inst));
}

void TestRecordView::init() {
    m_study = m_tmp.filePath(QStringLiteral("studies/Montage.dod"));
    QFile::remove(m_study);
    QVERIFY(WindowApp::makeStudy(m_study, QStringLiteral("missing.mp4"), 2500));
    m_app = std::make_unique<WindowApp>();
}

void TestRecordView::cleanup() {
    m_app.reset();
}

bool TestRecordView::start() {
    return m_app->start(m_inst, m_tmp.filePath(QStringLiteral("temp")), m_study);
}

bool TestRecordView::withView(const std::function<void()> &xOpen,
                              const std::function<void(TZEMKVIEF &)> &xWhile) {
    bool ran = false;
    QTimer::singleShot(0, [&] {
        TZEMKVIEF *view = nullptr;
        if (!QTest::qWaitFor(
                [&] {
                    view = qobject_cast<TZEMKVIEF *>(QApplication::activeModalWidget());
                    return view != nullptr;
                },
                5000))
            return;
        view->activateWindow();
        QApplication::setActiveWindow(view);
        if (QTest::qWaitForWindowActive(view)) xWhile(*view);
        ran = true;
        // A view the steps left open is cancelled.
        if (view->isVisible()) view->reject();
    });
    xOpen();
    return ran;
}

void TestRecordView::typeInto(TZEMKVIEF &xView, const QString &xField, const QString &xKeys) {
    QWidget *control = xView.control(xField);
    QVERIFY(control);
    QTest::mouseClick(control, Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), control);
    QTest::keyClick(control, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(control, Qt::Key_Delete);
    QTest::keyClicks(control, xKeys);
}

void TestRecordView::headerEditedSurvivesSaveAndOpen() {
    QVERIFY(start());
    TZemkvidF *data = m_app->window->dataWindow();
    StudySession &s = m_app->window->session();
    // The header form is on screen: what the view stores must reach it.
    QVERIFY(clickTab(data->pageControl1(), TZemkvidF::PageErgebnis));

    const bool ran = withView(
        [&] { dataAction("Kopfsatzansicht1")->trigger(); },
        [&](TZEMKVIEF &view) {
            QCOMPARE(view.tableName(), QStringLiteral("ZEMKZT00"));
            QCOMPARE(view.statusText(), QStringLiteral("1/1"));
            typeInto(view, "ZA_NR", "ZA-4711");
            typeInto(view, "GMENGETE", "2.5");
            // The field help of the focused field.
            // The table and the field as the definition names them.
            QCOMPARE(view.statusText(),
                     QStringLiteral("(ZEMKZT00) Zeitaufnahme Kopfsatz <- (GMENGETE)  Bezugsmenge "
                                    "der Zeit je Einheit"));
            // A resize rebuilds the form: the typed values stay.
            view.resize(view.width() + 150, view.height() + 40);
            QCoreApplication::processEvents();
            QCOMPARE(text(view, "ZA_NR"), QStringLiteral("ZA-4711"));
            QTest::mouseClick(view.findChild<QPushButton *>("btOK"), Qt::LeftButton);
        });
    QVERIFY(ran);
    QCOMPARE(s.recordValue(QStringLiteral("ZEMKZT00"), QStringLiteral("ZA_NR")),
             QStringLiteral("ZA-4711"));
    QCOMPARE(s.recordValue(QStringLiteral("ZEMKZT00"), QStringLiteral("GMENGETE")),
             QStringLiteral("2.5"));
    auto *formField = data->findChild<QLineEdit *>(QStringLiteral("f00_ZA_NR"));
    QCOMPARE(formField->text(), QStringLiteral("ZA-4711"));
    QVERIFY(s.isModified());

    // Leaving the page stores the form: it must not bring the old value back.
    QVERIFY(clickTab(data->pageControl1(), TZemkvidF::PageVideo));
    dataAction("Speichern1")->trigger();
    QVERIFY(!s.isModified());
    m_app.reset();

    m_app = std::make_unique<WindowApp>();
    QVERIFY(start());
    QCOMPARE(m_app->window->session().recordValue(QStringLiteral("ZEMKZT00"),
                                                  QStringLiteral("ZA_NR")),
             QStringLiteral("ZA-4711"));
}

void TestRecordView::keyFilter_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("expected");
    // PGM_NR is "IS", GMENGETE "N", ZAD "D", BEARB "A".
    QTest::newRow("integer") << "PGM_NR" << "1a,.-2" << "12";
    QTest::newRow("decimal") << "GMENGETE" << "1,5x.2-" << "1,5.2";
    QTest::newRow("date") << "ZAD" << "12:0a-3" << "12:0a-3";
    QTest::newRow("text") << "BEARB" << "Mu-ller 3" << "Mu-ller 3";
}

void TestRecordView::keyFilter() {
    QFETCH(QString, field);
    QFETCH(QString, keys);
    QFETCH(QString, expected);
    QVERIFY(start());
    QString typed;
    QVERIFY(withView([&] { dataAction("Kopfsatzansicht1")->trigger(); },
                     [&](TZEMKVIEF &view) {
                         typeInto(view, field, keys);
                         typed = text(view, field);
                     }));
    QCOMPARE(typed, expected);
}

void TestRecordView::gridRowsStepOkAndCancel() {
    QVERIFY(start());
    TZemkvidF *data = m_app->window->dataWindow();
    StudySession &s = m_app->window->session();
    StringGrid &aa = s.StringGridAA;
    const int lg = elementColumn("LG");
    const int ausb = elementColumn("AUSB");
    const int beschr = elementColumn("BESCHR");
    QVERIFY(lg > 0 && ausb > 0 && beschr > 0);
    const int last = LastUsedRow(aa);
    QVERIFY(last >= 3);
    for (int row = 1; row <= last; ++row)
        aa.setCell(row, ausb, QString());
    s.setModified(false);
    const QString beschr3 = aa.cell(3, beschr);

    // The grid the user worked in last, on its current row.
    QVERIFY(clickRow(data->viewOf(aa), 2));
    QVERIFY(withView([&] { dataAction("Einzeldatensatzansicht1")->trigger(); },
                     [&](TZEMKVIEF &view) {
                         QCOMPARE(view.tableName(), QStringLiteral("ZEMKZT10"));
                         QCOMPARE(view.statusText(), QStringLiteral("2/%1").arg(last));
                         // A rating may be negative (a filled-in one).
                         typeInto(view, "LG", "-1x05");
                         QCOMPARE(text(view, "LG"), QStringLiteral("-105"));
                         // The next row; the one left is stored.
                         QTest::mouseClick(view.findChild<QToolButton *>("SpeedButton2"),
                                           Qt::LeftButton);
                         QCOMPARE(view.statusText(), QStringLiteral("3/%1").arg(last));
                         typeInto(view, "BESCHR", "nicht uebernommen");
                         QTest::mouseClick(view.findChild<QPushButton *>("btAbbruch"),
                                           Qt::LeftButton);
                     }));
    QCOMPARE(aa.cell(2, lg), QStringLiteral("-105"));
    QCOMPARE(aa.cell(3, beschr), beschr3);
    // Check boxes left alone keep their empty value.
    QCOMPARE(aa.cell(2, ausb), QString());
    QCOMPARE(aa.cell(3, ausb), QString());
    QVERIFY(s.isModified());

    // Before the first row and after the last the view stays.
    QVERIFY(clickRow(data->viewOf(aa), 1));
    QVERIFY(withView([&] { dataAction("Einzeldatensatzansicht1")->trigger(); },
                     [&](TZEMKVIEF &view) {
                         QTest::mouseClick(view.findChild<QToolButton *>("SpeedButton1"),
                                           Qt::LeftButton);
                         QCOMPARE(view.statusText(), QStringLiteral("1/%1").arg(last));
                         auto *box = qobject_cast<QCheckBox *>(view.control("AUSB"));
                         QVERIFY(box && !box->isChecked());
                         QTest::mouseClick(box, Qt::LeftButton);
                         QTest::mouseClick(view.findChild<QPushButton *>("btOK"),
                                           Qt::LeftButton);
                     }));
    QCOMPARE(aa.cell(1, ausb), QStringLiteral("1"));
}

void TestRecordView::layoutChosenIsKept() {
    QVERIFY(start());
    const ProgramParameters &par = m_app->window->context().parameters();
    QString before;
    QVERIFY(withView([&] { dataAction("Kopfsatzansicht1")->trigger(); },
                     [&](TZEMKVIEF &view) {
                         QCOMPARE(view.layoutKind(), int(TZEMKVIEF::SideBySide));
                         before = text(view, "ZA_NR");
                         typeInto(view, "ZA_NR", "getippt");
                         view.piItemClick(TZEMKVIEF::LabelLeftRight);
                         QCOMPARE(text(view, "ZA_NR"), QStringLiteral("getippt"));
                         QTest::mouseClick(view.findChild<QPushButton *>("btAbbruch"),
                                           Qt::LeftButton);
                     }));
    QCOMPARE(par.value(QStringLiteral("RecView")), QStringLiteral("3"));
    QVERIFY(withView([&] { dataAction("Kopfsatzansicht1")->trigger(); },
                     [&](TZEMKVIEF &view) {
                         QCOMPARE(view.layoutKind(), int(TZEMKVIEF::LabelLeftRight));
                         // One field per line, the labels to the left.
                         QWidget *a = view.control("ZA_NR");
                         QWidget *b = view.control("TEILE_NR");
                         QVERIFY(a && b);
                         QCOMPARE(a->x(), b->x());
                         QVERIFY(b->y() > a->y());
                         auto *label = view.findChild<QLabel *>(QStringLiteral("lbZA_NR"));
                         QVERIFY(label->geometry().right() < a->x());
                         QVERIFY(label->alignment().testFlag(Qt::AlignRight));
                         // "Abbruch" stored nothing.
                         QCOMPARE(text(view, "ZA_NR"), before);
                     }));
}

QTEST_MAIN(TestRecordView)
#include "test_record_view.moc"
