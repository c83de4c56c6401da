// Test-side writer of ZIP archives with WinZip AES entries, so that tests can
// build the encrypted document form and every way it can go wrong: AE-1 and
// AE-2, deflated or stored, odd header flags, damaged data, lying sizes.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

struct ZipEntry {
    enum class Encryption { None, AE1, AE2 };

    QByteArray name = "zip.tmp";
    QByteArray content;
    // AE-1 stores the CRC of the content, AE-2 stores 0 and relies on the
    // authentication code alone.
    Encryption encryption = Encryption::AE2;
    // Raw deflate at the fastest level, else stored.
    bool deflate = true;
    quint16 versionNeeded = 0x14;
    // General purpose flags as written; bit 3 (0x0008) also moves CRC and
    // sizes into a data descriptor behind the data, as streaming writers do.
    quint16 flags = 0x0001;
    // The uncompressed size written into the headers; -1: the true size.
    qint64 claimedSize = -1;
    // Flip one byte of the encrypted data after the authentication code has
    // been computed, as damage in transit would.
    bool damageCiphertext = false;
    // 16 bytes of salt; empty: a fixed salt, so that archives are reproducible.
    QByteArray salt;
};

// A complete archive: local headers and data, central directory, end record.
QByteArray buildZipArchive(const QList<ZipEntry> &entries, const QByteArray &password);

// Writes buildZipArchive(...) to path; false when the file cannot be written.
bool writeZipArchive(const QString &path, const QList<ZipEntry> &entries,
                     const QByteArray &password);

// The raw deflate stream (no zlib header or trailer) of data at level 1.
QByteArray rawDeflate(const QByteArray &data);
