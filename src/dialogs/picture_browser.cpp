/*
 * Shows pictures in a window that stays on top and turns clicks on them into values, commands or
 * documents. OpenFile chooses the file: the one given, the remembered one, or the first link of
 * the index. It builds page tabs when the file has a page list and hands the picture to OpenFileH,
 * which loads it together with its card definition. SetJPEGOption then scales the picture and
 * SetFormSize sizes and places the window. Mouse events on the picture label pass through the
 * event filter to MouseDown, MouseMove and MouseUp, which either emit picked, start a drag or emit
 * a request. Settings are kept in the parameter EG_Datei.
 */
#include "dialogs/picture_browser.h"

#include "widgets/hint_window.h"
#include "widgets/widget_dialogs.h"
#include "common/installation.h"
#include "common/messages.h"
#include "common/numbers.h"
#include "common/program_parameters.h"
#include "common/sections.h"
#include "common/text_utils.h"
#include "common/ui_helpers.h"
#include "dialogs/form_position.h"

#include <QComboBox>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

const char *const TZEMKTEGF::kFormName = "ZEMKTEGF";
// Type of the drag data carrying the picked values as UTF-8; the same values also go along as
// plain text.
const char *const TZEMKTEGF::kCardMime = "application/x-zizivudiz-card";

namespace {

// The entries after the four named modes give their percentage by their leading number, which
// SetJPEGOption reads with StrToIntLead, e.g. "125 %" gives 125.
const char *const kZoomChoices[] = {"Form", "1 zu 1", "Breite", "Höhe",  "10 %",  "15 %", "20 %",
                                    "25 %", "30 %",   "40 %",   "50 %",  "60 %",  "70 %", "80 %",
                                    "90 %", "100 %",  "125 %",  "150 %", "175 %", "200 %"};
// The index chosen here is passed to PlaceForm; index 9, "Rechts unten", is the default.
const char *const kPositionChoices[] = {"Form",         "Zentriert",   "Mitte oben",  "Mitte unten",
                                        "Links oben",   "Links mitte", "Links unten", "Rechts oben",
                                        "Rechts mitte", "Rechts unten"};

int roundInt(double v) {
    // nearbyint follows the current rounding mode, which by default rounds halves to even, so 2.5
    // gives 2.
    return int(std::nearbyint(v));
}

QString fileNameOf(const QString &path) {
    // Only "/" counts as a separator: "d/x/a.png" gives "a.png", and a path without a slash is
    // returned whole.
    return path.mid(path.lastIndexOf(u'/') + 1);
}

QString dirOf(const QString &path) {
    // Keeps the trailing slash, so a file name can be appended directly; a path without a slash
    // gives an empty text.
    return path.left(path.lastIndexOf(u'/') + 1);
}

} // namespace

TZEMKTEGF::TZEMKTEGF(const Installation &xInst, ProgramParameters &xPar, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), m_inst(xInst), m_par(xPar) {
    setObjectName(QLatin1String(kFormName));
    setWindowTitle(QStringLiteral("ZEMK-Bilder"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAcceptDrops(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    m_head = new QWidget(this);
    m_head->setObjectName(QStringLiteral("pnKopf"));
    auto *hl = new QHBoxLayout(m_head);
    hl->setContentsMargins(0, 0, 0, 0);
    cbProz = new QComboBox(m_head);
    cbProz->setObjectName(QStringLiteral("cbProz"));
    cbProz->setToolTip(QStringLiteral("Anzeigegröße des Bildes verändern"));
    for (const char *z : kZoomChoices)
        cbProz->addItem(QString::fromUtf8(z));
    cbPos = new QComboBox(m_head);
    cbPos->setObjectName(QStringLiteral("cbPos"));
    cbPos->setToolTip(QStringLiteral("Anzeigeposition des Grafik-Fensters"));
    for (const char *p : kPositionChoices)
        cbPos->addItem(QString::fromUtf8(p));
    cbPos->setCurrentIndex(9);
    edMaxB = new QSpinBox(m_head);
    edMaxB->setObjectName(QStringLiteral("edMaxB"));
    edMaxB->setToolTip(QStringLiteral("Maximale Breite \n0..Bildschirmbreite"));
    // A value of 0 means no limit; SetFormSize then uses the available screen area instead.
    edMaxB->setRange(0, 99999);
    edMaxH = new QSpinBox(m_head);
    edMaxH->setObjectName(QStringLiteral("edMaxH"));
    edMaxH->setToolTip(QStringLiteral("Maximale Höhe\n0..Bildschirmhöhe"));
    edMaxH->setRange(0, 99999);
    tbTree = new QToolButton(m_head);
    tbTree->setObjectName(QStringLiteral("tbTree"));
    tbTree->setText(QStringLiteral("Baum"));
    tbTree->setToolTip(QStringLiteral("Baumstruktur anzeigen"));
    hl->addWidget(cbProz);
    hl->addWidget(cbPos);
    hl->addWidget(edMaxB);
    hl->addWidget(edMaxH);
    hl->addWidget(tbTree);
    hl->addStretch(1);
    layout->addWidget(m_head);

    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("pcPage"));
    m_tabs->setExpanding(false);
    // The tab bar stays hidden until a file with a page list is opened.
    m_tabs->hide();
    layout->addWidget(m_tabs);

    m_area = new QScrollArea(this);
    m_area->setObjectName(QStringLiteral("ScrollBox1"));
    // Created without a parent; setWidget hands it to the scroll area, and the event filter routes
    // its mouse events to MouseDown, MouseMove and MouseUp.
    m_picture = new QLabel;
    m_picture->setObjectName(QStringLiteral("Image1"));
    m_picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_picture->setMouseTracking(false);
    m_picture->installEventFilter(this);
    m_area->setWidget(m_picture);
    // The label keeps the size of the shown picture, and the area scrolls when the picture is
    // larger.
    m_area->setWidgetResizable(false);
    layout->addWidget(m_area, 1);

    connect(m_tabs, &QTabBar::currentChanged, this, &TZEMKTEGF::pageChanged);
    // A new zoom shows the page in hand again at its new size.
    connect(cbProz, &QComboBox::activated, this, [this] { SetJPEGOption(); });
    connect(cbPos, &QComboBox::activated, this, [this] { SetFormSize(); });
    connect(tbTree, &QToolButton::clicked, this, [this] { emit treeRequested(m_indexFile); });

    resize(480, 360);
    RestoreFormPos(this, m_par, QLatin1String(kFormName));
    // The favourites are only read.
    m_favourites = LinesOfText(ReadTextFileBom(m_inst.FavoritenDir + "Favoriten_bmp.txt"));
    // OpenFile passes a copy of this list to FirstLinkFile, so the list stays as it was read.
    CleanLines(m_favourites);
    // Runs after RestoreFormPos, so the zoom and position choices are in place before the first
    // picture is shown on activation.
    readSettings();
}

TZEMKTEGF::~TZEMKTEGF() {
    HideHintText();
}

void TZEMKTEGF::readSettings() {
    // Fields separated by ";": picture file, index file, zoom index, position index, maximum
    // width, maximum height, and head line shown.
    const QString eg = m_par.value(QStringLiteral("EG_Datei"));
    const QString picture = GetFeld(eg, u';', 0);
    if (!picture.isEmpty() && QFileInfo(picture).isFile())
        m_datei = picture;
    else if (QFileInfo(m_inst.BmpDir + "uas@.txt").isFile())
        m_datei = m_inst.BmpDir + "uas@.txt";
    const QString index = GetFeld(eg, u';', 1);
    if (!index.isEmpty() && QFileInfo(index).isFile()) {
        m_indexFile = index;
        m_curDir = dirOf(index);
    } else {
        m_indexFile = m_inst.BmpDir + "index.txt";
        m_curDir = m_inst.BmpDir;
    }
    // Out-of-range indices are clamped to the list, and an empty position field gives the default
    // 9; ";;2" thus selects zoom "Breite" and position "Rechts unten".
    cbProz->setCurrentIndex(std::clamp(StrToIntLead(GetFeld(eg, u';', 2)), 0, cbProz->count() - 1));
    const QString pos = GetFeld(eg, u';', 3);
    cbPos->setCurrentIndex(pos.isEmpty() ? 9
                                         : std::clamp(StrToIntLead(pos), 0, cbPos->count() - 1));
    edMaxB->setValue(StrToIntLead(GetFeld(eg, u';', 4)));
    edMaxH->setValue(StrToIntLead(GetFeld(eg, u';', 5)));
    // Only an exact "0" hides the head line; an empty or missing field leaves it shown.
    if (GetFeld(eg, u';', 6) == QLatin1String("0")) m_head->hide();
}

void TZEMKTEGF::writeSettings() {
    QString index = m_indexFile;
    // The default index is stored as empty (compared case-insensitively), so readSettings falls
    // back to it again.
    if (index.toLower() == (m_inst.BmpDir + "index.txt").toLower()) index.clear();
    const QStringList fields = {m_datei,
                                index,
                                QString::number(cbProz->currentIndex()),
                                QString::number(cbPos->currentIndex()),
                                QStringLiteral("0"),
                                QStringLiteral("0"),
                                m_head->isVisible() ? QStringLiteral("1") : QStringLiteral("0"),
                                QString::number(width()),
                                QString::number(height())};
    m_par.setValue(QStringLiteral("EG_Datei"), fields.join(u';'));
}

QString TZEMKTEGF::pageDir() const {
    // The pages of a page list lie beside the list.
    return m_pageListFile.isEmpty() ? m_curDir : dirOf(m_pageListFile);
}

void TZEMKTEGF::OpenFile(const QString &Filename) {
    // An empty argument reopens the remembered file m_datei.
    QString name = Filename.isEmpty() ? m_datei : Filename;
    const QString part = fileNameOf(name);
    if (!m_pageNames.isEmpty()) {
        const qsizetype page = m_pageNames.indexOf(part);
        // A given file that is one of the current pages only switches tabs; currentChanged then
        // loads it through pageChanged.
        if (page >= 0 && !Filename.isEmpty()) {
            if (page != m_tabs->currentIndex()) m_tabs->setCurrentIndex(int(page));
            return;
        }
    }
    // A name whose file part is "@" selects a directory: its index.txt becomes the index, and the
    // remembered file is kept only if it lies in that directory.
    if (part == QLatin1String("@")) {
        m_curDir = dirOf(name);
        m_indexFile = m_curDir + "index.txt";
        if (!m_datei.isEmpty() && dirOf(m_datei) == m_curDir && QFileInfo(m_datei).isFile())
            name = m_datei;
        else
            name = QString(); // the first link of the new index
    }
    if (name.isEmpty() || !QFileInfo(name).isFile()) {
        QStringList favourites = m_favourites;
        // The index is consulted only when no existing file was found; if its first link is
        // missing too, nothing changes.
        name = FirstLinkFile(m_indexFile, favourites);
        if (name.isEmpty() || !QFileInfo(name).isFile()) return;
    }
    QStringList pages;
    const QString captions = ReadLabelFile(name, pages);
    QString picture = name;
    // While the tabs are rebuilt, currentChanged fires repeatedly; the flag keeps pageChanged from
    // loading pages, so the picture is loaded once at the end.
    m_settingTabs = true;
    while (m_tabs->count() > 0)
        m_tabs->removeTab(0);
    if (!captions.isEmpty() && !pages.isEmpty()) {
        // For example "d/abc.png" gives the list name "d/abc@.txt", while a name already ending in
        // "@.txt" stays as it is.
        m_pageListFile = name.endsWith(QLatin1String("@.txt"), Qt::CaseInsensitive)
                             ? name
                             : name.left(name.lastIndexOf(u'.')) + QLatin1String("@.txt");
        m_pageNames = pages;
        for (const QString &caption : captions.split(u'\r'))
            m_tabs->addTab(caption);
        m_tabs->setCurrentIndex(0);
        m_tabs->show();
        // The first page is shown; pages are found beside the page list through pageDir.
        picture = pageDir() + pages.constFirst();
    } else {
        m_pageListFile.clear();
        m_pageNames.clear();
        m_tabs->hide();
    }
    m_settingTabs = false;
    // m_datei keeps the opened file, not the page shown, and is what writeSettings stores.
    m_datei = name;
    OpenFileH(picture);
}

void TZEMKTEGF::pageChanged(int xIndex) {
    if (m_settingTabs || xIndex < 0 || xIndex >= m_pageNames.size()) return;
    OpenFileH(pageDir() + m_pageNames.at(xIndex));
}

void TZEMKTEGF::OpenFileH(const QString &xFilename) {
    // A file that cannot be read leaves a null image, which SetJPEGOption shows as an empty label;
    // m_loaded is still set.
    m_image = QImage(xFilename);
    m_loaded = xFilename;
    if (m_def.load(CardDefinition::definitionFileOf(xFilename)))
        setWindowTitle(m_def.caption() + QLatin1String("    "));
    else
        setWindowTitle(QStringLiteral("ZEMK-Bilder"));
    m_pick.table = m_def.table();
    m_pick.fields = m_def.fields();
    // Once any picture has loaded, m_shown stays true, and only then does closeEvent write the
    // settings.
    m_shown = m_shown || !m_image.isNull();
    SetJPEGOption();
}

QSize TZEMKTEGF::shownSize() const {
    return m_picture->pixmap().size();
}

void TZEMKTEGF::SetJPEGOption(bool ok) {
    Q_UNUSED(ok);
    // The ratios are reset first so that picturePoint maps one to one while no picture is shown.
    m_ratioX = 1;
    m_ratioY = 1;
    const int zoom = cbProz->currentIndex();
    if (m_image.isNull()) {
        m_picture->setPixmap(QPixmap());
        m_picture->resize(0, 0);
        return;
    }
    QImage shown = m_image;
    if (zoom != ZoomForm && zoom != ZoomOneToOne) {
        int p = StrToIntLead(cbProz->currentText());
        if (zoom == ZoomWidth)
            p = roundInt(double(m_area->viewport()->width()) / m_image.width() * 100);
        else if (zoom == ZoomHeight)
            p = roundInt(double(m_area->viewport()->height()) / m_image.height() * 100);
        // With p at 100 or not above 0, the image is shown unscaled.
        if (p > 0 && p != 100)
            shown = m_image.scaled(roundInt(p * m_image.width() / 100.0),
                                   roundInt(p * m_image.height() / 100.0), Qt::IgnoreAspectRatio,
                                   Qt::SmoothTransformation);
    }
    m_picture->setPixmap(QPixmap::fromImage(shown));
    m_picture->resize(shown.size());
    // With "1 zu 1" the window keeps its size; every other zoom resizes and places it.
    if (zoom != ZoomOneToOne) SetFormSize();
    // The ratios map label points back to image pixels: an 800-wide image shown at 50 % is 400
    // wide, so ratioX is 2 and a click at x 100 means pixel 200.
    m_ratioX = double(m_image.width()) / shown.width();
    m_ratioY = double(m_image.height()) / shown.height();
}

void TZEMKTEGF::SetFormSize() {
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    // Without any screen, a 1366 by 768 area is assumed.
    const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 1366, 768);
    const int zoom = cbProz->currentIndex();
    const int position = cbPos->currentIndex();
    const QSize shown = shownSize();
    int w = width();
    int h = height();
    if (zoom == ZoomForm || position != PositionForm) {
        // The picture with the frame of the window around it.
        const QPoint areaAt = m_area->mapTo(this, QPoint(0, 0));
        // With the area at (2,30) and a picture of 400 by 50, the window becomes 424 by 152, since
        // the picture height counts as at least 100.
        w = areaAt.x() + shown.width() + 22;
        h = std::max(shown.height(), 100) + areaAt.y() + 22;
    }
    // The limits from edMaxB and edMaxH apply only when a position is chosen and the zoom is
    // "Breite" or a later entry.
    if (position != PositionForm && zoom >= ZoomWidth) {
        const int maxW = edMaxB->value() > 0 ? edMaxB->value() : work.width();
        const int maxH = edMaxH->value() > 0 ? edMaxH->value() : work.height();
        if (w > maxW) {
            w = maxW;
            if (h < maxH) h += 20; // room for the scroll bar
        }
        if (h > maxH) {
            h = maxH;
            if (w < maxW) w += 20;
        }
    }
    w = std::min(w, work.width());
    h = std::min(h, work.height());
    resize(w, h);
    PlaceFormArea area;
    area.workWidth = work.width();
    area.workHeight = work.height();
    area.formWidth = frameGeometry().width();
    area.formHeight = frameGeometry().height();
    // PlaceForm gets the frame size; when it gives no place, the window stays where it is, kept
    // within the work area's size.
    if (const std::optional<FormPosition> p = PlaceForm(area, position, 0))
        move(work.left() + p->left, work.top() + p->top);
    else
        move(std::clamp(x(), 0, std::max(0, work.width() - w)),
             std::clamp(y(), 0, std::max(0, work.height() - h)));
}

QPoint TZEMKTEGF::picturePoint(const QPoint &xLabelPos) const {
    // Scales a point on the shown picture by the ratios set in SetJPEGOption, giving a point in
    // image pixels.
    return {roundInt(xLabelPos.x() * m_ratioX), roundInt(xLabelPos.y() * m_ratioY)};
}

void TZEMKTEGF::MouseDown(Qt::MouseButton xButton, const QPoint &xPos) {
    // 1 for the left button, 2 for the right and 3 for any other, handed on in the pick.
    const int button = xButton == Qt::LeftButton ? 1 : xButton == Qt::RightButton ? 2 : 3;
    const QPoint at = picturePoint(xPos);
    // Row first, then column, both in image pixels.
    const CardDefinition::Hit hit = m_def.fWert(at.y(), at.x(), m_image.width(), m_image.height());
    setWindowTitle(m_def.caption() + hit.value);
    m_pressed = xButton;
    m_dragged = false;
    // The previous pick is cleared first, so a press that hits no value leaves nothing for
    // MouseMove or MouseUp to hand on.
    m_pick.values.clear();
    // A row label carrying the defaults of its row ("label|;...") is no value.
    if (hit.line < 0 || hit.value.isEmpty() || hit.value.contains(u'|')) return;
    // The hit is completed with the defaults of its definition line.
    QString value = CardDefinition::completeValue(hit.value, m_def.defaultsFor(hit.line));
    if (value.contains(u'!')) {
        // A command, never a value to enter.
        const QString command = LinkTarget(value, CardDefinition::definitionFileOf(m_loaded));
        if (!command.isEmpty()) emit commandRequested(command);
        return;
    }
    m_pick.values = value;
    m_pick.table = m_def.table();
    m_pick.fields = m_def.fields();
    m_pick.mouse = button;
    // Shift+click opens documents for the value instead of picking it.
    if (ShiftDown()) {
        openDocuments(value);
        m_pick.values.clear();
        return;
    }
    // The hint is shown at the press point in label coordinates.
    HintWindow &hint = HintWindow::instance();
    hint.text = value;
    hint.downX = xPos.x();
    hint.downY = xPos.y();
    hint.dragging = false;
    ShowHintText(0);
}

void TZEMKTEGF::MouseMove(Qt::MouseButtons xButtons, const QPoint &xPos) {
    if (m_pick.isEmpty() || m_dragged) return;
    // Each press starts at most one drag, and only after DragStarted accepts the movement.
    if (!DragStarted(xButtons, xPos.x(), xPos.y())) return;
    m_dragged = true;
    auto *drag = new QDrag(this);
    auto *mime = new QMimeData;
    mime->setData(QLatin1String(kCardMime), m_pick.values.toUtf8());
    mime->setText(m_pick.values);
    drag->setMimeData(mime);
    // exec runs until the drop ends; dropped then clears the pick so that the following release
    // hands nothing on.
    drag->exec(Qt::CopyAction);
    dropped();
}

void TZEMKTEGF::dropped() {
    HideHintText();
    m_pick.values.clear();
    m_dragged = true;
}

void TZEMKTEGF::MouseUp() {
    HideHintText();
    // A release hands the value on only if the press made a pick and no drag took place.
    const bool handOn = !m_dragged && !m_pick.isEmpty();
    m_pressed = Qt::NoButton;
    if (!handOn) return;
    // The pick is copied and cleared before the signal, so every pick is emitted at most once.
    const CardPick pick = m_pick;
    m_pick.values.clear();
    emit picked(pick);
}

bool TZEMKTEGF::openDocuments(const QString &xValue) {
    // The code is the first ";" field after the first seven characters of the value, with blanks
    // trimmed.
    const QString code = DokNummer(TrimBlanks(GetFeld(xValue.mid(7), u';', 0)));
    // A text comparison: any value that sorts after "0", such as "1", sends the code to the MTM
    // information; an empty value or "0" does not.
    if (CodeValue(code, 2, m_cardValues) > QLatin1String("0")) {
        emit mtmInfoRequested(code);
        return true;
    }
    const QStringList candidates = {m_inst.BmpDir + "dok_" + code + ".pdf",
                                    m_inst.HtmlDir + "_jpg/" + code + ".jpg",
                                    m_inst.HtmlDir + "_pdf/" + code + ".pdf"};
    // Only the first existing candidate is opened, and the return value is true even when none
    // exists.
    for (const QString &file : candidates) {
        if (QFileInfo(file).isFile()) {
            emit documentRequested(file);
            break;
        }
    }
    return true;
}

bool TZEMKTEGF::eventFilter(QObject *watched, QEvent *event) {
    // Press, move and release on the picture are consumed here and never reach the label.
    if (watched == m_picture) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto *e = static_cast<QMouseEvent *>(event);
            MouseDown(e->button(), e->position().toPoint());
            return true;
        }
        case QEvent::MouseMove: {
            auto *e = static_cast<QMouseEvent *>(event);
            MouseMove(e->buttons(), e->position().toPoint());
            return true;
        }
        case QEvent::MouseButtonRelease:
            MouseUp();
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool TZEMKTEGF::event(QEvent *event) {
    // Every shortcut stays with the browser while it has the focus.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    if (event->type() == QEvent::WindowActivate && m_firstActivation) {
        m_firstActivation = false;
        // Loading is deferred to the first activation and happens only if nothing has been loaded
        // yet.
        if (m_loaded.isEmpty() && !m_datei.isEmpty()) OpenFile(QString());
    }
    return QWidget::event(event);
}

void TZEMKTEGF::keyPressEvent(QKeyEvent *event) {
    // Alt toggles the head line, and the window size is recomputed to match.
    if (event->key() == Qt::Key_Alt) {
        setHeadLineVisible(!m_head->isVisible());
        return;
    }
    QWidget::keyPressEvent(event);
}

void TZEMKTEGF::setHeadLineVisible(bool xOn) {
    m_head->setVisible(xOn);
    SetFormSize();
}

void TZEMKTEGF::dragEnterEvent(QDragEnterEvent *event) {
    // Only URL drops are accepted; the browser's own drags carry card data and text but no URLs,
    // so they are not taken.
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TZEMKTEGF::dropEvent(QDropEvent *event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    // Only the first dropped URL is used, and only if it is a local file.
    if (urls.isEmpty() || !urls.constFirst().isLocalFile()) return;
    event->acceptProposedAction();
    OpenFile(urls.constFirst().toLocalFile());
}

void TZEMKTEGF::closeEvent(QCloseEvent *event) {
    StoreFormPos(this, m_par, QLatin1String(kFormName));
    // Settings are written only if a picture was ever shown, so a window closed without one keeps
    // the stored settings.
    if (m_shown) writeSettings();
    HideHintText();
    QWidget::closeEvent(event);
}
