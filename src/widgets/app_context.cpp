/*
 * Builds the start-up state the main window reads and picks the study to open. The data module is
 * constructed on the installation; members initialise in declaration order, and m_inst is declared
 * before m_data. start() must run before the directories, data and units are used.
 */
#include "widgets/app_context.h"

#include "common/text_utils.h"
#include "study/study_session.h"

#include <QFileInfo>

AppContext::AppContext(const QString &xExeDir, UserDialogs &xDialogs, SystemInfo xSystem)
    : m_inst(xExeDir, std::move(xSystem)), m_data(m_inst), m_dialogs(xDialogs) {}

bool AppContext::parseCommandLine(const QStringList &xArgs, QString &xHome, QStringList &xRest,
                                  QString *xError) {
    xRest = xArgs;
    // Only a leading "--home" is taken: {"--home","/opt/z","a.dod"} sets xHome to "/opt/z" and
    // leaves xRest {"a.dod"}; without it xHome is left untouched.
    if (xRest.isEmpty() || xRest.first() != QLatin1String("--home")) return true;
    if (xRest.size() < 2) {
        if (xError) *xError = QStringLiteral("--home needs an installation directory");
        return false;
    }
    if (!QFileInfo(xRest.at(1)).isDir()) {
        if (xError) *xError = QStringLiteral("no such installation directory: %1").arg(xRest.at(1));
        return false;
    }
    xHome = xRest.at(1);
    xRest = xRest.mid(2);
    return true;
}

void AppContext::start() {
    m_inst.InitVerzeichnisse();
    m_data.start(&m_dialogs);
    // The units are filled from the data module, so they follow its start; the no-clock marker is
    // checked last and can still switch them to no clock.
    InitTimeUnits(m_units, m_data);
    if (TimeUnits::noClockMarkerExists(m_inst.ExeDir)) m_units.setNoClock();
}

QString AppContext::demoStudy() const {
    return m_inst.DataDir + QLatin1String("ZemkMobil/demo_video.dod");
}

QString AppContext::chooseStudy(bool xRecentFilesEmpty) {
    if (!arguments.isEmpty() && QFileInfo(arguments.first()).isFile())
        return QFileInfo(arguments.first()).absoluteFilePath();
    const QString handOff = TrimBlanks(m_inst.HandOffRead(QStringLiteral("Video_dod")));
    if (!handOff.isEmpty()) {
        // Sibling programs hand a study over once.
        m_inst.HandOffWrite(QStringLiteral("Video_dod"), QString());
        return handOff;
    }
    if (xRecentFilesEmpty && QFileInfo(demoStudy()).isFile()) return demoStudy();
    return QString();
}
