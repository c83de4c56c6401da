/*
 * Writes a spreadsheet through libxlsxwriter into a hidden '.part' file beside the target, and
 * moves it into place only when every step succeeded. write decides for each cell whether its text
 * is stored as a number or as text. Both paths share cached formats and record the widest line per
 * column, which close applies to each sheet before finishing the workbook. The first failing
 * call's message is kept and later ones are ignored. A book destroyed without close discards its
 * temporary file and leaves the target untouched.
 */
#include "common/xlsx_book.h"

#include "common/string_grid.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// A cell holds at most 32 767 characters.
constexpr qsizetype kMaxCellText = 32767;

QString shownText(const QString &xText) {
    QString text = xText.left(kMaxCellText);
    text.replace(StringGrid::kLineBreak, QLatin1Char('\n'));
    return text;
}

// The longest line of a cell, for the column width.
int widestLine(const QString &xText) {
    int widest = 0;
    for (const QStringView line : QStringView(xText).split(QLatin1Char('\n')))
        widest = std::max(widest, int(line.size()));
    return widest;
}

} // namespace

XlsxBook::XlsxBook(const QString &xFile) : m_file(QFileInfo(xFile).absoluteFilePath()) {
    // Beside the target, so that the rename at the end replaces it in one step.
    const QFileInfo info(m_file);
    // '/t/out.xlsx' gets '/t/.out.xlsx.part', and a leftover file of that name is removed first.
    // Zip64 lifts the size limit of the plain zip format.
    m_temp = info.dir().filePath(QLatin1Char('.') + info.fileName() + QLatin1String(".part"));
    QFile::remove(m_temp);
    lxw_workbook_options options{};
    options.use_zip64 = LXW_TRUE;
    const QByteArray temp = QFile::encodeName(m_temp);
    m_book = workbook_new_opt(temp.constData(), &options);
    if (!m_book)
        m_error = QStringLiteral("Die Arbeitsmappe kann nicht angelegt werden: %1").arg(m_file);
}

XlsxBook::~XlsxBook() {
    if (!m_book) return;
    // Closing is the only way to free a workbook; what it wrote goes.
    workbook_close(m_book);
    QFile::remove(m_temp);
}

bool XlsxBook::check(int xResult, const char *xWhat) {
    if (xResult == LXW_NO_ERROR) return true;
    // Only the first error is kept; later failures leave it unchanged.
    if (m_error.isEmpty())
        m_error = QStringLiteral("%1: %2: %3")
                      .arg(m_file, QLatin1String(xWhat),
                           QString::fromUtf8(lxw_strerror(lxw_error(xResult))));
    return false;
}

bool XlsxBook::check(const void *xCreated, const char *xWhat) {
    if (xCreated) return true;
    if (m_error.isEmpty())
        m_error = QStringLiteral("%1: %2 failed").arg(m_file, QLatin1String(xWhat));
    return false;
}

lxw_worksheet *XlsxBook::addSheet(const QString &xName) {
    if (!m_book) return nullptr;
    QString base = xName;
    // Characters a sheet name may not hold become '_', and the name is trimmed and cut to
    // LXW_SHEETNAME_MAX; an empty result becomes 'Tabelle'. Names are unique regardless of case: a
    // second 'Daten' becomes 'Daten (2)', a third 'Daten (3)', with the base shortened so the
    // suffix fits.
    for (const QChar c : QStringLiteral("[]:*?/\\"))
        base.replace(c, QLatin1Char('_'));
    base = base.trimmed().left(LXW_SHEETNAME_MAX);
    if (base.isEmpty()) base = QStringLiteral("Tabelle");
    QSet<QString> used;
    for (const QString &name : std::as_const(m_names))
        used.insert(name.toLower());
    QString name = base;
    for (int n = 2; used.contains(name.toLower()); ++n) {
        const QString suffix = QStringLiteral(" (%1)").arg(n);
        name = base.left(LXW_SHEETNAME_MAX - suffix.size()) + suffix;
    }
    lxw_worksheet *sheet = workbook_add_worksheet(m_book, name.toUtf8().constData());
    if (!check(sheet, "workbook_add_worksheet")) return nullptr;
    m_names.insert(sheet, name);
    m_sheets.append(sheet);
    return sheet;
}

lxw_format *XlsxBook::format(const XlsxLook &xLook) {
    if (!m_book) return nullptr;
    // A look with no property set gets no format, which leaves the cell in the default format.
    // Equal looks share one format through the key. For example, bold with two decimals and no
    // fill or wrap is '1/2/-1/0', with the pattern '0.00'.
    if (!xLook.bold && xLook.decimals < 0 && xLook.fill < 0 && !xLook.wrap) return nullptr;
    const QString key = QStringLiteral("%1/%2/%3/%4")
                            .arg(int(xLook.bold))
                            .arg(xLook.decimals)
                            .arg(xLook.fill)
                            .arg(int(xLook.wrap));
    if (lxw_format *known = m_formats.value(key)) return known;
    lxw_format *f = workbook_add_format(m_book);
    if (!check(f, "workbook_add_format")) return nullptr;
    if (xLook.bold) format_set_bold(f);
    if (xLook.decimals >= 0) {
        const QByteArray pattern =
            xLook.decimals == 0 ? QByteArray("0") : "0." + QByteArray(xLook.decimals, '0');
        format_set_num_format(f, pattern.constData());
    }
    if (xLook.fill >= 0) format_set_bg_color(f, lxw_color_t(xLook.fill));
    if (xLook.wrap) {
        // Wrapped cells are also aligned to the top.
        format_set_text_wrap(f);
        format_set_align(f, LXW_ALIGN_VERTICAL_TOP);
    }
    m_formats.insert(key, f);
    return f;
}

bool XlsxBook::numberText(const QString &xText, double &xValue, int &xDecimals) {
    const qsizetype n = xText.size();
    // Only plain decimal numbers are accepted: an optional '-', then a single '0' or digits
    // starting with 1 to 9, then optionally '.' and at least one digit. '12.50' gives 12.5 with 2
    // decimals, so the format keeps the trailing zero. '007', '1.', '.5', '-0', '+1' and '1e5'
    // stay text, so leading zeros and signs are not lost.
    if (n == 0 || xText == QLatin1String("-0")) return false;
    const auto digit = [&](qsizetype i) {
        return i < n && xText.at(i) >= QLatin1Char('0') && xText.at(i) <= QLatin1Char('9');
    };
    qsizetype i = xText.at(0) == QLatin1Char('-') ? 1 : 0;
    if (!digit(i)) return false;
    int significant = 0;
    if (xText.at(i) == QLatin1Char('0')) {
        ++i;
    } else {
        while (digit(i))
            ++i, ++significant;
    }
    xDecimals = 0;
    if (i < n) {
        if (xText.at(i++) != QLatin1Char('.') || !digit(i)) return false;
        while (digit(i))
            ++i, ++xDecimals;
        if (i < n) return false;
    }
    // Beyond 15 digits a double no longer gives the text back.
    if (significant + xDecimals > 15) return false;
    bool ok = false;
    xValue = xText.toDouble(&ok);
    return ok;
}

void XlsxBook::noteWidth(lxw_worksheet *xSheet, int xCol, const QString &xText) {
    QList<int> &widths = m_widths[xSheet];
    // The list grows with zeros, so any column index can be recorded.
    if (widths.size() <= xCol) widths.resize(xCol + 1, 0);
    widths[xCol] = std::max(widths.at(xCol), widestLine(xText));
}

void XlsxBook::write(lxw_worksheet *xSheet, int xRow, int xCol, const QString &xText,
                     const XlsxLook &xLook) {
    double value = 0;
    int decimals = 0;
    if (numberText(xText, value, decimals)) {
        XlsxLook look = xLook;
        // A look without decimals takes those of the text. The width comes from the text as
        // written rather than from the number.
        if (look.decimals < 0) look.decimals = decimals;
        writeNumber(xSheet, xRow, xCol, value, look);
        noteWidth(xSheet, xCol, xText);
        return;
    }
    writeText(xSheet, xRow, xCol, xText, xLook);
}

void XlsxBook::writeText(lxw_worksheet *xSheet, int xRow, int xCol, const QString &xText,
                         const XlsxLook &xLook) {
    if (!xSheet) return;
    const QString text = shownText(xText);
    XlsxLook look = xLook;
    // A line break forces wrapping. An empty text writes only a blank carrying the fill, so a
    // coloured empty cell keeps its colour; without a fill nothing is written.
    if (text.contains(QLatin1Char('\n'))) look.wrap = true;
    if (text.isEmpty()) {
        if (look.fill >= 0)
            check(worksheet_write_blank(xSheet, lxw_row_t(xRow), lxw_col_t(xCol), format(look)),
                  "worksheet_write_blank");
        return;
    }
    check(worksheet_write_string(xSheet, lxw_row_t(xRow), lxw_col_t(xCol),
                                 text.toUtf8().constData(), format(look)),
          "worksheet_write_string");
    noteWidth(xSheet, xCol, text);
}

void XlsxBook::writeNumber(lxw_worksheet *xSheet, int xRow, int xCol, double xValue,
                           const XlsxLook &xLook) {
    if (!xSheet) return;
    check(worksheet_write_number(xSheet, lxw_row_t(xRow), lxw_col_t(xCol), xValue, format(xLook)),
          "worksheet_write_number");
    noteWidth(xSheet, xCol, QString::number(xValue));
}

void XlsxBook::fitColumns(lxw_worksheet *xSheet) {
    // take removes the sheet's widths, so each sheet is fitted once. The width is the widest line
    // plus 2, kept between 6 and 60: 3 characters give 6 and 70 give 60. Columns without text keep
    // the default width.
    const QList<int> widths = m_widths.take(xSheet);
    for (qsizetype c = 0; c < widths.size(); ++c)
        if (widths.at(c) > 0)
            check(worksheet_set_column(xSheet, lxw_col_t(c), lxw_col_t(c),
                                       std::clamp(widths.at(c) + 2, 6, 60), nullptr),
                  "worksheet_set_column");
}

QString XlsxBook::close() {
    // After a failed creation or an earlier close, m_book is null and the stored error is returned
    // again.
    if (!m_book) return m_error;
    for (lxw_worksheet *sheet : std::as_const(m_sheets))
        fitColumns(sheet);
    const lxw_error result = workbook_close(m_book);
    // Clearing the handle keeps the destructor from closing the workbook a second time.
    m_book = nullptr;
    if (result != LXW_NO_ERROR && m_error.isEmpty())
        m_error = QStringLiteral("%1: %2").arg(m_file, QString::fromUtf8(lxw_strerror(result)));
    // A cell or sheet that was refused on the way would be missing from a
    // file that looks complete.
    if (!m_error.isEmpty()) {
        QFile::remove(m_temp);
        return m_error;
    }
    // rename() replaces the target in one step.
    if (std::rename(QFile::encodeName(m_temp).constData(), QFile::encodeName(m_file).constData()) !=
        0) {
        // When the rename fails, the temporary file is removed and the system's message becomes
        // the error.
        QFile::remove(m_temp);
        m_error =
            QStringLiteral("%1: %2").arg(m_file, QString::fromLocal8Bit(std::strerror(errno)));
    }
    return m_error;
}
