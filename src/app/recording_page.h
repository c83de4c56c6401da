// The page "Zeit-Analyse" of the data window: "Start", "Startpos",
// "Messung", "Splitten", "Löschen", "Lösch Pos" and "Speichern"; the kind of
// study (cyclic or not) and the recording options (check boxes kept in the
// program parameters by their names); the direct dial and the height of the
// measured-value panel; the worker buttons of a non-cyclic study.
// The recording buttons act through the workbench once the window records
// (setWorkbench); each is one undoable edit of the study.
#pragma once

#include "study/disturbances.h"

#include <QObject>

#include <array>

class QCheckBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QWidget;
class RecordingEngine;
class TZemkvidF;
class Workbench;

class RecordingPage : public QObject {
    Q_OBJECT
public:
    explicit RecordingPage(TZemkvidF &xWindow);

    QWidget *page() const { return m_page; }
    // "Messwerte": the height of the measured-value panel in percent.
    QSpinBox *measuredHeight() const { return m_seMW; }

    // The workbench that records (nullptr: the buttons stay disabled).
    void setWorkbench(Workbench *xBench);
    // The controls shown for the study's kind (Disturbances::SetPGM).
    void applyLayout(const Disturbances::Layout &xLayout);
    // The typed digits of the direct dial; the number of its digits.
    void updateDirectDial();
    void setDirectDialDigits(int xDigits);
    // "Videosteuerung": hidden (as on its own click) or unticked.
    void hideVideoControl();
    void clearVideoControl();
    // A row of commands below the recording buttons (the proposals).
    void addRow(QWidget *xRow);

signals:
    // The work elements should take the focus (the recording goes on there).
    void focusElementsRequested();
    // "PLZ-Anz." changed: the measured-value panel shows other lists.
    void measuredPanelChanged();

private:
    void build();
    QCheckBox *checkBox(const QString &xName, const QString &xCaption,
                        const QString &xHint = QString());
    void checkBoxClicked(QCheckBox *xBox, bool xOn);
    void rbZyklischClick(bool xCyclic);
    void seDIChange(int xValue);
    void SetMA();
    void SetMAPos(int xPos);

    TZemkvidF &m_w;
    Workbench *m_bench = nullptr;
    RecordingEngine *m_engine = nullptr;
    QWidget *m_page = nullptr;
    QGridLayout *m_grid = nullptr;
    QPushButton *m_agbStopp = nullptr, *m_agbDel = nullptr;
    QPushButton *m_agbSplitt = nullptr, *m_agbPos = nullptr;
    QRadioButton *m_rbZyk = nullptr, *m_rbNZyk = nullptr;
    QCheckBox *m_cbAA = nullptr, *m_cbEnterST = nullptr, *m_cbVideoSt = nullptr;
    QWidget *m_pnNZ = nullptr, *m_pnDI = nullptr, *m_pnMA = nullptr;
    QLabel *m_diBuffer = nullptr;
    QSpinBox *m_seDI = nullptr, *m_seMW = nullptr;
    std::array<QPushButton *, 10> m_workerButtons{};
};
