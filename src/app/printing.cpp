// Printing of the main window; see printing.h.
#include "app/printing.h"

#include "widgets/app_context.h"
#include "app/data_window.h"
#include "app/main_window.h"
#include "app/page_print.h"
#include "widgets/widget_dialogs.h"
#include "common/installation.h"
#include "common/program_parameters.h"
#include "common/user_dialogs.h"

#include <QAction>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QTabWidget>

#include <cmath>

namespace {

// a × b / c rounded to the nearest integer, halves away from zero, as the
// integer multiply-divide of the system does.
int mulDiv(qint64 a, qint64 b, qint64 c) {
    if (c == 0) return -1;
    const qint64 product = a * b;
    const qint64 half = (c < 0 ? -c : c) / 2;
    const bool negative = (product < 0) != (c < 0);
    const qint64 magnitude = ((product < 0 ? -product : product) + half) / (c < 0 ? -c : c);
    return int(negative ? -magnitude : magnitude);
}

// Rounding to the nearest integer, ties to even.
int roundEven(double x) {
    return int(std::nearbyint(x));
}

} // namespace

Printing::Printing(TZIZIVUDIZF &xWindow)
    : QObject(&xWindow), m_w(xWindow),
      m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    struct Command {
        QAction *MainMenus::*entry;
        void (*run)(Printing &);
    };
    const Command commands[] = {
        {&MainMenus::Drucken1, [](Printing &p) { p.Drucken1Click(); }},
        {&MainMenus::DruckeBild1, [](Printing &p) { p.DruckeBild1Click(); }},
        {&MainMenus::Druckeinstellungen1, [](Printing &p) { p.Druckeinstellungen1Click(); }}};
    for (const Command &command : commands) {
        QAction *a = m_w.menus().*command.entry;
        a->setEnabled(true);
        const auto run = command.run;
        connect(a, &QAction::triggered, this, [this, run] { run(*this); });
    }
}

Printing::~Printing() = default;

QRect Printing::printRect(QSize xBitmap, QSize xPage, int xZoom) {
    const qint64 w = xBitmap.width(), h = xBitmap.height();
    const qint64 W = xPage.width(), H = xPage.height();
    if (w <= 0 || h <= 0 || W <= 0 || H <= 0) return QRect();
    int fittedW = 0, fittedH = 0;
    if (w * H > W * h) { // w / h > W / H
        fittedW = int(W);
        fittedH = mulDiv(h, W, w);
    } else {
        fittedH = int(H);
        fittedW = mulDiv(w, H, h);
    }
    const int left = roundEven(fittedW * (100 - xZoom) / 100.0 * 0.8);
    const int top = roundEven(left / 2.0);
    return QRect(left, top, roundEven(xZoom * fittedW / 100.0), roundEven(xZoom * fittedH / 100.0));
}

bool Printing::printImage(QPrinter &xPrinter, const QImage &xImage, int xZoom) {
    if (xImage.isNull()) return false;
    QPainter painter;
    if (!painter.begin(&xPrinter)) return false;
    const QRect rect = printRect(
        xImage.size(), QSize(painter.device()->width(), painter.device()->height()), xZoom);
    painter.drawImage(rect, xImage);
    return painter.end();
}

int Printing::zoom() const {
    return m_w.context().parameters().intValue(QStringLiteral("rgDruckzoom"), kDefaultZoom);
}

bool Printing::canStart() const {
    // A PDF printer needs its file, a system printer its name: Qt's printer
    // stays "active" after a start that failed and then takes no settings
    // any more, so it is never started without them.
    if (m_printer->outputFormat() == QPrinter::PdfFormat)
        return !m_printer->outputFileName().isEmpty();
    return !m_printer->printerName().isEmpty();
}

bool Printing::printerReady() {
    if (canStart()) return true;
    QPrintDialog dialog(m_printer.get(), &m_w);
    dialog.setObjectName(QStringLiteral("Drucken"));
    if (dialog.exec() != QDialog::Accepted) {
        tell(QStringLiteral("Drucken abgebrochen."), false);
        return false;
    }
    if (canStart()) return true;
    tell(QStringLiteral("Es wurde nichts gedruckt: kein Drucker und keine Ausgabedatei gewählt."),
         true);
    return false;
}

void Printing::tell(const QString &xText, bool xMessage) {
    UserDialogs &dialogs = m_w.context().dialogs();
    const QString text = m_w.context().translator().translate(xText);
    if (xMessage)
        dialogs.message(text);
    else
        dialogs.status(text);
}

void Printing::renewPrinter() {
    // A printer whose start failed keeps refusing every setting; a new one
    // with the same page set-up takes its place.
    auto fresh = std::make_unique<QPrinter>(QPrinter::HighResolution);
    fresh->setPageLayout(m_printer->pageLayout());
    m_printer = std::move(fresh);
}

bool Printing::print(const QImage &xImage, const QString &xWhat) {
    if (xImage.isNull()) {
        tell(QStringLiteral("Es wurde nichts gedruckt: das Bild ist leer oder nicht lesbar."),
             true);
        return false;
    }
    return printWith([&](QPrinter &xPrinter) { return printImage(xPrinter, xImage, zoom()); },
                     xWhat);
}

bool Printing::printWith(const std::function<bool(QPrinter &)> &xPrint, const QString &xWhat) {
    if (!printerReady()) return false;
    const QString target = m_printer->outputFormat() == QPrinter::PdfFormat
                               ? m_printer->outputFileName()
                               : m_printer->printerName();
    SanduhrAn();
    const bool printed = xPrint(*m_printer);
    SanduhrAus();
    if (!printed) {
        renewPrinter();
        tell(QStringLiteral("Das Drucken ist fehlgeschlagen:\n") + target, true);
        return false;
    }
    // Printing shows nothing on the screen: the status line says what went
    // where.
    m_w.context().dialogs().status(m_w.context()
                                       .translator()
                                       .translate(QStringLiteral("Gedruckt: %1 auf %2"))
                                       .arg(xWhat, target));
    return true;
}

bool Printing::printWindow(QWidget *xWindow, const QString &xWhat) {
    // The window draws itself into the bitmap: what covers it on the screen
    // (another window, a menu) is not printed.
    const QString file = m_w.context().installation().TempDir + QLatin1String("temp.bmp");
    if (!xWindow->grab().save(file, "BMP")) {
        tell(QStringLiteral("Es wurde nichts gedruckt: das Fensterbild konnte nicht geschrieben "
                            "werden:\n") +
                 file,
             true);
        return false;
    }
    return print(QImage(file, "BMP"), xWhat);
}

bool Printing::DruckeBild1Click() {
    if (m_w.pictureShown()) return print(QImage(m_w.picturePath()), m_w.picturePath());
    return printWindow(&m_w,
                       m_w.context().translator().translate(QStringLiteral("das Videofenster")));
}

bool Printing::Drucken1Click() {
    TZemkvidF *data = m_w.dataWindow();
    if (!data) {
        tell(QStringLiteral("Es wurde nichts gedruckt: das Datenfenster ist nicht geöffnet."),
             true);
        return false;
    }
    // The page in view, whole: what its tables and forms do not show on the
    // screen follows on further sheets.
    QTabWidget *pages = data->pageControl1();
    QWidget *page = pages->currentWidget();
    const QString caption = pages->tabText(pages->currentIndex()).remove(u'&').trimmed();
    Translator &translator = m_w.context().translator();
    const QString what =
        translator.translate(QStringLiteral("die Seite „%1“ des Datenfensters")).arg(caption);
    const QString title = data->windowTitle() + QLatin1String(" - ") + caption;
    return printWith(
        [&](QPrinter &xPrinter) { return PagePrint::print(xPrinter, page, title, zoom()); }, what);
}

void Printing::Druckeinstellungen1Click() {
    QPrintDialog dialog(m_printer.get(), &m_w);
    dialog.setObjectName(QStringLiteral("Druckeinstellungen"));
    dialog.exec();
}
