// Registry values of the suite and the program, kept as INI files: one file
// per key in the user's config directory ($XDG_CONFIG_HOME/zizivudiz/), named
// after the key path ("\SOFTWARE\duraz32" -> "SOFTWARE_duraz32.ini"). Both
// hives share that directory; value names are matched ignoring case.
#pragma once

#include <QString>
#include <QtGlobal>

// The hives callers name; 0 means the current user's hive.
inline constexpr quint32 kHKeyCurrentUser = 0x80000001u;
inline constexpr quint32 kHKeyLocalMachine = 0x80000002u;

// The value xName of key xKey; a binary value as upper-case hex pairs; the
// empty text when the key or the value is missing. The key is not created.
QString RegReadText(const QString &xKey, const QString &xName, quint32 xRoot = 0);
// Writes a text value, creating the key when missing; false when the key's
// file cannot be written.
bool RegWriteText(const QString &xKey, const QString &xName, const QString &xWert,
                  quint32 xRoot = 0);

// The directory holding the key files, ending in "/". Defaults to the generic
// config location + "/zizivudiz/"; tests point it elsewhere with
// setRegistryDirectory (an empty text restores the default).
QString registryDirectory();
void setRegistryDirectory(const QString &dir);
// The INI file that holds xKey.
QString registryFile(const QString &xKey);
