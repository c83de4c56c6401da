// The cards of the data window: the menu items "HTML-Karten" (the suite's
// HTML card program, watched as a process) and "BMP-Karten" (the picture
// browser), the clipboard watch that takes card entries ("tab!...") the
// card programs copy, the button "Detail-Analyse", a card dropped on the
// work-element grid, and the windows the cards open: the picture browser,
// the tree navigator and the description window of MTM codes. The entries
// themselves are CardEntry's; this connects it to the menu items and
// buttons the data window and its pages built.
#pragma once

#include "cards/card_entry.h"
#include "evaluation/svz_entry.h"

#include <QObject>
#include <QPointer>
#include <QProcess>

#include <functional>
#include <memory>

class GridView;
class QAction;
class QTimer;
class QWidget;
class TZEMKTEGF;
class TZEMKTREF;
class TZEMKVIBF;
class TZemkvidF;

class CardDesk : public QObject {
    Q_OBJECT
public:
    // The HTML card program: its base name in the program directory.
    static const char *const kHtmlProgram; // "revuduz"

    explicit CardDesk(TZemkvidF &xWindow);
    ~CardDesk() override;

    // "HTML-Karten": starts the HTML card program unless it runs; false
    // when nothing was started.
    bool HTMLKarten1Click();
    // "BMP-Karten": the card lists, then the picture browser.
    void BMPKarten1Click();
    // "Detail-Analyse": the catalogue line of the code in hand.
    void agbSVZIClick();

    // What the main window offers the cards.
    void BildEingabe(const QString &BildName);
    void MTMInfo(const QString &xwert);
    CardEntry::Result Karte_Enter(const QString &xErg);
    CardEntry::Result Karte_Enter_Tab(const CardPick &xPick);
    // The card entry for a pick (GetFClip) put on the clipboard as text;
    // false when the user cancelled the quantity (the clipboard is kept).
    bool FClip(const QString &TabName, const QString &Feld, const QString &Wert, int Mouse,
               const QString &Dat);
    void openNavigator(const QString &xIndex);

    // The clipboard watch and the program watch (also for tests).
    void HTML_Timer1Timer();
    void Timer1Timer();
    bool timersActive() const;

    // Opens a document or web address with the desktop; tests replace it.
    std::function<void(const QString &)> openDocument;
    // Ends the program through the main window's normal close.
    std::function<void()> closeProgram;

    TZEMKTEGF *browser() const;
    TZEMKTREF *navigator() const;
    TZEMKVIBF *descriptionWindow() const;
    CardEntry &entry() { return m_entry; }
    QProcess &htmlProgram() { return m_program; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void loadCardLists(const QString &xDescriptionDir);
    void setDescriptions(const QStringList &xDescriptions);
    void pageChanged(int xPage);
    void setTimers(bool xOn);
    void wireDrop();
    bool onSimulationPage() const;
    CardEntry::Result shown(CardEntry::Result xResult);

    TZemkvidF &m_w;
    std::unique_ptr<SvzEntry> m_svz;
    CardEntry m_entry;
    QStringList m_values;
    QStringList m_descriptions;
    QProcess m_program;
    QTimer *m_clipTimer = nullptr;
    QTimer *m_watchTimer = nullptr;
    QAction *m_actHtml = nullptr;
    QAction *m_actBmp = nullptr;
    QPointer<TZEMKTEGF> m_browser;
    QPointer<TZEMKTREF> m_navigator;
    QPointer<TZEMKVIBF> m_description;
    // The element grid's view that takes dropped cards, and its viewport.
    QPointer<GridView> m_dropView;
    QPointer<QWidget> m_dropViewport;
};
