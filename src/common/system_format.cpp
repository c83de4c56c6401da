// The program's separators: locale defaults until the first table is styled.
#include "common/system_format.h"

#include <QLocale>

namespace {

// The first character of a date or time pattern that is not a pattern letter.
QChar firstSeparator(const QString &pattern, const QString &letters, QChar fallback) {
    for (QChar c : pattern) {
        if (!letters.contains(c.toLower()) && c != QLatin1Char(' ') && c != QLatin1Char('\''))
            return c;
    }
    return fallback;
}

} // namespace

SystemFormat &SystemFormat::instance() {
    static SystemFormat format;
    return format;
}

SystemFormat::SystemFormat() {
    reset();
}

void SystemFormat::setShortDatePattern(const QString &pattern) {
    m_datePattern = pattern;
    m_date = firstSeparator(pattern, QStringLiteral("dmy"), m_date);
}

void SystemFormat::applyTableSeparators() {
    m_decimal = QLatin1Char('.');
    m_date = QLatin1Char(':');
}

void SystemFormat::reset() {
    const QLocale locale;
    const QString point = locale.decimalPoint();
    // A separator of more than one character has no place in our files.
    m_decimal = point.size() == 1 ? point.at(0) : QLatin1Char('.');
    // The toolkit's date letters are lower case ("dd.mm.yyyy").
    m_datePattern = locale.dateFormat(QLocale::ShortFormat).toLower();
    m_date = firstSeparator(m_datePattern, QStringLiteral("dmy"), QLatin1Char('/'));
    m_time = firstSeparator(locale.timeFormat(QLocale::ShortFormat), QStringLiteral("hmsap"),
                            QLatin1Char(':'));
}
