/*
 * Wraps the study's two exports with what each click needs around it: storing the header form into
 * the record first, and a wait cursor while the work runs. For the report it also asks for the
 * file and reports success in the status line or failure in a message. lookOf builds the value-add
 * categories and colours that both exports get from the session's data module.
 */
#include "app/report_actions.h"

#include "widgets/app_context.h"
#include "app/data_window.h"
#include "app/main_window.h"
#include "common/installation.h"
#include "common/user_dialogs.h"
#include "evaluation/value_add.h"
#include "report/study_report.h"
#include "study/data_module.h"
#include "study/study_session.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

namespace {

ValueAddLook lookOf(StudySession &xSession) {
    DataModule &data = xSession.dataModule();
    return {ValueAddCategories::forLanguage(data.installation(), data.definitionLines()),
            ValueAddColours(data.parameters())};
}

} // namespace

ExcelExportResult excelExportClick(TZemkvidF &xWindow) {
    xWindow.storeHeaderForm();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const ExcelExportResult result =
        gbExcelClick(xWindow.session(), lookOf(xWindow.session()), xWindow.translator());
    QApplication::restoreOverrideCursor();
    return result;
}

QString studyReportClick(TZemkvidF &xWindow, Translator *xTranslator) {
    StudySession &s = xWindow.session();
    xWindow.storeHeaderForm();
    const QString study = s.studyPath();
    // The proposal keeps the study's folder and swaps only the last suffix: "line.4.zem" becomes
    // "line.4.pdf"; a study without a path proposes nothing.
    const QString proposal = study.isEmpty()
                                 ? QString()
                                 : QFileInfo(study).dir().filePath(
                                       QFileInfo(study).completeBaseName() + QLatin1String(".pdf"));
    const QString title = xTranslator ? xTranslator->translate(QStringLiteral("Bericht (PDF)"))
                                      : QStringLiteral("Bericht (PDF)");
    const QString file =
        s.dialogs().saveFileName(title, proposal, QStringLiteral("PDF (*.pdf)|*.pdf"));
    // A cancelled dialog or a name of only spaces returns before anything is written.
    if (file.trimmed().isEmpty()) return QString();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString error = WriteStudyReport(s, lookOf(s), xTranslator, file);
    QApplication::restoreOverrideCursor();
    // A non-empty error from WriteStudyReport is the only sign of failure; it is shown once here,
    // and the caller only gets an empty name.
    if (!error.isEmpty()) {
        s.dialogs().message(title + QLatin1String(": ") + error);
        return QString();
    }
    s.dialogs().status(title + QLatin1String(": ") + file);
    return file;
}

QAction *addStudyReportCommand(TZIZIVUDIZF &xMain, QMenu *xMenu) {
    auto *action = new QAction(QStringLiteral("Bericht (PDF)..."), xMenu);
    action->setObjectName(QStringLiteral("BerichtPDF1"));
    // The data window is looked up on each trigger, so the command reports whichever window exists
    // then; with xMain as context, the connection goes with the main window.
    QObject::connect(action, &QAction::triggered, &xMain, [&xMain] {
        if (TZemkvidF *data = xMain.dataWindow())
            studyReportClick(*data, &xMain.context().translator());
    });
    xMenu->addAction(action);
    return action;
}
