#include "study/data_module.h"

#include "common/dod_container.h"
#include "common/installation.h"
#include "common/sections.h"
#include "common/system_format.h"
#include "common/user_dialogs.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The tables a study is saved in (header, elements of both kinds of analysis,
// measured values, take, intervals, measures).
constexpr const char *kStudyTables[] = {"ZEMKZT00", "ZEMKZT10", "ZEMKZT20", "ZEMKZT50",
                                        "ZEMKZT60", "ZEMKZTPO", "ZEMKSV02", "ZEMKSV12"};

} // namespace

void DataModule::start(UserDialogs *xDialogs) {
    m_language = GetSprache(m_inst.ExeDir);
    m_definitionFile = DefinitionFileFor(m_inst.IniDir, m_language.name);
    const QString password =
        m_inst.ReadGstValue(QLatin1String(kDodPasswordSection), QLatin1String(kDodPasswordKey));
    DodReadResult read = readDodChecked(m_definitionFile, password);
    const QString shown = QDir::toNativeSeparators(m_definitionFile);
    if (!read.ok()) {
        if (xDialogs) xDialogs->error(read.error);
        m_definitionError =
            QStringLiteral("Die Definitionsdatei %1 ist nicht lesbar: %2").arg(shown, read.error);
    } else if (!QFileInfo(m_definitionFile).isFile()) {
        m_definitionError = QStringLiteral("Die Definitionsdatei %1 fehlt.").arg(shown);
    }
    m_definitionLines = LinesOfText(read.text);
    read.text.clear();
    m_messages.load(m_definitionLines);

    // The parameter file lies in the user's parameter directory, which the
    // directory step determines without looking at the parameters; the data
    // directories it sets afterwards do depend on them.
    m_inst.InitDataDirs(ProgramParameters());
    m_parameters.load(m_inst.UserParDir, m_definitionLines);
    m_inst.InitDataDirs(m_parameters);

    SystemFormat &format = SystemFormat::instance();
    format.setShortDatePattern(
        m_inst.ReadZtValue(QStringLiteral("Datum"), QStringLiteral("dd.mm.yyyy")));
    format.setDecimalSeparator(m_inst.ReadZtInt(QStringLiteral("Decimals"), 0) != 0 ? u',' : u'.');

    m_store.build(m_definitionLines);
    if (m_definitionError.isEmpty()) {
        QStringList missing;
        for (const char *table : kStudyTables) {
            const int number = m_store.tableNumber(QLatin1String(table));
            if (number < 0 || m_store.fieldCount(number) == 0) missing << QLatin1String(table);
        }
        if (!missing.isEmpty())
            m_definitionError =
                QStringLiteral("Die Definitionsdatei %1 definiert die Tabellen %2 nicht.")
                    .arg(shown, missing.join(QStringLiteral(", ")));
    }
}
