/*
 * Works out where the suite's program, data, parameter and temporary directories lie, and reads
 * and writes the settings stored there. An Installation is built from the program directory and a
 * SystemInfo snapshot holding the user, host name, temp path and an environment reader.
 * InitVerzeichnisse runs first and sets TempDir, DataDir, ParDir, IniDir, UserIniFile and
 * GlobalPar; InitDataDirs then derives the data directories, and InitDocDirs derives the document
 * directories and adjusts the catalogue directories that InitDataDirs set. Settings are looked up
 * in the user's override file before globalSettingsFile() or ztParFile(). ExpandMacros substitutes
 * the directory fields as they stand at the time of the call, so the order of initialisation
 * decides what a macro yields.
 */
#include "common/installation.h"

#include "common/ini_file.h"
#include "common/numbers.h"
#include "common/program_parameters.h"
#include "common/registry.h"
#include "common/sections.h"
#include "common/text_file.h"
#include "common/text_utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <pwd.h>
#include <unistd.h>

// The suite's key under kHKeyLocalMachine, used by ZemkRegRead and ZemkRegWrite.
const char *const Installation::kSuiteKey = "\\SOFTWARE\\duraz32";

SystemInfo SystemInfo::fromSystem() {
    SystemInfo s;
    // The name comes from the password database for the real user id; the USER variable is used
    // only when that lookup fails or gives an empty name.
    if (const passwd *pw = getpwuid(getuid())) s.userName = QString::fromLocal8Bit(pw->pw_name);
    if (s.userName.isEmpty()) s.userName = qEnvironmentVariable("USER");
    s.computerName = QSysInfo::machineHostName();
    s.systemTempPath = AddBackslash(QDir::tempPath());
    // The environment is read each time the function is called, not copied once here.
    s.env = [](const QString &name) {
        return qEnvironmentVariable(name.toLocal8Bit().constData());
    };
    return s;
}

// ExeDir is made absolute and cleaned, so ".." and relative program paths never reach the macros
// or the files built on it.
Installation::Installation(const QString &xExeDir, SystemInfo xSystem)
    : ExeDir(AddBackslash(QDir::cleanPath(QDir(xExeDir).absolutePath()))),
      m_sys(std::move(xSystem)) {}

// Only a leading "/" counts as absolute; a text that starts with a macro, such as "<EXEDIR>x",
// counts as relative, so CheckDir returns it unexpanded and creates nothing.
bool Installation::IsRelPath(const QString &xPath) {
    return !xPath.startsWith(u'/');
}

void Installation::ForceDirs(const QString &xPath) {
    QString path = AddBackslash(xPath);
    if (path.isEmpty()) return;
    // A relative path is resolved against the current directory, and everything after the last "/"
    // is dropped so that only directories are created; mkdir failures, such as a level that
    // already exists, are ignored.
    path = QFileInfo(QDir::current(), path).absoluteFilePath();
    path = path.left(path.lastIndexOf(u'/') + 1);
    // Every level from the top down: '/a/b/' creates '/a', then '/a/b'.
    for (qsizetype pos = path.indexOf(u'/', 1); pos > 0; pos = path.indexOf(u'/', pos + 1))
        QDir().mkdir(path.left(pos));
}

QString Installation::CheckDir(const QString &xText) const {
    const QString t = TrimBlanks(xText);
    if (t.isEmpty()) return QString();
    if (IsRelPath(t)) return t;
    if (t < QLatin1String(" !")) return QString();
    // Without macros, the returned path and the created path both pass through AddBackslash. With
    // macros, the text is returned unexpanded so that it is expanded later against the fields of
    // that time, and only its expanded form is created.
    QString result = t, check = t;
    if (!t.contains(u'<'))
        result = check = AddBackslash(t);
    else
        check = ExpandMacros(t);
    if (!QFileInfo(check).isDir()) ForceDirs(check);
    return result;
}

QString Installation::envValue(const QString &xName) const {
    if (!m_sys.env) return QString();
    QString v = m_sys.env(xName);
    // The name is tried as given, then in upper case when that is different: "Home" falls back to
    // "HOME". Without an env function the result is empty.
    if (v.isEmpty() && xName != xName.toUpper()) v = m_sys.env(xName.toUpper());
    return v;
}

static void replaceMacro(QString &text, const QString &macro, const QString &value) {
    text.replace(macro, value, Qt::CaseInsensitive);
}

// Macros are found whatever their case. The rest of the text keeps its case:
// paths are case-sensitive here.
QString Installation::ExpandMacros(const QString &xText) const {
    if (!xText.contains(u'<')) return xText;
    QString t = xText;
    replaceMacro(t, QStringLiteral("<EXEDIR>"), ExeDir);
    // WINDIR and SYSDIR are removed from the text, since here they stand for no directory.
    replaceMacro(t, QStringLiteral("<WINDIR>"), QString());
    replaceMacro(t, QStringLiteral("<SYSDIR>"), QString());
    // TempDir and DataDir expand to their current values, and to empty text before
    // InitVerzeichnisse has set them.
    replaceMacro(t, QStringLiteral("<TEMPDIR>"), TempDir);
    replaceMacro(t, QStringLiteral("<USER>"), m_sys.userName);
    replaceMacro(t, QStringLiteral("<CLIENT>"), m_sys.computerName);
    replaceMacro(t, QStringLiteral("<DATADIR>"), DataDir);
    replaceMacro(t, QStringLiteral("<PGMDIR>"), ExeDir);
    if (t.contains(QLatin1String("<SP"), Qt::CaseInsensitive)) {
        // The suite language is always German here: number 00, no name.
        replaceMacro(t, QStringLiteral("<SP>"), QStringLiteral("00"));
        for (const char *m : {"<SP1>", "<SP1\\>", "<SP1/>", "<SPRACHE>", "<SPRACHE1>",
                              "<SPRACHE1\\>", "<SPRACHE1/>"})
            replaceMacro(t, QLatin1String(m), QString());
    }
    // Only the first "<ENV_" macro is expanded, and only when the first ">" of the whole text
    // comes after it: "<ENV_HOME>/x" asks envValue for "HOME". An unset variable leaves the macro
    // in place.
    const qsizetype env = t.indexOf(QLatin1String("<ENV_"), 0, Qt::CaseInsensitive);
    if (env >= 0) {
        const qsizetype close = t.indexOf(u'>');
        if (close > env) {
            const QString macro = t.mid(env, close - env + 1);
            const QString value = envValue(macro.mid(5, macro.size() - 6));
            if (!value.isEmpty()) replaceMacro(t, macro, value);
        }
    }
    // The registry is consulted only while a "<" is left and the macro is present; an empty
    // registry value makes the macro stand for ExeDir.
    if (t.contains(u'<')) {
        for (const char *name : {"SourceDir", "cdsetup"}) {
            const QString macro = u'<' + QLatin1String(name) + u'>';
            if (!t.contains(macro, Qt::CaseInsensitive)) continue;
            const QString reg = ZemkRegRead(QLatin1String(name));
            replaceMacro(t, macro, reg.isEmpty() ? ExeDir : AddBackslash(reg));
        }
    }
    return t;
}

QString Installation::DirSetting(const QString &xKey) const {
    // An empty setting stays empty and is not expanded, so callers such as dirOr apply their own
    // default.
    const QString v = ReadGstValue(QStringLiteral("ZEMKDIR"), xKey);
    return v.isEmpty() ? QString() : ExpandMacros(v);
}

QString Installation::ZemkRegRead(const QString &xName) const {
    return RegReadText(QLatin1String(kSuiteKey), xName, kHKeyLocalMachine);
}

bool Installation::ZemkRegWrite(const QString &xName, const QString &xWert) const {
    return RegWriteText(QLatin1String(kSuiteKey), xName, xWert, kHKeyLocalMachine);
}

bool Installation::userIniExists() const {
    return !UserIniFile.isEmpty() && QFileInfo(UserIniFile).isFile();
}

QString Installation::ReadGstValue(const QString &xSection, const QString &xKey) const {
    // A value in the override file wins only when it is not empty; an empty one falls through to
    // the global settings.
    if (userIniExists()) {
        const QString v = IniReadText(UserIniFile, xSection, xKey);
        if (!v.isEmpty()) return CutComment(v);
    }
    return CutComment(IniReadText(globalSettingsFile(), xSection, xKey));
}

QString Installation::ReadZtValue(const QString &xKey, const QString &xDefault) const {
    QString v;
    if (userIniExists()) v = IniReadText(UserIniFile, QStringLiteral("ZEMKZT"), xKey);
    // The default is passed only to the read of the parameter file, so a key missing from both
    // files gives xDefault.
    if (v.isEmpty()) v = IniReadText(ztParFile(), QStringLiteral("ZEMKZT"), xKey, xDefault);
    return CutComment(v);
}

int Installation::ReadZtInt(const QString &xKey, int xDefault) const {
    // The default travels as text, so a key missing from both files parses back to xDefault.
    return StrToIntLead(ReadZtValue(xKey, QString::number(xDefault)));
}

bool Installation::ZtFlag(const QString &xKey, bool xDefault) const {
    // Only the exact text "1" is true: "2" or "yes" give false.
    return ReadZtValue(xKey, xDefault ? QStringLiteral("1") : QStringLiteral("0")) ==
           QLatin1String("1");
}

bool Installation::WriteZtValue(const QString &xKey, const QString &xValue) const {
    // The override file is written only when it already holds a non-empty value for the key, so
    // the value that ReadZtValue reads is the one that changes; otherwise the parameter file is
    // written.
    if (userIniExists() && !IniReadText(UserIniFile, QStringLiteral("ZEMKZT"), xKey).isEmpty())
        return IniWrite(UserIniFile, QStringLiteral("ZEMKZT"), xKey, xValue);
    return IniWrite(ztParFile(), QStringLiteral("ZEMKZT"), xKey, xValue);
}

void Installation::ReadSectionMerged(const QString &xFile, const QString &xSection,
                                     QStringList &xList) const {
    ReadIniSection(xFile, xSection, xList);
    QStringList work;
    if (userIniExists()) ReadFileSection(UserIniFile, xSection, work);
    // With "@=0" in the user's section, the user's lines replace the global list, minus the "@"
    // line. Otherwise the user's lines override entries of the same name or are appended, up to
    // the first line starting with "{". Global "A=1","B=2" and user "B=3","C=4" give
    // "A=1","B=3","C=4".
    if (ValueOf(work, QStringLiteral("@")) == QLatin1String("0")) {
        work.removeAt(IndexOfName(work, QStringLiteral("@")));
        xList = work;
    } else {
        for (const QString &line : std::as_const(work)) {
            if (line.startsWith(u'{')) break;
            const int i = IndexOfName(xList, line.section(u'=', 0, 0));
            if (i >= 0)
                xList[i] = line;
            else
                xList << line;
        }
    }
    CleanLines(xList);
}

void Installation::LoadGlobalPar() {
    ReadSectionMerged(globalSettingsFile(), QStringLiteral("GLOBAL_PAR"), GlobalPar);
    CleanLines(GlobalPar);
    // Lines are expanded after merging, so macros from both files see TempDir and DataDir as they
    // are set at this point.
    for (QString &line : GlobalPar)
        line = ExpandMacros(line);
}

QString Installation::HandOffRead(const QString &xKey) const {
    return IniReadText(HandOffFile(), QStringLiteral("ZEMK"), xKey);
}

bool Installation::HandOffWrite(const QString &xKey, const QString &xValue) const {
    return IniWrite(HandOffFile(), QStringLiteral("ZEMK"), xKey, xValue);
}

void Installation::InitVerzeichnisse() {
    const QString gst = globalSettingsFile();
    const QString zt = QStringLiteral("ZEMKZT");
    const QString dirs = QStringLiteral("ZEMKDIR");

    // Log setting of the database engine of the suite; failures are ignored.
    const QString ads = IniReadText(gst, zt, QStringLiteral("ADSLOCAL"));
    if (!ads.isEmpty()) {
        const QString expanded = ExpandMacros(ads);
        // The value is split at ";": the first part is the directory of adslocal.cfg and the
        // second part is written as ERROR_ASSERT_LOGS. "/opt/db/;0" writes ERROR_ASSERT_LOGS=0
        // into /opt/db/adslocal.cfg.
        IniWrite(expanded.section(u';', 0, 0) + QLatin1String("adslocal.cfg"),
                 QStringLiteral("SETTINGS"), QStringLiteral("ERROR_ASSERT_LOGS"),
                 GetFeld(expanded, u';', 1));
    }

    // Temporary directory.
    if (IniReadText(gst, zt, QStringLiteral("TempDir")) > QLatin1String("0")) {
        // The comparison is by text: a value such as "1" selects the system temp path, while an
        // empty value or "0" uses the ZEMKDIR setting.
        TempDir = m_sys.systemTempPath;
    } else {
        const QString setting = DirSetting(QStringLiteral("TEMPDIR"));
        // CheckDir creates the configured directory when it is missing.
        TempDir = setting.isEmpty() ? m_sys.systemTempPath : CheckDir(setting);
    }

    // Data directory: only an installation of the suite's main program
    // looks elsewhere than beside the program.
    if (!QFileInfo::exists(ExeDir + QLatin1String("zemkzt"))) {
        DataDir = ExeDir;
    } else {
        QString d = IniReadText(gst, dirs, QStringLiteral("DATADIR"));
        if (d.isEmpty()) d = ExeDir;
        DataDir = AddBackslash(ExpandMacros(d));
        // When DataDir falls back to ExeDir and ExeDir has no ZEMK__FD.IOI, the registry's DataDir
        // is taken and written back as DATADIR into the global settings.
        if (DataDir == ExeDir && !QFileInfo::exists(ExeDir + QLatin1String("ZEMK__FD.IOI"))) {
            // An empty registry value would leave no data directory at all;
            // the program's own directory is kept then.
            const QString reg = ZemkRegRead(QStringLiteral("DataDir"));
            if (!reg.isEmpty()) {
                DataDir = AddBackslash(reg);
                IniWrite(gst, dirs, QStringLiteral("DATADIR"), DataDir);
            }
        }
        // A data directory without an _INI subdirectory gives way to ExeDir when ExeDir has one.
        if (DataDir != ExeDir && !QFileInfo(DataDir + QLatin1String("_INI")).isDir() &&
            QFileInfo(ExeDir + QLatin1String("_INI")).isDir())
            DataDir = ExeDir;
    }
    // Parameter directories; the override file is not known yet, so these
    // come from the global settings alone.
    auto dirOr = [this](const char *key, const QString &def) {
        // CheckDir creates a configured directory when it is missing; an empty setting gives the
        // default.
        const QString v = CheckDir(DirSetting(QLatin1String(key)));
        return v.isEmpty() ? def : v;
    };
    const QString defaultParDir = DataDir + QLatin1String("_INI/");
    ParDir = dirOr("IPARDIR", defaultParDir);
    GridDir = dirOr("GRIDDIR", defaultParDir);
    // The default parameter directory is made only when it is used: an
    // installation whose settings point elsewhere (a read-only prefix)
    // stays as installed.
    if ((ParDir == defaultParDir || GridDir == defaultParDir) && !QFileInfo(defaultParDir).isDir())
        CheckDir(defaultParDir);
    // The favourites default to GridDir, so GridDir must be set before them.
    FavoritenDir = dirOr("Favoriten", GridDir);
    IniDir = dirOr("ZEMKINI", DataDir);
    // IniDir is kept only when it holds ZEMK__FD.IOI; otherwise the override file is looked for in
    // DataDir.
    if (!QFileInfo::exists(IniDir + QLatin1String("ZEMK__FD.IOI"))) IniDir = DataDir;
    UserIniFile = IniDir + QLatin1String("ZEMK__FK.IOK");
    const QFileInfo userIni(UserIniFile);
    // An override file under 10 bytes is deleted, so userIniExists is false for it from here on.
    if (userIni.isFile() && userIni.size() < 10) QFile::remove(UserIniFile);
    const QString paru = ParDir + QLatin1String("ZEMKPARU.INI");
    if (!QFileInfo::exists(paru))
        (void)WriteTextFile(paru, u'[' + m_sys.userName + QLatin1String("]\r\nDRUCKAW=H110\r\n"));

    // This is read after UserIniFile is set, so the override file can supply the name; it falls
    // back to the login name.
    NetUserName = TrimBlanks(CutComment(ReadZtValue(QStringLiteral("NetUserName"))));
    if (NetUserName.isEmpty()) NetUserName = m_sys.userName;
    StartEps = ReadZtInt(QStringLiteral("StartEps"), 4);

    LoadGlobalPar();
    const QString temp = ValueOf(GlobalPar, QStringLiteral("TEMP"));
    // The GLOBAL_PAR lines were already expanded before this, so any <TEMPDIR> in them keeps the
    // earlier TempDir.
    if (!temp.isEmpty()) {
        const QString expanded = ExpandMacros(temp);
        if (expanded.compare(TempDir, Qt::CaseInsensitive) != 0) TempDir = CheckDir(expanded);
    }
}

void Installation::InitDataDirs(const ProgramParameters &xPar) {
    // Each user gets a subdirectory only when ParDir ends in "/_ini/" (case ignored): "/d/_INI/"
    // becomes "/d/_INI/<NetUserName>/".
    UserParDir = ParDir.endsWith(QLatin1String("/_ini/"), Qt::CaseInsensitive)
                     ? ParDir + NetUserName + u'/'
                     : ParDir;
    auto firstOf = [](std::initializer_list<QString> values) {
        for (const QString &v : values)
            if (!v.isEmpty()) return v;
        return QString();
    };
    // Precedence goes from the hand-off file, to the program parameter, to DataDir + "ZEMKDATA/";
    // ZART and VORG then default to the resulting DatenDir.
    DatenDir = AddBackslash(
        firstOf({HandOffRead(QStringLiteral("DATEN")), xPar.value(QStringLiteral("DATEN")),
                 DataDir + QLatin1String("ZEMKDATA/")}));
    ZartDir = AddBackslash(firstOf({HandOffRead(QStringLiteral("ZART")), DatenDir}));
    VorgDir = AddBackslash(firstOf({HandOffRead(QStringLiteral("VORG")), DatenDir}));
    SvzDir = DatenDir;
    BildDir = AddBackslash(
        firstOf({HandOffRead(QStringLiteral("BILD")), xPar.value(QStringLiteral("BILD"))}));
    ExportTool = ExeDir + QLatin1String("XLS_ERG/zemkztadsv");
}

void Installation::InitDocDirs(const QString &xLanguage) {
    // An empty language or "deutsch" counts as German and uses DataDir itself; any other language
    // uses DataDir + "Sprachen/<language>/".
    const bool german = xLanguage.isEmpty() ||
                        xLanguage.compare(QLatin1String("deutsch"), Qt::CaseInsensitive) == 0;
    LangDataDir = german ? DataDir : DataDir + QLatin1String("Sprachen/") + xLanguage + u'/';
    auto handOffOr = [this](const char *key, const QString &def) {
        const QString v = HandOffRead(QLatin1String(key));
        return v.isEmpty() ? def : v;
    };
    HtmlDir = AddBackslash(handOffOr("Dlg_html", LangDataDir + QLatin1String("DLG_html/")));
    BmpDir = AddBackslash(handOffOr("Dlg_bmp", LangDataDir + QLatin1String("DLG_bmp/")));
    MtmDataDir = AddBackslash(
        handOffOr("MTM_DATA_DIR", ExeDir + QLatin1String("MTM_DATA/") +
                                      (german ? QStringLiteral("deutsch") : xLanguage) + u'/'));
    // This is a file path, so it gets no AddBackslash.
    MtmDataFile = handOffOr("MTM_DATA", ExeDir + QLatin1String("MTM_DATA/MTM_DATA.txt"));
    // The installation's sample catalogues of time types and activities come
    // in the program language when the language brings its own; catalogues
    // that a sibling program hands over or a data directory of the user's
    // own stay as they are.
    const QString installed = DataDir + QLatin1String("ZEMKDATA/");
    const QString ownCatalogs = LangDataDir + QLatin1String("ZEMKDATA/");
    const QString catalogs = QFileInfo(ownCatalogs).isDir() ? ownCatalogs : installed;
    auto follow = [&](const char *key, QString &dir) {
        // Only directories that were not handed over and still point at the installed or language
        // catalogues are redirected. For example, a ZartDir of DataDir + "ZEMKDATA/" becomes
        // LangDataDir + "ZEMKDATA/" when that directory exists.
        if (HandOffRead(QLatin1String(key)).isEmpty() && (dir == installed || dir == ownCatalogs))
            dir = catalogs;
    };
    follow("ZART", ZartDir);
    follow("VORG", VorgDir);
    // The SVZ codes stay with a data directory handed over or of the user's
    // own; from the installed one they come in the language when it has them.
    const bool svzOwn = QFileInfo::exists(ownCatalogs + QLatin1String("ZEMKSVI0.INA"));
    // The language directory is used only when DATEN was not handed over, DatenDir is the
    // installed default, and the language brings ZEMKSVI0.INA.
    SvzDir = HandOffRead(QStringLiteral("DATEN")).isEmpty() && DatenDir == installed && svzOwn
                 ? ownCatalogs
                 : DatenDir;
}

QString ExeIniFile(const QString &xProgramPath) {
    const QFileInfo fi(xProgramPath);
    const QString name = fi.fileName();
    // The name is cut at its first "." after the first character: "prog.x.bin" gives "prog.ini",
    // and ".cfg" gives ".cfg.ini".
    const qsizetype dot = name.indexOf(u'.', 1);
    return AddBackslash(fi.path()) + (dot < 0 ? name : name.left(dot)) + QLatin1String(".ini");
}

bool WriteExeIniValue(const QString &xProgramPath, const QString &xKey, const QString &xValue) {
    return IniWrite(ExeIniFile(xProgramPath), QStringLiteral("ZEMKZT"), xKey, xValue);
}

bool SaveFormPos(const QString &xProgramPath, const QString &xFormName, bool xNormalState,
                 int xLeft, int xTop, int xWidth, int xHeight) {
    // Only a window in its normal state is stored; otherwise the result is false, the same as for
    // a failed write.
    if (!xNormalState) return false;
    // The value "left,top,width,height" goes under "Pos_" + the form name in the ZEMKZT section of
    // the program's own ini file.
    return WriteExeIniValue(
        xProgramPath, QLatin1String("Pos_") + xFormName,
        QStringLiteral("%1,%2,%3,%4").arg(xLeft).arg(xTop).arg(xWidth).arg(xHeight));
}

QString Installation::LocateHome(const QString &xProgramDir) {
    const QDir program(xProgramDir);
    // The result is the program directory when it holds ZIZIVUDIZ.INI, then ../share/zizivudiz
    // beside it in cleaned form, and otherwise the program directory as it was given.
    if (program.exists(QStringLiteral("ZIZIVUDIZ.INI"))) return xProgramDir;
    const QString shared = program.absoluteFilePath(QStringLiteral("../share/zizivudiz"));
    if (QFileInfo::exists(shared + QLatin1String("/ZIZIVUDIZ.INI"))) return QDir::cleanPath(shared);
    return xProgramDir;
}
