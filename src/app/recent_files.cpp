/*
 * Keeps the recently opened studies: read loads them from the registry key and rebuilds the menu,
 * add moves an existing file's absolute path to the top, and write saves the list; each menu entry
 * checks again that its file exists before asking for it to be opened.
 */
#include "app/recent_files.h"

#include "common/numbers.h"
#include "common/registry.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>

namespace {
// The registry key that holds Count and the entries File1 to FileCount.
const char kRecentKey[] = "ZiziVudiz";
} // namespace

RecentFiles::RecentFiles(QMenu *xMenu, QAction *xSeparator, QObject *parent)
    : QObject(parent), m_menu(xMenu), m_separator(xSeparator) {}

void RecentFiles::read() {
    m_files.clear();
    const QString key = QLatin1String(kRecentKey);
    const int count = StrToIntLead(RegReadText(key, QStringLiteral("Count")));
    // Reads at most Count entries and at most kMaxFiles files; empty and repeated entries are
    // skipped without taking a place.
    for (int i = 1; i <= count && m_files.size() < kMaxFiles; ++i) {
        const QString file = RegReadText(key, QStringLiteral("File%1").arg(i));
        if (!file.isEmpty() && !m_files.contains(file)) m_files << file;
    }
    rebuildMenu();
}

void RecentFiles::write() const {
    const QString key = QLatin1String(kRecentKey);
    // Entries past the new Count can stay in the key; read never looks past Count.
    RegWriteText(key, QStringLiteral("Count"), QString::number(m_files.size()));
    for (int i = 0; i < m_files.size(); ++i)
        RegWriteText(key, QStringLiteral("File%1").arg(i + 1), m_files.at(i));
}

void RecentFiles::add(const QString &xFile) {
    if (xFile.isEmpty() || !QFileInfo(xFile).isFile()) return;
    const QString file = QFileInfo(xFile).absoluteFilePath();
    m_files.removeAll(file);
    m_files.prepend(file);
    while (m_files.size() > kMaxFiles)
        m_files.removeLast();
    rebuildMenu();
}

void RecentFiles::rebuildMenu() {
    m_menu->clear();
    for (const QString &file : std::as_const(m_files)) {
        QString caption = file;
        // Each & is doubled so the menu shows it rather than taking it as a shortcut mark.
        QAction *a = m_menu->addAction(caption.replace(u'&', QLatin1String("&&")));
        connect(a, &QAction::triggered, this, [this, file] {
            if (!QFileInfo(file).isFile()) return;
            emit openRequested(file);
        });
    }
    m_menu->menuAction()->setVisible(!m_files.isEmpty());
    m_separator->setVisible(!m_files.isEmpty());
}
