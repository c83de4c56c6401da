/*
 * Loads and chooses the pages of the catalog files: time types, processes with their groups, and
 * codes, whose file depends on the SVZ level. Catalogs maps a kind to its file and to the
 * parameter that remembers its chosen page. loadPage() reads that file, checks or asks for the
 * page through choosePage() and choose(), stores the choice, and returns the page's lines cut at
 * the remark sign. Choosing a group sets m_selectedGroup, which the next process page menu uses to
 * show only that group's pages. SVZ level and rating start are also parameters, each with its own
 * chooser.
 */
#include "study/catalogs.h"

#include "common/installation.h"
#include "common/messages.h"
#include "common/numbers.h"
#include "common/program_parameters.h"
#include "common/sections.h"
#include "common/text_utils.h"
#include "common/user_dialogs.h"

#include <QFileInfo>
#include <algorithm>

const char *const Catalogs::kZart = "ZART";
const char *const Catalogs::kVorg = "VORG";
const char *const Catalogs::kGroups = "VORG--";
const char *const Catalogs::kCode = "CODE";

namespace {

// Text from this sign to the end of a catalog line is a remark and is never shown.
const QChar kRemark(0x00BB); // "»"

// The title of a page: what follows the first blank of its name.
QString pageTitle(const QString &name) {
    const qsizetype blank = name.indexOf(u' ');
    return blank < 0 ? name : name.mid(blank + 1);
}

// With no blank, indexOf gives -1 and left(-1) keeps the whole name as the code.
QString pageCode(const QString &name) {
    return name.left(name.indexOf(u' '));
}

bool lessIgnoringCase(const QString &a, const QString &b) {
    return a.compare(b, Qt::CaseInsensitive) < 0;
}

// The content of the "all" page: every item line of the file once, sorted.
QStringList allLines(const QStringList &lines) {
    QStringList all;
    for (const QString &line : lines) {
        const QString item = TrimBlanks(line);
        if (!item.isEmpty() && !item.startsWith(u'[')) all << item;
    }
    std::stable_sort(all.begin(), all.end(), lessIgnoringCase);
    // Sorting first makes duplicates adjacent, and the stable sort keeps the earliest line of the
    // file among duplicates that differ only in case.
    all.erase(std::unique(all.begin(), all.end(),
                          [](const QString &a, const QString &b) {
                              return a.compare(b, Qt::CaseInsensitive) == 0;
                          }),
              all.end());
    return all;
}

} // namespace

QString CatalogItemPart(const QString &xItem, int xFlag) {
    const qsizetype blank = xItem.indexOf(u' ');
    // An item without a blank is returned whole for either flag.
    if (blank < 0) return xItem;
    return xFlag == 0 ? xItem.left(blank) : TrimBlanks(xItem.mid(blank + 1));
}

QString CatalogCodeText(const QStringList &xItems, const QString &xCode) {
    // An empty code returns nothing before the items are searched.
    if (xCode.isEmpty()) return QString();
    const QString item =
        DelimitedItem(xItems.join(QLatin1String("\r\n")), xCode + u' ', QStringLiteral("\r\n"));
    return item.isEmpty() ? QString() : CatalogItemPart(item, 1);
}

QString CatalogItemShown(const QString &xLine) {
    const qsizetype remark = xLine.indexOf(kRemark);
    return TrimBlanks(remark < 0 ? xLine : xLine.left(remark));
}

Catalogs::Catalogs(const Installation &xInst, ProgramParameters &xPar, UserDialogs *xDialogs)
    : m_inst(xInst), m_par(xPar), m_dialogs(xDialogs) {}

QString Catalogs::catalogFile(const QString &xKind) const {
    if (xKind == QLatin1String(kZart)) return m_inst.ZartDir + QLatin1String("ZEMKZTU0.INA");
    if (xKind == QLatin1String(kVorg) || xKind == QLatin1String(kGroups))
        return m_inst.VorgDir + QLatin1String("ZEMKZTA0.INA");
    // Codes come from the SVZ directory at any level other than 0, otherwise from the MTM data
    // directory.
    if (xKind == QLatin1String(kCode))
        return (svzLevel() != 0 ? svzDir() : m_inst.MtmDataDir) + QLatin1String("ZEMKSVI0.INA");
    // An unknown kind gives an empty path, so loadPage() returns no items.
    return QString();
}

QString Catalogs::svzDir() const {
    return m_inst.SvzDir.isEmpty() ? m_inst.DatenDir : m_inst.SvzDir;
}

QString Catalogs::pageParameter(const QString &xKind) const {
    // The level is part of the name, so each SVZ level remembers its own page: level 2 uses
    // "VSeite_2CODE".
    if (xKind == QLatin1String(kCode))
        return QLatin1String("VSeite_") + QString::number(svzLevel()) + QLatin1String(kCode);
    return QLatin1String("VSeite_") + xKind;
}

QString Catalogs::allPageName() const {
    return m_par.value(QStringLiteral("ALL"), QStringLiteral("Alle"));
}

QStringList Catalogs::loadPage(const QString &xKind, QString &xCaption, bool xInteractive) {
    const QString file = catalogFile(xKind);
    if (file.isEmpty() || !QFileInfo(file).isFile()) return {};
    const QStringList lines = LinesOfText(ReadTextFileBom(file));
    const QString suffix = xKind == QLatin1String(kGroups) ? QStringLiteral("--") : QString();
    const QString all = allPageName();
    const QString parameter = pageParameter(xKind);

    QString current = m_par.value(parameter);
    // Group choices are lines of the group page, not page names, so they are not checked against
    // the section names.
    if (current != all && suffix.isEmpty()) {
        // A page that is gone falls back to the first visible one.
        QStringList pages;
        SectionNames(false, lines, pages);
        // With no pages at all, value(0) gives an empty name and the page loads no content.
        if (!pages.contains(current)) current = pages.value(0);
    }
    if (xInteractive) {
        const QString chosen = choosePage(lines, xKind, suffix, current);
        // A null result means the menu was cancelled or could not be shown, so the stored page
        // stays as it is.
        if (!chosen.isNull()) {
            current = chosen;
            m_par.setValue(parameter, current);
        }
    }
    if (xKind == QLatin1String(kGroups) && current != all)
        m_selectedGroup = current.left(current.indexOf(u'-'));
    xCaption = pageTitle(current);

    QStringList content;
    if (current == all)
        content = allLines(lines);
    else if (!current.isEmpty())
        GetSection(current, false, lines, content);
    QStringList items;
    for (const QString &line : std::as_const(content)) {
        const QString item = CatalogItemShown(line);
        if (!item.isEmpty()) items << item;
    }
    return items;
}

QString Catalogs::choosePage(const QStringList &xLines, const QString &xKind,
                             const QString &xSuffix, const QString &xCurrent) const {
    QStringList entries;
    SectionNames(false, xLines, entries);
    const bool groups = !xSuffix.isEmpty();
    // If no page code ends in the suffix, the page names themselves are offered.
    if (groups) {
        // The groups are the lines of the first page whose code ends in the suffix.
        for (const QString &page : std::as_const(entries)) {
            if (!pageCode(page).endsWith(xSuffix)) continue;
            QStringList content;
            GetSection(page, false, xLines, content);
            entries.clear();
            for (const QString &line : std::as_const(content))
                if (!TrimBlanks(line).isEmpty()) entries << line;
            break;
        }
    } else if (xKind == QLatin1String(kVorg) && !m_selectedGroup.isEmpty()) {
        QStringList ofGroup;
        for (const QString &page : std::as_const(entries))
            if (page.startsWith(u'S' + m_selectedGroup)) ofGroup << page;
        // If no page belongs to the group, every page stays in the menu.
        if (!ofGroup.isEmpty()) entries = ofGroup;
    }
    const QString all = allPageName();
    if (!entries.contains(all)) entries << all;
    // A single entry, for example only the all page when the file has no sections, is returned
    // without asking.
    if (entries.size() == 1) return entries.constFirst();

    QStringList captions;
    for (const QString &entry : std::as_const(entries))
        captions << (groups ? CatalogItemPart(entry, 1) : pageTitle(entry));
    const int chosen = choose(captions, pageTitle(xCurrent));
    // Cancelling gives a null string, which loadPage() tells apart from an empty page name.
    return chosen < 0 ? QString() : entries.at(chosen);
}

int Catalogs::choose(const QStringList &xCaptions, const QString &xCurrent) const {
    if (!m_dialogs || xCaptions.isEmpty()) return -1;
    int ticked = -1;
    // Only the first caption equal to the current one, ignoring case, is ticked; with no match
    // nothing is.
    for (qsizetype i = 0; i < xCaptions.size() && ticked < 0; ++i)
        if (xCaptions.at(i).compare(xCurrent, Qt::CaseInsensitive) == 0) ticked = int(i);
    // The menu takes its entries as one ";"-separated text: a ";" inside a
    // caption would shift every entry after it.
    QStringList shown = xCaptions;
    shown.replaceInStrings(QStringLiteral(";"), QStringLiteral(","));
    const int chosen = m_dialogs->chooseFromList(shown.join(u';'), ticked);
    // An index outside the list counts as cancelled.
    return chosen >= 0 && chosen < xCaptions.size() ? chosen : -1;
}

int Catalogs::svzLevel() const {
    return m_par.intValue(QStringLiteral("SVZStufe"), 0);
}

QStringList Catalogs::svzLevelNames(const QStringList &xDefinitionLines) {
    QStringList names;
    ExtractSection(QStringLiteral("SVZ"), false, xDefinitionLines, names);
    return names;
}

int Catalogs::chooseSvzLevel(const QStringList &xLevelNames) {
    const int level = svzLevel();
    // A stored level beyond the names gives an empty current name, so nothing is ticked.
    const int chosen = choose(xLevelNames, xLevelNames.value(level));
    // -1 means both cancelled and unchanged, so the caller reloads only on a new level.
    if (chosen < 0 || chosen == level) return -1;
    m_par.setValue(QStringLiteral("SVZStufe"), chosen);
    return chosen;
}

QString Catalogs::lookupSvzDetail(bool xDataDir, const QString &xCode) const {
    if (xCode.isEmpty()) return QString();
    const QString file = (xDataDir ? svzDir() : m_inst.MtmDataDir) + QLatin1String("ZEMKSVI2.INA");
    const QStringList lines = LinesOfText(ReadTextFileBom(file));
    // The key is the code followed by a tab, the separator of this detail file.
    return DelimitedItem(lines.join(QLatin1String("\r\n")), xCode + u'\t', QStringLiteral("\r\n"));
}

int Catalogs::ratingStart() const {
    return StrToIntLead(m_par.value(QStringLiteral("btLG"), QStringLiteral("70")));
}

QStringList Catalogs::ratingList(int xStart) {
    // Twenty values in steps of 5: a start of 50 gives 50, 55, …, 145.
    QStringList list;
    for (int i = 0; i < 20; ++i)
        list << QString::number(xStart + 5 * i);
    return list;
}

int Catalogs::chooseRatingStart() {
    const QStringList starts = ratingList(50);
    // A stored start of 70 ticks the fifth entry; a start not on the 50…145 grid ticks none.
    const int chosen = choose(starts, QString::number(ratingStart()));
    if (chosen < 0) return -1;
    m_par.setValue(QStringLiteral("btLG"), starts.at(chosen));
    return starts.at(chosen).toInt();
}
