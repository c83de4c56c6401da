// WinZip AES as specified by WinZip: PBKDF2-HMAC-SHA1 (1000 rounds) derives
// the AES key, the HMAC key and a 2-byte password verifier from password and
// salt; the data is encrypted with AES in CTR mode with a little-endian
// counter starting at 1; the first 10 bytes of HMAC-SHA1 over the encrypted
// data close the entry. Extra field 0x9901 carries the real method.
#include "zip_writer.h"

#include <QFile>
#include <QtEndian>

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <array>
#include <memory>

namespace {

// PBKDF2 yields 2 * 32 + 2 = 66 bytes: AES key at 0, HMAC key at 32, verifier at 64.
constexpr int kKeySize = 32; // AES-256
constexpr int kSaltSize = 16;
constexpr int kVerifierSize = 2;
// Only the first 10 of the 20 HMAC-SHA1 bytes are stored.
constexpr int kAuthSize = 10;
constexpr quint16 kMethodStored = 0;
constexpr quint16 kMethodDeflate = 8;
constexpr quint16 kMethodAes = 99;
// With this general-purpose bit, the local header carries zero CRC and sizes and a descriptor
// after the data gives them.
constexpr quint16 kFlagDataDescriptor = 0x0008;
// A fixed timestamp makes equal entries build byte-identical archives.
constexpr quint16 kDosTime = (10 << 11) | (30 << 5);               // 10:30:00
constexpr quint16 kDosDate = ((2024 - 1980) << 9) | (3 << 5) | 14; // 2024-03-14

// ZIP fields are little-endian on every host; qToLittleEndian swaps only on big-endian machines.
void put16(QByteArray &out, quint16 v) {
    const quint16 le = qToLittleEndian(v);
    out.append(reinterpret_cast<const char *>(&le), 2);
}

void put32(QByteArray &out, quint32 v) {
    const quint32 le = qToLittleEndian(v);
    out.append(reinterpret_cast<const char *>(&le), 4);
}

// The ZIP CRC-32: reflected polynomial, register started and finally XORed with all ones; empty
// data gives 0xFFFFFFFF ^ 0xFFFFFFFF = 0.
quint32 crc32(const QByteArray &data) {
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    quint32 crc = 0xFFFFFFFFu;
    for (const char ch : data)
        crc = table[(crc ^ quint8(ch)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// Frees the cipher context on every return from aesCtr.
struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX *ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

// AES-256-CTR the WinZip way: block i (from 1) is XORed with AES(key, i as a
// 16-byte little-endian number).
QByteArray aesCtr(const QByteArray &key, const QByteArray &data) {
    std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree> ctx(EVP_CIPHER_CTX_new());
    // ECB on single blocks gives raw AES of each counter block; the counter is built by hand
    // because OpenSSL's CTR mode increments big-endian.
    EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_ecb(), nullptr,
                       reinterpret_cast<const unsigned char *>(key.constData()), nullptr);
    // Without padding each 16-byte update returns exactly 16 bytes; the 32-byte buffer only leaves
    // room.
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
    QByteArray out = data;
    quint64 counter = 1;
    for (qsizetype pos = 0; pos < out.size(); pos += 16, ++counter) {
        std::array<unsigned char, 16> block{};
        // The counter fills the low 8 bytes and the upper 8 stay zero: bytes 0-15 use block 1,
        // bytes 16-31 block 2.
        qToLittleEndian(counter, block.data());
        std::array<unsigned char, 32> stream{};
        int len = 0;
        EVP_EncryptUpdate(ctx.get(), stream.data(), &len, block.data(), int(block.size()));
        // A short last block uses only the key stream it needs: 20 bytes take all of block 1 and 4
        // bytes of block 2, so output length equals input length.
        for (qsizetype i = 0; i < 16 && pos + i < out.size(); ++i)
            out[pos + i] = char(quint8(out[pos + i]) ^ stream[size_t(i)]);
    }
    return out;
}

struct Payload {
    QByteArray data;  // what follows the local header
    quint16 method;   // the method in the headers
    QByteArray extra; // the extra field
    quint32 crc;      // as stored
};

Payload makePayload(const ZipEntry &entry, const QByteArray &password) {
    const quint16 realMethod = entry.deflate ? kMethodDeflate : kMethodStored;
    // The CRC is taken over the unpacked content, while the stored data is the packed form.
    const QByteArray packed = entry.deflate ? rawDeflate(entry.content) : entry.content;
    if (entry.encryption == ZipEntry::Encryption::None)
        return {packed, realMethod, QByteArray(), crc32(entry.content)};

    const bool ae1 = entry.encryption == ZipEntry::Encryption::AE1;
    QByteArray salt = entry.salt;
    // Without a given salt a fixed 16-byte one, built from the index, keeps the output
    // reproducible.
    if (salt.isEmpty()) {
        for (int i = 0; i < kSaltSize; ++i)
            salt.append(char(0x5A ^ (i * 37)));
    }
    QByteArray derived(2 * kKeySize + kVerifierSize, '\0');
    PKCS5_PBKDF2_HMAC_SHA1(password.constData(), int(password.size()),
                           reinterpret_cast<const unsigned char *>(salt.constData()),
                           int(salt.size()), 1000, int(derived.size()),
                           reinterpret_cast<unsigned char *>(derived.data()));
    QByteArray cipher = aesCtr(derived.left(kKeySize), packed);
    std::array<unsigned char, EVP_MAX_MD_SIZE> mac{};
    unsigned int macSize = 0;
    // The HMAC covers the ciphertext before damageCiphertext flips a bit, so a reader checking the
    // authentication code sees a mismatch.
    HMAC(EVP_sha1(), derived.constData() + kKeySize, kKeySize,
         reinterpret_cast<const unsigned char *>(cipher.constData()), size_t(cipher.size()),
         mac.data(), &macSize);
    // Flips the lowest bit of the middle byte, e.g. byte 50 of 100; empty ciphertext stays as it
    // is.
    if (entry.damageCiphertext && !cipher.isEmpty())
        cipher[cipher.size() / 2] = char(cipher[cipher.size() / 2] ^ 0x01);

    Payload p;
    // Layout: salt, verifier, ciphertext, auth code; 100 packed bytes with the default salt give
    // 16 + 2 + 100 + 10 = 128 bytes.
    p.data = salt + derived.mid(2 * kKeySize, kVerifierSize) + cipher +
             QByteArray(reinterpret_cast<const char *>(mac.data()), kAuthSize);
    p.method = kMethodAes;
    put16(p.extra, 0x9901);
    // Data size 7: version 2, vendor 2, strength 1, method 2 bytes.
    put16(p.extra, 7);
    put16(p.extra, ae1 ? 1 : 2);
    p.extra.append("AE");
    p.extra.append(char(3)); // AES-256
    put16(p.extra, realMethod);
    // AE-2 stores CRC 0 and relies on the authentication code; AE-1 keeps the real CRC.
    p.crc = ae1 ? crc32(entry.content) : 0;
    return p;
}

} // namespace

QByteArray rawDeflate(const QByteArray &data) {
    if (data.isEmpty()) return QByteArray("\x03\x00", 2); // one empty final fixed-Huffman block
    // qCompress: 4-byte length, 2-byte zlib header, deflate data, 4-byte Adler-32.
    const QByteArray zlib = qCompress(data, 1);
    // Level 1 is the fastest; e.g. a 30-byte qCompress result leaves 20 deflate bytes from offset
    // 6.
    return zlib.mid(6, zlib.size() - 10);
}

QByteArray buildZipArchive(const QList<ZipEntry> &entries, const QByteArray &password) {
    QByteArray archive;
    QByteArray central;
    for (const ZipEntry &entry : entries) {
        const Payload p = makePayload(entry, password);
        // Offsets and sizes go into 32-bit fields; no ZIP64 records are written.
        const quint32 offset = quint32(archive.size());
        const quint32 packedSize = quint32(p.data.size());
        // A claimedSize of zero or more replaces the unpacked size in every header, while the
        // content is stored as it is.
        const quint32 size =
            quint32(entry.claimedSize >= 0 ? entry.claimedSize : entry.content.size());
        const bool descriptor = entry.flags & kFlagDataDescriptor;

        put32(archive, 0x04034b50);
        put16(archive, entry.versionNeeded);
        put16(archive, entry.flags);
        put16(archive, p.method);
        put16(archive, kDosTime);
        put16(archive, kDosDate);
        // With a descriptor the local header carries zeros, whereas the central directory below
        // always carries the real CRC and sizes.
        put32(archive, descriptor ? 0 : p.crc);
        put32(archive, descriptor ? 0 : packedSize);
        put32(archive, descriptor ? 0 : size);
        put16(archive, quint16(entry.name.size()));
        put16(archive, quint16(p.extra.size()));
        archive += entry.name + p.extra + p.data;
        if (descriptor) {
            put32(archive, 0x08074b50);
            put32(archive, p.crc);
            put32(archive, packedSize);
            put32(archive, size);
        }

        put32(central, 0x02014b50);
        put16(central, 0x0033); // made by: MS-DOS, version 5.1
        put16(central, entry.versionNeeded);
        put16(central, entry.flags);
        put16(central, p.method);
        put16(central, kDosTime);
        put16(central, kDosDate);
        put32(central, p.crc);
        put32(central, packedSize);
        put32(central, size);
        put16(central, quint16(entry.name.size()));
        put16(central, quint16(p.extra.size()));
        put16(central, 0);    // comment length
        put16(central, 0);    // disk number
        put16(central, 0);    // internal attributes
        put32(central, 0x20); // external attributes: archive
        put32(central, offset);
        central += entry.name + p.extra;
    }
    // The central directory follows the last entry's data directly.
    const quint32 centralOffset = quint32(archive.size());
    archive += central;
    // End record: disk numbers 0, entries on this disk and in total, central size and offset, then
    // a comment length of 0.
    put32(archive, 0x06054b50);
    put16(archive, 0);
    put16(archive, 0);
    put16(archive, quint16(entries.size()));
    put16(archive, quint16(entries.size()));
    put32(archive, quint32(central.size()));
    put32(archive, centralOffset);
    put16(archive, 0);
    return archive;
}

bool writeZipArchive(const QString &path, const QList<ZipEntry> &entries,
                     const QByteArray &password) {
    QFile file(path);
    const QByteArray bytes = buildZipArchive(entries, password);
    // QFile's WriteOnly truncates an old file; the flush makes the bytes reach the file before
    // success is reported.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}
