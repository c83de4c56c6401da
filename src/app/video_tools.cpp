/*
 * Implements the main window's four video commands and the time-stamp dialog they use.
 * VideoZeitstempel() shows TZEMKVITF on the open video's file times, writes the chosen time as the
 * file's last-write time and resets the clock from the file's new time. Videokonvertieren()
 * records a conversion start time in the video directory, asks the user, then runs ffmpeg through
 * convertVideo() into a ".part" file under a progress dialog and renames it on success.
 * VideoAufnahmezeitsetzen() carries times over for the directory's video files, and
 * Videobearbeiten() starts the configured editor detached on the open video;
 * updateVideoEditorAction() enables that command only when an editor program is found.
 */
#include "app/video_tools.h"

#include "widgets/app_context.h"
#include "app/main_window.h"
#include "common/installation.h"
#include "common/program_parameters.h"
#include "common/user_dialogs.h"

#include <QAction>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>

namespace {

// The ids of rgDatum's three radio buttons, in the order they are added.
enum DateKind { KindDatum = 0, KindCreated = 1, KindModified = 2 };

// With a video open, its folder with a trailing slash, e.g. "/v/a.mp4" gives "/v/"; without one,
// the installation's BildDir.
QString videoDirectory(TZIZIVUDIZF &xMain) {
    const QString video = xMain.videoPath();
    if (!video.isEmpty()) return QFileInfo(video).absolutePath() + u'/';
    return xMain.context().installation().BildDir;
}

QSpinBox *timeSpin(QWidget *xParent, const char *xName, int xMax) {
    auto *s = new QSpinBox(xParent);
    s->setObjectName(QLatin1String(xName));
    // Hours run 0 to 23, minutes and seconds 0 to 59, as the callers pass them.
    s->setRange(0, xMax);
    return s;
}

} // namespace

// ---- TZEMKVITF ------------------------------------------------------------------------------

TZEMKVITF::TZEMKVITF(const QDateTime &xClock, const VideoFileTimes &xTimes, QWidget *parent)
    : QDialog(parent), m_clock(xClock), m_times(xTimes) {
    setObjectName(QStringLiteral("ZEMKVITF"));
    setWindowTitle(QStringLiteral("Video Zeitstempel"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    MonthCalendar1 = new QCalendarWidget(this);
    MonthCalendar1->setObjectName(QStringLiteral("MonthCalendar1"));
    MonthCalendar1->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
    layout->addWidget(MonthCalendar1);

    auto *spins = new QHBoxLayout;
    SE_Hours = timeSpin(this, "SE_Hours", 23);
    SE_Minutes = timeSpin(this, "SE_Minutes", 59);
    SE_Seconds = timeSpin(this, "SE_Seconds", 59);
    // Each spin box sits under its caption in a column of its own.
    for (const auto &[caption, spin] : {std::pair{"Hours", SE_Hours}, std::pair{"Min", SE_Minutes},
                                        std::pair{"Sec", SE_Seconds}}) {
        auto *column = new QVBoxLayout;
        column->addWidget(new QLabel(QLatin1String(caption), this));
        column->addWidget(spin);
        spins->addLayout(column);
    }
    layout->addLayout(spins);

    // Each item shows the file time it names, in local time; a file system
    // without creation times says so.
    auto *group = new QGroupBox(QStringLiteral("Datumsart"), this);
    group->setObjectName(QStringLiteral("rgDatum"));
    auto *gl = new QVBoxLayout(group);
    rgDatum = new QButtonGroup(this);
    const char *items[] = {"Datum", "Erstellungsdatum", "Änderungsdatum"};
    for (int i = 0; i < 3; ++i) {
        auto *r = new QRadioButton(QString::fromUtf8(items[i]), group);
        r->setObjectName(QStringLiteral("rgDatum%1").arg(i));
        rgDatum->addButton(r, i);
        gl->addWidget(r);
    }
    m_note = new QLabel(group);
    m_note->setObjectName(QStringLiteral("lbNoCreation"));
    m_note->setWordWrap(true);
    gl->addWidget(m_note);
    // Where the file has no creation time, that choice is disabled and the note explains why;
    // otherwise the note is hidden.
    if (!m_times.created) {
        rgDatum->button(KindCreated)->setEnabled(false);
        m_note->setText(QStringLiteral("Das Dateisystem hat keine Erstellungszeit gespeichert."));
    } else {
        m_note->hide();
    }
    layout->addWidget(group);
    // Preselecting the button does not call ReadTime() (idClicked comes only from clicks); the
    // fields show m_clock, which VideoZeitstempel takes from the file's modified time when there
    // is one.
    rgDatum->button(KindModified)->setChecked(true);
    connect(rgDatum, &QButtonGroup::idClicked, this, [this] { ReadTime(); });

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btOK"));
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("btCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // The dialog opens on the time the clock was derived from.
    showTime(m_clock);
    // Centred on the primary screen; without a screen the dialog stays where Qt puts it.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TZEMKVITF::showTime(const QDateTime &xTime) {
    // An invalid time leaves the fields as they are.
    if (!xTime.isValid()) return;
    // The fields show local time, whatever time zone the given value carries.
    const QDateTime t = xTime.toLocalTime();
    MonthCalendar1->setSelectedDate(t.date());
    SE_Hours->setValue(t.time().hour());
    SE_Minutes->setValue(t.time().minute());
    SE_Seconds->setValue(t.time().second());
}

void TZEMKVITF::ReadTime() {
    switch (rgDatum->checkedId()) {
    case KindDatum:
        showTime(m_clock);
        break;
    case KindCreated:
        // A file time that is missing leaves the fields unchanged; only the clock choice always
        // resets them.
        if (m_times.created) showTime(*m_times.created);
        break;
    case KindModified:
        if (m_times.modified) showTime(*m_times.modified);
        break;
    default:
        break;
    }
}

QDateTime TZEMKVITF::chosenTime() const {
    // The result combines the calendar's selected date with the three spin values through
    // stampOfDay().
    return stampOfDay(MonthCalendar1->selectedDate(), SE_Hours->value(), SE_Minutes->value(),
                      SE_Seconds->value());
}

// ---- The commands ---------------------------------------------------------------------------

void VideoZeitstempel(TZIZIVUDIZF &xMain) {
    const QString video = xMain.videoPath();
    const VideoFileTimes times = readVideoFileTimes(video);
    // The dialog opens on the file's modified time, or on the current time when the file has none.
    TZEMKVITF dialog(times.modified.value_or(QDateTime::currentDateTime()), times, &xMain);
    // With no video open the dialog still opens, but OK writes nothing.
    if (dialog.exec() != QDialog::Accepted || video.isEmpty()) return;
    // The write's error is held back until the clock has been updated.
    const QString error = setLastWriteTime(video, dialog.chosenTime());
    // The clock follows the file's time as it now stands, changed or not.
    const VideoFileTimes now = readVideoFileTimes(video);
    if (now.modified)
        xMain.context().units().setClockFromVideo(*now.modified, xMain.mediaLength(), true);
    xMain.SetpnUhr();
    // The error is shown last, after the clock and its panel are up to date.
    if (!error.isEmpty()) xMain.context().dialogs().error(error);
}

QString convertVideo(const QString &xVideo, const QString &xOutput, qint64 xLengthMs,
                     QWidget *xParent) {
    // ffmpeg writes to the output name plus ".part"; only a successful run is renamed, so a failed
    // or cancelled run never leaves a half-written file under the output name.
    const QString part = xOutput + QStringLiteral(".part");
    QProcess ffmpeg;
    // Standard output is read for progress, standard error kept apart for the error text.
    ffmpeg.setProcessChannelMode(QProcess::SeparateChannels);
    QProgressDialog progress(QStringLiteral("Video wird konvertiert: ") +
                                 QFileInfo(xVideo).fileName(),
                             QStringLiteral("Abbrechen"), 0, 1000, xParent);
    progress.setObjectName(QStringLiteral("ConvertProgress"));
    progress.setWindowTitle(QStringLiteral("Videos konvertieren"));
    progress.setWindowModality(Qt::WindowModal);
    // Shown at once; with auto-close and auto-reset off, reaching the maximum neither closes the
    // dialog nor clears wasCanceled().
    progress.setMinimumDuration(0);
    progress.setAutoClose(false);
    progress.setAutoReset(false);

    QEventLoop loop;
    QObject::connect(&ffmpeg, &QProcess::readyReadStandardOutput, &progress, [&] {
        while (ffmpeg.canReadLine()) {
            const qint64 ms = conversionProgressMs(ffmpeg.readLine());
            if (ms >= 0 && xLengthMs > 0)
                progress.setValue(int(std::clamp<qint64>(ms * 1000 / xLengthMs, 0, 999)));
        }
    });
    // The local event loop ends either when ffmpeg finishes or when the user cancels.
    QObject::connect(&ffmpeg, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&progress, &QProgressDialog::canceled, &loop, &QEventLoop::quit);

    // The arguments go to ffmpeg as they are: no shell sees the file names.
    ffmpeg.start(QStringLiteral("ffmpeg"), conversionArguments(xVideo, part));
    // If ffmpeg does not start within 30 s the loop is skipped and the error below comes from
    // FailedToStart.
    if (ffmpeg.waitForStarted(30000)) {
        progress.show();
        loop.exec();
    }

    QString error;
    // Cancellation is checked first, so a run killed by the user reports "cancelled" and not
    // ffmpeg's exit code.
    if (progress.wasCanceled()) {
        ffmpeg.kill();
        ffmpeg.waitForFinished(5000);
        error = QStringLiteral("cancelled");
    } else if (ffmpeg.error() == QProcess::FailedToStart) {
        error = QStringLiteral("ffmpeg: ") + ffmpeg.errorString();
    } else if (ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0) {
        const QStringList lines =
            QString::fromLocal8Bit(ffmpeg.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
        error = QStringLiteral("ffmpeg: ") +
                lines.mid(std::max<qsizetype>(0, lines.size() - 3)).join(u'\n');
    } else {
        // An existing output is removed first because QFile::rename does not overwrite an existing
        // file.
        QFile::remove(xOutput);
        if (!QFile::rename(part, xOutput)) error = xOutput + QStringLiteral(": not written");
    }
    // On any error the partial file is deleted.
    if (!error.isEmpty()) QFile::remove(part);
    progress.close();
    return error;
}

void Videokonvertieren(TZIZIVUDIZF &xMain) {
    UserDialogs &dialogs = xMain.context().dialogs();
    const QString dir = videoDirectory(xMain);
    // The start time first: everything written after it counts as converted.
    const QString error = writeConversionTimeFile(dir, QDateTime::currentDateTime());
    // If the start time cannot be written, the command stops before checking for a video or asking
    // anything.
    if (!error.isEmpty()) {
        dialogs.error(error);
        return;
    }
    // The open video is the one converted: the user sees which, and where
    // the copy goes, before it starts, and is told the outcome.
    const QString video = xMain.videoPath();
    if (video.isEmpty()) {
        dialogs.message(dialogs.tr(QStringLiteral("Es ist kein Video geöffnet: nichts zu "
                                                  "konvertieren.")));
        return;
    }
    // The output name is derived from the open video's name by convertedVideoName().
    const QString output = convertedVideoName(video);
    const QString done =
        QFileInfo(video).fileName() + QStringLiteral(" -> ") + QFileInfo(output).fileName();
    if (dialogs.question(dialogs.tr(QStringLiteral("Das geöffnete Video wird mit gleichmäßiger "
                                                   "Bildfolge kopiert:")) +
                         u'\n' + QDir::toNativeSeparators(video) + QStringLiteral("\n-> ") +
                         QDir::toNativeSeparators(output)) != UserDialogs::Answer::Yes)
        return;
    const QString result = convertVideo(video, output, xMain.mediaLength(), &xMain);
    // "cancelled" is the exact text convertVideo() returns on cancellation: the user cancelled, so
    // nothing is reported.
    if (result == QLatin1String("cancelled")) return;
    if (!result.isEmpty()) {
        dialogs.error(result);
        return;
    }
    // Success is shown both in the status line and in a message naming source and output file.
    dialogs.status(done);
    dialogs.message(dialogs.tr(QStringLiteral("Video konvertiert:")) + u'\n' + done);
}

void VideoAufnahmezeitsetzen(TZIZIVUDIZF &xMain) {
    QStringList errors;
    // Errors are collected during the whole run and shown after the list of carried times.
    const QList<CarriedTime> carried = carryTimesOver(
        videoDirectory(xMain), videoExtensions(xMain.context().data().definitionLines()), &errors);
    UserDialogs &dialogs = xMain.context().dialogs();
    // Both a message and an error may appear, when some files succeeded and others failed.
    if (!carried.isEmpty()) dialogs.message(carriedTimesText(carried));
    if (!errors.isEmpty()) dialogs.error(errors.join(u'\n'));
}

void Videobearbeiten(TZIZIVUDIZF &xMain) {
    const QString editor =
        videoEditorProgram(xMain.context().parameters().value(QStringLiteral("EditVideoEXE")));
    // Without an editor program nothing happens; the menu entry is then normally disabled by
    // updateVideoEditorAction().
    if (editor.isEmpty()) return;
    const QString video = xMain.videoPath();
    // The editor runs on its own, apart from this program; without an open video it starts without
    // arguments.
    QProcess::startDetached(editor, video.isEmpty() ? QStringList() : QStringList{video});
}

void updateVideoEditorAction(QAction *xAction, const QString &xEditVideoExe) {
    if (!xAction) return;
    // The same lookup as in Videobearbeiten(), so the entry is enabled exactly when the command
    // would start an editor.
    const QString editor = videoEditorProgram(xEditVideoExe);
    xAction->setEnabled(!editor.isEmpty());
    // When no editor is found, the hint lists the known editors to install; otherwise it shows the
    // editor program found.
    const QString hint =
        editor.isEmpty()
            ? QStringLiteral("Kein Video-Editor gefunden: in den Einstellungen ein Programm "
                             "nennen oder einen installieren (") +
                  knownVideoEditors().join(QStringLiteral(", ")) + u')'
            : editor;
    xAction->setToolTip(hint);
    // The same hint serves as tooltip and as status-bar text.
    xAction->setStatusTip(hint);
}
