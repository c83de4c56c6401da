// Message texts, the program language and the translation of window texts.
// The program holds only message keys; the texts come from the definition
// file's section "ZEMK__FS", so an installation can speak another language
// without another program. Translating a window walks its widgets (that is
// the windows' part); the rules for one text are here.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

class UserDialogs;

// A text file that may begin with a byte-order mark (UTF-8 or UTF-16); without
// one it is Windows-1252. The empty text for a missing or unreadable file.
QString ReadTextFileBom(const QString &xFile);

// The message texts of the definition file.
class Messages {
public:
    static const char *const kSection; // "ZEMK__FS"

    // Takes the section raw: apostrophes and "." lines belong to the texts.
    void load(const QStringList &xDefinitionLines);
    void setLines(const QStringList &xLines) { m_lines = xLines; }
    const QStringList &lines() const { return m_lines; }

    // The text of a key (ignoring case) without one enclosing apostrophe at
    // either end, so 'KEY='  text'' keeps its blanks; empty when unknown.
    QString GetMsg(const QString &xKey) const;

private:
    QStringList m_lines;
};

// --- The program language ----------------------------------------------------

// The program's registry key, which holds the value "Sprache".
inline constexpr char kProgramRegKey[] = "\\SOFTWARE\\ZiziVudiz";

struct ProgramLanguage {
    QString name;       // empty for German, else e.g. "ENGLISCH"
    bool fixed = false; // from "sprachedir.txt": the user may not change it
};

// From ExeDir + "sprachedir.txt" when it exists (fixed), else from the
// registry, where an empty value is filled with "DEUTSCH".
ProgramLanguage GetSprache(const QString &xExeDir);
bool SetSprache(const QString &xName);
// "DEUTSCH" followed by the languages of the files
// ExeDir + "Sprachen/ZiziVudiz-<name>.lng", in name order.
QStringList LanguageChoices(const QString &xExeDir);
// The language menu: offers LanguageChoices with the current one ticked;
// a different choice is stored and message "PGMV41" shown. True when the
// stored language changed (it applies from the next start).
bool ChooseLanguage(UserDialogs &xDialogs, const QString &xExeDir, const QString &xCurrent,
                    const Messages &xMessages);

// The definition file for a language: IniDir + "Sprachen/ZIZIVUDIZ-<name>.INI"
// when that exists, else IniDir + "ZIZIVUDIZ.INI".
QString DefinitionFileFor(const QString &xIniDir, const QString &xName);

// The number section "SpracheFNr" of the definition file gives a language;
// 0 for German and for languages without an entry.
int SprachFileNr(const QStringList &xDefinitionLines, const QString &xName);
// "ZEMK" for numbers below 1, else "ZE" + the number in two digits.
QString SprachFilePrefix(int xNr);

// The suite language: the number of the first file DataDir + "Sprache.??"
// (0 when none), and its name from section "SpracheFNr" of the global
// settings file ("DEUTSCH" when none matches).
int SuiteSprachNr(const QString &xDataDir);
QString SuiteSprachName(const QString &xGlobalSettingsFile, int xNr);

// --- Translation of window texts ----------------------------------------------

class Translator {
public:
    // Loads ExeDir + "Sprachen/ZiziVudiz-<name>.lng" when it exists.
    bool LoadTranslation(const QString &xExeDir, const QString &xName);
    // Lines whose text or translation is longer than kMaxTranslationLength
    // are not used: no window text is that long, and laying out a text of
    // megabytes (a damaged file) would hold up every window and report that
    // shows it.
    void setTranslations(const QStringList &xLines);
    static constexpr qsizetype kMaxTranslationLength = 4096;
    const QStringList &translations() const { return m_translations; }

    // The maintenance mode "Translation_Strings": 1 collects keys,
    // 2 collects 'name=text' pairs.
    void setCollectMode(int xMode) { m_collectMode = xMode; }
    int collectMode() const { return m_collectMode; }
    const QStringList &collection() const { return m_collection; }

    // Whether translating a window does anything at all.
    bool isActive() const { return !m_translations.isEmpty() || m_collectMode > 0; }

    // One text of a window: its translation, or the text as it was.
    // xCurrentName is the name of the widget the text belongs to.
    QString translate(const QString &xText, const QString &xCurrentName = QString());

    // The part of a text that is looked up: without accelerators, quotes,
    // trailing punctuation, "%s" and enclosing parentheses. Empty for texts
    // that are never translated.
    static QString translationKey(const QString &xText);

private:
    QStringList m_translations;
    // The translation of each key (the text before a line's first "="; the
    // first usable line of a key counts), built once per file.
    QHash<QString, QString> m_index;
    QStringList m_collection;
    int m_collectMode = 0;
};
