// The start-up of the data module: the program language, the definition file
// (or its language version, plain or encrypted), its message texts, the
// program parameters, the data directories and the definition store. The
// object lives for the run and hands these to the windows and commands.
#pragma once

#include "common/messages.h"
#include "common/program_parameters.h"
#include "study/definition_store.h"

#include <QString>
#include <QStringList>

class Installation;
class UserDialogs;

class DataModule {
public:
    explicit DataModule(Installation &xInst) : m_inst(xInst) {}

    // Runs once after the common services have set the directories
    // (Installation::InitVerzeichnisse). A definition file that cannot be
    // read is reported to xDialogs (when given) and leaves everything empty.
    void start(UserDialogs *xDialogs = nullptr);

    // Whether the definition file was read and defines every table a study
    // is saved in. Without it a study can be neither read nor saved: each
    // table would count as unknown and be dropped by the save.
    bool definitionUsable() const { return m_definitionError.isEmpty(); }
    // Why not, naming the definition file; empty when it is usable.
    const QString &definitionError() const { return m_definitionError; }

    Installation &installation() { return m_inst; }
    const ProgramLanguage &language() const { return m_language; }
    const QString &definitionFile() const { return m_definitionFile; }
    const QStringList &definitionLines() const { return m_definitionLines; }
    const Messages &messages() const { return m_messages; }
    ProgramParameters &parameters() { return m_parameters; }
    const ProgramParameters &parameters() const { return m_parameters; }
    DefinitionStore &store() { return m_store; }
    const DefinitionStore &store() const { return m_store; }

private:
    Installation &m_inst;
    ProgramLanguage m_language;
    QString m_definitionFile;
    QStringList m_definitionLines;
    QString m_definitionError;
    Messages m_messages;
    ProgramParameters m_parameters;
    DefinitionStore m_store;
};
