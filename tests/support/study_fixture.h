// The set-up the study tests share: a temporary installation that carries the
// shipped definition file, its data module started, the time units taken from
// it, and a real StudySession with scripted dialogs and a main window without
// a video; plus the small file helpers the tests write documents with.
#pragma once

#include "common/installation.h"
#include "common/time_units.h"
#include "common/user_dialogs.h"
#include "study/data_module.h"
#include "study/main_window_link.h"
#include "study/study_session.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class DefinitionStore;
class StringGrid;

// The whole file; empty when it cannot be read.
QByteArray readBytes(const QString &xFile);
// Writes a file, making its directory; false when it was not written whole.
bool writeBytes(const QString &xFile, const QByteArray &xBytes);
// Writes a text in Windows-1252, as study documents and catalogs are stored;
// a file that cannot be written fails the running test.
void writeCp1252File(const QString &xFile, const QString &xText);

// An installation in xExe (ending in "/") as the tests run it: user "anna",
// no environment, the temporary directory below xExe, data and definition
// file in xExe, the parameters in xExe + "par/".
Installation testInstallation(const QString &xExe);

// Scripted dialogs that also record what the choice menus offered and which
// entry they ticked.
class RecordingDialogs : public ScriptedDialogs {
public:
    QStringList offered;
    QList<int> ticked;
    int chooseFromList(const QString &captions, int current) override;
};

// A main window without a video whose play and pause state the test sets.
class PlayerWindow : public NoVideoMainWindow {
public:
    bool playing = false;
    bool paused = false;
    bool IsPlaying() const override { return playing; }
    bool IsPause() const override { return paused; }
};

class StudyFixture {
public:
    StudyFixture();
    StudyFixture(const StudyFixture &) = delete;
    StudyFixture &operator=(const StudyFixture &) = delete;
    virtual ~StudyFixture();

    // Whether the temporary installation and its definition file are there
    // (when not, the running test has been failed already).
    bool isValid() const { return m_valid; }

    QTemporaryDir dir;
    QString exe; // the installation directory, ending in "/"
    std::unique_ptr<Installation> inst;
    std::unique_ptr<DataModule> data;
    TimeUnits units;
    RecordingDialogs dialogs;
    PlayerWindow main;
    std::unique_ptr<StudySession> s;

    DefinitionStore &store() const;
    // Opens study document xFile as the user does.
    void openStudy(const QString &xFile);
    // Writes xText as the document exe + xName and opens it; its path.
    QString loadStudy(const QString &xText, const QString &xName);

    // The grid column of a field, a cell by field name, and the field of
    // every used row of a grid.
    int col(const StringGrid &xGrid, const QString &xField) const;
    QString cell(const StringGrid &xGrid, int xRow, const QString &xField) const;
    QStringList column(const StringGrid &xGrid, const QString &xField) const;

private:
    bool m_valid = false;
};
