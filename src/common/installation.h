// The installation: every directory and shared settings file the program
// uses, determined once at start-up, and the layered reading of the global
// settings, the user override file and the parameter files.
//
// One object lives for the run and is handed to whoever needs it; tests make
// their own on a temporary tree. What the operating system tells (user and
// host name, temp directory, environment) comes through SystemInfo so that a
// test can set it.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class ProgramParameters;

struct SystemInfo {
    QString userName;                            // login name
    QString computerName;                        // host name
    QString systemTempPath;                      // the system's temp directory, ending in "/"
    std::function<QString(const QString &)> env; // environment lookup, empty when unset

    static SystemInfo fromSystem();
};

class Installation {
public:
    explicit Installation(const QString &xExeDir, SystemInfo xSystem = SystemInfo::fromSystem());

    // Directories, all ending in "/".
    QString ExeDir, DataDir, TempDir, ParDir, GridDir, FavoritenDir, IniDir, UserIniFile;
    QString NetUserName, UserParDir, LangDataDir, HtmlDir, BmpDir, MtmDataDir, MtmDataFile;
    QString DatenDir, ZartDir, VorgDir, BildDir, ExportTool;
    // The SVZ code catalogues of the levels above the first: DatenDir, or the
    // language's own sample catalogues when DatenDir is the installed one.
    QString SvzDir;
    int StartEps = 4;
    QStringList GlobalPar; // the merged section "GLOBAL_PAR", cleaned and expanded

    static const char *const kSuiteKey; // the suite's registry key

    const SystemInfo &system() const { return m_sys; }
    QString globalSettingsFile() const { return ExeDir + QLatin1String("ZEMK_INI.GST"); }

    // The start-up sequence of the common services; runs once, before the
    // first window. Shows nothing and never stops: unreadable settings count
    // as empty.
    void InitVerzeichnisse();
    // Set by the data module after the parameters are loaded.
    void InitDataDirs(const ProgramParameters &xPar);
    // Set when the main window is first shown, once the language is known
    // (the empty text or "deutsch" for German). The sample catalogues of time
    // types, activities and SVZ codes follow the language when it brings its
    // own.
    void InitDocDirs(const QString &xLanguage);

    QString ExpandMacros(const QString &xText) const;
    QString DirSetting(const QString &xKey) const;
    QString CheckDir(const QString &xText) const;
    static void ForceDirs(const QString &xPath);
    // The installation of programs in xProgramDir: that directory when it
    // holds the definition file (a build tree, an installation of its own),
    // else the installed data beside an installed bin/ (../share/zizivudiz/).
    static QString LocateHome(const QString &xProgramDir);
    static bool IsRelPath(const QString &xPath);

    QString ZemkRegRead(const QString &xName) const;
    bool ZemkRegWrite(const QString &xName, const QString &xWert) const;

    // Layered settings.
    QString ReadGstValue(const QString &xSection, const QString &xKey) const;
    QString ReadZtValue(const QString &xKey, const QString &xDefault = QString()) const;
    int ReadZtInt(const QString &xKey, int xDefault) const;
    bool ZtFlag(const QString &xKey, bool xDefault) const;
    bool WriteZtValue(const QString &xKey, const QString &xValue) const;
    void ReadSectionMerged(const QString &xFile, const QString &xSection, QStringList &xList) const;
    void LoadGlobalPar();

    // The hand-off file of sibling programs in the system temp directory.
    QString HandOffFile() const { return m_sys.systemTempPath + QLatin1String("zemk.ini"); }
    QString HandOffRead(const QString &xKey) const;
    bool HandOffWrite(const QString &xKey, const QString &xValue) const;

private:
    QString ztParFile() const { return ParDir + QLatin1String("ZEMKZT_.INI"); }
    bool userIniExists() const;
    QString envValue(const QString &xName) const;

    SystemInfo m_sys;
};

// The per-program INI file: the program's path with everything from the first
// "." of its file name replaced by ".ini".
QString ExeIniFile(const QString &xProgramPath);
bool WriteExeIniValue(const QString &xProgramPath, const QString &xKey, const QString &xValue);
// Stores a window's geometry as "Pos_" + name = "Left,Top,Width,Height", only
// when the window is in its normal state.
bool SaveFormPos(const QString &xProgramPath, const QString &xFormName, bool xNormalState,
                 int xLeft, int xTop, int xWidth, int xHeight);
