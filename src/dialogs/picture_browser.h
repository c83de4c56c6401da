// TZEMKTEGF, the picture browser ("ZEMK-Bilder"): shows the picture cards of
// the documentation, with the tabs of a card's page list, zoom and position
// choices and a tool button for the tree navigator. A card's region
// definition turns a click into a value: released without a drag it is
// handed on as a card pick (entered into the SVZ analysis, or with the
// middle button shown as MTM analysis); dragged onto the work-element grid
// it is entered there; a value that is a command goes to the tree
// navigator; with the shift key held the documents of the clicked code are
// opened instead. One browser at a time, freed when closed.
#pragma once

#include "cards/card_definition.h"
#include "cards/card_entry.h"

#include <QImage>
#include <QPoint>
#include <QWidget>

class Installation;
class ProgramParameters;
class QComboBox;
class QLabel;
class QScrollArea;
class QSpinBox;
class QTabBar;
class QToolButton;

class TZEMKTEGF : public QWidget {
    Q_OBJECT
public:
    static const char *const kFormName; // "ZEMKTEGF"
    // The mime type of a card dragged out of the browser.
    static const char *const kCardMime;
    enum Zoom { ZoomForm = 0, ZoomOneToOne, ZoomWidth, ZoomHeight };
    enum Position { PositionForm = 0 };

    TZEMKTEGF(const Installation &xInst, ProgramParameters &xPar, QWidget *parent = nullptr);
    ~TZEMKTEGF() override;

    // Shows a picture (a page list, or a directory given as "dir/@"); an
    // empty name shows the remembered picture.
    void OpenFile(const QString &Filename);
    // Loads a picture and its region definition.
    void OpenFileH(const QString &xFilename);
    // The zoom choice applied to the picture loaded.
    void SetJPEGOption(bool ok = true);
    void SetFormSize();

    // The card value list, for the shift-click on a code.
    void setCardValues(const QStringList &xValues) { m_cardValues = xValues; }

    // State, for the desk and for tests.
    const CardPick &pick() const { return m_pick; }
    // A drop of the dragged card elsewhere ends the pick.
    void dropped();
    QString pictureFile() const { return m_loaded; }
    QString rememberedFile() const { return m_datei; }
    QString indexFile() const { return m_indexFile; }
    QString currentDir() const { return m_curDir; }
    const CardDefinition &definition() const { return m_def; }
    QSize naturalSize() const { return m_image.size(); }
    QSize shownSize() const;
    QLabel *pictureLabel() const { return m_picture; }
    QTabBar *pages() const { return m_tabs; }
    QComboBox *zoomChoice() const { return cbProz; }
    QComboBox *positionChoice() const { return cbPos; }
    // The picture point under a position of the picture label.
    QPoint picturePoint(const QPoint &xLabelPos) const;

signals:
    // A click released without a drag: the pick to carry out.
    void picked(const CardPick &pick);
    // A value that is a command ("verb!target").
    void commandRequested(const QString &command);
    // "Baumstruktur anzeigen".
    void treeRequested(const QString &indexFile);
    // Shift-click: the code's MTM analysis, or a document to open.
    void mtmInfoRequested(const QString &code);
    void documentRequested(const QString &file);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void readSettings();
    void writeSettings();
    void pageChanged(int xIndex);
    void MouseDown(Qt::MouseButton xButton, const QPoint &xPos);
    void MouseMove(Qt::MouseButtons xButtons, const QPoint &xPos);
    void MouseUp();
    // The shift-click on a pick value; true when it counts as handled.
    bool openDocuments(const QString &xValue);
    void setHeadLineVisible(bool xOn);
    QString pageDir() const;

    const Installation &m_inst;
    ProgramParameters &m_par;
    QWidget *m_head = nullptr;
    QComboBox *cbProz = nullptr;
    QComboBox *cbPos = nullptr;
    QSpinBox *edMaxB = nullptr;
    QSpinBox *edMaxH = nullptr;
    QToolButton *tbTree = nullptr;
    QTabBar *m_tabs = nullptr;
    QScrollArea *m_area = nullptr;
    QLabel *m_picture = nullptr;

    QImage m_image;   // the picture at its natural size
    QString m_loaded; // the picture file loaded
    QString m_datei;  // the name remembered (as given)
    QString m_curDir;
    QString m_indexFile;
    QString m_pageListFile; // the page list the tabs show
    QStringList m_pageNames;
    QStringList m_favourites;
    QStringList m_cardValues;
    CardDefinition m_def;
    double m_ratioX = 1;
    double m_ratioY = 1;
    bool m_firstActivation = true;
    bool m_shown = false; // a picture has been shown
    bool m_settingTabs = false;
    CardPick m_pick;
    Qt::MouseButton m_pressed = Qt::NoButton;
    bool m_dragged = false;
};
