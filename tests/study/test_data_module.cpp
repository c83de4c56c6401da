// The data module's start-up on a temporary installation: which definition
// file is read (language version, encrypted form), and what is built from it.
#include "common/codec1252.h"
#include "common/installation.h"
#include "common/registry.h"
#include "common/system_format.h"
#include "common/user_dialogs.h"
#include "study/data_module.h"
#include "study_fixture.h"
#include "temporary_registry.h"
#include "zip_writer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The definition file is kept minimal: "PAR" defaults, one message text, the attribute-name
// section and one table with two fields. The message argument lets the language tests tell the
// German and the English file apart.
QString definitionText(const QString &message) {
    return "[PAR]\r\nDATEN=/daten/\r\nDez3=2\r\n\r\n"
           "[ZEMK__FS]\r\nPGMV04=" +
           message +
           "\r\n\r\n"
           "[ZEMK__DF.IND]\r\nNAME=\r\nTYP=\r\n\r\n"
           "[ZEMKZT20.IND]\r\nSAA=IS\r\nAA_ZY=IS\r\n";
}

} // namespace

class TestDataModule : public QObject {
    Q_OBJECT

    TemporaryRegistry m_registry;
    // A unique_ptr is used so that init can replace it with a fresh directory before every test.
    std::unique_ptr<QTemporaryDir> m_root;
    QString m_exe;

    Installation installation() const { return testInstallation(m_exe); }

private slots:
    // The registry file and the SystemFormat singleton are reset before each test, and again in
    // cleanup, so that a language or format set by one test cannot leak into the next.
    void init() {
        m_root = std::make_unique<QTemporaryDir>();
        m_exe = m_root->path() + "/";
        QFile::remove(registryFile(QLatin1String(kProgramRegKey)));
        SystemFormat::instance().reset();
    }
    void cleanup() { SystemFormat::instance().reset(); }

    void plainDefinitionFile() {
        writeCp1252File(m_exe + "ZIZIVUDIZ.INI", definitionText("Zeiteinheit"));
        Installation inst = installation();
        DataModule data(inst);
        ScriptedDialogs dialogs;
        data.start(&dialogs);
        QVERIFY(dialogs.messages.isEmpty());
        QCOMPARE(data.language().name, QString());
        // This is the plain file next to the executable, since no language is set.
        QCOMPARE(data.definitionFile(), m_exe + "ZIZIVUDIZ.INI");
        QCOMPARE(data.messages().GetMsg("PGMV04"), QString("Zeiteinheit"));
        // The table is number 1 because the attribute section "ZEMK__DF" sorts before it and takes
        // 0. AA_ZY is field 1 and so grid column 2.
        QCOMPARE(data.store().tableNumber("ZEMKZT20"), 1);
        QCOMPARE(data.store().measuredColumns().AA_ZY, 2);
        // No parameter file yet: the defaults of section "PAR".
        QCOMPARE(data.parameters().value("Dez3"), QString("2"));
        // With no user parameter directory configured, "par/" under the executable is used.
        QCOMPARE(inst.UserParDir, m_exe + "par/");
        QCOMPARE(inst.DatenDir, QString("/daten/"));
        // No "ZEMKZT_.INI" exists, so the default date pattern and "." are expected.
        QCOMPARE(SystemFormat::instance().shortDatePattern(), QString("dd.mm.yyyy"));
        QCOMPARE(SystemFormat::instance().decimalSeparator(), QChar(u'.'));
    }

    void userParametersAndFormat() {
        writeCp1252File(m_exe + "ZIZIVUDIZ.INI", definitionText("Zeiteinheit"));
        // The user parameter file overrides the "PAR" defaults, including DATEN, which becomes the
        // data directory.
        writeCp1252File(m_exe + "par/ZIZIVUDIZ.PAR", "Dez3=7\r\nDATEN=/eigene/\r\n");
        writeCp1252File(m_exe + "par/ZEMKZT_.INI",
                        "[ZEMKZT]\r\nDatum=yyyy-mm-dd\r\nDecimals=1\r\n");
        Installation inst = installation();
        DataModule data(inst);
        data.start();
        QCOMPARE(data.parameters().value("Dez3"), QString("7"));
        QCOMPARE(inst.DatenDir, QString("/eigene/"));
        QCOMPARE(SystemFormat::instance().shortDatePattern(), QString("yyyy-mm-dd"));
        // The date separator comes from the pattern "yyyy-mm-dd", and the test expects
        // "Decimals=1" to give "," as the decimal separator.
        QCOMPARE(SystemFormat::instance().dateSeparator(), QChar(u'-'));
        QCOMPARE(SystemFormat::instance().decimalSeparator(), QChar(u','));
    }

    void languageVersion() {
        writeCp1252File(m_exe + "ZIZIVUDIZ.INI", definitionText("Zeiteinheit"));
        writeCp1252File(m_exe + "Sprachen/ZIZIVUDIZ-ENGLISCH.INI", definitionText("Time unit"));
        // SetSprache writes into the temporary registry, which then selects the file under
        // "Sprachen/" with the language name in it.
        QVERIFY(SetSprache("ENGLISCH"));
        Installation inst = installation();
        DataModule data(inst);
        data.start();
        QCOMPARE(data.language().name, QString("ENGLISCH"));
        QCOMPARE(data.messages().GetMsg("PGMV04"), QString("Time unit"));
        // A fixed German installation ignores the registry.
        writeCp1252File(m_exe + "sprachedir.txt", "DEUTSCH\r\n");
        DataModule german(inst);
        german.start();
        QVERIFY(german.language().fixed);
        QCOMPARE(german.messages().GetMsg("PGMV04"), QString("Zeiteinheit"));
    }

    void encryptedDefinitionFile() {
        ZipEntry entry;
        entry.content = encodeCp1252(definitionText("Zeiteinheit")).bytes;
        // The definition file is a password-protected zip, and the password is read from
        // "DOD_PASSWORD" in "ZEMK_INI.GST".
        QVERIFY(writeZipArchive(m_exe + "ZIZIVUDIZ.INI", {entry}, "geheim"));
        writeCp1252File(m_exe + "ZEMK_INI.GST", "[ZEMKZT]\r\nDOD_PASSWORD=geheim\r\n");
        Installation inst = installation();
        DataModule data(inst);
        ScriptedDialogs dialogs;
        data.start(&dialogs);
        QVERIFY(dialogs.messages.isEmpty());
        QCOMPARE(data.messages().GetMsg("PGMV04"), QString("Zeiteinheit"));
        QCOMPARE(data.store().tableNumber("ZEMKZT20"), 1);

        // A wrong password is reported and leaves the definitions empty.
        writeCp1252File(m_exe + "ZEMK_INI.GST", "[ZEMKZT]\r\nDOD_PASSWORD=falsch\r\n");
        DataModule wrong(inst);
        wrong.start(&dialogs);
        // Exactly one message is shown, and neither tables nor message texts are loaded.
        QCOMPARE(dialogs.messages.size(), 1);
        QCOMPARE(wrong.store().tableCount(), 0);
        QCOMPARE(wrong.messages().GetMsg("PGMV04"), QString());
    }

    // A missing definition file is not reported to the user. It simply leaves the store without
    // tables and the parameters without lines.
    void missingDefinitionFile() {
        Installation inst = installation();
        DataModule data(inst);
        ScriptedDialogs dialogs;
        data.start(&dialogs);
        QVERIFY(dialogs.messages.isEmpty());
        QCOMPARE(data.store().tableCount(), 0);
        QCOMPARE(data.store().tableNumber("ZEMKZT20"), -1);
        QVERIFY(data.parameters().lines().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestDataModule)
#include "test_data_module.moc"
