// "Excel-Export": the export file the suite's evaluation tool reads (name,
// kind, table heads and records, byte for byte), the demonstration study's
// export after an evaluation that was not saved yet, the refusal for a study
// without a file, and the result workbook as LibreOffice reads it back:
// cells, numbers as numbers, category colours and the two native charts.
#include "common/codec1252.h"
#include "common/installation.h"
#include "common/sections.h"
#include "common/string_grid.h"
#include "common/table_export.h"
#include "evaluation/excel_export.h"
#include "evaluation/result_command.h"
#include "evaluation/value_add.h"
#include "libre_office.h"
#include "study/data_module.h"
#include "study/definition_store.h"
#include "study/study_session.h"
#include "study/time_type_pointers.h"
#include "study_fixture.h"
#include "zip_reader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QChar c1(1), c2(2), c4(4);

// The row whose first cell is xKey.
QStringList rowOf(const QList<QStringList> &xRows, const QString &xKey) {
    for (const QStringList &row : xRows)
        if (row.value(0) == xKey) return row;
    return {};
}

ValueAddLook demoLook(const StudyFixture &f) {
    return {ValueAddCategories::forLanguage(*f.inst, f.data->definitionLines()),
            ValueAddColours(f.data->parameters())};
}

// The demonstration study copied to xStudy, opened, evaluated (not saved)
// and exported; the export's result, not done when a step failed.
ExcelExportResult exportDemonstration(StudyFixture &f, const QString &xStudy) {
    QDir().mkpath(QFileInfo(xStudy).path());
    if (!QFile::copy(ZZ_SOURCE_DIR "/data/ZemkMobil/demo_video.dod", xStudy)) return {};
    QFile::setPermissions(xStudy, QFile::ReadOwner | QFile::WriteOwner);
    f.openStudy(xStudy);
    TimeTypePointerTable pointers;
    pointers.load(f.inst->IniDir, f.data->definitionLines());
    ResultCommand command(*f.s, pointers);
    if (!command.gbErgebnisClick() || !f.s->isModified()) return {};
    // Asked whether to save the new results first: yes.
    f.dialogs.answers = {UserDialogs::Answer::Yes};
    return gbExcelClick(*f.s, demoLook(f));
}

} // namespace

class TestExcelExport : public QObject {
    Q_OBJECT
private slots:
    void exportFileName_data() {
        QTest::addColumn<QString>("study");
        QTest::addColumn<bool>("svz");
        QTest::addColumn<bool>("cyclic");
        QTest::addColumn<QString>("expected");
        QTest::newRow("non-cyclic") << "/d/a.dod" << false << false << "/d/a_v.mc2";
        QTest::newRow("cyclic") << "/d/Montage.dod" << false << true << "/d/Montage_v.mc1";
        QTest::newRow("svz") << "/d/x.y.dod" << true << true << "/d/x.y_v.mc5";
    }
    void exportFileName() {
        QFETCH(QString, study);
        QFETCH(bool, svz);
        QFETCH(bool, cyclic);
        QFETCH(QString, expected);
        QCOMPARE(ExportFileName(study, ExportKind(svz, cyclic)), expected);
        QCOMPARE(ResultWorkbookName(study),
                 QFileInfo(study).path() + "/" + QFileInfo(study).completeBaseName() + ".xlsx");
    }

    // Only the family of the analysis, sorted ignoring case; comment lines
    // dropped; records padded or cut to the title's fields; the head made of
    // the long name and positions 1, 2, 3 and 5 of each definition line.
    void exportFileText_data() {
        QTest::addColumn<bool>("svz");
        QTest::addColumn<QString>("expected");
        QTest::newRow("time analysis")
            << false
            << QString(c1) + "ZEMKZT10" + c4 + "Ablaufabschnitte Zeitaufnahme" + c4 +
                   "AA_NR,IS,AA-Nr.,4,0" + c4 + "ZART,A,Za,4,0" + c4 + "NOFIELD,,,," + c2 + "1" +
                   c4 + "TB" + c4 + c4 + c2 + "2" + c4 + c4 + "x" + c4 + c4 + c1 + "ZEMKZTa1" + c4 +
                   c4 + c1 + "ZEMKZTB1" + c4 + c4 + "SAA,,,," + c2 + "7" + c4 + c4;
        QTest::newRow("svz analysis")
            << true
            << QString(c1) + "ZEMKSV12" + c4 + "Ablaufabschnitte SVZ-Analyse" + c4 + c1 +
                   "ZEMKSVX" + c4 + c4;
    }
    void exportFileText() {
        QFETCH(bool, svz);
        QFETCH(QString, expected);
        StudyFixture f;
        QVERIFY(f.isValid());
        // A title of three names (one the definition lacks), a record of two
        // values, a record of four, a comment line; names that sort
        // differently with and without case, and one of another family.
        const QStringList document = LinesOfText(
            "[DOD]\r\nDOD_P=ZT\r\n[ZEMKZTB1]\r\nSAA\r\n7\r\n[zemkzt20]\r\nSAA\r\n[ZEMKZTa1]\r\n"
            "[ZEMKZT10]\r\nAA_NR\tZART\t\tNOFIELD\r\n1\tTB\r\n. a comment\r\n2\t\tx\tcut\r\n"
            "[ZEMKSV12]\r\n[ZEMKSVX]\r\n");
        QCOMPARE(ExportFileText(document, f.data->definitionLines(), f.store(), svz), expected);
    }

    // The demonstration study, evaluated and not saved: "Excel-Export" saves
    // it first, so both the file and the exports hold the new results.
    void demonstrationStudy() {
        StudyFixture f;
        QVERIFY(f.isValid());
        const QString study = f.exe + "ZemkMobil/demo_video.dod";
        const ExcelExportResult result = exportDemonstration(f, study);
        const QString te = f.s->recordValue("ZEMKZT00", "GTE");
        QCOMPARE(te, QString("0.1262"));
        QVERIFY2(result.done, qPrintable(f.dialogs.messages.join('\n')));
        QVERIFY(!f.s->isModified());
        QCOMPARE(result.exportFile, f.exe + "ZemkMobil/demo_video_v.mc1");
        QCOMPARE(result.workbook, f.exe + "ZemkMobil/demo_video.xlsx");
        // The user is told in a message which files were written.
        QCOMPARE(f.dialogs.messages.size(), 1);
        QVERIFY2(f.dialogs.messages.first().contains(result.workbook) &&
                     f.dialogs.messages.first().contains(result.exportFile),
                 qPrintable(f.dialogs.messages.first()));
        QVERIFY(readBytes(study).contains("\t0.1262\t"));

        const QString text = decodeCp1252(readBytes(result.exportFile));
        QVERIFY(!text.contains('\n') && !text.contains('\r'));
        // The tables in order, each with its long name.
        QStringList heads;
        for (const QString &table : text.split(c1, Qt::SkipEmptyParts))
            heads << table.section(c4, 0, 1);
        QCOMPARE(heads, QStringList({QString("ZEMKZT00") + c4 + "Zeitaufnahme Kopfsatz",
                                     QString("ZEMKZT10") + c4 + "Ablaufabschnitte Zeitaufnahme",
                                     QString("ZEMKZT20") + c4 + "Messwerte",
                                     QString("ZEMKZT50") + c4 + "Aufnahmesatz",
                                     QString("ZEMKZT60") + c4 + "Störungen und Prozesszeiten"}));
        const QStringList tables = text.split(c1, Qt::SkipEmptyParts);
        QVERIFY(tables.at(0).startsWith(QString("ZEMKZT00") + c4 + "Zeitaufnahme Kopfsatz" + c4 +
                                        "PGM_NR,IS,PN,2,0" + c4 +
                                        "BESCHR,M,Zeitaufnahme - "
                                        "Beschreibung,30,0" +
                                        c4));
        // 32 measuring points, each of the 16 fields of the title line.
        const QStringList points = tables.at(2).split(c2).mid(1);
        QCOMPARE(points.size(), 32);
        for (const QString &point : points)
            QCOMPARE(point.count(c4), 16 + (&point == &points.last() ? 1 : 0));
        QVERIFY(points.first().startsWith(QString("1") + c4 + "1" + c4 + "1" + c4 + "105" + c4));
        // The header record holds the results of the evaluation just run.
        QVERIFY(tables.at(0).contains(c4 + te + c4));
    }

    // An SVZ analysis: kind 5, its header as "Ergebnis" and its SVZ tables
    // as sheets, the time of each element a number.
    void svzAnalysis() {
        StudyFixture f;
        QVERIFY(f.isValid());
        const QString study = f.exe + "svz.dod";
        QVERIFY(QFile::copy(ZZ_SOURCE_DIR "/data/ZemkMobil/demo_svz.dod", study));
        QFile::setPermissions(study, QFile::ReadOwner | QFile::WriteOwner);
        f.openStudy(study);
        QCOMPARE(f.s->analysis(), StudySession::Analysis::SV);
        const ExcelExportResult result = gbExcelClick(*f.s, demoLook(f));
        QVERIFY2(result.done, qPrintable(f.dialogs.messages.join('\n')));
        QCOMPARE(result.exportFile, f.exe + "svz_v.mc5");
        const QString text = decodeCp1252(readBytes(result.exportFile));
        QVERIFY(text.startsWith(QString(c1) + "ZEMKSV02" + c4 + "SVZ-Analyse Kopfsatz" + c4));
        QVERIFY(!text.contains("ZEMKZT"));
        const QByteArray book = zipEntry(result.workbook, "xl/workbook.xml");
        QVERIFY(book.contains("name=\"Ergebnis\""));
        QVERIFY(book.contains("name=\"Ablaufabschnitte SVZ-Analyse\""));
        // Element 5's time per unit TEGM (0.2016) is a number cell.
        const QByteArray sheet = zipEntry(result.workbook, "xl/worksheets/sheet2.xml");
        QVERIFY(sheet.contains("<v>0.2016</v>"));
    }

    // A study with a change not saved: the user is asked. Yes saves and
    // exports the change; No exports the study as saved, leaving file and
    // change as they are; Cancel writes nothing.
    void unsavedChangeAsked_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("exported");
        QTest::addColumn<QString>("inExport");
        QTest::addColumn<QString>("inFile");
        QTest::addColumn<bool>("modifiedAfter");
        QTest::newRow("yes") << int(UserDialogs::Answer::Yes) << true << "ZA-NEU" << "ZA-NEU"
                             << false;
        QTest::newRow("no") << int(UserDialogs::Answer::No) << true << "ZA-DEMO-01"
                            << "ZA-DEMO-01" << true;
        QTest::newRow("cancel") << int(UserDialogs::Answer::Cancel) << false << QString()
                                << "ZA-DEMO-01" << true;
    }
    void unsavedChangeAsked() {
        QFETCH(int, answer);
        QFETCH(bool, exported);
        QFETCH(QString, inExport);
        QFETCH(QString, inFile);
        QFETCH(bool, modifiedAfter);
        StudyFixture f;
        QVERIFY(f.isValid());
        const QString study = f.exe + "demo.dod";
        QVERIFY(QFile::copy(ZZ_SOURCE_DIR "/data/ZemkMobil/demo_video.dod", study));
        QFile::setPermissions(study, QFile::ReadOwner | QFile::WriteOwner);
        f.openStudy(study);
        QCOMPARE(f.s->recordValue("ZEMKZT00", "ZA_NR"), QString("ZA-DEMO-01"));
        f.s->setRecordValue("ZEMKZT00", "ZA_NR", "ZA-NEU");
        f.s->setModified();
        f.dialogs.answers = {UserDialogs::Answer(answer)};
        const ExcelExportResult result = gbExcelClick(*f.s, demoLook(f));
        QCOMPARE(f.dialogs.questions.size(), 1);
        QVERIFY(f.dialogs.questions.first().contains("nicht gespeichert"));
        QCOMPARE(result.done, exported);
        const QString exportFile = f.exe + "demo_v.mc1";
        QCOMPARE(QFileInfo::exists(exportFile), exported);
        QCOMPARE(QFileInfo::exists(f.exe + "demo.xlsx"), exported);
        if (exported) {
            const QString text = decodeCp1252(readBytes(exportFile));
            QVERIFY(text.contains(c4 + inExport + c4));
            QCOMPARE(text.contains("ZA-NEU"), inExport == "ZA-NEU");
        }
        const QByteArray file = readBytes(study);
        QVERIFY(file.contains("\t" + inFile.toLatin1() + "\t"));
        QCOMPARE(file.contains("ZA-NEU"), inFile == "ZA-NEU");
        QCOMPARE(f.s->isModified(), modifiedAfter);
        // The change stays in the open study whatever was exported.
        QCOMPARE(f.s->recordValue("ZEMKZT00", "ZA_NR"), QString("ZA-NEU"));
    }

    void studyWithoutFileIsRefused() {
        StudyFixture f;
        QVERIFY(f.isValid());
        f.s->Datei_Neu();
        f.s->setStudyPath(QString());
        const QStringList before = QDir(f.exe).entryList(QDir::Files);
        const QString cwd = QDir::currentPath();
        QDir::setCurrent(f.exe);
        const ExcelExportResult result = gbExcelClick(*f.s, ValueAddLook{});
        QDir::setCurrent(cwd);
        QVERIFY(!result.done);
        QCOMPARE(f.dialogs.messages.size(), 1);
        QVERIFY(f.dialogs.messages.first().contains("keine Datei"));
        QCOMPARE(QDir(f.exe).entryList(QDir::Files), before);
    }

    // The workbook of the demonstration study as LibreOffice reads it.
    void workbookReadByLibreOffice() {
        if (libreOffice().isEmpty())
            QSKIP(
                "LibreOffice (soffice/libreoffice) is not on PATH: the workbook is not read back");
        StudyFixture f;
        QVERIFY(f.isValid());
        const ExcelExportResult result = exportDemonstration(f, f.exe + "demo.dod");
        QVERIFY2(result.done, qPrintable(f.dialogs.messages.join('\n')));

        // Every sheet as CSV, text cells quoted, numbers as stored.
        QTemporaryDir out;
        const QStringList files =
            convertWithLibreOffice(result.workbook, kCsvAllSheetsQuoted, out.path());
        QCOMPARE(files,
                 QStringList({"demo-Ablaufabschnitte Zeitaufnahme.csv", "demo-Aufnahmesatz.csv",
                              "demo-Diagramme.csv", "demo-Ergebnis.csv", "demo-Messwerte.csv",
                              "demo-Störungen und Prozesszeiten.csv"}));
        const auto sheet = [&](const QString &name) {
            return parseQuotedCsv(
                QString::fromUtf8(readBytes(out.filePath("demo-" + name + ".csv"))));
        };
        const QList<QStringList> header = sheet("Ergebnis");
        QCOMPARE(header.first(), QStringList({"'Feld", "'Bezeichnung", "'Wert", "'Beschreibung"}));
        QCOMPARE(rowOf(header, "'GTE").mid(1, 2), QStringList({"'Te", "0.1262"}));
        QCOMPARE(rowOf(header, "'G_EPS").value(2), QString("2.46"));
        QCOMPARE(rowOf(header, "'ANZ_M").value(2), QString("5"));
        QCOMPARE(rowOf(header, "'ZA_NR").value(2), QString("'ZA-DEMO-01"));
        // A text field keeps a number-like value as text.
        QCOMPARE(rowOf(header, "'AFO_NR").value(2), QString("'30"));

        const QList<QStringList> elements = sheet("Ablaufabschnitte Zeitaufnahme");
        QCOMPARE(elements.size(), 7);
        const QStringList titles = elements.first();
        const auto at = [&](int row, const QString &title) {
            return elements.at(row).value(titles.indexOf("'" + title));
        };
        QCOMPARE(at(1, "Ablaufabschnitt"), QString("'Teil greifen"));
        QCOMPARE(at(1, "Tg"), QString("0.0175"));
        QCOMPARE(at(1, "Eps %"), QString("7.89"));
        QCOMPARE(at(1, "n erf."), QString("8"));
        QCOMPARE(at(4, "Za"), QString("'TM"));
        QCOMPARE(at(1, "Bm"), QString("1.00"));

        const QList<QStringList> points = sheet("Messwerte");
        QCOMPARE(points.size(), 33);
        QCOMPARE(points.at(1).mid(0, 4), QStringList({"1", "1", "1", "105"}));
        QCOMPARE(points.at(16).value(8), QString("'+"));

        const QList<QStringList> charts = sheet("Diagramme");
        QCOMPARE(rowOf(charts, "'u").mid(1, 3),
                 QStringList({"'Unterstützend, notwendig", "0.0759", "69.44"}));
        QCOMPARE(rowOf(charts, "'w").value(2), QString("0.0334"));
        QCOMPARE(rowOf(charts, "'TB").value(2), QString("54.3"));

        // The charts are native ones that LibreOffice imports: a pie and bars.
        const QByteArray pie = zipEntry(result.workbook, "xl/charts/chart1.xml");
        const QByteArray bars = zipEntry(result.workbook, "xl/charts/chart2.xml");
        QVERIFY(pie.contains("<c:pieChart>"));
        QVERIFY(bars.contains("<c:barChart>"));
        // Category "u" in the colour of the value-add settings.
        const int u = demoLook(f).colourOfCode("u");
        const QString rgb =
            QString::asprintf("%02X%02X%02X", u & 0xFF, (u >> 8) & 0xFF, (u >> 16) & 0xFF);
        QVERIFY2(pie.contains("<a:srgbClr val=\"" + rgb.toLatin1() + "\"/>"), pie.constData());
        const QStringList flat =
            convertWithLibreOffice(result.workbook, "fods", out.path() + "/fods");
        QCOMPARE(flat, QStringList({"demo.fods"}));
        const QString fods = QString::fromUtf8(readBytes(out.path() + "/fods/demo.fods"));
        QCOMPARE(fods.count("<chart:chart "), 2);
        QVERIFY(fods.contains("chart:class=\"chart:circle\""));
        QVERIFY(fods.contains("chart:class=\"chart:bar\""));
        QVERIFY(fods.contains("fo:background-color=\"#" + rgb.toLower() + "\""));
    }
};

QTEST_GUILESS_MAIN(TestExcelExport)
#include "test_excel_export.moc"
