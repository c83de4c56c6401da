/*
 * Keeps the program parameters as one list of 'name=value' lines. load fills the list from the
 * user's parameter file or, when that file is absent, from the "PAR" section of the definition
 * text, and save writes it back whole. Every getter finds the name in that list and takes the text
 * after the first '='. The typed getters, check-box helpers and colour lists build on value and
 * contains, so a name that is present with an empty value still overrides its default.
 */
#include "common/program_parameters.h"

#include "common/numbers.h"
#include "common/sections.h"
#include "common/text_file.h"
#include "common/text_utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

const char *const ProgramParameters::kParFileName = "ZIZIVUDIZ.PAR";
const char *const ProgramParameters::kDefaultColors =
    "4,46,3,44,7,23,43,47,50,49,53,34,8,1,2,5,6,9,10,11,12,13,14,15,16,17,18,19,20,21,22,24,25,"
    "26,27,28,29,30,31,32,33,35,36,37,38,39,40,41,42,45,48,51,52,54,55,56";

// Reads a text file that may carry a byte-order mark (UTF-8 or UTF-16);
// without one it is Windows-1252 like every other file of the suite.
static QString readWithBom(const QString &file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    const QByteArray bytes = f.readAll();
    // encodingForData answers only when it recognises the encoding from the start of the data. A
    // leading U+FEFF that remains after decoding is removed by hand, so the first line's name
    // still matches.
    if (auto enc = QStringConverter::encodingForData(bytes)) {
        QStringDecoder dec(*enc, QStringDecoder::Flag::Stateless);
        QString text = dec.decode(bytes);
        if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
        return text;
    }
    return ReadTextFile(file);
}

void ProgramParameters::load(const QString &xUserParDir, const QStringList &xDefinitionLines) {
    m_lines.clear();
    const QString file = xUserParDir + QLatin1String(kParFileName);
    // A parameter file that exists wins even when it is empty. Its lines replace the definition
    // defaults completely; nothing is merged.
    if (QFileInfo(file).isFile())
        m_lines = LinesOfText(readWithBom(file));
    else
        ExtractSection(QStringLiteral("PAR"), false, xDefinitionLines, m_lines);
}

bool ProgramParameters::save(const QString &xUserParDir) const {
    // The result of mkpath is not checked. A directory that cannot be made shows up as the write's
    // failure.
    QDir().mkpath(xUserParDir);
    return WriteTextFile(xUserParDir + QLatin1String(kParFileName), TextOfLines(m_lines)).ok;
}

QString ProgramParameters::value(const QString &xName, const QString &xDefault) const {
    const int i = IndexOfName(m_lines, xName);
    if (i < 0) return xDefault;
    const QString &line = m_lines.at(i);
    // For a line without '=', indexOf yields -1, so the +1 turns it into 0 and the whole line
    // comes back. With '=', only the text after the first one is returned: 'A=b=c' gives 'b=c'.
    return line.mid(line.indexOf(u'=') + 1);
}

int ProgramParameters::intValue(const QString &xName, int xDefault) const {
    // contains is checked first, so a present but non-numeric value reads as 0 through
    // StrToIntLead rather than as the default.
    return contains(xName) ? StrToIntLead(value(xName)) : xDefault;
}

bool ProgramParameters::flag(const QString &xName, bool xDefault) const {
    // Only exactly "1" is true; "0", "true" and an empty value all read false.
    return contains(xName) ? value(xName) == QLatin1String("1") : xDefault;
}

void ProgramParameters::setValue(const QString &xName, const QString &xValue) {
    SetValueOf(m_lines, xName, xValue);
}

void ProgramParameters::setValue(const QString &xName, int xValue) {
    setValue(xName, QString::number(xValue));
}

bool ProgramParameters::contains(const QString &xName) const {
    return IndexOfName(m_lines, xName) >= 0;
}

bool ProgramParameters::checkBoxDefault(const QString &xName) {
    static const QStringList ticked = {QStringLiteral("cbEZEHT"),  QStringLiteral("cbFZEHT"),
                                       QStringLiteral("cbPLZ"),    QStringLiteral("cbAA"),
                                       QStringLiteral("cbEZEHT2"), QStringLiteral("cbFZEHT2")};
    // The match ignores case, so 'CBPLZ' also starts ticked.
    return ticked.contains(xName, Qt::CaseInsensitive);
}

bool ProgramParameters::checkBoxState(const QString &xName) const {
    return flag(xName, checkBoxDefault(xName));
}

void ProgramParameters::setCheckBoxState(const QString &xName, bool xChecked) {
    // The state is stored as "1" or "0", the only values flag tells apart from a missing name.
    setValue(xName, QString(xChecked ? u'1' : u'0'));
}

QString ProgramParameters::f1Color() const {
    return value(QStringLiteral("F1Color"), QLatin1String(kDefaultColors));
}

QString ProgramParameters::fwColor() const {
    // A missing FWColor falls back to F1Color, and that in turn to kDefaultColors.
    return value(QStringLiteral("FWColor"), f1Color());
}
