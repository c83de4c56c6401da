// Test-side reading of one entry of a ZIP archive (an .xlsx workbook is one),
// so that tests can look at what the program wrote.
#pragma once

#include <QByteArray>
#include <QString>

// The content of entry xName of the archive xZip; empty when missing.
QByteArray zipEntry(const QString &xZip, const QString &xName);
