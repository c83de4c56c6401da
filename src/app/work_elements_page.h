// The work elements of the data window ("Ablaufabschnitte"): the group box
// with the element grid. It stands on " Video-Analyse " below the measured
// values and moves to the pages " Daten ", " Optimierung " and
// " Gesamt-Optimierung " while one of them is shown. The grid takes
// dropped cards (the card desk's), chosen catalog values and direct dials.
#pragma once

#include <QObject>

class GridView;
class QGroupBox;
class QWidget;
class TZemkvidF;

class WorkElementsPanel : public QObject {
    Q_OBJECT
public:
    // Builds the panel; connectPage() joins its grid to the study.
    WorkElementsPanel(TZemkvidF &xWindow, QWidget *xParent);
    void connectPage();

    QGroupBox *box() const { return m_gbAA; }
    GridView *view() const { return m_vAA; }
    // The title of the group box ("PGMV36", else "Ablaufabschnitte").
    void showDefaultTitle();

signals:
    // The current element row changed (after the work elements followed it).
    void elementRowChanged();

private:
    TZemkvidF &m_w;
    QGroupBox *m_gbAA = nullptr;
    GridView *m_vAA = nullptr;
};
