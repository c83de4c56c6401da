#include "study/data_module.h"

#include "common/dod_container.h"
#include "common/installation.h"
#include "common/sections.h"
#include "common/system_format.h"

void DataModule::start(UserDialogs *xDialogs) {
    m_language = GetSprache(m_inst.ExeDir);
    m_definitionFile = DefinitionFileFor(m_inst.IniDir, m_language.name);
    const QString password =
        m_inst.ReadGstValue(QLatin1String(kDodPasswordSection), QLatin1String(kDodPasswordKey));
    m_definitionLines = LinesOfText(ReadDod(m_definitionFile, password, xDialogs));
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
}
