// Snapshots of the main window; see snapshots.h.
#include "app/snapshots.h"

#include "widgets/app_context.h"
#include "app/data_window.h"
#include "app/main_window.h"
#include "common/file_utils.h"
#include "common/installation.h"
#include "common/text_utils.h"
#include "common/user_dialogs.h"
#include "player/player.h"
#include "study/study_session.h"
#include "study/work_elements.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMouseEvent>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include <algorithm>

// The two menu actions and the photo button are enabled here. The button gets no clicked
// connection; its presses are handled in eventFilter instead.
Snapshots::Snapshots(TZIZIVUDIZF &xWindow) : QObject(&xWindow), m_w(xWindow) {
    QAction *save = m_w.menus().FotoSpeichern1;
    save->setEnabled(true);
    connect(save, &QAction::triggered, this, [this] { FotoSpeichernClick(); });
    QAction *show = m_w.menus().FotoAnzeigen1;
    show->setEnabled(true);
    connect(show, &QAction::triggered, this, &Snapshots::FotoAnzeigenClick);
    QToolButton *button = m_w.fotoButton();
    button->setEnabled(true);
    button->installEventFilter(this);
}

// The right button shows, any other saves (tbFotoxMouseDown); the second
// press of a double click is a press too.
bool Snapshots::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick)
        return QObject::eventFilter(watched, event);
    const auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() == Qt::RightButton)
        FotoAnzeigenClick();
    else
        FotoSpeichernClick();
    // Returning true consumes the press, so the button does not also treat it as an ordinary
    // click.
    return true;
}

QString Snapshots::pictureBase(const QString &xStudy, const QString &xVideo) {
    const QString named = xStudy.isEmpty() ? xVideo : xStudy;
    const QString dir = xVideo.isEmpty() ? QFileInfo(xStudy).path() : QFileInfo(xVideo).path();
    return AddBackslash(dir) + QFileInfo(named).completeBaseName();
}

// The suffix is cut to its last four characters: row 3 gives "__3", row 12 gives "__12", and row
// 12345 gives "2345". Row 0 or below gives no suffix.
QString Snapshots::elementSuffix(int xRow) {
    if (xRow < 1) return QString();
    return (QLatin1String("__") + QString::number(xRow)).right(4);
}

// The lengths start from these lowest numbers: 1 digit from 0, 2 digits from 10, 3 digits from
// 100. A number with more digits than the current length, or a name that already exists, moves on
// to the next length.
QString Snapshots::freeName(const QString &xBase, const QString &xSuffix) {
    // One "?" more each time the numbers of a length are used up; a name
    // that exists all the same (stored by hand) is never taken.
    for (int digits = 1, lowest = 0;; ++digits, lowest = lowest * 10 + (lowest ? 0 : 10)) {
        int number = -1;
        NextFileName(xBase + xSuffix + u'_' + QString(digits, u'?') + QLatin1String(".jpg"),
                     number);
        number = std::max(number, lowest);
        const QString name =
            xBase + xSuffix + u'_' + QString::number(number) + QLatin1String(".jpg");
        if (QString::number(number).size() <= digits && !QFileInfo::exists(name)) return name;
    }
}

QString Snapshots::convertPicture(const QString &xSource, QString xTarget, int xFormat) {
    // Format 1 is BMP, 2 is PNG and 3 is JPEG; any other number returns an empty name. The source
    // format is chosen by the source's extension, and any extension other than jpg, jpeg or png is
    // read as BMP.
    static const char *const kFormats[] = {"BMP", "PNG", "JPEG"};
    static const char *const kExtensions[] = {".bmp", ".png", ".jpg"};
    if (xFormat < 1 || xFormat > 3) return QString();
    const QString ext = QFileInfo(xSource).suffix().toLower();
    const char *sourceFormat = (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg"))
                                   ? "JPEG"
                               : ext == QLatin1String("png") ? "PNG"
                                                             : "BMP";
    QImage picture;
    if (!picture.load(xSource, sourceFormat)) return QString();
    // An extension is added only when the target has none, so a name that already ends in ".jpg"
    // is kept as given.
    if (QFileInfo(xTarget).suffix().isEmpty()) xTarget += QLatin1String(kExtensions[xFormat - 1]);
    return picture.save(xTarget, kFormats[xFormat - 1]) ? xTarget : QString();
}

// With no data window, or with its result page open, the row is 0 and the picture name gets no
// element suffix. A grid with no current row also gives 0.
int Snapshots::elementRow() const {
    TZemkvidF *data = m_w.dataWindow();
    if (!data || data->pageControl1()->currentIndex() == TZemkvidF::PageErgebnis) return 0;
    return std::max(0, m_w.session().StringGridAA.currentRow());
}

QString Snapshots::base() const {
    return pictureBase(m_w.session().studyPath(), m_w.videoPath());
}

QString Snapshots::FotoSpeichernClick() {
    UserDialogs &dialogs = m_w.context().dialogs();
    Translator &tx = m_w.context().translator();
    if (m_w.videoPath().isEmpty()) {
        dialogs.message(tx.translate(QStringLiteral("Kein Foto: es ist kein Video geöffnet.")));
        return QString();
    }
    const int row = elementRow();
    const QString jpg = freeName(base(), elementSuffix(row));
    // The player's picture goes to a directory of our own: a file beside
    // the video may be the user's and is neither overwritten nor removed.
    const QTemporaryDir scratch(QDir::tempPath() + QLatin1String("/zizivudiz-foto-XXXXXX"));
    // The temporary directory and its snapshot.png are removed when scratch goes out of scope,
    // which is after the JPEG has been written into the video's directory.
    const QString png = scratch.filePath(QStringLiteral("snapshot.png"));
    if (!scratch.isValid() || !m_w.player()->Snapshot(png)) {
        dialogs.message(
            tx.translate(QStringLiteral("Das Foto konnte nicht aufgenommen werden:\n")) + jpg);
        return QString();
    }
    const QString written = convertPicture(png, jpg, 3);
    if (written.isEmpty()) {
        dialogs.message(
            tx.translate(QStringLiteral("Das Foto konnte nicht gespeichert werden:\n")) + jpg);
        return QString();
    }
    if (m_w.dataWindow()) {
        // Recorded as pictures are stored: without the picture extension,
        // and without the directory when it is the picture directory.
        QString stored = FileNameNoExt(written);
        const QString bildDir = m_w.context().installation().BildDir;
        if (AddBackslash(QFileInfo(written).path()).compare(bildDir, Qt::CaseInsensitive) == 0)
            stored = QFileInfo(stored).fileName();
        // The entry goes into BILD for the element row chosen above.
        m_w.workElements().WriteDok(QStringLiteral("BILD"), stored, row);
    }
    dialogs.status(written);
    return written;
}

// Lists the base's JPEG files in its directory, sorted by name without regard to case. m_list is
// replaced even when empty, so stepPicture then keeps the shown picture without stepping.
void Snapshots::FotoAnzeigenClick() {
    const QString pictureBase = base();
    const QFileInfo info(pictureBase);
    QStringList list;
    const QStringList names = QDir(info.path())
                                  .entryList({info.fileName() + QLatin1String("*.jpg")},
                                             QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString &name : names)
        list << AddBackslash(info.path()) + name;
    m_list = list;
    if (list.isEmpty()) return;
    QStringList shown = names;
    shown.replaceInStrings(QStringLiteral(";"), QStringLiteral(","));
    const int chosen = m_w.context().dialogs().chooseFromList(shown.join(u';'), -1);
    if (chosen < 0 || chosen >= list.size()) return;
    // The chosen index is kept as the start for stepPicture.
    m_index = chosen;
    m_w.OpenBild(list.at(chosen));
}

// Returns false only when no picture is shown. The step is clamped to the list, so at either end
// the picture stays, and a picture is reopened only when its path differs from the one shown.
bool Snapshots::stepPicture(int xStep) {
    if (!m_w.pictureShown()) return false;
    if (m_list.isEmpty()) return true;
    m_index = std::clamp(m_index + xStep, 0, int(m_list.size()) - 1);
    if (m_list.at(m_index) != m_w.picturePath()) m_w.OpenBild(m_list.at(m_index));
    return true;
}
