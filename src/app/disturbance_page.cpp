// The page "Störungen - Prozesszeit" of the data window; see disturbance_page.h.
#include "app/disturbance_page.h"

#include "app/data_window.h"
#include "app/page_widgets.h"
#include "common/time_units.h"
#include "study/disturbances.h"
#include "study/study_session.h"

#include <QHBoxLayout>
#include <QPushButton>

using namespace PageWidgets;

// The page is a child of the window in the QObject tree, so it is deleted with it; m_w refers to
// that same window.
DisturbancePage::DisturbancePage(TZemkvidF &xWindow) : QObject(&xWindow), m_w(xWindow) {
    QHBoxLayout *layout = nullptr;
    m_page = newPage(&m_w, "tsStoerungen", layout);
    // Begin, end, disturbance and process time act through the
    // disturbances of the recording; enabled when the window records.
    QList<QWidget *> buttons;
    // names and captions are parallel arrays of four, read by the same index i as m_agbST.
    const char *const names[] = {"agbST1", "agbST2", "agbST3", "agbST4"};
    const char *const captions[] = {"Beginn", "Ende", "Störung", "Prozesszeit"};
    for (int i = 0; i < 4; ++i) {
        QPushButton *b = button(
            m_page, QLatin1String(names[i]), QString::fromUtf8(captions[i]),
            i == 3 ? QStringLiteral("Die Prozesszeit wird mit Zeitgrad berechnet") : QString());
        b->setMinimumWidth(84);
        // The four buttons start disabled; setDisturbances enables them once there are
        // disturbances, so their clicks only reach m_dist while it is set.
        b->setEnabled(false);
        m_agbST[size_t(i)] = b;
        buttons << b;
    }
    // Each measurement runs inside m_w.editStudy under its own caption, so the window treats it as
    // one edit of the study.
    connect(m_agbST[0], &QPushButton::clicked, this,
            [this] { m_w.editStudy(QStringLiteral("Beginn"), [this] { m_dist->agbST1Click(); }); });
    connect(m_agbST[1], &QPushButton::clicked, this,
            [this] { m_w.editStudy(QStringLiteral("Ende"), [this] { m_dist->agbST2Click(); }); });
    connect(m_agbST[2], &QPushButton::clicked, this, [this] {
        m_w.editStudy(QStringLiteral("Störung"), [this] { m_dist->agbST3Click(); });
    });
    connect(m_agbST[3], &QPushButton::clicked, this, [this] {
        m_w.editStudy(QStringLiteral("Prozesszeit"), [this] { m_dist->agbST4Click(); });
    });
    // The time-unit button is kept out of m_agbST, so setDisturbances never disables it;
    // showTimeUnit writes its caption.
    m_agbST5 = button(m_page, QStringLiteral("agbST5"), QString(), QStringLiteral("Zeiteinheit"));
    buttons << m_agbST5;
    // The window's start buttons join the same row after the time-unit button.
    for (QPushButton *b : m_w.makeStartButtons(QStringLiteral("1"), m_page))
        buttons << b;
    layout->addWidget(hBox(m_page, buttons));
    connect(m_agbST5, &QPushButton::clicked, this, [this] {
        // The button passes itself to btStartClick.
        m_w.editStudy(QStringLiteral("Startposition"), [this] { m_w.btStartClick(m_agbST5); });
    });
}

void DisturbancePage::setDisturbances(Disturbances *xDisturbances) {
    m_dist = xDisturbances;
    // Every measuring button follows whether disturbances are set: passing nullptr disables all
    // four again.
    for (QPushButton *b : m_agbST)
        b->setEnabled(m_dist != nullptr);
}

void DisturbancePage::showCaptions() {
    if (!m_dist) return;
    // A button keeps its title until it has measured something.
    const QString captions[] = {m_dist->beginCaption(), m_dist->endCaption(),
                                m_dist->disturbanceCaption(), m_dist->processCaption()};
    // captions is indexed like m_agbST, and an empty caption leaves that button's current text in
    // place.
    for (size_t i = 0; i < m_agbST.size(); ++i)
        if (!captions[i].isEmpty()) m_agbST[i]->setText(captions[i]);
}

void DisturbancePage::showTimeUnit() {
    // The caption has two lines: the message PGMV04, then the name of the session's current time
    // unit.
    m_agbST5->setText(m_w.msg("PGMV04") + u'\n' +
                      TimeUnits::unitName(m_w.session().timeUnits().currentUnit()));
}
