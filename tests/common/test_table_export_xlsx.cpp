// The ".xlsx" table export: which texts become number cells, and the
// measured values of the demonstration study exported through "Speichern
// unter.." of the data window as LibreOffice reads them back (every cell as
// shown, numbers as numbers, the filter index remembered).
#include "common/program_parameters.h"
#include "common/string_grid.h"
#include "common/table_export.h"
#include "common/xlsx_book.h"
#include "libre_office.h"
#include "study/study_session.h"
#include "study/work_elements.h"
#include "study_fixture.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <xlsxwriter.h>

namespace {

// One member of a workbook (a ZIP archive) as text; empty when it has none.
QString unzipped(const QString &xFile, const QString &xMember) {
    QProcess unzip;
    unzip.start("unzip", {"-p", xFile, xMember});
    if (!unzip.waitForFinished(60000) || unzip.exitCode() != 0) return QString();
    return QString::fromUtf8(unzip.readAllStandardOutput());
}

} // namespace

class TestTableExportXlsx : public QObject {
    Q_OBJECT
private slots:
    void numberText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("number");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::newRow("integer") << "1000" << true << 1000.0 << 0;
        QTest::newRow("zero") << "0" << true << 0.0 << 0;
        QTest::newRow("trailing zero kept as decimals") << "1.50" << true << 1.5 << 2;
        QTest::newRow("negative") << "-0.0175" << true << -0.0175 << 4;
        QTest::newRow("leading zero") << "007" << false << 0.0 << 0;
        QTest::newRow("minus zero") << "-0" << false << 0.0 << 0;
        QTest::newRow("no digit after point") << "5." << false << 0.0 << 0;
        QTest::newRow("comma") << "1,5" << false << 0.0 << 0;
        QTest::newRow("exponent") << "1e5" << false << 0.0 << 0;
        QTest::newRow("time of day") << "08:30:01" << false << 0.0 << 0;
        QTest::newRow("16 digits") << "1234567890123456" << false << 0.0 << 0;
        QTest::newRow("blank") << " 5" << false << 0.0 << 0;
    }
    void numberText() {
        QFETCH(QString, text);
        QFETCH(bool, number);
        QFETCH(double, value);
        QFETCH(int, decimals);
        double v = -1;
        int d = -1;
        QCOMPARE(XlsxBook::numberText(text, v, d), number);
        if (!number) return;
        QCOMPARE(v, value);
        QCOMPARE(d, decimals);
    }

    // A table longer than a sheet goes on at the top of further sheets, as
    // the .xls export does: nothing is cut, whatever the sheet size.
    void continuesOnFurtherSheets_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("sheetRows");
        QTest::addColumn<QStringList>("sheets"); // the first value of each sheet
        QTest::newRow("seven rows, sheets of three") << 7 << 3 << QStringList{"Nr", "3", "6"};
        QTest::newRow("exactly full") << 6 << 3 << QStringList{"Nr", "3"};
        QTest::newRow("one row beyond a real sheet")
            << kXlsxSheetRows + 1 << kXlsxSheetRows << QStringList{"Nr", "1048576"};
    }
    void continuesOnFurtherSheets() {
        QFETCH(int, rows);
        QFETCH(int, sheetRows);
        QFETCH(QStringList, sheets);
        QList<QStringList> cells{{"Nr"}};
        for (int r = 1; r < rows; ++r)
            cells.append(QStringList{r == rows - 1 ? QString::number(r) : QStringLiteral("x")});
        // The first value of a sheet is a row number only where one is
        // expected: put them in.
        for (int s = 1; s < sheets.size(); ++s)
            cells[s * sheetRows] = QStringList{QString::number(s * sheetRows)};
        QTemporaryDir dir;
        const QString file = dir.filePath("tabelle.xlsx");
        QCOMPARE(TableToXlsx(cells, true, file, sheetRows), QString());
        const QString book = unzipped(file, "xl/workbook.xml");
        for (int s = 0; s < sheets.size(); ++s) {
            const QString name = s == 0 ? QString("tabelle") : QString("tabelle (%1)").arg(s + 1);
            QVERIFY2(book.contains("name=\"" + name + "\""), qPrintable(book));
            const QString sheet = unzipped(file, QString("xl/worksheets/sheet%1.xml").arg(s + 1));
            QVERIFY(sheet.contains("<row r=\"1\""));
            const int expectedRows = std::min(sheetRows, rows - s * sheetRows);
            QVERIFY2(sheet.contains(QString("<row r=\"%1\"").arg(expectedRows)),
                     qPrintable(sheet.left(300)));
            QVERIFY(!sheet.contains(QString("<row r=\"%1\"").arg(expectedRows + 1)));
            // Numbers stand in the sheet as values, texts as shared strings.
            if (s > 0) QVERIFY(sheet.contains("<v>" + sheets.at(s) + "</v>"));
        }
        QVERIFY(
            unzipped(file, QString("xl/worksheets/sheet%1.xml").arg(sheets.size() + 1)).isEmpty());
    }

    // A call of the writer that fails (here a row beyond the sheet) is an
    // error, and the file it would have replaced stays as it was.
    void writerFailureLeavesTheFile() {
        QTemporaryDir dir;
        const QString file = dir.filePath("alt.xlsx");
        {
            QFile old(file);
            QVERIFY(old.open(QIODevice::WriteOnly) && old.write("alt") == 3);
        }
        XlsxBook book(file);
        lxw_worksheet *sheet = book.addSheet("Tabelle");
        QVERIFY(sheet);
        book.writeText(sheet, 0, 0, "erste");
        book.writeText(sheet, kXlsxSheetRows, 0, "zu weit");
        book.writeNumber(sheet, 1, 0, 2.0);
        const QString error = book.close();
        QVERIFY2(error.contains("alt.xlsx"), qPrintable(error));
        QFile old(file);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("alt"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"alt.xlsx"});
    }

    void measuredValuesThroughSaveAs() {
        if (libreOffice().isEmpty())
            QSKIP(
                "LibreOffice (soffice/libreoffice) is not on PATH: the workbook is not read back");
        StudyFixture f;
        QVERIFY(f.isValid());
        f.openStudy(ZZ_SOURCE_DIR "/data/ZemkMobil/demo_video.dod");
        WorkElements elements(*f.s);
        elements.gridEnter(f.s->StringGrid1);
        QVERIFY(elements.exportDialog().filter.endsWith(";;Excel-Arbeitsmappe (*.xlsx)"));
        const QString file = f.exe + "messwerte.xlsx";
        f.dialogs.fileNames << file;
        QVERIFY(elements.Speichernunter1Click());
        QCOMPARE(f.s->parameters().intValue("GridExportExt", 1), 6);

        const QString out = f.exe + "csv";
        QCOMPARE(convertWithLibreOffice(file, kCsvAllSheetsQuoted, out),
                 QStringList{"messwerte-messwerte.csv"});
        const QList<QStringList> rows =
            parseQuotedCsv(QString::fromUtf8(readBytes(out + "/messwerte-messwerte.csv")));
        // What the grid shows, row by row; a text cell read back quoted.
        const QList<QStringList> cells = ExportCells(f.s->StringGrid1);
        QCOMPARE(rows.size(), cells.size());
        for (qsizetype r = 0; r < cells.size(); ++r) {
            for (qsizetype c = 0; c < cells.at(r).size(); ++c) {
                const QString cell = cells.at(r).at(c);
                double value = 0;
                int decimals = 0;
                const bool number = r > 0 && XlsxBook::numberText(cell, value, decimals);
                const QString expected = number || cell.isEmpty() ? cell : "'" + cell;
                QCOMPARE(rows.at(r).value(c), expected);
            }
        }
        QCOMPARE(rows.at(1).value(f.col(f.s->StringGrid1, "EZ")), QString("1.67"));
        QCOMPARE(rows.at(16).value(f.col(f.s->StringGrid1, "SK")), QString("'+"));
    }
};

QTEST_GUILESS_MAIN(TestTableExportXlsx)
#include "test_table_export_xlsx.moc"
