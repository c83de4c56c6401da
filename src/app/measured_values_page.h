// The measured-value panel of the data window ("Messwerte" on
// " Video-Analyse "): the catalog lists of ratings, time types and
// activities with their page buttons, the measured grid of the recording
// page shown (measured values, intervals or cycles), and the SVZ code grid
// with its page and level buttons. A click on a list item takes it into
// the current row; a double click on a measured row positions the player.
#pragma once

#include <QObject>
#include <QString>

#include <array>

class GridView;
class QGroupBox;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QWidget;
class TZemkvidF;

class MeasuredValuesPanel : public QObject {
    Q_OBJECT
public:
    // Builds the panel; connectPage() joins its grids to the study.
    explicit MeasuredValuesPanel(TZemkvidF &xWindow, QWidget *xParent);
    void connectPage();

    QGroupBox *box() const { return m_gbMW; }
    GridView *codeView() const { return m_vSVZ; }
    // The views of the measured values, the cycles and the intervals.
    QList<GridView *> measuredViews() const { return {m_v1, m_v2, m_v3}; }

    // The grid of StudySession::MeasuredGrid xIndex shown, with its lists.
    void showGrid(int xIndex);
    // The catalog pages stored last (FormCreate), the rating list.
    void fillCatalogs();
    void SetLG();
    // The list panels' widths from the settings.
    void applyListPanelWidths();
    // The SVZ buttons name the study's code page (xOrDefault: "SVZ" when it
    // has none) and the stored level.
    void showSvzCaption(bool xOrDefault);
    void showSvzLevel();

private:
    QWidget *buildListPanel(const QString &xName, QPushButton *&xButton, QListWidget *&xList,
                            QPushButton **xSecondButton = nullptr);
    void applyListPanelWidth(QWidget *xPanel, QPushButton *xButton, const char *xKey, int xDefault);
    void SetpnMW(int xLayout);
    void fillListBox(int xBox, const QStringList &xItems);
    bool loadCatalog(const char *xKind, QPushButton *xButton, int xBox, bool xInteractive);
    void loadSvzCodes(bool xInteractive);
    void listBoxClicked(int xBox, int xIndex, bool xDouble);
    void agbSVZAClick();

    TZemkvidF &m_w;
    QGroupBox *m_gbMW = nullptr;
    QStackedWidget *m_mwStack = nullptr;
    QWidget *m_pnLG = nullptr, *m_pnZART = nullptr, *m_pnVORG = nullptr, *m_pnSVZ = nullptr;
    GridView *m_v1 = nullptr, *m_v2 = nullptr, *m_v3 = nullptr, *m_vSVZ = nullptr;
    // Catalog lists and their buttons (index: WorkElements::ListBox).
    std::array<QListWidget *, 3> m_lists{};
    QPushButton *m_btLG = nullptr, *m_btZart = nullptr, *m_btVorg = nullptr;
    QPushButton *m_agbGruppe = nullptr, *m_agbSVZ = nullptr, *m_agbSVZA = nullptr;
    // The single click that already chose an item (a double click on it
    // then chooses nothing more).
    int m_choiceBox = -1, m_choiceIndex = -1;
    qint64 m_choiceTime = 0;
};
