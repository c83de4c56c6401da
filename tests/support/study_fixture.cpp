// The shared study set-up of the tests (see study_fixture.h).
#include "study_fixture.h"

#include "common/codec1252.h"
#include "common/string_grid.h"
#include "study/definition_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace {

// The definition file of the source tree (named by the build, so that it
// does not depend on how the compiler spells this file's path).
QString shippedDefinitionFile() {
    // ZZ_SOURCE_DIR must expand to a string literal, since it is joined to the file name by
    // literal concatenation at compile time.
    return QStringLiteral(ZZ_SOURCE_DIR "/data/ZIZIVUDIZ.INI");
}

} // namespace

QByteArray readBytes(const QString &xFile) {
    QFile f(xFile);
    // A file that cannot be opened gives the same empty result as an empty file.
    if (!f.open(QIODevice::ReadOnly)) return QByteArray();
    return f.readAll();
}

bool writeBytes(const QString &xFile, const QByteArray &xBytes) {
    // The parent directory is made first so a test can write into a new folder; Truncate leaves no
    // tail of a longer old file.
    QDir().mkpath(QFileInfo(xFile).path());
    QFile f(xFile);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return f.write(xBytes) == xBytes.size();
}

void writeCp1252File(const QString &xFile, const QString &xText) {
    // On failure QVERIFY2 records it and returns from this function only, so a caller such as
    // loadStudy still goes on to open the path.
    QVERIFY2(writeBytes(xFile, encodeCp1252(xText).bytes), qPrintable(xFile));
}

Installation testInstallation(const QString &xExe) {
    SystemInfo sys;
    sys.userName = "anna";
    sys.systemTempPath = xExe + "tmp/";
    // Every environment lookup yields an empty string, so the host's variables never reach the
    // installation.
    sys.env = [](const QString &) { return QString(); };
    Installation inst(xExe, sys);
    inst.DataDir = xExe;
    inst.IniDir = xExe;
    inst.ParDir = xExe + "par/";
    inst.NetUserName = "anna";
    return inst;
}

int RecordingDialogs::chooseFromList(const QString &captions, int current) {
    offered << captions;
    ticked << current;
    return ScriptedDialogs::chooseFromList(captions, current);
}

StudyFixture::StudyFixture() {
    exe = dir.path() + "/";
    m_valid = dir.isValid() && QFile::copy(shippedDefinitionFile(), exe + "ZIZIVUDIZ.INI");
    if (!m_valid)
        QTest::qFail("no temporary installation with the definition file", __FILE__, __LINE__);
    inst = std::make_unique<Installation>(testInstallation(exe));
    data = std::make_unique<DataModule>(*inst);
    data->start(&dialogs);
    inst->BildDir = exe + "Bilder/";
    // The time units are read through the data module, so this step follows start.
    InitTimeUnits(units, *data);
    // The session keeps references to data, units, dialogs and main; declared before s, they are
    // destroyed after it.
    s = std::make_unique<StudySession>(*data, units, dialogs, main);
}

StudyFixture::~StudyFixture() = default;

DefinitionStore &StudyFixture::store() const {
    return data->store();
}

void StudyFixture::openStudy(const QString &xFile) {
    s->setStudyPath(xFile);
    s->vReadDatList(xFile);
}

QString StudyFixture::loadStudy(const QString &xText, const QString &xName) {
    const QString file = exe + xName;
    writeCp1252File(file, xText);
    openStudy(file);
    return file;
}

int StudyFixture::col(const StringGrid &xGrid, const QString &xField) const {
    // The column is found by the grid's object name, so the grid must carry the name the
    // definition store knows.
    return store().gridColumn(xGrid.objectName(), xField);
}

QString StudyFixture::cell(const StringGrid &xGrid, int xRow, const QString &xField) const {
    return xGrid.cell(xRow, col(xGrid, xField));
}

QStringList StudyFixture::column(const StringGrid &xGrid, const QString &xField) const {
    QStringList out;
    // Rows run from 1 through LastUsedRow inclusive; when that is below 1 the list is empty.
    for (int r = 1; r <= LastUsedRow(xGrid); ++r)
        out << cell(xGrid, r, xField);
    return out;
}
