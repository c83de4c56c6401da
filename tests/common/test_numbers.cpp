// Numbers to text and back: fixed decimals with halves away from zero, either
// decimal separator on input, and no dependence on the C or Qt locale.
#include "common/numbers.h"
#include "common/system_format.h"

#include <QLocale>
#include <QTest>

#include <climits>
#include <clocale>
#include <cmath>
#include <limits>

// The private slots are declared here and defined below; init and cleanup bracket each test so a
// separator or locale set by one test cannot change the next.
class TestNumbers : public QObject {
    Q_OBJECT

private slots:
    // SystemFormat is a single shared instance, so without this reset a separator set by one row
    // would stay for the next.
    void init() { SystemFormat::instance().reset(); }
    void cleanup() {
        QLocale::setDefault(QLocale::c());
        // Both the Qt default and the C library locale go back to C, because
        // floatToStrDezUnderCommaLocale changes both.
        std::setlocale(LC_ALL, "C");
        SystemFormat::instance().reset();
    }

    void floatToStrDez_data();
    void floatToStrDez();
    void floatToStrDezUnderCommaLocale();
    void strToFloatAny_data();
    void strToFloatAny();
    void generalFormReadsBack_data();
    void generalFormReadsBack();
    void strToIntLead_data();
    void strToIntLead();
    void integerTexts();
    void statistics();
};

// For 0 to 18 decimals the text is fixed with halves rounded away from zero on the decimal value,
// so 1.005 gives 1.01 although the double lies just below it. An exact zero prints "0" without
// decimals. For 19 or more, or a negative count, the shortest general form with "E" and a signed
// exponent is used.
void TestNumbers::floatToStrDez_data() {
    QTest::addColumn<int>("dez");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("zero is 0 whatever the decimals") << 2 << 0.0 << "0";
    QTest::newRow("negative zero") << 3 << -0.0 << "0";
    QTest::newRow("fixed") << 2 << 1234.5 << "1234.50";
    QTest::newRow("half up") << 0 << 2.5 << "3";
    QTest::newRow("half away from zero") << 0 << -2.5 << "-3";
    QTest::newRow("half of one") << 0 << 0.5 << "1";
    QTest::newRow("decimal half 1.005") << 2 << 1.005 << "1.01";
    QTest::newRow("decimal half 2.675") << 2 << 2.675 << "2.68";
    QTest::newRow("carry into new digit") << 2 << 999.995 << "1000.00";
    QTest::newRow("below half") << 1 << 0.04 << "0.0";
    // -0.001 rounds to zero at 2 decimals and prints "0.00" without a minus, unlike an exact zero,
    // which gives "0".
    QTest::newRow("tiny rounds to unsigned zero") << 2 << -0.001 << "0.00";
    QTest::newRow("far below") << 3 << 1e-10 << "0.000";
    QTest::newRow("small round up") << 5 << 0.000015 << "0.00002";
    QTest::newRow("18 decimals") << 18 << 0.1 << "0.100000000000000000";
    QTest::newRow("width never cuts") << 0 << 123456789012.0 << "123456789012";
    QTest::newRow("large fixed") << 0 << 1e20 << "100000000000000000000";
    QTest::newRow("general for 19") << 19 << 0.5 << "0.5";
    QTest::newRow("general negative dez") << -1 << 1.0 / 3 << "0.3333333333333333";
    QTest::newRow("general large") << 19 << 1.5e20 << "1.5E+20";
    QTest::newRow("general small") << 20 << -1.5e-7 << "-1.5E-7";
}

void TestNumbers::floatToStrDez() {
    QFETCH(int, dez);
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(FloatToStrDez(dez, value), expected);
}

// The German Qt locale, and the de_DE C locale when installed, use a decimal comma; output still
// uses a point and input takes both, so these functions do not follow either locale.
void TestNumbers::floatToStrDezUnderCommaLocale() {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) {
        QVERIFY(std::setlocale(LC_ALL, "C.UTF-8"));
        qInfo("de_DE.UTF-8 is not installed; only the Qt locale has a decimal comma");
    }
    // Reset after the locale switch so SystemFormat reads the separator again; the next line
    // checks that it now reports a comma.
    SystemFormat::instance().reset();
    QCOMPARE(SystemFormat::instance().decimalSeparator(), QChar(','));

    QCOMPARE(FloatToStrDez(2, 1234.5), QString("1234.50"));
    QCOMPARE(FloatToStrDez(19, 0.25), QString("0.25"));
    QCOMPARE(StrToFloatAny("1,5"), 1.5);
    QCOMPARE(StrToFloatAny("1.5"), 1.5);
    QCOMPARE(StrToFloatAny("1.234,5"), 0.0);
    QCOMPARE(StrToFloatAny(FloatToStrDez(3, -12.125)), -12.125);
}

// Accepted: blanks around, an optional minus, digits with at most one point or comma, and an
// upper-case "E" exponent with a sign. Tabs, a leading plus, inner blanks, thousands separators, a
// lower-case "e", an incomplete or overflowing exponent and words all give 0.0, as does empty
// text.
void TestNumbers::strToFloatAny_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    QTest::newRow("comma") << "1,5" << 1.5;
    QTest::newRow("point") << "1.5" << 1.5;
    QTest::newRow("thousands separator") << "1.234,5" << 0.0;
    QTest::newRow("two separators") << "1.5.1" << 0.0;
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("blanks") << " 7 " << 7.0;
    QTest::newRow("tab is no blank") << "\t7" << 0.0;
    QTest::newRow("minus alone") << "-" << 0.0;
    QTest::newRow("negative fraction") << "-,5" << -0.5;
    QTest::newRow("trailing separator") << "3." << 3.0;
    QTest::newRow("exponent") << "1.5E+3" << 1500.0;
    QTest::newRow("exponent comma") << "1,5E-1" << 0.15;
    QTest::newRow("exponent overflow") << "1E+999" << 0.0;
    QTest::newRow("exponent mark only") << "1E+" << 0.0;
    QTest::newRow("lower-case e") << "1e5" << 0.0;
    QTest::newRow("plus") << "+3" << 0.0;
    QTest::newRow("inner blank") << "1 5" << 0.0;
    QTest::newRow("words") << "abc" << 0.0;
    QTest::newRow("not a number word") << "nanE+1" << 0.0;
}

void TestNumbers::strToFloatAny() {
    QFETCH(QString, text);
    QFETCH(double, expected);
    // The same result whatever the system decimal separator is.
    for (QChar separator : {QChar('.'), QChar(',')}) {
        SystemFormat::instance().setDecimalSeparator(separator);
        QCOMPARE(StrToFloatAny(text), expected);
    }
}

// Each value, including the largest double and one just below 1e15, must be written with either
// separator and read back to the exact same double, with no trace of the other separator.
void TestNumbers::generalFormReadsBack_data() {
    QTest::addColumn<double>("value");
    QTest::newRow("third") << 1.0 / 3;
    QTest::newRow("negative") << -123.456;
    QTest::newRow("large") << 1.2345678901234567e20;
    QTest::newRow("small") << 2.5e-9;
    QTest::newRow("just below 1e15") << 999999999999999.9;
    QTest::newRow("max") << std::numeric_limits<double>::max();
}

void TestNumbers::generalFormReadsBack() {
    QFETCH(double, value);
    for (QChar separator : {QChar('.'), QChar(',')}) {
        SystemFormat::instance().setDecimalSeparator(separator);
        const QString text = generalFloatText(value, separator);
        QVERIFY2(!text.contains(separator == '.' ? ',' : '.'), qPrintable(text));
        QCOMPARE(StrToFloatAny(text), value);
    }
}

// After leading blanks an optional minus and digits are read up to the first other character; a
// plus, a lone minus or empty text give 0, and a value beyond the int range gives 0 instead of
// being clamped.
void TestNumbers::strToIntLead_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    QTest::newRow("decimal") << "12,5" << 12;
    QTest::newRow("minus alone") << "-" << 0;
    QTest::newRow("leading zeros") << "007" << 7;
    QTest::newRow("unit") << "12abc" << 12;
    QTest::newRow("negative") << "-7 kg" << -7;
    QTest::newRow("blanks") << " 42 " << 42;
    QTest::newRow("inner blank") << "4 2" << 4;
    QTest::newRow("plus") << "+3" << 0;
    QTest::newRow("minus letter") << "-x" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("max") << "2147483647" << INT_MAX;
    QTest::newRow("min") << "-2147483648" << INT_MIN;
    QTest::newRow("beyond range") << "2147483648" << 0;
}

void TestNumbers::strToIntLead() {
    QFETCH(QString, text);
    QFETCH(int, expected);
    QCOMPARE(StrToIntLead(text), expected);
}

void TestNumbers::integerTexts() {
    QCOMPARE(TruncZahl(2.9), 2);
    QCOMPARE(TruncZahl(-2.9), -2);
    QCOMPARE(TruncZahl(0.0), 0);
    // Float noise below a whole number counts as that number (15 digits).
    QCOMPARE(TruncZahl((0.7 + 0.1) * 10), 8);
    // Values outside the int range and NaN give 0.
    QCOMPARE(TruncZahl(1e20), 0);
    QCOMPARE(TruncZahl(std::nan("")), 0);
    // Times in HM: ties to even, float noise of the scaled value ignored,
    // no negative zero.
    QCOMPARE(RoundToDecimals(12.345, 2), 12.34);
    QCOMPARE(RoundToDecimals(12.355, 2), 12.36);
    QCOMPARE(RoundToDecimals(1.0049999999999999, 2), 1.0);
    QCOMPARE(RoundToDecimals(2.5, 0), 2.0);
    QVERIFY(!std::signbit(RoundToDecimals(-0.004, 2)));

    // Zeros pad to the width and longer numbers keep their last digits (12345 gives "345");
    // PadText pads or cuts on the right for a positive width and on the left for a negative one.
    QCOMPARE(IntToStrNull(5, 3), QString("005"));
    QCOMPARE(IntToStrNull(12345, 3), QString("345"));
    QCOMPARE(PadText("ab", 4), QString("ab  "));
    QCOMPARE(PadText("abcdef", 3), QString("abc"));
    QCOMPARE(PadText("ab", -4), QString("  ab"));
    QCOMPARE(PadText("abcdef", -3), QString("def"));
}

void TestNumbers::statistics() {
    // An argument below 2 gives 0.
    QCOMPARE(StudentT(1.9), 0.0);
    QVERIFY(qAbs(StudentT(2) - 9.0208) < 1e-9);
    QVERIFY(qAbs(StudentT(11) - 2.228084097) < 1e-8);

    QCOMPARE(RequiredCycles(4, 10, 5), 0);
    QCOMPARE(RequiredCycles(10, 10, 0.01), 0);
    QCOMPARE(RequiredCycles(100, 10, 5), 16); // settles in one step (d = 15.75)
    QCOMPARE(RequiredCycles(10, 10, 5), 17);  // needs a second step (d = 17.47)
    QCOMPARE(RequiredCycles(5, 20, 5), 63);
    // A variation that is no number must end, not loop.
    QCOMPARE(RequiredCycles(10, std::nan(""), 5), 0);
    QCOMPARE(RequiredCycles(10, std::numeric_limits<double>::infinity(), 5), 0);
}

QTEST_GUILESS_MAIN(TestNumbers)
#include "test_numbers.moc"
