// The page "Störungen - Prozesszeit" of the data window: "Beginn", "Ende",
// "Störung" and "Prozesszeit" measure through the disturbances of the
// recording (enabled once the window records); the time-unit button sets
// the study's start like "Startpos"; "Start", "Startpos" and "Speichern".
#pragma once

#include <QObject>

#include <array>

class Disturbances;
class QPushButton;
class QWidget;
class TZemkvidF;

class DisturbancePage : public QObject {
    Q_OBJECT
public:
    explicit DisturbancePage(TZemkvidF &xWindow);

    QWidget *page() const { return m_page; }
    // The disturbances that measure (nullptr: the buttons stay disabled).
    void setDisturbances(Disturbances *xDisturbances);
    // The buttons' captions of what they measured.
    void showCaptions();
    // The time-unit button names the display unit.
    void showTimeUnit();

private:
    TZemkvidF &m_w;
    Disturbances *m_dist = nullptr;
    QWidget *m_page = nullptr;
    std::array<QPushButton *, 4> m_agbST{}; // "Beginn", "Ende", "Störung", "Prozesszeit"
    QPushButton *m_agbST5 = nullptr;
};
