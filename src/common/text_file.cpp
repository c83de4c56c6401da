// Whole-file text reading and atomic writing in Windows-1252.
#include "common/text_file.h"

#include "common/codec1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

QString fileError(const QString &file, const QString &reason) {
    return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(file), reason);
}

} // namespace

QString ReadTextFile(const QString &xFile, QString *xError) {
    if (xError) xError->clear();
    if (!QFileInfo::exists(xFile)) return QString();
    QFile file(xFile);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        if (file.error() == QFileDevice::NoError) return decodeCp1252(bytes);
    }
    if (xError) *xError = fileError(xFile, file.errorString());
    return QString();
}

TextWriteResult WriteTextFile(const QString &xFile, const QString &xText) {
    TextWriteResult result;
    const QFileInfo info(xFile);
    // A link to a directory would make the file unwritable for good; the
    // link itself goes, never the directory it points to.
    if (info.isSymLink() && info.isDir() && !QFile::remove(xFile)) {
        result.error = fileError(xFile, QStringLiteral("cannot remove the link to a directory"));
        return result;
    }

    if (xText.isEmpty()) {
        QFile file(xFile);
        if ((file.exists() || QFileInfo(xFile).isSymLink()) && !file.remove()) {
            result.error = fileError(xFile, file.errorString());
            return result;
        }
        result.ok = true;
        return result;
    }

    Cp1252Encoded encoded = encodeCp1252(xText);
    result.replaced = std::move(encoded.replaced);
    QSaveFile file(xFile);
    if (!file.open(QIODevice::WriteOnly)) {
        result.error = fileError(xFile, file.errorString());
        return result;
    }
    if (file.write(encoded.bytes) != encoded.bytes.size()) {
        result.error = fileError(xFile, file.errorString());
        file.cancelWriting();
        return result;
    }
    if (!file.commit()) {
        result.error = fileError(xFile, file.errorString());
        return result;
    }
    result.ok = true;
    return result;
}
