// Registry keys as QSettings INI files.
#include "common/registry.h"

#include "common/text_utils.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

QString &directoryOverride() {
    static QString dir;
    return dir;
}

// QSettings reads "/" and "\" in a key as group separators; value names of the
// registry may hold them, so they are kept out of its way.
QString encodeName(const QString &name) {
    QString key = name;
    key.replace(QLatin1Char('%'), QLatin1String("%25"));
    key.replace(QLatin1Char('/'), QLatin1String("%2F"));
    key.replace(QLatin1Char('\\'), QLatin1String("%5C"));
    return key;
}

QString decodeName(const QString &key) {
    QString name = key;
    name.replace(QLatin1String("%5C"), QLatin1String("\\"));
    name.replace(QLatin1String("%2F"), QLatin1String("/"));
    name.replace(QLatin1String("%25"), QLatin1String("%"));
    return name;
}

// The stored key for a value name, found ignoring case as the registry does;
// the encoded name itself when there is none yet.
QString storedKey(const QSettings &settings, const QString &name) {
    const QStringList keys = settings.childKeys();
    for (const QString &key : keys) {
        if (decodeName(key).compare(name, Qt::CaseInsensitive) == 0) return key;
    }
    return encodeName(name);
}

} // namespace

QString registryDirectory() {
    const QString &dir = directoryOverride();
    if (!dir.isEmpty()) return AddBackslash(dir);
    return AddBackslash(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)) +
           QLatin1String("zizivudiz/");
}

void setRegistryDirectory(const QString &dir) {
    directoryOverride() = dir;
}

QString registryFile(const QString &xKey) {
    QString name = xKey;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = StripLeading(name, QLatin1Char('/'));
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return registryDirectory() + name + QLatin1String(".ini");
}

QString RegReadText(const QString &xKey, const QString &xName, quint32 xRoot) {
    Q_UNUSED(xRoot); // both hives live in the same directory
    const QString file = registryFile(xKey);
    if (!QFileInfo::exists(file)) return QString();
    const QSettings settings(file, QSettings::IniFormat);
    const QVariant value = settings.value(storedKey(settings, xName));
    if (value.typeId() == QMetaType::QByteArray) {
        const QByteArray bytes = value.toByteArray().left(4098);
        return QString::fromLatin1(bytes.toHex().toUpper());
    }
    return value.toString();
}

bool RegWriteText(const QString &xKey, const QString &xName, const QString &xWert, quint32 xRoot) {
    Q_UNUSED(xRoot);
    if (!QDir().mkpath(registryDirectory())) return false;
    QSettings settings(registryFile(xKey), QSettings::IniFormat);
    settings.setValue(storedKey(settings, xName), xWert);
    settings.sync();
    return settings.status() == QSettings::NoError;
}
