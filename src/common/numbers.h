// Numbers to text and back. Every number that goes into a file or a grid cell
// is written by FloatToStrDez and read by StrToFloatAny / StrToIntLead; none of
// them depends on the C or Qt locale, only on the program's own separators
// (SystemFormat).
#pragma once

#include <QChar>
#include <QString>
#include <QStringView>

// The number formatter of the system: "0" for exactly 0; xDez from 0 to 18
// decimals in fixed-point form (halves away from zero); any other xDez the
// general form. Always "." as separator, never a thousands separator.
//
// Rounding works on the decimal value the double stands for (its shortest
// round-trip form), not on its binary expansion: 1.005 is written "1.01" and
// 2.675 "2.68", as anyone reading the number expects, although the nearest
// doubles are slightly below. A result that rounds to zero carries no sign.
QString FloatToStrDez(int xDez, double xWert);

// The general float-to-text form: the shortest text that reads back as the
// same double, in fixed-point form for 1e-5 <= |v| < 1e15 and as mantissa,
// "E", sign and exponent otherwise (e.g. "1.5E+20", "1E-7"). separator is the
// decimal separator to use.
QString generalFloatText(double value, QChar separator = QLatin1Char('.'));

// Reads a number written with either decimal separator; 0 when the text is
// empty or no number. The result does not depend on the system separator.
double StrToFloatAny(const QString &xText);

// Whether a text (separators already made uniform to the system decimal
// separator) is a number: optional "-", digits and at most one separator, or
// any text with "E+" / "E-" after its first character (exponent form).
bool IsZahl(const QString &xText);

// The leading integer of a text (after trimming blanks): optional "-" and the
// digits that follow; 0 without digits or outside the 32-bit range.
int StrToIntLead(QStringView xText);

// A value cut toward zero, taken from its general form with 15 significant
// digits (so 7.999999999999999 from float noise counts as 8); 0 when the
// value is beyond the integer range.
int TruncZahl(double xWert);

// A value rounded to xDecimals decimals (0 to 9), ties to even as every
// rounding of a time; float noise of the scaled value (1234.4999999999998
// for 12.345) counts as the value it stands for.
double RoundToDecimals(double xWert, int xDecimals);

// A non-negative integer with at least xLen digits, "0"-padded; a longer text
// keeps its last xLen characters.
QString IntToStrNull(int xWert, int xLen);

// A text fitted to a width: xLen > 0 left-aligned (cut at the right),
// xLen <= 0 right-aligned in -xLen characters (keeps the last characters).
QString PadText(const QString &xText, int xLen);

// Confidence factor of the cycle statistics; 0 for xN < 2.
double StudentT(double xN);

// Number of cycles needed for precision xEps given the variation xV (same
// unit); 0 unless xN > 4 and xEps > 0.01.
int RequiredCycles(double xN, double xV, double xEps);
