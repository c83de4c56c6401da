// The catalogs the user picks time types, activities and SVZ codes from:
// ".INA" files divided into pages ("[code title]" headers), of which the
// user chooses one per catalog; the choice is kept in the program
// parameters. Also the generated list of performance ratings and the SVZ
// levels. Files are read on every load; nothing is cached.
#pragma once

#include <QString>
#include <QStringList>

class Installation;
class ProgramParameters;
class UserDialogs;

// The code of a catalog item (xFlag 0: the text up to the first blank) or its
// text (xFlag 1: what follows the first blank, trimmed); an item without a
// blank is returned whole for both.
QString CatalogItemPart(const QString &xItem, int xFlag);
// The text of the item that starts with the code and a blank (an item at the
// start of a line preferred); empty when there is none.
QString CatalogCodeText(const QStringList &xItems, const QString &xCode);
// What a page shows of an item line: the text before "»", trimmed.
QString CatalogItemShown(const QString &xLine);

class Catalogs {
public:
    // The kinds of catalog.
    static const char *const kZart;   // "ZART": time types
    static const char *const kVorg;   // "VORG": activities
    static const char *const kGroups; // "VORG--": activity groups
    static const char *const kCode;   // "CODE": SVZ codes

    Catalogs(const Installation &xInst, ProgramParameters &xPar, UserDialogs *xDialogs = nullptr);

    // The items of the current page of a catalog, each cut at "»" and
    // trimmed. With xInteractive the user first chooses the page. xCaption
    // receives the page's title; a missing file (or an unknown kind) gives
    // no items and leaves xCaption as it was.
    QStringList loadPage(const QString &xKind, QString &xCaption, bool xInteractive);

    // The catalog file and the program parameter holding its page.
    QString catalogFile(const QString &xKind) const;
    QString pageParameter(const QString &xKind) const;
    // The name of the page that shows all items (parameter "ALL").
    QString allPageName() const;

    // The code of the activity group chosen last; narrows the activity pages.
    QString selectedGroup() const { return m_selectedGroup; }
    void setSelectedGroup(const QString &xGroup) { m_selectedGroup = xGroup; }

    // SVZ level (parameter "SVZStufe") and the level names, the lines of the
    // definition file's section "SVZ".
    int svzLevel() const;
    static QStringList svzLevelNames(const QStringList &xDefinitionLines);
    // Offers the level names; a different level is stored. The new level, or
    // -1 when nothing changed.
    int chooseSvzLevel(const QStringList &xLevelNames);

    // The line of a code in the detail catalog "ZEMKSVI2.INA" of the SVZ data
    // directory (xDataDir) or of the MTM data directory.
    QString lookupSvzDetail(bool xDataDir, const QString &xCode) const;

    // Performance ratings: the start shown on the rating button (parameter
    // "btLG"), the 20 ratings from a start in steps of 5, and the choice of a
    // new start among 50 to 145. chooseRatingStart returns the new start, or
    // -1 when the menu was dismissed.
    int ratingStart() const;
    static QStringList ratingList(int xStart);
    int chooseRatingStart();

private:
    // Where the catalogues of the levels above the first are.
    QString svzDir() const;
    QString choosePage(const QStringList &xLines, const QString &xKind, const QString &xSuffix,
                       const QString &xCurrent) const;
    int choose(const QStringList &xCaptions, const QString &xCurrent) const;

    const Installation &m_inst;
    ProgramParameters &m_par;
    UserDialogs *m_dialogs;
    QString m_selectedGroup;
};
