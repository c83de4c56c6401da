// TZEMKTREF, the tree navigator ("Navigator mit Baumstruktur"): an index
// file of the documentation shown as a tree. A double click (or "OK") runs
// the node's command: open a document or web page with the desktop, show a
// picture card in the picture browser, load another index, or end the
// program through its normal close. One navigator at a time. The lines of
// an index, as prepared for the tree, are put on the clipboard too.
#pragma once

#include "cards/doc_index.h"

#include <QWidget>

class Installation;
class ProgramParameters;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class UserDialogs;

class TZEMKTREF : public QWidget {
    Q_OBJECT
public:
    static const char *const kFormName; // "ZEMKTREF"
    // A file of the program directory that a new navigator removes.
    static const char *const kTabClipFile; // "_Tabclip.txt"

    TZEMKTREF(const Installation &xInst, ProgramParameters &xPar, UserDialogs &xDialogs,
              QWidget *parent = nullptr);

    // Loads and shows an index file; false for a missing file.
    bool Tree_Index(const QString &xIndex);
    // Runs a command line ("verb!target", several joined by "@").
    void Exe_Form(const QString &parZeile);
    // Runs the command of a node.
    void runNode(QTreeWidgetItem *xItem);
    // Expands the tree to level xStufe (0 collapses all).
    void TreeViewCollaps(int xStufe);

    QString indexFile() const { return m_index; }
    const DocIndex &docIndex() const { return m_doc; }
    QTreeWidget *tree() const { return m_tree; }
    int shownLevel() const { return m_shownLevel; }
    // "TreeBesch": which descriptions a card entry adds.
    int descriptionMode() const;

signals:
    // The description list of the loaded index ('code=description' lines).
    void descriptionsLoaded(const QStringList &descriptions);
    void pictureRequested(const QString &file);
    void documentRequested(const QString &target);
    void exitRequested();

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void FAdList(const QStringList &yList);
    void expandClicked();
    void collapseClicked();
    void readClicked();
    void switchClicked();
    QString resolved(const QString &xTarget) const;

    const Installation &m_inst;
    ProgramParameters &m_par;
    UserDialogs &m_dialogs;
    QTreeWidget *m_tree = nullptr;
    QPushButton *m_switch = nullptr;
    QString m_index;
    DocIndex m_doc;
    int m_shownLevel = -1;
    bool m_firstActivation = true;
};
