// The registry (kept as INI files) pointed at an empty temporary directory for
// the life of the object, so a test never reads or writes the user's own.
#pragma once

#include "common/registry.h"

#include <QTemporaryDir>
#include <QtGlobal>

class TemporaryRegistry {
public:
    TemporaryRegistry() {
        if (!m_dir.isValid()) qFatal("no temporary directory for the registry");
        setRegistryDirectory(m_dir.path() + QLatin1Char('/'));
    }
    ~TemporaryRegistry() { setRegistryDirectory(QString()); }
    TemporaryRegistry(const TemporaryRegistry &) = delete;
    TemporaryRegistry &operator=(const TemporaryRegistry &) = delete;

    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};
