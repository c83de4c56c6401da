#include "dialogs/form_position.h"

#include "common/font_color.h"
#include "common/numbers.h"
#include "common/program_parameters.h"

#include <QStringList>
#include <QWidget>

bool RestoreFormPos(QWidget *xForm, const ProgramParameters &xPar, const QString &xName) {
    const QStringList parts = xPar.value(QStringLiteral("Pos_") + xName).split(u',');
    if (parts.size() < 4) return false;
    const int left = StrToIntLead(parts.at(0));
    const int top = StrToIntLead(parts.at(1));
    const int width = StrToIntLead(parts.at(2));
    const int height = StrToIntLead(parts.at(3));
    if (left < 0 || top < 0 || width <= 0 || height <= 0) return false;
    xForm->setGeometry(left, top, width, height);
    return true;
}

void StoreFormPos(const QWidget *xForm, ProgramParameters &xPar, const QString &xName) {
    if (xForm->isMaximized() || xForm->isMinimized() || xForm->isFullScreen()) return;
    const QRect r = xForm->geometry();
    xPar.setValue(
        QStringLiteral("Pos_") + xName,
        QStringLiteral("%1,%2,%3,%4").arg(r.left()).arg(r.top()).arg(r.width()).arg(r.height()));
}

QFont FontOfText(const QString &xText, QFont xDefault) {
    const FontSpec stored = FontFromText(xText);
    if (!stored.name.isEmpty()) xDefault.setFamily(stored.name);
    if (stored.size > 0) xDefault.setPointSize(stored.size);
    xDefault.setBold(stored.bold);
    xDefault.setItalic(stored.italic);
    xDefault.setUnderline(stored.underline);
    xDefault.setStrikeOut(stored.strikeOut);
    return xDefault;
}
