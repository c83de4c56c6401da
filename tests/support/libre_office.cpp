/*
 * Finds LibreOffice and runs its headless converter for tests, then parses the CSV text it writes.
 * convertWithLibreOffice starts the program found by libreOffice and lists the output directory;
 * parseQuotedCsv splits that text into rows.
 */
#include "libre_office.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

const char *const kCsvAllSheetsQuoted =
    "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,true,true,true,false,false,-1";

// Tries soffice before libreoffice; an empty string means neither was found.
QString libreOffice() {
    for (const char *name : {"soffice", "libreoffice"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!path.isEmpty()) return path;
    }
    return QString();
}

QStringList convertWithLibreOffice(const QString &xFile, const QString &xFilter,
                                   const QString &xOut) {
    QDir().mkpath(xOut);
    QTemporaryDir profile;
    QProcess p;
    p.start(libreOffice(), {"-env:UserInstallation=file://" + profile.path(), "--headless",
                            "--convert-to", xFilter, "--outdir", xOut, xFile});
    // After a three-minute timeout or a nonzero exit the result is empty; otherwise it lists every
    // file in xOut by name, older ones included.
    if (!p.waitForFinished(180000) || p.exitCode() != 0) return {};
    return QDir(xOut).entryList(QDir::Files, QDir::Name);
}

// Outside quotes, commas end cells, newlines end rows, and CR is dropped. A doubled quote inside
// quotes stands for one quote. A quoted cell gets a leading apostrophe, so "a",b gives 'a and b.
QList<QStringList> parseQuotedCsv(const QString &xText) {
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    bool quoted = false, inQuotes = false;
    const auto endCell = [&] {
        row << (quoted ? QLatin1Char('\'') + cell : cell);
        cell.clear();
        quoted = false;
    };
    for (qsizetype i = 0; i < xText.size(); ++i) {
        const QChar c = xText.at(i);
        if (inQuotes) {
            if (c == u'"' && i + 1 < xText.size() && xText.at(i + 1) == u'"') {
                cell += c;
                ++i;
            } else if (c == u'"') {
                inQuotes = false;
            } else {
                cell += c;
            }
        } else if (c == u'"') {
            inQuotes = quoted = true;
        } else if (c == u',') {
            endCell();
        } else if (c == u'\n') {
            endCell();
            rows << row;
            row.clear();
        } else if (c != u'\r') {
            cell += c;
        }
    }
    // A last line without a newline still becomes a row.
    if (!row.isEmpty() || !cell.isEmpty()) {
        endCell();
        rows << row;
    }
    return rows;
}
