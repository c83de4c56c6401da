// Copies the files below one directory into another, keeping their relative
// paths (a temporary installation made from the shipped data/).
#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>

inline void copyTree(const QString &xFrom, const QString &xTo) {
    QDir().mkpath(xTo);
    QDirIterator it(xFrom, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = xTo + u'/' + QDir(xFrom).relativeFilePath(file);
        QDir().mkpath(QFileInfo(target).path());
        QFile::copy(file, target);
    }
}
