// Locale-free number formatting and parsing.
#include "common/numbers.h"

#include "common/system_format.h"
#include "common/text_utils.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <string>

namespace {

// A finite, non-zero double as its shortest round-trip decimal digits:
// value = 0.d1d2d3... * 10^(exponent + 1), i.e. d1 stands at 10^exponent.
// Kept on the stack: the recompute writes several numbers per measured point.
struct Decimal {
    bool negative = false;
    char digits[24];
    int size = 0;
    int exponent = 0;
};

Decimal shortestDecimal(double value) {
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    Decimal d;
    const char *p = buf;
    if (*p == '-') {
        d.negative = true;
        ++p;
    }
    for (; p < res.ptr && *p != 'e'; ++p) {
        if (*p != '.') d.digits[d.size++] = *p;
    }
    // "e+07", "e-300"
    ++p;
    const bool negativeExponent = p < res.ptr && *p == '-';
    if (p < res.ptr && (*p == '-' || *p == '+')) ++p;
    for (; p < res.ptr; ++p)
        d.exponent = d.exponent * 10 + (*p - '0');
    if (negativeExponent) d.exponent = -d.exponent;
    return d;
}

QString nonFinite(double value) {
    if (std::isnan(value)) return QStringLiteral("NAN");
    return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

// Parses a whole text in C form ("-1.5", "2E+3"); false when any of it is left.
bool parseDouble(const QByteArray &text, double &value) {
    const char *end = text.constData() + text.size();
    const auto res = std::from_chars(text.constData(), end, value);
    return res.ec == std::errc() && res.ptr == end;
}

} // namespace

QString FloatToStrDez(int xDez, double xWert) {
    if (xWert == 0) return QStringLiteral("0");
    if (xDez < 0 || xDez > 18) return generalFloatText(xWert);
    if (!std::isfinite(xWert)) return nonFinite(xWert);

    const Decimal d = shortestDecimal(xWert);
    // Digits to keep: those before the point and xDez after it (at most
    // 309 + 18 of them).
    const int keep = d.exponent + 1 + xDez;
    char kept[400];
    int size = 0;
    bool carry = false;
    if (keep > 0) {
        size = keep;
        for (int i = 0; i < keep; ++i)
            kept[i] = i < d.size ? d.digits[i] : '0';
        // Halves away from zero: the dropped digits are the exact decimal
        // value, so a first dropped digit of 5 or more rounds up.
        if (keep < d.size && d.digits[keep] >= '5') {
            int i = keep - 1;
            while (i >= 0 && kept[i] == '9')
                kept[i--] = '0';
            if (i >= 0)
                ++kept[i];
            else
                carry = true;
        }
    } else if (keep == 0 && d.digits[0] >= '5') {
        carry = true; // 0.5 at the last kept place rounds up to one unit of it
    }
    // kept (after a carried "1") is the value times 10^xDez.
    char digits[402];
    int n = 0;
    if (carry) digits[n++] = '1';
    std::copy(kept, kept + size, digits + n);
    n += size;
    const bool zero = std::all_of(digits, digits + n, [](char c) { return c == '0'; });
    char text[420];
    int t = 0;
    if (d.negative && !zero) text[t++] = '-';
    // At least one digit before the point.
    const int whole = std::max(1, n - xDez);
    for (int i = 0; i < whole; ++i) {
        const int at = n - xDez - whole + i;
        text[t++] = at >= 0 ? digits[at] : '0';
    }
    if (xDez > 0) {
        text[t++] = '.';
        for (int i = 0; i < xDez; ++i) {
            const int at = n - xDez + i;
            text[t++] = at >= 0 ? digits[at] : '0';
        }
    }
    return QString::fromLatin1(text, t);
}

QString generalFloatText(double value, QChar separator) {
    if (value == 0) return QStringLiteral("0");
    if (!std::isfinite(value)) return nonFinite(value);
    char buf[64];
    const double magnitude = std::fabs(value);
    QString text;
    if (magnitude >= 1e-5 && magnitude < 1e15) {
        const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
        text = QString::fromLatin1(buf, res.ptr - buf);
    } else {
        const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
        const QString sci = QString::fromLatin1(buf, res.ptr - buf);
        const qsizetype e = sci.indexOf(QLatin1Char('e'));
        // "1.5e+07" -> "1.5E+7"
        text = sci.left(e) + QLatin1Char('E') + sci.at(e + 1) +
               StripLeading(sci.mid(e + 2), QLatin1Char('0'));
    }
    text.replace(QLatin1Char('.'), separator);
    return text;
}

bool IsZahl(const QString &xText) {
    if (xText.isEmpty()) return false;
    const qsizetype e = xText.indexOf(QLatin1Char('E'));
    if (e > 0 && e < xText.size() - 1 &&
        (xText.at(e + 1) == QLatin1Char('+') || xText.at(e + 1) == QLatin1Char('-')))
        return true;
    const QChar separator = SystemFormat::instance().decimalSeparator();
    int separators = 0;
    bool digit = false;
    for (qsizetype i = xText.startsWith(QLatin1Char('-')) ? 1 : 0; i < xText.size(); ++i) {
        const QChar c = xText.at(i);
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digit = true;
        else if (c == separator)
            ++separators;
        else
            return false;
    }
    return digit && separators <= 1;
}

namespace {

// The common case of StrToFloatAny without a copy of the text: "-" and
// digits with at most one separator ("." or ","). False when the text has
// anything else; then the general reading decides.
bool plainDecimal(const QString &xText, double &xValue) {
    const QChar separator = SystemFormat::instance().decimalSeparator();
    const qsizetype n = xText.size();
    if (n == 0 || n > 40 || (separator != u'.' && separator != u',')) return false;
    char buf[48];
    int separators = 0;
    bool digit = false;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = xText.at(i).unicode();
        if (c >= u'0' && c <= u'9') {
            digit = true;
            buf[i] = char(c);
        } else if (c == u'.' || c == u',') {
            ++separators;
            buf[i] = '.';
        } else if (c == u'-' && i == 0) {
            buf[i] = '-';
        } else {
            return false;
        }
    }
    if (!digit || separators > 1) return false;
    const auto res = std::from_chars(buf, buf + n, xValue);
    if (res.ec != std::errc() || res.ptr != buf + n) xValue = 0;
    return true;
}

} // namespace

double StrToFloatAny(const QString &xText) {
    double plain = 0;
    if (plainDecimal(xText, plain)) return plain;
    QString text = TrimBlanks(xText);
    if (text.isEmpty()) return 0;
    const QChar separator = SystemFormat::instance().decimalSeparator();
    if (separator == QLatin1Char('.'))
        text.replace(QLatin1Char(','), QLatin1Char('.'));
    else
        text.replace(QLatin1Char('.'), QLatin1Char(','));
    if (!IsZahl(text)) return 0;
    // Converted in C form, whatever the system separator is.
    text.replace(separator, QLatin1Char('.'));
    double value = 0;
    return parseDouble(text.toLatin1(), value) ? value : 0;
}

int StrToIntLead(QStringView xText) {
    // Plain digits, the common case.
    if (const qsizetype n = xText.size(); n > 0 && n < 10) {
        int value = 0;
        qsizetype i = 0;
        for (; i < n; ++i) {
            const char16_t c = xText.at(i).unicode();
            if (c < u'0' || c > u'9') break;
            value = value * 10 + (c - u'0');
        }
        if (i == n) return value;
    }
    while (!xText.isEmpty() && xText.front() == u' ')
        xText = xText.sliced(1);
    const qsizetype first = xText.startsWith(u'-') ? 1 : 0;
    qsizetype end = first;
    while (end < xText.size() && xText.at(end) >= u'0' && xText.at(end) <= u'9')
        ++end;
    if (end == first) return 0;
    bool ok = false;
    const int value = xText.first(end).toInt(&ok);
    // A run of digits beyond the 32-bit range cannot be read as a number.
    return ok ? value : 0;
}

double RoundToDecimals(double xWert, int xDecimals) {
    if (!std::isfinite(xWert)) return 0;
    constexpr double kScales[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    const double scale = kScales[std::clamp(xDecimals, 0, 9)];
    // The scaled value as it reads with 15 significant digits, then rounded
    // (written and read back on the stack: the recompute calls this for
    // every cell).
    char buf[64];
    const auto written =
        std::to_chars(buf, buf + sizeof buf, xWert * scale, std::chars_format::general, 15);
    double scaled = 0;
    if (std::from_chars(buf, written.ptr, scaled).ec != std::errc()) scaled = xWert * scale;
    return std::nearbyint(scaled) / scale + 0.0;
}

int TruncZahl(double xWert) {
    if (xWert == 0 || !std::isfinite(xWert)) return 0;
    // The value as the general form writes it, with 15 significant digits.
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, xWert, std::chars_format::scientific, 14);
    double rounded = 0;
    if (!parseDouble(QByteArray(buf, int(res.ptr - buf)), rounded)) return 0;
    const double whole = std::trunc(rounded);
    if (whole > double(INT_MAX) || whole < double(INT_MIN)) return 0;
    return int(whole);
}

QString IntToStrNull(int xWert, int xLen) {
    const QString digits = QString::number(xWert);
    if (xLen <= 0) return digits;
    return RightText(PadLeftChar(digits, QLatin1Char('0'), xLen), xLen);
}

QString PadText(const QString &xText, int xLen) {
    if (xLen > 0) return LeftText(xText, xLen).leftJustified(xLen, QLatin1Char(' '));
    return RightText(xText, -xLen).rightJustified(-xLen, QLatin1Char(' '));
}

double StudentT(double xN) {
    if (xN < 2) return 0;
    const double n1 = xN - 1;
    return 1.96 + (2.4 / n1) * (1 + 1.942 / std::exp(1.22 * std::log(n1)));
}

int RequiredCycles(double xN, double xV, double xEps) {
    if (!(xN > 4 && xEps > 0.01)) return 0;
    // StudentT falls as n grows, so the iteration settles after two steps;
    // the bound only guards against values that are no numbers.
    double n = xN;
    for (int step = 0; step < 100; ++step) {
        const double factor = StudentT(n) * xV / xEps;
        const double d = factor * factor;
        if (!std::isfinite(d)) return 0;
        if (d - n <= 0.05) return TruncZahl(d + 0.5);
        n = d;
    }
    return 0;
}
