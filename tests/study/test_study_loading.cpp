// Loading and saving a study settle, and what is no study does not replace
// the open one: every document of the fuzz corpus (hand-made studies and the
// inputs that once changed with every save) saves to the same bytes when its
// saved form is opened and saved again; a file that cannot be read or holds
// no section of a study is refused with a message naming it, and the study
// that was open stays as it was.
#include "study_fixture.h"
#include "temporary_registry.h"
#include "zip_writer.h"

#include "common/sections.h"
#include "common/string_grid.h"
#include "common/text_file.h"

#include <QDir>
#include <QTest>

class TestStudyLoading : public QObject {
    Q_OBJECT

    TemporaryRegistry m_registry;

private slots:
    void savesSettle_data() {
        QTest::addColumn<QString>("file");
        const QDir corpus(QStringLiteral(ZZ_SOURCE_DIR "/fuzz/corpus"));
        const QStringList names = corpus.entryList(QDir::Files, QDir::Name);
        QVERIFY(!names.isEmpty());
        for (const QString &name : names)
            QTest::newRow(qPrintable(name)) << corpus.filePath(name);
    }
    void savesSettle() {
        QFETCH(QString, file);
        StudyFixture f;
        QVERIFY(f.isValid());
        const QString first = f.exe + "first.dod";
        const QString second = f.exe + "second.dod";
        f.openStudy(file);
        // Loaded as a study, not refused.
        QVERIFY2(f.dialogs.messages.isEmpty(), qPrintable(f.dialogs.messages.join(u'\n')));
        QVERIFY(f.s->DatenSpeichern(first));
        StudySession again(*f.data, f.units, f.dialogs, f.main);
        again.setStudyPath(first);
        again.vReadDatList(first);
        QVERIFY(again.DatenSpeichern(second));
        const QByteArray saved = readBytes(first);
        QVERIFY(!saved.isEmpty());
        QCOMPARE(readBytes(second), saved);
    }

    // After loading, the measured values of a time study are kept by their
    // grid alone; the whole document still holds them whenever it is asked
    // for, and a save that writes no measured values itself (an analysis of
    // SVZ codes) keeps them.
    void measuredValuesStayInTheDocument() {
        StudyFixture f;
        QVERIFY(f.isValid());
        const QString study = f.exe + "demo.dod";
        QVERIFY(QFile::copy(ZZ_SOURCE_DIR "/data/ZemkMobil/demo_video.dod", study));
        QStringList measured;
        QVERIFY(GetSection("ZEMKZT20", false, LinesOfText(ReadTextFile(study)), measured));
        QVERIFY(measured.size() > 10);

        f.openStudy(study);
        QStringList held;
        QVERIFY(GetSection("ZEMKZT20", false, f.s->documentText(), held));
        QCOMPARE(held, measured);

        f.openStudy(study);
        f.s->setAnalysis(StudySession::Analysis::SV);
        f.s->SetAA(0);
        const QString svz = f.exe + "svz.dod";
        QVERIFY(f.s->DatenSpeichern(svz));
        QStringList kept;
        QVERIFY(GetSection("ZEMKZT20", false, LinesOfText(ReadTextFile(svz)), kept));
        QCOMPARE(kept, measured);
    }

    void refusedDocumentKeepsOpenStudy_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("text") << QByteArray("Notizen zur Schicht\r\n[Pause]\r\n");
        QTest::newRow("binary junk")
            << QByteArray("\x7f\x45\x4c\x46\x02\x01\x01\x00", 8).repeated(64);
        ZipEntry other;
        other.name = "bild.png";
        other.content = "kein Dokument";
        QTest::newRow("archive without the document") << buildZipArchive({other}, "x");
    }
    void refusedDocumentKeepsOpenStudy() {
        QFETCH(QByteArray, bytes);
        StudyFixture f;
        QVERIFY(f.isValid());
        const QString study = f.exe + "demo.dod";
        QVERIFY(QFile::copy(ZZ_SOURCE_DIR "/data/ZemkMobil/demo_video.dod", study));
        f.openStudy(study);
        const QStringList text = f.s->documentText();
        const QStringList points = f.column(f.s->StringGrid1, "M_FZ");
        QVERIFY(points.size() > 10);

        const QString other = f.exe + "other.dod";
        QVERIFY(writeBytes(other, bytes));
        f.dialogs.messages.clear();
        f.s->vReadDatList(other);

        QCOMPARE(f.dialogs.messages.size(), 1);
        QVERIFY2(f.dialogs.messages.first().contains(other),
                 qPrintable(f.dialogs.messages.first()));
        QCOMPARE(f.s->documentText(), text);
        QCOMPARE(f.column(f.s->StringGrid1, "M_FZ"), points);
        QCOMPARE(readBytes(other), bytes);
    }
};

QTEST_GUILESS_MAIN(TestStudyLoading)
#include "test_study_loading.moc"
