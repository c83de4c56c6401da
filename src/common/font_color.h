// Fonts and colours in their stored text forms. The core library has no GUI,
// so a font is a plain description that the windows turn into a QFont.
#pragma once

#include <QString>
#include <QtGlobal>

struct FontSpec {
    QString name; // empty: the platform's default UI font
    int size = 0; // points; 0: the default size
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    qint64 color = -1; // R + 256 G + 65536 B; -1: none given
    int charset = 1;   // the toolkit's character set number (1: default)

    bool operator==(const FontSpec &) const = default;
};

// A font from 'Name,Size,Bold,Italic,Underline,StrikeOut[,Color]' (style
// fields non-zero = on); the default font for an empty text. xCharset >= 0
// becomes the font's character set.
FontSpec FontFromText(const QString &xText, int xCharset = -1);
// The same form back, the style flags as "1" / "0"; the colour only when set.
QString FontToText(const FontSpec &xFont);

// r + 256 g + 65536 b.
int RGBFarbe(int r, int g, int b);
// The colour of a spreadsheet colour index (the 56-colour default palette);
// 0 (black) for any other index.
int ExcelFarbe(int xIndex);
