// The studies opened last, newest first, as the menu "Zuletzt geöffnet"
// offers them. The list is kept in the program's registry key between runs.
#pragma once

#include <QObject>
#include <QStringList>

class QAction;
class QMenu;

class RecentFiles : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxFiles = 20;

    // xMenu lists the files; xSeparator goes with it (both hidden while the
    // list is empty).
    RecentFiles(QMenu *xMenu, QAction *xSeparator, QObject *parent = nullptr);

    QStringList files() const { return m_files; }
    bool isEmpty() const { return m_files.isEmpty(); }
    // Reads and writes the list of the registry key.
    void read();
    void write() const;
    // An existing file goes to the top (once); the oldest fall off.
    void add(const QString &xFile);

signals:
    // A file of the menu was chosen and still exists.
    void openRequested(const QString &xFile);

private:
    void rebuildMenu();

    QMenu *m_menu;
    QAction *m_separator;
    QStringList m_files;
};
