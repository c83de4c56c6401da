// Printing of the main window's menu "Datei": "Drucke Bild" (the picture
// shown in place of the video, or an image of the main window), "Drucken"
// (the data window's page in view, whole: see page_print.h) and
// "Druckeinstellungen" (the printer dialog). A picture is fitted to the
// page with the zoom of the program parameter "rgDruckzoom" and printed as
// one page.
#pragma once

#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

class QImage;
class QPrinter;
class QWidget;
class TZIZIVUDIZF;

class Printing : public QObject {
    Q_OBJECT
public:
    static constexpr int kDefaultZoom = 90;

    explicit Printing(TZIZIVUDIZF &xWindow);
    ~Printing() override;

    // Where a bitmap of xBitmap pixels goes on a page of xPage printer
    // points at xZoom percent: fitted to the page with its proportions,
    // scaled by the zoom, with a left margin of 0.8 of the room the zoom
    // leaves across and a top margin of half of that.
    static QRect printRect(QSize xBitmap, QSize xPage, int xZoom);
    // Prints xImage as one page; false when nothing was printed.
    static bool printImage(QPrinter &xPrinter, const QImage &xImage, int xZoom);

    // The printer the commands print on (the settings of "Druckeinstellungen").
    QPrinter &printer() { return *m_printer; }

    // "Drucke Bild", "Drucken", "Druckeinstellungen"; the first two return
    // whether a page was printed.
    bool DruckeBild1Click();
    bool Drucken1Click();
    void Druckeinstellungen1Click();

private:
    // The window's image through the bitmap file in the temporary directory.
    bool printWindow(QWidget *xWindow, const QString &xWhat);
    // xWhat names what is printed in the word on where it went.
    bool print(const QImage &xImage, const QString &xWhat);
    // Prints with xPrint on the printer once it is ready, and says where.
    bool printWith(const std::function<bool(QPrinter &)> &xPrint, const QString &xWhat);
    // A printer to print on: without a printer chosen or a file named to
    // print into, the printer dialog asks (it offers printing into a PDF
    // file); false, with the reason shown, when there is still none.
    bool printerReady();
    bool canStart() const;
    // Tells the user why nothing was printed: a message, or for a choice of
    // his own (a cancelled dialog) the status text.
    void tell(const QString &xText, bool xMessage);
    void renewPrinter();
    int zoom() const;

    TZIZIVUDIZF &m_w;
    std::unique_ptr<QPrinter> m_printer;
};
