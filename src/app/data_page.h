// The page " Daten " of the data window: the record form of the selected
// work element (ZEMKZT10, or ZEMKSV12 in an SVZ analysis), the work
// elements themselves while the page is shown, and the detail grid of the
// measuring points (its buttons are the result page's).
#pragma once

#include <QObject>

class GridView;
class QScrollArea;
class QVBoxLayout;
class QWidget;
class RecordFormBinder;
class TZemkvidF;

class DataPage : public QObject {
    Q_OBJECT
public:
    explicit DataPage(TZemkvidF &xWindow);

    QWidget *page() const { return m_page; }
    GridView *detailView() const { return m_vMWD; }
    // The element forms' scroll areas (time analysis, SVZ analysis).
    QScrollArea *formArea(bool xSvz) const { return xSvz ? m_scrollA2 : m_scrollA1; }
    RecordFormBinder *elementForm(bool xSvz) const { return xSvz ? m_formSV12 : m_formZT10; }

    // The page opened: the work elements come here, the form of the
    // analysis shows the current element.
    void opened(QWidget *xElements);
    // The current element row into its form.
    void showElementForm();

private:
    TZemkvidF &m_w;
    QWidget *m_page = nullptr;
    QVBoxLayout *m_aaSlot = nullptr;
    QScrollArea *m_scrollA1 = nullptr, *m_scrollA2 = nullptr;
    RecordFormBinder *m_formZT10 = nullptr, *m_formSV12 = nullptr;
    GridView *m_vMWD = nullptr;
};
