// The header forms of the result page in a narrow data window: the captions
// and fields take fewer columns, so that every field lies inside the page
// (the page scrolls down, never sideways), for a time analysis and an SVZ
// analysis; in a wide window they keep their three columns.
#include "app/data_window.h"
#include "common/system_format.h"
#include "study/work_elements.h"
#include "study_fixture.h"
#include "temporary_registry.h"
#include "user_clicks.h"

#include <QFile>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>

#include <memory>

class TestFormReflow : public QObject {
    Q_OBJECT

    TemporaryRegistry m_registry;

private slots:
    void fieldsInsideThePage_data() {
        QTest::addColumn<QString>("study");
        QTest::addColumn<QString>("area");
        QTest::newRow("time analysis") << "demo_video.dod"
                                       << "ScrollBoxZA";
        QTest::newRow("SVZ analysis") << "demo_svz.dod"
                                      << "ScrollBoxSVZ";
    }
    void fieldsInsideThePage() {
        QFETCH(QString, study);
        QFETCH(QString, area);
        SystemFormat::instance().reset();
        StudyFixture f;
        QVERIFY(f.isValid());
        const QString file = f.exe + study;
        QVERIFY(QFile::copy(ZZ_SOURCE_DIR "/data/ZemkMobil/" + study, file));
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        WorkElements we(*f.s);
        TZemkvidF window(*f.s, we);
        f.s->setStudyPath(file);
        window.vReadDatList(file);
        window.resize(1400, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(clickTab(window.pageControl1(), TZemkvidF::PageErgebnis));
        auto *scroll = window.findChild<QScrollArea *>(area);
        QVERIFY(scroll && scroll->isVisible());
        const auto columns = [&] {
            QList<int> lefts;
            for (const QLineEdit *e : scroll->widget()->findChildren<QLineEdit *>())
                if (e->isVisible() && !lefts.contains(e->mapTo(scroll->widget(), QPoint()).x()))
                    lefts += e->mapTo(scroll->widget(), QPoint()).x();
            return lefts.size();
        };
        QTest::qWait(50);
        QCOMPARE(columns(), 3);

        window.resize(window.minimumSizeHint().width(), 700);
        QTest::qWait(50);
        const int room = scroll->viewport()->width();
        for (const QLineEdit *e : scroll->widget()->findChildren<QLineEdit *>()) {
            if (!e->isVisible()) continue;
            const int right = e->mapTo(scroll->viewport(), QPoint(e->width(), 0)).x();
            QVERIFY2(right <= room, qPrintable(e->objectName()));
        }
        QVERIFY(columns() < 3);
        SystemFormat::instance().reset();
    }
};

QTEST_MAIN(TestFormReflow)
#include "test_form_reflow.moc"
