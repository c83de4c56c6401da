// Font texts and the spreadsheet colour palette.
#include "common/font_color.h"

#include "common/numbers.h"
#include "common/text_utils.h"

#include <array>

FontSpec FontFromText(const QString &xText, int xCharset) {
    FontSpec font;
    if (!xText.isEmpty()) {
        const QChar sep = QLatin1Char(',');
        font.name = GetFeld(xText, sep, 0);
        font.size = StrToIntLead(GetFeld(xText, sep, 1));
        font.bold = StrToIntLead(GetFeld(xText, sep, 2)) != 0;
        font.italic = StrToIntLead(GetFeld(xText, sep, 3)) != 0;
        font.underline = StrToIntLead(GetFeld(xText, sep, 4)) != 0;
        font.strikeOut = StrToIntLead(GetFeld(xText, sep, 5)) != 0;
        const QString color = TrimBlanks(GetFeld(xText, sep, 6));
        if (!color.isEmpty()) font.color = StrToIntLead(color);
    }
    if (xCharset >= 0) font.charset = xCharset;
    return font;
}

QString FontToText(const FontSpec &xFont) {
    const auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    QString text = xFont.name + QLatin1Char(',') + QString::number(xFont.size) + QLatin1Char(',') +
                   flag(xFont.bold) + QLatin1Char(',') + flag(xFont.italic) + QLatin1Char(',') +
                   flag(xFont.underline) + QLatin1Char(',') + flag(xFont.strikeOut);
    if (xFont.color != -1) text += QLatin1Char(',') + QString::number(xFont.color);
    return text;
}

int RGBFarbe(int r, int g, int b) {
    return r + 256 * g + 65536 * b;
}

int ExcelFarbe(int xIndex) {
    // Excel's default palette, indexes 1 to 56.
    static constexpr std::array<std::array<int, 3>, 56> palette{{
        {0, 0, 0},       {255, 255, 255}, {255, 0, 0},     {0, 255, 0},     {0, 0, 255},
        {255, 255, 0},   {255, 0, 255},   {0, 255, 255},   {128, 0, 0},     {0, 128, 0},
        {0, 0, 128},     {128, 128, 0},   {128, 0, 128},   {0, 128, 128},   {192, 192, 192},
        {128, 128, 128}, {153, 153, 255}, {153, 51, 102},  {255, 255, 204}, {204, 255, 255},
        {102, 0, 102},   {255, 128, 128}, {0, 102, 204},   {204, 204, 255}, {0, 0, 128},
        {255, 0, 255},   {255, 255, 0},   {0, 255, 255},   {128, 0, 128},   {128, 0, 0},
        {0, 128, 128},   {0, 0, 255},     {0, 204, 255},   {204, 255, 255}, {204, 255, 204},
        {255, 255, 153}, {153, 204, 255}, {255, 153, 204}, {204, 153, 255}, {255, 204, 153},
        {51, 102, 255},  {51, 204, 204},  {153, 204, 0},   {255, 204, 0},   {255, 153, 0},
        {255, 102, 0},   {102, 102, 153}, {150, 150, 150}, {0, 51, 102},    {51, 153, 102},
        {0, 51, 0},      {51, 51, 0},     {153, 51, 0},    {153, 51, 102},  {51, 51, 153},
        {51, 51, 51},
    }};
    if (xIndex < 1 || xIndex > int(palette.size())) return 0;
    const auto &c = palette[std::size_t(xIndex - 1)];
    return RGBFarbe(c[0], c[1], c[2]);
}
