// A spreadsheet workbook (.xlsx, Office Open XML) written with libxlsxwriter:
// the ".xlsx" table export and the result workbook of "Excel-Export" share
// it. Texts that read back as the same number are written as number cells
// with as many decimals as the text shows, so a spreadsheet computes with
// them and shows what the grid showed ("1.50" stays 1.50, "007" stays a
// text). The workbook is written beside its file and renamed onto it when
// it is closed, so a failed export leaves an older file intact.
#pragma once

#include <QHash>
#include <QList>
#include <QString>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

// The look of a cell: bold, a fixed number of decimals (-1: general), a
// background colour 0xRRGGBB (-1: none), line breaks shown.
struct XlsxLook {
    bool bold = false;
    int decimals = -1;
    int fill = -1;
    bool wrap = false;
};

class XlsxBook {
public:
    explicit XlsxBook(const QString &xFile);
    ~XlsxBook();
    XlsxBook(const XlsxBook &) = delete;
    XlsxBook &operator=(const XlsxBook &) = delete;

    // False when the file could not be begun (error() says why).
    bool isOpen() const { return m_book != nullptr; }
    QString error() const { return m_error; }

    // Notes a failed call of the writer (the first failure is kept): a
    // workbook with a failure is not put in place, and close() returns the
    // failure. Every call of the writer that returns a result goes through
    // this, here and in the callers that draw charts. False on failure.
    bool check(int xResult, const char *xWhat);
    bool check(const void *xCreated, const char *xWhat);

    // A new sheet named xName, made valid (at most 31 characters, none of
    // "[]:*?/\") and unique in the workbook; its name is sheetName().
    lxw_worksheet *addSheet(const QString &xName);
    QString sheetName(lxw_worksheet *xSheet) const { return m_names.value(xSheet); }

    lxw_format *format(const XlsxLook &xLook);

    // A cell: a number cell when the text reads back as the same number
    // (numberText), otherwise a text cell; line breaks stored as U+0006 in
    // the grids become real ones. An empty text writes nothing unless the
    // look has a fill.
    void write(lxw_worksheet *xSheet, int xRow, int xCol, const QString &xText,
               const XlsxLook &xLook = XlsxLook());
    void writeText(lxw_worksheet *xSheet, int xRow, int xCol, const QString &xText,
                   const XlsxLook &xLook = XlsxLook());
    void writeNumber(lxw_worksheet *xSheet, int xRow, int xCol, double xValue,
                     const XlsxLook &xLook = XlsxLook());

    // Columns as wide as their longest text (within limits); called by
    // close() for every sheet, earlier by whoever wants other widths after.
    void fitColumns(lxw_worksheet *xSheet);

    lxw_workbook *handle() { return m_book; }

    // Writes the workbook and puts it in place; the error text, empty when
    // the file was written. After a failed call of the writer nothing is put
    // in place.
    QString close();

    // Whether xText is a plain decimal number that reads back unchanged:
    // an optional "-", digits without a leading zero (except "0"), and an
    // optional fraction; at most 15 significant digits. xDecimals receives
    // the digits after the point.
    static bool numberText(const QString &xText, double &xValue, int &xDecimals);

private:
    void noteWidth(lxw_worksheet *xSheet, int xCol, const QString &xText);

    QString m_file;
    QString m_temp;
    QString m_error;
    lxw_workbook *m_book = nullptr;
    QHash<lxw_worksheet *, QString> m_names;
    QHash<lxw_worksheet *, QList<int>> m_widths;
    QList<lxw_worksheet *> m_sheets;
    QHash<QString, lxw_format *> m_formats;
};
