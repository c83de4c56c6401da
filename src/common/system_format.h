// The program's decimal, date and time separators. They start as the user's
// locale has them; once the first table is styled they become "." and ":" for
// the rest of the run. The one instance is process-wide because the number and
// date helpers are free functions; tests put it back with reset().
#pragma once

#include <QChar>
#include <QString>

class SystemFormat {
public:
    static SystemFormat &instance();

    QChar decimalSeparator() const { return m_decimal; }
    QChar dateSeparator() const { return m_date; }
    QChar timeSeparator() const { return m_time; }
    // The short date pattern in the toolkit's letters ("dd.mm.yyyy").
    QString shortDatePattern() const { return m_datePattern; }

    void setDecimalSeparator(QChar separator) { m_decimal = separator; }
    void setDateSeparator(QChar separator) { m_date = separator; }
    void setTimeSeparator(QChar separator) { m_time = separator; }
    // Sets the pattern and takes the date separator from its first character
    // that is not "d", "m" or "y" (the separator stays when there is none).
    void setShortDatePattern(const QString &pattern);

    // What styling a table does: "." as decimal and ":" as date separator.
    void applyTableSeparators();
    // Back to the defaults of the current default QLocale.
    void reset();

private:
    SystemFormat();

    QChar m_decimal;
    QChar m_date;
    QChar m_time;
    QString m_datePattern;
};
