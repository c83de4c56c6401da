// The settings dialog TZEMKVIAF ("Einstellungen"): the display switches and
// sizes, the fonts, the video editor and the player's memory for decoded
// frames (page "Anzeige"), the value-add categories with their colours
// ("Wertschöpfung"), the time types' result pointers
// ("Zeitart-Ergebniszeiger") and the order of the colour table
// ("Farb-Tabelle"). The dialog only edits; SettingsWriteback fills it and
// writes back after OK. openSettingsDialog runs the whole command of the
// main window's menu entry.
#pragma once

#include "common/string_grid.h"
#include "study/settings_writeback.h"

#include <QDialog>
#include <QMap>

#include <functional>

class AppContext;
class GridView;
class ProgramParameters;
class QWidget;
class QCheckBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class StudySession;
class Workbench;
class UserDialogs;

// A grid whose column 1 is painted in the palette colour its column 2 names
// (the category's key, the colour's name).
class ColourPaintedGrid : public StringGrid {
    Q_OBJECT
public:
    using StringGrid::StringGrid;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};

class TZEMKVIAF : public QDialog {
    Q_OBJECT
public:
    // xParDir: where font changes are stored at once.
    TZEMKVIAF(ProgramParameters &xPar, const QString &xParDir, UserDialogs &xDialogs,
              QWidget *parent = nullptr);

    // Steps 1 and 3: the controls from the page's values; the video
    // editor's hint.
    void setPage(const SettingsPage &xPage);
    SettingsPage page() const;
    void setVideoHint(const QString &xHint);
    // The player's memory for decoded frames in MB (0: none).
    void setFrameCacheMB(int xMB);
    int frameCacheMB() const;
    // The colour names "index name;..." the colour choice offers.
    void setColourNames(const QString &xNames) { m_colourNames = xNames; }
    // Sizes the grids' columns to their contents once they are filled.
    void gridsFilled();

    ColourPaintedGrid StringGridWSP;
    StringGrid StringGridZIZE;
    ColourPaintedGrid StringGridF;

    QTabWidget *pages() const { return m_pages; }
    GridView *valueAddView() const { return m_vWSP; }
    GridView *pointerView() const { return m_vZIZE; }
    GridView *colourView() const { return m_vF; }

private:
    QWidget *buildDisplayPage();
    QWidget *buildGridPage(StringGrid &xGrid, GridView *&xView, QWidget *xBeside);
    void chooseFont(const char *xParameter);
    // Double click on a cell of the value-add grid or the pointer grid.
    bool StringGridWSPDblClickCell(int ARow, int ACol);
    bool StringGridZIZEDblClick(int ARow, int ACol);
    // The down-arrow key on the last row appends a numbered row.
    static bool appendOnDownKey(GridView *xView, int xKey);
    void MenuItem5Click();  // "Zeile einfügen"
    void MenuItem6Click();  // "Zeile löschen"
    void MenuItem22Click(); // "Zwischenspeicher"

    ProgramParameters &m_par;
    QString m_parDir;
    UserDialogs &m_dialogs;
    QString m_colourNames;
    QTabWidget *m_pages = nullptr;
    QMap<QString, QCheckBox *> m_boxes;
    QList<QRadioButton *> m_rgAW;
    QSpinBox *seLG = nullptr, *seZART = nullptr, *seMAAnz = nullptr, *seBildspeicher = nullptr;
    QLineEdit *edVideo = nullptr;
    GridView *m_vWSP = nullptr, *m_vZIZE = nullptr, *m_vF = nullptr;
};

// What the command is handed by the window whose menu opens the dialog:
// the program's installation and parameters, the open study's workbench, the player's
// memory for decoded frames and who shows settings once they are applied.
struct SettingsDialogHost {
    AppContext &context;
    Workbench &bench;
    QWidget *parent = nullptr;
    // The parameter that holds the player's frame memory (MB), its value now,
    // and what lets the player use a changed value (after it is stored).
    QString frameCacheParameter;
    int frameCacheMB = 0;
    std::function<void()> applyFrameCache;
    // Called after OK changed anything: the windows show the new settings.
    std::function<void()> settingsApplied;
};

// "Einstellungen": fills the dialog from the open study and the parameters,
// shows it, and after OK writes everything back and lets the windows show
// the new settings.
void openSettingsDialog(const SettingsDialogHost &xHost);
