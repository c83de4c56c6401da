// The index files of the documentation browsers: a line per tree node
// ("level;text;command;second text;image") and settings lines of negative
// level (caption, start level, images), built into the node list the tree
// navigator shows; the commands a node or a card cell runs ("verb!target",
// several joined by "@"); and the file of code descriptions that belongs to
// an index.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct DocNode {
    int level = 0;
    QString text;
    QString data1; // the node's command
    QString data2;
    int image = -1;  // -1: no image
    int parent = -1; // index of the parent node, -1 at the top
};

struct DocIndex {
    QString caption;     // from a "-1" line
    int startLevel = -1; // from a "-2" line (hasStartLevel)
    bool hasStartLevel = false;
    QList<DocNode> nodes;
    int deepestLevel() const;
    // Whether a node of xLevel is expanded when the tree is shown to level
    // xShown: 0 collapses all, a level up to the deepest shows the levels
    // above it, anything else (e.g. -1) expands everything.
    bool isExpanded(int xLevel, int xShown) const;
};

// The cleaned lines of an index file; "0;Leer" put in front when there is no
// level-0 line or a level-1 line comes before the first one. Empty for a
// missing file.
QStringList ReadIndexLines(const QString &xFile);
void PrepareIndexLines(QStringList &xLines);
// The nodes and settings of prepared lines; xIcons: images are shown.
DocIndex BuildDocIndex(const QStringList &xLines, bool xIcons);

// The description list of an index file: the index's base name (up to the
// first "." of the file name, not of the path) + "_bes.txt", a "_bmp/"
// directory read as "_html/"; when that file is missing and the index lies
// in a "_bmp/" directory, its "index_bes.txt".
QString DescriptionFileOfIndex(const QString &xIndexFile);

struct DocCommand {
    QString verb; // lower case; empty for a command without "!"
    QString argument;
    bool operator==(const DocCommand &) const = default;
};
// A command line split into its commands: trimmed, an enclosing "(...)"
// dropped, split at "@" unless it names a page list ("@.txt").
QList<DocCommand> SplitDocCommands(const QString &xLine);

// Whether the desktop may open xTarget for a card's "open": web addresses
// (http, https, or starting "www") and existing files that are neither
// executable nor scripts or program files; a card never starts a program.
bool IsSafeDocument(const QString &xTarget);
// The address the desktop opens for a safe target ("www..." gets https://).
QString DocumentUrlText(const QString &xTarget);
