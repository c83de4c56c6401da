#include "evaluation/result_command.h"

#include "common/installation.h"
#include "evaluation/svz_results.h"
#include "study/data_module.h"
#include "study/definition_store.h"
#include "study/study_session.h"

QStringList ResultCommand::readHeader(StudySession &xSession, const QString &xTable) {
    return xSession.recordValues(xTable);
}

void ResultCommand::writeHeader(StudySession &xSession, const QString &xTable,
                                const QStringList &xOld, const QStringList &xNew) {
    // Only what changed since xOld was read: the other fields stay as the
    // document holds them now.
    QStringList values = xSession.recordValues(xTable);
    bool changed = false;
    for (qsizetype i = 0; i < values.size() && i < xNew.size(); ++i) {
        if (xNew.at(i) == xOld.value(i)) continue;
        values[i] = xNew.at(i);
        changed = true;
    }
    if (changed) xSession.setRecordValues(xTable, values);
}

bool ResultCommand::gbErgebnisClick(RecordForm *xForm) {
    StudySession &s = m_session;
    // 1. A study without a name is saved first (the save dialog asks for one).
    if (s.studyPath().isEmpty()) s.agbSpeichernClick();

    // 2. Single times and consolidated parts as the evaluation counts them.
    if (s.isCyclic()) {
        s.MWInit(s.StringGrid1);
        s.Read_Daten();
    }

    const bool svz = s.analysis() == StudySession::Analysis::SV;
    const QString table = QLatin1String(svz ? "ZEMKSV02" : StudyEvaluation::kHeaderTable);

    // 3. What the user typed into the header form counts.
    if (xForm) {
        const QStringList old = readHeader(s, table);
        QStringList header = old;
        if (s.FormWriteSatz(*xForm, header, table, 0)) {
            writeHeader(s, table, old, header);
            s.setModified(true);
        }
    }

    // 4. The evaluation.
    bool ok = true;
    s.SanduhrAn();
    if (svz) {
        if (m_svz)
            m_svz();
        else
            runSvzEvaluation(s, m_pointers);
    } else {
        const QStringList old = readHeader(s, table);
        QStringList header = old;
        DataModule &data = s.dataModule();
        StudyEvaluation evaluation(data.store(), data.parameters(), data.messages(), m_pointers,
                                   s.dialogs());
        evaluation.setStartEps(data.installation().StartEps);
        evaluation.setCyclic(s.isCyclic());
        ok = evaluation.run(s.StringGridAA, s.StringGrid1, s.StringGrid3, header);
        m_totals = evaluation.totals();
        m_evaluated = 0;
        for (const ElementFigures &e : evaluation.elements())
            if (e.evaluated) ++m_evaluated;
        writeHeader(s, table, old, header);
        s.setModified(true);
    }
    s.SanduhrAus();

    // 5. The header record shown again, blank allowances filled from the
    // ones used last.
    const QStringList old = readHeader(s, table);
    QStringList header = old;
    if (fillRememberedDefaults(header, s.store(), s.parameters(), table)) {
        writeHeader(s, table, old, header);
        s.setModified(true);
    }
    if (xForm) s.FormReadSatz(*xForm, header, table, 0);
    return ok;
}
