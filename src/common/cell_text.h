// Cell texts keep line breaks as U+0006 (StringGrid::kLineBreak); edit boxes
// and the clipboard have real ones, in any of the three conventions. The two
// directions, for every grid and field that takes typed or pasted text.
#pragma once

#include <QString>

// A typed or pasted text in the stored form: a line break (CR LF, CR or LF)
// becomes U+0006, a tab a blank, trailing line breaks go.
QString storedCellText(const QString &xText);
// A stored text with real line breaks (LF).
QString shownCellText(const QString &xText);
