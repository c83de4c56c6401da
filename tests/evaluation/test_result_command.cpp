// "Ergebnis  berechnen" on a loaded study document and the command-line
// program's "evaluate": the recompute of the measured values, the header
// form taken over and shown again, a study saved before its first
// evaluation, the results in the saved document.
#include "common/codec1252.h"
#include "common/dod_container.h"
#include "common/installation.h"
#include "common/registry.h"
#include "common/system_format.h"
#include "common/time_units.h"
#include "common/user_dialogs.h"
#include "evaluation/result_command.h"
#include "study/data_module.h"
#include "study/definition_store.h"
#include "study/main_window_link.h"
#include "study/study_session.h"
#include "study/time_type_pointers.h"
#include "study_fixture.h"
#include "temporary_registry.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Two elements over five cycles, written as progressive times only (the
// single times come from the recompute): element 1 (TB) 12 s = 20 HM rated
// 110, element 2 (TU) 30 s = 50 HM. Tib 0.20, Tgb 0.22, Tiu 0.50, so
// Tg = 0.72 min; with ter 5 %, tvs 4 %, tvp 3 %: 0.036 + 0.0288 + 0.0216,
// Te = 0.8064 min.
QString studyText(const DefinitionStore &xStore, const QString &xRating2 = QString(),
                  bool xAllFields = true) {
    // The header record as a saved study holds it: every field of its table;
    // or as an older study: only the fields it was given, no result fields.
    const QStringList fields = xAllFields ? xStore.fieldList("ZEMKZT00")
                                          : QStringList{"PGM_NR", "BESCHR", "GZER", "PZV", "PZP"};
    QStringList values(fields.size());
    const auto set = [&](const char *field, const QString &value) {
        values[fields.indexOf(field)] = value;
    };
    set("PGM_NR", "1");
    set("BESCHR", "Prüfstudie");
    set("GZER", "5");
    set("PZV", "4");
    set("PZP", "3");
    QString text = "[DOD]\r\nDOD_P=ZT\r\nDOD_START=0\r\n\r\n[ZEMKZT00]\r\n" + fields.join('\t') +
                   "\r\n" + values.join('\t') +
                   "\r\n\r\n"
                   "[ZEMKZT10]\r\nAA_NR\tZART\tBESCHR1\r\n"
                   "1\tTB\tTeil einlegen\r\n2\tTU\tMaschine läuft\r\n\r\n"
                   "[ZEMKZT20]\r\nSAA\tAA_ZY\tAA_NR\tLG\tM_FZ\r\n";
    for (int c = 1; c <= 5; ++c) {
        const qint64 start = qint64(c - 1) * 42000;
        text += QString("1\t%1\t1\t110\t%2\r\n").arg(c).arg(start + 12000);
        text += QString("2\t%1\t2\t%2\t%3\r\n")
                    .arg(c)
                    .arg(c == 3 ? xRating2 : QString())
                    .arg(start + 42000);
    }
    return text;
}

} // namespace

class TestResultCommand : public QObject {
    Q_OBJECT

    TemporaryRegistry m_registry;
    std::unique_ptr<StudyFixture> m_f;
    QString m_exe;
    TimeTypePointerTable m_pointers;

    StudySession &s() { return *m_f->s; }
    QString header(const QString &field) { return s().recordValue("ZEMKZT00", field); }
    QString element(int row, const QString &field) {
        return m_f->cell(s().StringGridAA, row, field);
    }
    QString load(const QString &text) { return m_f->loadStudy(text, "studien/Pruefung.dod"); }

private slots:

    void init() {
        SystemFormat::instance().reset();
        m_f = std::make_unique<StudyFixture>();
        QVERIFY(m_f->isValid());
        m_exe = m_f->exe;
        m_pointers.load(m_f->inst->IniDir, m_f->data->definitionLines());
    }
    void cleanup() { m_f.reset(); }

    void evaluatesLoadedStudy_data() {
        QTest::addColumn<bool>("allFields");
        QTest::newRow("header record with every field") << true;
        QTest::newRow("older header record without result fields") << false;
    }
    void evaluatesLoadedStudy() {
        QFETCH(bool, allFields);
        const QString file = load(studyText(m_f->data->store(), QString(), allFields));
        ResultCommand command(s(), m_pointers);
        QVERIFY(command.gbErgebnisClick());
        QVERIFY(s().isModified());
        QCOMPARE(command.evaluatedElements(), 2);
        QCOMPARE(element(1, "A_TIM"), QString("0.2000"));
        QCOMPARE(element(1, "A_TG"), QString("0.2200"));
        QCOMPARE(element(2, "A_LGM"), QString("100"));
        QCOMPARE(header("GTG"), QString("0.7200"));
        QCOMPARE(header("GTER"), QString("0.0360"));
        QCOMPARE(header("GTE"), QString("0.8064"));
        QCOMPARE(header("ANZ_AA"), QString("2"));
        QCOMPARE(header("ANZ_M"), QString("5"));
        QCOMPARE(header("BESCHR"), QString("Prüfstudie"));
        // The wanted epsilon was blank: filled from the one used last.
        QCOMPARE(header("PEPS_"), QString("5"));
        QCOMPARE(header("G_EPS"), QString("0"));
        // The detail grid holds the recomputed measured values.
        QCOMPARE(s().StringGridMWD.gridRowCount(), s().StringGrid1.gridRowCount());
        QCOMPARE(s().StringGrid1.cell(2, m_f->data->store().measuredColumns().EZ),
                 QString("50.00"));
        QVERIFY(s().DatenSpeichern(file));
        QVERIFY(readDodChecked(file, QString()).text.contains("\t0.8064\t"));
    }

    // The header form's changes count; afterwards it shows the results.
    void headerFormTakenOverAndShown() {
        load(studyText(m_f->data->store()));
        RecordForm form;
        form.add("f00_GZER");
        form.add("f00_GTE");
        form.add("f00_PEPS_");
        form.controls["f00_GZER"].text = "10";
        ResultCommand command(s(), m_pointers);
        QVERIFY(command.gbErgebnisClick(&form));
        QCOMPARE(header("GTER"), QString("0.0720"));
        QCOMPARE(form.text("f00_GTE"), QString("0.8424"));
        QCOMPARE(form.text("f00_GZER"), QString("10.00"));
        QCOMPARE(form.text("f00_PEPS_"), QString("5"));
        QCOMPARE(m_f->data->parameters().value("GZER"), QString("10"));
    }

    // A study without a name is saved first; the results are in the file
    // once it is saved again.
    void unnamedStudySavedFirst() {
        load(studyText(m_f->data->store()));
        s().setStudyPath(QString());
        const QString target = m_exe + "studien/Neu.dod";
        m_f->dialogs.fileNames << target;
        ResultCommand command(s(), m_pointers);
        QVERIFY(command.gbErgebnisClick());
        QCOMPARE(s().studyPath(), target);
        QVERIFY(QFileInfo(target).isFile());
        QVERIFY(s().DatenSpeichern(target));
        const QString saved = readDodChecked(target, QString()).text;
        QVERIFY(saved.contains("0.8064"));
    }

    void notANumberStops() {
        load(studyText(m_f->data->store(), "gut"));
        ResultCommand command(s(), m_pointers);
        QVERIFY(!command.gbErgebnisClick());
        QVERIFY(m_f->dialogs.messages.join("|").contains("'gut'"));
        QCOMPARE(header("GTE"), QString());
    }

    // The command-line program on a copy of the demonstration study and on
    // a study it cannot evaluate.
    void commandLine() {
        const QString demo = m_exe + "demo.dod";
        QVERIFY(QFile::copy(ZZ_SOURCE_DIR "/data/ZemkMobil/demo_video.dod", demo));
        const QByteArray before = [&] {
            QFile f(demo);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        QProcess cli;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", m_exe + "config");
        cli.setProcessEnvironment(env);
        const QString program = ZZ_BUILD_DIR "/zizivudiz-cli";
        cli.start(program, {"evaluate", demo, "-o", m_exe + "out.dod"});
        QVERIFY(cli.waitForFinished(60000));
        QCOMPARE(cli.exitCode(), 0);
        const QString out = QString::fromUtf8(cli.readAllStandardOutput());
        QVERIFY2(out.contains("time per unit (Te): 0.") && out.contains("elements: 6\n") &&
                     out.contains("cycles: 5\n") && out.contains("study epsilon: "),
                 qPrintable(out));
        const QString saved = readDodChecked(m_exe + "out.dod", QString()).text;
        const QString te = out.section("time per unit (Te): ", 1).section(" min", 0, 0);
        QVERIFY(saved.contains("\t" + te + "\t"));
        QFile original(demo);
        QVERIFY(original.open(QIODevice::ReadOnly));
        QCOMPARE(original.readAll(), before);
        original.close();

        // Without -o the study itself receives the results.
        cli.start(program, {"evaluate", demo});
        QVERIFY(cli.waitForFinished(60000));
        QCOMPARE(cli.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(cli.readAllStandardOutput()), out);
        QVERIFY(readDodChecked(demo, QString()).text.contains("\t" + te + "\t"));

        const QString bad = m_exe + "bad.dod";
        writeCp1252File(bad, studyText(m_f->data->store(), "gut"));
        cli.start(program, {"evaluate", bad});
        QVERIFY(cli.waitForFinished(60000));
        QVERIFY(cli.exitCode() != 0);
        QVERIFY(QString::fromUtf8(cli.readAllStandardError()).contains("'gut'"));
        QCOMPARE(readDodChecked(bad, QString()).text, studyText(m_f->data->store(), "gut"));

        cli.start(program, {"evaluate"});
        QVERIFY(cli.waitForFinished(60000));
        QCOMPARE(cli.exitCode(), 2);
    }
};

QTEST_GUILESS_MAIN(TestResultCommand)
#include "test_result_command.moc"
