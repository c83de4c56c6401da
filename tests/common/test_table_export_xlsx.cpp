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

#include <QTest>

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
