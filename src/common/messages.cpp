/*
 * Reads text files with or without a byte-order mark, looks up message texts, settles the program
 * language and translates single window texts. GetSprache takes the language from "sprachedir.txt"
 * or the registry and reports German as the empty name; the helpers after it map a language to its
 * definition file, file number and prefix. A Translator gets its lines through LoadTranslation,
 * which reads the file with ReadTextFileBom, and setTranslations, which builds the key index.
 * translate then reduces each text with translationKey and looks up the whole text first and the
 * key second, recording the keys it translates in the collection.
 */
#include "common/messages.h"

#include "common/codec1252.h"
#include "common/file_utils.h"
#include "common/ini_file.h"
#include "common/numbers.h"
#include "common/registry.h"
#include "common/sections.h"
#include "common/text_file.h"
#include "common/text_utils.h"
#include "common/user_dialogs.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>

QString ReadTextFileBom(const QString &xFile) {
    QFile f(xFile);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    const QByteArray bytes = f.readAll();
    const std::optional<QStringConverter::Encoding> encoding =
        QStringConverter::encodingForData(bytes);
    // Without a recognised byte-order mark the bytes are taken as Windows-1252.
    if (!encoding) return decodeCp1252(bytes);
    QStringDecoder decoder(*encoding, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    // A U+FEFF still leading the text is dropped, so the first line's key compares like any other.
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    return text;
}

// --- Messages ------------------------------------------------------------------

const char *const Messages::kSection = "ZEMK__FS";

void Messages::load(const QStringList &xDefinitionLines) {
    GetSection(QLatin1String(kSection), false, xDefinitionLines, m_lines);
}

QString Messages::GetMsg(const QString &xKey) const {
    return UnQuote(ValueOf(m_lines, xKey), u'\'');
}

// --- The program language --------------------------------------------------------

namespace {

const QString kGerman = QStringLiteral("DEUTSCH");

// German appears both as the empty name that GetSprache returns and as "DEUTSCH" as stored and
// listed; this accepts both, in any case.
bool isGerman(const QString &name) {
    return name.isEmpty() || name.compare(kGerman, Qt::CaseInsensitive) == 0;
}

} // namespace

ProgramLanguage GetSprache(const QString &xExeDir) {
    ProgramLanguage lang;
    const QString fixedFile = xExeDir + QLatin1String("sprachedir.txt");
    if (QFileInfo(fixedFile).isFile()) {
        QString text = ReadTextFile(fixedFile);
        // The first line; a file written on Linux may end it with LF alone.
        const auto end = std::find_if(text.cbegin(), text.cend(),
                                      [](QChar c) { return c == u'\r' || c == u'\n'; });
        text.truncate(end - text.cbegin());
        lang.name = TrimBlanks(text);
        lang.fixed = true;
    } else {
        lang.name = RegReadText(QLatin1String(kProgramRegKey), QStringLiteral("Sprache"),
                                kHKeyLocalMachine);
        // An empty registry value is written back as "DEUTSCH", so later starts find a stored
        // language.
        if (lang.name.isEmpty()) {
            SetSprache(kGerman);
            lang.name = kGerman;
        }
    }
    // Whichever source gave it, German leaves here as the empty name.
    if (lang.name.compare(kGerman, Qt::CaseInsensitive) == 0) lang.name.clear();
    return lang;
}

bool SetSprache(const QString &xName) {
    return RegWriteText(QLatin1String(kProgramRegKey), QStringLiteral("Sprache"), xName,
                        kHKeyLocalMachine);
}

QStringList LanguageChoices(const QString &xExeDir) {
    QStringList files;
    ListFiles(xExeDir + QLatin1String("Sprachen/ZiziVudiz-*.lng"), files);
    QStringList names;
    for (const QString &file : std::as_const(files)) {
        const QString field = GetFeld(file, u'-', 1); // "ENGLISCH.lng"
        // Drops the four characters of ".lng", so "ENGLISCH.lng" gives "ENGLISCH"; the max keeps a
        // shorter field from giving a negative length.
        names << field.left(std::max<qsizetype>(field.size() - 4, 0));
    }
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    // Prepended after sorting, so German is always entry 0 whatever the other names are.
    names.prepend(kGerman);
    return names;
}

bool ChooseLanguage(UserDialogs &xDialogs, const QString &xExeDir, const QString &xCurrent,
                    const Messages &xMessages) {
    const QStringList choices = LanguageChoices(xExeDir);
    if (choices.size() < 2) return false; // no language file: nothing to choose
    const QString current = isGerman(xCurrent) ? kGerman : xCurrent;
    // The upper-cased name must equal a listed name exactly; when none does, ticked is -1.
    const int ticked = int(choices.indexOf(current.toUpper()));
    const int chosen = xDialogs.chooseFromList(choices.join(u';'), ticked);
    // A cancelled or out-of-range choice stores nothing.
    if (chosen < 0 || chosen >= choices.size()) return false;
    const QString name = choices.at(chosen);
    if (name.compare(current, Qt::CaseInsensitive) == 0) return false;
    SetSprache(name);
    xDialogs.message(xMessages.GetMsg(QStringLiteral("PGMV41")));
    return true;
}

QString DefinitionFileFor(const QString &xIniDir, const QString &xName) {
    if (!isGerman(xName)) {
        const QString file =
            xIniDir + QLatin1String("Sprachen/ZIZIVUDIZ-") + xName + QLatin1String(".INI");
        if (QFileInfo(file).isFile()) return file;
    }
    return xIniDir + QLatin1String("ZIZIVUDIZ.INI");
}

// The value's leading digits give the number, so a missing or non-numeric entry yields 0.
int SprachFileNr(const QStringList &xDefinitionLines, const QString &xName) {
    if (isGerman(xName)) return 0;
    QStringList lines;
    ExtractSection(QStringLiteral("SpracheFNr"), false, xDefinitionLines, lines);
    return StrToIntLead(ValueOf(lines, xName));
}

// Worked numbers: 0 gives "ZEMK", 3 gives "ZE03", and 123 gives "ZE23", since IntToStrNull keeps
// only the right two digits.
QString SprachFilePrefix(int xNr) {
    return xNr < 1 ? QStringLiteral("ZEMK") : QLatin1String("ZE") + IntToStrNull(xNr, 2);
}

int SuiteSprachNr(const QString &xDataDir) {
    QStringList files;
    ListFiles(xDataDir + QLatin1String("Sprache.??"), files);
    // The last two characters of the first listed file, so "Sprache.05" gives 5 and a non-digit
    // suffix gives 0.
    return files.isEmpty() ? 0 : StrToIntLead(RightText(files.constFirst(), 2));
}

QString SuiteSprachName(const QString &xGlobalSettingsFile, int xNr) {
    QStringList lines;
    ReadIniSection(xGlobalSettingsFile, QStringLiteral("SpracheFNr"), lines);
    // The comma appended to each line makes the number end there: for 7, "ENGLISCH=7" matches but
    // "X=75" does not, and only a number directly after "=" can match.
    const QString wanted = u'=' + QString::number(xNr) + u',';
    for (const QString &line : std::as_const(lines))
        if ((line + u',').contains(wanted)) return line.left(line.indexOf(u'='));
    return kGerman;
}

// --- Translation -------------------------------------------------------------------

namespace {

// Letters in the sense of the key rules, counted in the code page the
// translation files were made for.
bool isWordChar(const QString &text, qsizetype i) {
    const QChar c = text.at(i);
    // The "s" of a "%s" placeholder is no letter.
    if ((c == u's' || c == u'S') && i > 0 && text.at(i - 1) == u'%') return false;
    // Digits, blanks, "%" and most punctuation fall outside these ranges, so they never start or
    // end a key.
    const int code = cp1252ByteFor(c.unicode());
    return code == '(' || code == ')' || (code >= '@' && code <= 'Z') ||
           (code >= 'a' && code <= 'z') || (code >= 128 && code <= 181) ||
           (code >= 183 && code <= 246) || (code >= 248 && code <= 254);
}

// Blanks and control characters at both ends.
QString trimControl(const QString &text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    // Everything at or below U+0020 counts as blank here, control characters included.
    while (first < last && text.at(first).unicode() <= ' ')
        ++first;
    while (last > first && text.at(last - 1).unicode() <= ' ')
        --last;
    return text.mid(first, last - first);
}

// Tested by a case-sensitive substring search over the whole list, so a key that is only part of
// an entry, such as "Teile" within "Teile_nr", is excluded as well.
const QLatin1String kExcluded("DEMO,Eps,HM,Info,ZiziVudiz  Version,ZemkvidF,Max,Min,MPos,N,Sum,"
                              "Te,Teile_nr,ter,Tg,TH,Ti,Tib,Tiu,TMU,TN,ToolBar,Tools,Tr,tuz,tvp,"
                              "tvs,VP,VSK,VSV,PN,");

bool keyMayBeTranslated(const QString &key) {
    // One-character keys are never translated.
    if (key.size() < 2) return false;
    if (key.startsWith(QLatin1String("tb")) || key.startsWith(QLatin1String("pn")) ||
        key.startsWith(QLatin1String("C:")))
        return false;
    // Names of menu and button numbers such as "M1".
    if (key.at(0) == u'M' && key.at(1).isDigit()) return false;
    return !kExcluded.contains(key);
}

} // namespace

// A missing file returns false and leaves the translations already loaded in place.
bool Translator::LoadTranslation(const QString &xExeDir, const QString &xName) {
    const QString file =
        xExeDir + QLatin1String("Sprachen/ZiziVudiz-") + xName + QLatin1String(".lng");
    if (!QFileInfo(file).isFile()) return false;
    setTranslations(LinesOfText(ReadTextFileBom(file)));
    return true;
}

void Translator::setTranslations(const QStringList &xLines) {
    m_translations = xLines;
    m_index.clear();
    m_index.reserve(xLines.size());
    for (const QString &line : xLines) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0 || eq > kMaxTranslationLength || line.size() - eq - 1 > kMaxTranslationLength)
            continue;
        const QString key = line.left(eq);
        // For duplicate keys the first usable line wins; the key is the raw text before "=", with
        // no trimming.
        if (!m_index.contains(key)) m_index.insert(key, line.mid(eq + 1));
    }
}

QString Translator::translationKey(const QString &xText) {
    QString key = trimControl(xText);
    // Texts starting with "@" or "z_" are never translated.
    if (key.startsWith(u'@') || key.startsWith(QLatin1String("z_"))) return QString();
    if (key.startsWith(u'"') || key.startsWith(u'\'')) {
        if (key.size() > 2 && key.back() == key.front())
            key = key.mid(1, key.size() - 2);
        else if (key.size() <= 2)
            key.clear();
    }
    for (const QChar c : {QChar(u','), QChar(u';'), QChar(u'|')})
        if (key.size() > 2 && key.back() != key.front()) key = TrimRightChar(key, c);
    for (;;) {
        key = TrimBlanks(key);
        qsizetype first = 0;
        while (first < key.size() && !isWordChar(key, first))
            ++first;
        // Example: "12 x" has its first letter at the last place and gives no key. Returning here
        // also ensures a letter lies at or after first, so the backward scan below cannot run past
        // the start.
        if (first >= key.size() - 1) return QString(); // no letter, or only the last one
        qsizetype last = key.size() - 1;
        while (!isWordChar(key, last))
            --last;
        key = key.mid(first, last - first + 1);
        if (key.endsWith(QLatin1String("%s"), Qt::CaseInsensitive)) key.chop(2);
        if (key.size() < 3) break;
        // Each pass strips one enclosing pair or one stray outer parenthesis and then trims again,
        // so "((Wert))" becomes "Wert" in two passes and "(Summe):" becomes "Summe".
        if (key.front() == u'(' && key.back() == u')')
            key = key.mid(1, key.size() - 2);
        else if (key.front() == u')')
            key.remove(0, 1);
        else if (key.back() == u'(')
            key.chop(1);
        else
            break;
    }
    return key;
}

QString Translator::translate(const QString &xText, const QString &xCurrentName) {
    // These exact one-character texts are returned untouched.
    if (xText == QLatin1String("?") || xText == QLatin1String("%") || xText == QLatin1String("0"))
        return xText;
    const QString text = trimControl(xText);
    // An all-blank text comes back unchanged, control characters included.
    if (text.isEmpty()) return xText;
    const QString key = translationKey(text);

    // Collects only when a widget name is given and differs from the text. Mode 2 records every
    // pair, repeats included; mode 1 records each key once and skips "-".
    if (m_collectMode > 0 && !xCurrentName.isEmpty() && xCurrentName != text) {
        if (m_collectMode == 2)
            m_collection << xCurrentName + u'=' + text;
        else if (m_collectMode == 1 && !key.isEmpty() && !m_collection.contains(key) &&
                 text != QLatin1String("-"))
            m_collection << key;
    }
    // A line of the file that holds the whole text, placeholders at its
    // ends included ("%1 Vorschläge übernommen"), is its translation.
    if (const auto whole = m_index.constFind(text);
        whole != m_index.cend() && text != key && keyMayBeTranslated(key)) {
        QString result = xText;
        ReplaceAllAfter(result, text, whole.value());
        // The key is recorded whatever the collect mode, so the collection also lists every key
        // that has been translated.
        if (!m_collection.contains(key)) m_collection << key;
        return result;
    }
    if (!keyMayBeTranslated(key)) return xText;

    const auto found = m_index.constFind(key);
    if (found != m_index.cend()) {
        const QString &translation = found.value();
        // A translation equal to its key leaves the text as it was.
        if (translation == key) return xText;
        // Replaced where it stands, so blanks around the text survive.
        QString result = xText;
        ReplaceAllAfter(result, key, translation);
        if (!m_collection.contains(key)) m_collection << key;
        return result;
    }
    return xText;
}
