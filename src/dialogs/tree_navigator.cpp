/*
 * Shows an index file of the documentation as a tree in a top-level window and runs the command a
 * node holds. Tree_Index checks and reads the file, remembers its path, emits its description list
 * and hands the lines to FAdList. FAdList copies the lines to the clipboard, builds the DocIndex
 * and mirrors its nodes into tree items. Running a node passes its first data value through
 * LinkTarget to Exe_Form, which reloads the tree or emits a document, picture or exit signal. The
 * last index path and the window position are kept in the program parameters, and the first
 * activation reloads that path when nothing is loaded yet.
 */
#include "dialogs/tree_navigator.h"

#include "widgets/widget_dialogs.h"
#include "common/installation.h"
#include "common/messages.h"
#include "common/program_parameters.h"
#include "common/sections.h"
#include "common/text_utils.h"
#include "common/ui_helpers.h"
#include "common/user_dialogs.h"
#include "dialogs/form_position.h"

#include <QClipboard>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

const char *const TZEMKTREF::kFormName = "ZEMKTREF";
const char *const TZEMKTREF::kTabClipFile = "_Tabclip.txt";

namespace {

// Consecutive item data slots from Qt::UserRole: Data1Role holds the node command that runNode
// resolves, Data2Role the second text that is also the tooltip, and LevelRole the depth that
// TreeViewCollaps compares.
enum ItemRole { Data1Role = Qt::UserRole, Data2Role, LevelRole };

QPushButton *button(QWidget *parent, const char *xName, const char *xText, const char *xHint) {
    auto *b = new QPushButton(QString::fromUtf8(xText), parent);
    b->setObjectName(QLatin1String(xName));
    b->setToolTip(QString::fromUtf8(xHint));
    b->setAutoDefault(false);
    return b;
}

// Maps the image code of a DocIndex node to a standard style icon: 1 is a closed folder, 2 an open
// folder, and any other code a file icon.
QIcon imageIcon(const QStyle *xStyle, int xImage) {
    switch (xImage) {
    case 1:
        return xStyle->standardIcon(QStyle::SP_DirIcon);
    case 2:
        return xStyle->standardIcon(QStyle::SP_DirOpenIcon);
    default:
        return xStyle->standardIcon(QStyle::SP_FileIcon);
    }
}

} // namespace

TZEMKTREF::TZEMKTREF(const Installation &xInst, ProgramParameters &xPar, UserDialogs &xDialogs,
                     QWidget *parent)
    : QWidget(parent, Qt::Window), m_inst(xInst), m_par(xPar), m_dialogs(xDialogs) {
    // The object name doubles as the key under which RestoreFormPos and StoreFormPos keep the
    // geometry.
    setObjectName(QLatin1String(kFormName));
    setWindowTitle(QStringLiteral("Navigator mit Baumstruktur"));
    // The window is destroyed once closed, so closeEvent is the last point at which the position
    // and index can be stored.
    setAttribute(Qt::WA_DeleteOnClose);
    // The settings are written with their defaults and what they mean, so
    // the user finds them in the parameter file (the comment after the
    // apostrophe is not part of the value).
    static const struct {
        const char *name;
        const char *value;
    } settings[] = {
        {"TreeStufe", "-1 ' Ebene, bis zu der der Baum beim Start aufgeklappt ist (-1: alle)"},
        {"TreeBesch", "3 ' Beschreibung im Karteneintrag: 0 keine, 1 BESCHR1, 2 BESCHR, 3 beide"},
        {"TreeIcons", "1 ' Bilder im Baum: 1 ja, 0 nein"}};
    // Only missing keys are written, so a value the user has edited survives every new navigator.
    for (const auto &setting : settings)
        if (!m_par.contains(QLatin1String(setting.name)))
            m_par.setValue(QLatin1String(setting.name), QString::fromUtf8(setting.value));
    // A navigator starts without what an earlier one left in this file.
    QFile::remove(m_inst.ExeDir + QLatin1String(kTabClipFile));

    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    QPushButton *expand = button(this, "btExpand", "Expand", "Expand");
    QPushButton *collapse = button(this, "btCollaps", "Collaps", "Collaps");
    QPushButton *read = button(this, "btLesen", "Lesen", "Baumstruktur lesen");
    // The text of this button is also state: "bmp" or "html" names the documentation now shown,
    // and switchClicked reads it to pick the other one.
    m_switch = button(this, "btLesen2", "html", "Bild- oder HTML-Dokumentation");
    QPushButton *ok = button(this, "btOK", "OK", "Ausführen");
    QPushButton *end = button(this, "btEnde", "Ende", "Schließen");
    for (QPushButton *b : {expand, collapse, read, m_switch, ok, end})
        bar->addWidget(b);
    bar->addStretch(1);
    layout->addLayout(bar);
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("TreeView1"));
    m_tree->setHeaderHidden(true);
    layout->addWidget(m_tree, 1);

    connect(expand, &QPushButton::clicked, this, &TZEMKTREF::expandClicked);
    connect(collapse, &QPushButton::clicked, this, &TZEMKTREF::collapseClicked);
    connect(read, &QPushButton::clicked, this, &TZEMKTREF::readClicked);
    connect(m_switch, &QPushButton::clicked, this, &TZEMKTREF::switchClicked);
    // With an empty tree currentItem is null, which runNode ignores.
    connect(ok, &QPushButton::clicked, this, [this] { runNode(m_tree->currentItem()); });
    connect(end, &QPushButton::clicked, this, &QWidget::close);
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem *item) { runNode(item); });
    // Expanding one node while ShiftDown() is true opens its whole subtree instead of one level.
    connect(m_tree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *item) {
        if (ShiftDown()) m_tree->expandRecursively(m_tree->indexFromItem(item));
    });

    resize(360, 520);
    // The size comes first so that a stored geometry overrides the 360 by 520 default.
    RestoreFormPos(this, m_par, QLatin1String(kFormName));
}

int TZEMKTREF::descriptionMode() const {
    return m_par.intValue(QStringLiteral("TreeBesch"), 3);
}

bool TZEMKTREF::event(QEvent *event) {
    // Acts once only, and only if no index is loaded yet; a Tree_Index call made before the window
    // is shown also clears m_firstActivation.
    if (event->type() == QEvent::WindowActivate && m_firstActivation) {
        m_firstActivation = false;
        // The program's command line names the study, never an index.
        if (m_index.isEmpty()) {
            const QString last = m_par.value(QStringLiteral("Datei"));
            // The path stored by closeEvent is reused only while it still names a file; otherwise
            // IndexTxtFile chooses one from the html and picture directories.
            if (!last.isEmpty() && QFileInfo(last).isFile()) {
                Tree_Index(last);
            } else {
                int mode = 1;
                Tree_Index(IndexTxtFile(m_inst.HtmlDir, m_inst.BmpDir, mode));
            }
        }
    }
    return QWidget::event(event);
}

bool TZEMKTREF::Tree_Index(const QString &xIndex) {
    // Rejects a bad path before any state changes, so a failed load keeps the previous tree,
    // index, title and switch text.
    if (xIndex.isEmpty() || !QFileInfo(xIndex).isFile()) return false;
    const QStringList lines = ReadIndexLines(xIndex);
    m_index = xIndex;
    // Prevents a later first activation from replacing a tree that was loaded before the window
    // was shown.
    m_firstActivation = false;
    // The description file belongs to the index, and its list is emitted even when it is empty.
    QStringList descriptions = LinesOfText(ReadTextFileBom(DescriptionFileOfIndex(xIndex)));
    emit descriptionsLoaded(descriptions);
    // Case-insensitive: ".../Bmp/index.txt" gives "bmp" and ".../html/index.txt" gives "html".
    m_switch->setText(xIndex.contains(QLatin1String("bmp"), Qt::CaseInsensitive)
                          ? QStringLiteral("bmp")
                          : QStringLiteral("html"));
    FAdList(lines);
    return true;
}

void TZEMKTREF::FAdList(const QStringList &yList) {
    // The prepared lines go to the clipboard too, for the card programs.
    QGuiApplication::clipboard()->setText(yList.join(u'\n'));
    // items grows in step with m_doc.nodes, so a node's parent number is also its position in
    // items.
    m_tree->clear();
    m_doc = BuildDocIndex(yList, m_par.intValue(QStringLiteral("TreeIcons"), 1) != 0);
    QList<QTreeWidgetItem *> items;
    for (const DocNode &node : m_doc.nodes) {
        // Requires each parent to come before its children in m_doc.nodes, because
        // items.at(node.parent) must already exist.
        QTreeWidgetItem *item = node.parent < 0 ? new QTreeWidgetItem(m_tree)
                                                : new QTreeWidgetItem(items.at(node.parent));
        item->setText(0, node.text);
        item->setData(0, Data1Role, node.data1);
        item->setData(0, Data2Role, node.data2);
        item->setData(0, LevelRole, node.level);
        if (!node.data2.isEmpty()) item->setToolTip(0, node.data2);
        if (node.image >= 0) item->setIcon(0, imageIcon(style(), node.image));
        items << item;
    }
    // A start level given in the index file wins over the TreeStufe parameter.
    TreeViewCollaps(m_doc.hasStartLevel ? m_doc.startLevel
                                        : m_par.intValue(QStringLiteral("TreeStufe"), -1));
    if (!items.isEmpty()) m_tree->setCurrentItem(items.constFirst());
    if (!m_doc.caption.isEmpty()) setWindowTitle(m_doc.caption);
}

// m_shownLevel is the base for the next Expand or Collaps step, and m_doc.isExpanded decides from
// each item's level whether it is open.
void TZEMKTREF::TreeViewCollaps(int xStufe) {
    m_shownLevel = xStufe;
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        (*it)->setExpanded(m_doc.isExpanded((*it)->data(0, LevelRole).toInt(), xStufe));
}

void TZEMKTREF::expandClicked() {
    if (ShiftDown()) {
        TreeViewCollaps(-1);
        return;
    }
    const int deepest = m_doc.deepestLevel();
    // With -1 (everything open) or a stale level above the deepest, the step starts from the
    // deepest level: deepest 3 and shown -1 stay at 3, while shown 1 goes to 2.
    const int level = m_shownLevel < 0 || m_shownLevel > deepest ? deepest : m_shownLevel;
    TreeViewCollaps(std::min(level + 1, deepest));
}

void TZEMKTREF::collapseClicked() {
    if (ShiftDown()) {
        TreeViewCollaps(0);
        return;
    }
    const int deepest = m_doc.deepestLevel();
    // With deepest 3 and shown -1 the tree closes to level 2; a shown 0 stays at 0 because of the
    // max.
    const int level = m_shownLevel < 0 || m_shownLevel > deepest ? deepest : m_shownLevel;
    TreeViewCollaps(std::max(level - 1, 0));
}

void TZEMKTREF::readClicked() {
    // The dialog starts in the directory of the loaded index; with no index, lastIndexOf gives -1
    // and left(0) gives an empty start directory.
    const QString file =
        m_dialogs.openFileName(QStringLiteral("Lesen"), m_index.left(m_index.lastIndexOf(u'/') + 1),
                               QStringLiteral("Baumstruktur (*.txt)|*.txt|Alle (*.*)|*.*"));
    if (!file.isEmpty()) Tree_Index(file);
}

void TZEMKTREF::switchClicked() {
    // From the picture documentation to the html one and back.
    const bool bmp = m_switch->text() == QLatin1String("bmp");
    // If index.txt is missing in the other directory, Tree_Index returns false and the current
    // tree stays.
    const QString other = (bmp ? m_inst.HtmlDir : m_inst.BmpDir) + QLatin1String("index.txt");
    Tree_Index(other);
}

void TZEMKTREF::runNode(QTreeWidgetItem *xItem) {
    if (!xItem) return;
    // The node command is made relative to the loaded index, and an empty result runs nothing.
    const QString command = LinkTarget(xItem->data(0, Data1Role).toString(), m_index);
    if (!command.isEmpty()) Exe_Form(command);
}

QString TZEMKTREF::resolved(const QString &xTarget) const {
    // Resolves a target against the directory of the loaded index, trailing slash included.
    return AbsPath(m_index.left(m_index.lastIndexOf(u'/') + 1), xTarget);
}

void TZEMKTREF::Exe_Form(const QString &parZeile) {
    // Commands run in order, and an "exit" argument under any verb ends the loop, so the commands
    // after it never run.
    for (const DocCommand &c : SplitDocCommands(parZeile)) {
        if (c.argument.compare(QLatin1String("exit"), Qt::CaseInsensitive) == 0) {
            emit exitRequested();
            return;
        }
        if (c.verb == QLatin1String("tree")) {
            Tree_Index(resolved(c.argument));
        } else if (c.verb == QLatin1String("open")) {
            // Arguments containing "www" go out unchanged as web addresses, and all others are
            // resolved as files next to the index.
            const QString target = c.argument.contains(QLatin1String("www"), Qt::CaseInsensitive)
                                       ? c.argument
                                       : resolved(c.argument);
            if (IsSafeDocument(target)) emit documentRequested(DocumentUrlText(target));
        } else if (c.verb == QLatin1String("bild")) {
            const QString picture = resolved(c.argument);
            if (ShiftDown()) {
                // While ShiftDown() is true, the last three characters are swapped for the PDF of
                // the same card: "card.bmp" becomes "card.pdf".
                const QString pdf = picture.left(picture.size() - 3) + QLatin1String("pdf");
                if (IsSafeDocument(pdf)) emit documentRequested(pdf);
            } else {
                emit pictureRequested(picture);
            }
        }
    }
}

void TZEMKTREF::closeEvent(QCloseEvent *event) {
    StoreFormPos(this, m_par, QLatin1String(kFormName));
    // The path is written only when one is loaded, so a navigator that showed nothing keeps the
    // path stored earlier.
    if (!m_index.isEmpty()) m_par.setValue(QStringLiteral("Datei"), m_index);
    QWidget::closeEvent(event);
}
