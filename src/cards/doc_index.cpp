/*
 * Reads the index files of the documentation browsers into a DocIndex. ReadIndexLines cleans the
 * text and PrepareIndexLines puts a level-0 node first where needed. BuildDocIndex then turns node
 * lines into DocNodes with parent links and images, and turns settings lines into the caption, the
 * start level and the image rules. The other functions serve node and card commands: finding the
 * description list of an index, splitting a command line into verb and argument, and deciding
 * whether, and under which address, the desktop opens a target.
 */
#include "cards/doc_index.h"

#include "common/messages.h"
#include "common/numbers.h"
#include "common/sections.h"
#include "common/text_utils.h"

#include <QFileInfo>
#include <QHash>
#include <algorithm>

int DocIndex::deepestLevel() const {
    int deepest = 0;
    for (const DocNode &n : nodes)
        deepest = std::max(deepest, n.level);
    return deepest;
}

bool DocIndex::isExpanded(int xLevel, int xShown) const {
    if (xShown == 0) return false;
    // Example: with a deepest level of 3, xShown 2 expands levels 0 and 1, and xShown 5 expands
    // every level.
    if (xShown > 0 && xShown <= deepestLevel()) return xLevel < xShown;
    return true;
}

QStringList ReadIndexLines(const QString &xFile) {
    if (!QFileInfo(xFile).isFile()) return {};
    QStringList lines = LinesOfText(ReadTextFileBom(xFile));
    CleanLines(lines);
    PrepareIndexLines(lines);
    return lines;
}

void PrepareIndexLines(QStringList &xLines) {
    const int first0 = IndexOfPrefix(xLines, QStringLiteral("0;"));
    const int first1 = IndexOfPrefix(xLines, QStringLiteral("1;"));
    // A leading level-1 line then hangs under this node, because BuildDocIndex links a deeper line
    // to the node just before it.
    if (first0 < 0 || (first1 >= 0 && first1 < first0)) xLines.prepend(QStringLiteral("0;Leer"));
}

DocIndex BuildDocIndex(const QStringList &xLines, bool xIcons) {
    DocIndex index;
    bool autoImages = xIcons;
    bool images = xIcons;
    QStringList levelImages;
    QHash<int, int> lastAtLevel; // level -> index of the last node seen there
    QChar skipAbove;             // while set, lines whose first character is greater are skipped
    bool skipping = false;

    for (const QString &line : xLines) {
        if (line.isEmpty()) continue;
        if (line.startsWith(u'*')) {
            // Example: after "*1", lines whose first character is above "1" (such as "2;...") are
            // skipped until one is not, and that line is read. Characters are compared, not
            // numbers.
            skipAbove = line.size() > 1 ? line.at(1) : QChar(u'0');
            skipping = true;
            continue;
        }
        if (skipping) {
            if (line.at(0) > skipAbove) continue;
            skipping = false;
        }
        const int level = StrToIntLead(GetFeld(line, u';', 0));
        const QString field1 = GetFeld(line, u';', 1);
        // Settings lines never become nodes; negative levels other than -1, -2 and -4 are ignored.
        if (level < 0) {
            if (level == -1) {
                index.caption = field1;
            } else if (level == -2) {
                index.startLevel = StrToIntLead(field1);
                index.hasStartLevel = true;
            } else if (level == -4 && xIcons) {
                // "0" turns images off, "1" makes them automatic, and any other text is a comma
                // list of image numbers by level.
                images = field1 != QLatin1String("0");
                autoImages = field1 == QLatin1String("1");
                levelImages = autoImages || !images ? QStringList() : field1.split(u',');
            }
            continue;
        }
        DocNode node;
        node.level = level;
        node.text = field1;
        node.data1 = GetFeld(line, u';', 2);
        node.data2 = GetFeld(line, u';', 3);
        const int own = StrToIntLead(GetFeld(line, u';', 4));
        // An own image of 1 or more wins, then the level's entry in the list; otherwise the image
        // is 3 for a node with a command, 1 at level 0 and 2 below. Without images the field stays
        // -1.
        if (images) {
            if (own >= 1)
                node.image = own;
            else if (!autoImages && level < levelImages.size())
                node.image = StrToIntLead(levelImages.at(level));
            else
                node.image = !node.data1.isEmpty() ? 3 : level == 0 ? 1 : 2;
        }
        // Example: levels 0, 1, 2, 1 give parents -1, 0, 1, 0; a shallower level not seen before
        // gets -1.
        if (!index.nodes.isEmpty()) {
            const DocNode &previous = index.nodes.constLast();
            if (level > previous.level)
                node.parent = int(index.nodes.size()) - 1;
            else if (level == previous.level)
                node.parent = previous.parent;
            else
                node.parent = lastAtLevel.contains(level)
                                  ? index.nodes.at(lastAtLevel.value(level)).parent
                                  : -1;
        }
        // Recorded only after the parent lookup, which needs the earlier node of this level.
        lastAtLevel.insert(level, int(index.nodes.size()));
        index.nodes << node;
    }
    return index;
}

QString DescriptionFileOfIndex(const QString &xIndexFile) {
    const qsizetype slash = xIndexFile.lastIndexOf(u'/');
    const QString dir = xIndexFile.left(slash + 1);
    const QString name = xIndexFile.mid(slash + 1);
    // Example: "/d/a_bmp/menu.v2.txt" gives "/d/a_html/menu_bes.txt" if that file exists, else
    // "/d/a_bmp/menu_bes.txt" if that one exists, else "/d/a_bmp/index_bes.txt". A name without
    // "." is used whole.
    QString file = dir + name.left(name.indexOf(u'.')) + QLatin1String("_bes.txt");
    const bool inBmp = dir.contains(QLatin1String("_bmp/"), Qt::CaseInsensitive);
    if (inBmp) {
        QString html = file;
        html.replace(QLatin1String("_bmp/"), QLatin1String("_html/"), Qt::CaseInsensitive);
        if (QFileInfo(html).isFile()) return html;
        if (!QFileInfo(file).isFile()) return dir + QLatin1String("index_bes.txt");
    }
    return file;
}

QList<DocCommand> SplitDocCommands(const QString &xLine) {
    QString line = TrimBlanks(xLine);
    // The first and last characters are both dropped, whatever the last one is.
    if (line.startsWith(u'(')) line = TrimBlanks(line.mid(1, line.size() - 2));
    const QStringList parts = line.contains(QLatin1String("@.txt"), Qt::CaseInsensitive)
                                  ? QStringList{line}
                                  : line.split(u'@');
    QList<DocCommand> commands;
    for (const QString &part : parts) {
        const QString command = TrimBlanks(part);
        if (command.isEmpty()) continue;
        const qsizetype bang = command.indexOf(u'!');
        // Example: "(Open!a.pdf @ goto!3)" yields ("open","a.pdf") and ("goto","3"); a "!" at
        // position 0 gives a command without a verb.
        if (bang >= 1)
            commands << DocCommand{command.left(bang).toLower(), TrimBlanks(command.mid(bang + 1))};
        else
            commands << DocCommand{QString(), command};
    }
    return commands;
}

namespace {

bool isWebAddress(const QString &xTarget) {
    const QString lower = xTarget.trimmed().toLower();
    return lower.startsWith(QLatin1String("http://")) ||
           lower.startsWith(QLatin1String("https://")) || lower.startsWith(QLatin1String("www"));
}

} // namespace

bool IsSafeDocument(const QString &xTarget) {
    // Web addresses are accepted without any check of the file system.
    if (isWebAddress(xTarget)) return true;
    const QFileInfo info(xTarget);
    if (!info.isFile() || info.isExecutable()) return false;
    // Files that the desktop would run rather than show.
    static const QStringList programs = {
        QStringLiteral("exe"), QStringLiteral("com"),     QStringLiteral("bat"),
        QStringLiteral("cmd"), QStringLiteral("sh"),      QStringLiteral("bash"),
        QStringLiteral("py"),  QStringLiteral("pl"),      QStringLiteral("js"),
        QStringLiteral("vbs"), QStringLiteral("desktop"), QStringLiteral("jar"),
        QStringLiteral("msi"), QStringLiteral("ps1"),     QStringLiteral("appimage"),
        QStringLiteral("run"), QStringLiteral("bin"),     QStringLiteral("lnk")};
    // The suffix is the part after the last ".", so "a.tar.SH" counts as "sh".
    return !programs.contains(info.suffix().toLower());
}

QString DocumentUrlText(const QString &xTarget) {
    const QString target = xTarget.trimmed();
    if (target.toLower().startsWith(QLatin1String("www")))
        return QLatin1String("https://") + target;
    return target;
}
