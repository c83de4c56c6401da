// The study pictures of the result page and the field help; see
// result_pictures.h.
#include "app/result_pictures.h"

#include "app/data_page.h"
#include "app/data_window.h"
#include "widgets/grid_view.h"
#include "app/record_form_binder.h"
#include "app/result_page.h"
#include "common/program_parameters.h"
#include "common/string_grid.h"
#include "common/user_dialogs.h"
#include "study/definition_store.h"
#include "study/main_window_link.h"
#include "study/study_session.h"
#include "study/work_elements.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The fitted height never goes below this, so a height box set to 0 or a few pixels still gives a
// visible picture while "Bildanzeige einpassen" is on.
constexpr int kMinFittedHeight = 100;

} // namespace

// The result page and the data page must already exist, because wrapForms and wireHelp take their
// scroll areas and record forms. The panel is built first so that the hook and the page handler
// find it.
ResultPictures::ResultPictures(TZemkvidF &xWindow) : QObject(&xWindow), m_w(xWindow) {
    buildPanel();
    wrapForms();
    wireHelp();
    connect(m_w.pageControl1(), &QTabWidget::currentChanged, this, &ResultPictures::pageChanged);
    // Another study: its pictures are shown when the page opens next.
    connect(&m_w.session(), &StudySession::workElementsLoaded, this, [this] { m_header.clear(); });
    // The hook first rebuilds the list and shows picture 0, then looks the file up in the fresh
    // list. A file at index 0 is already in view, and a file not found (-1) leaves the first
    // picture shown.
    m_w.workElements().hooks().showResultPicture = [this](const QString &xFile) {
        KBild(0);
        const qsizetype at = m_files.indexOf(xFile);
        if (at > 0) KBild(int(at));
    };
}

// The hook's lambda holds this object, so it is cleared here and the work elements no longer call
// into it once the object is gone.
ResultPictures::~ResultPictures() {
    m_w.workElements().hooks().showResultPicture = nullptr;
}

void ResultPictures::buildPanel() {
    pnKBild = new QFrame(&m_w);
    pnKBild->setObjectName(QStringLiteral("pnKBild"));
    // Until the result page takes it beside its form, the panel would stand
    // in the window's top left corner, over the menu bar, and take the
    // clicks meant for "Datei" and "Bearbeiten".
    pnKBild->hide();
    auto *column = new QVBoxLayout(pnKBild);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(2);

    m_tools = new QWidget(pnKBild);
    m_tools->setObjectName(QStringLiteral("ToolBarKBild"));
    auto *row = new QHBoxLayout(m_tools);
    row->setContentsMargins(0, 0, 0, 0);
    // Each tool button is made, named and added to the row, then returned so that its clicked
    // signal can be connected at once.
    auto tool = [this, row](const char *xName, Qt::ArrowType xArrow, const QString &xText,
                            const QString &xHint) {
        auto *b = new QToolButton(m_tools);
        b->setObjectName(QLatin1String(xName));
        if (xArrow != Qt::NoArrow) b->setArrowType(xArrow);
        b->setText(xText);
        b->setToolTip(xHint);
        row->addWidget(b);
        return b;
    };
    connect(tool("tbKBildVor", Qt::LeftArrow, QString(), QStringLiteral("Vorheriges Bild")),
            &QToolButton::clicked, this, [this] { KBildPos(-1); });
    connect(tool("tbKBildNach", Qt::RightArrow, QString(), QStringLiteral("Nächstes Bild")),
            &QToolButton::clicked, this, [this] { KBildPos(1); });
    connect(tool("tbKBildAuswahl", Qt::NoArrow, QStringLiteral("…"), QStringLiteral("Bildauswahl")),
            &QToolButton::clicked, this, &ResultPictures::BildauswahlClick);

    ProgramParameters &par = m_w.session().parameters();
    // Named as the window's check boxes are, which keep their state in the
    // program parameters under that name.
    m_fit = new QCheckBox(QStringLiteral("Bildanzeige einpassen"), m_tools);
    m_fit->setObjectName(QStringLiteral("cbBildEinpassen"));
    // clicked comes only from a click and not from setChecked, so setting the box in code neither
    // writes the parameter nor redraws.
    connect(m_fit, &QCheckBox::clicked, this, [this, &par](bool on) {
        par.setCheckBoxState(m_fit->objectName(), on);
        KBild(0);
    });
    row->addWidget(m_fit);
    edBildH = new QSpinBox(m_tools);
    edBildH->setObjectName(QStringLiteral("edBildH"));
    edBildH->setRange(0, 5000);
    edBildH->setToolTip(QStringLiteral("Bildhöhe in Pixel"));
    // The value is set before valueChanged is connected, so loading it neither writes the
    // parameter back nor calls KBild while the panel is still half built.
    edBildH->setValue(par.intValue(QStringLiteral("wwBildPixel"), 300));
    connect(edBildH, &QSpinBox::valueChanged, this, [this, &par](int value) {
        par.setValue(QStringLiteral("wwBildPixel"), QString::number(value));
        KBild(0);
    });
    row->addWidget(edBildH);
    row->addStretch(1);
    column->addWidget(m_tools);

    EImage1 = new QLabel(pnKBild);
    EImage1->setObjectName(QStringLiteral("EImage1"));
    // With scaled contents the pixmap stretches to whatever fixed size KBild gives the label, so
    // fitting needs no rescaled copy of the picture.
    EImage1->setScaledContents(true);
    column->addWidget(EImage1, 0, Qt::AlignLeft | Qt::AlignTop);
    column->addStretch(1);
    // The tool row stays hidden and the image stays at zero size until KBild finds a picture file.
    m_tools->hide();
    EImage1->setFixedSize(0, 0);
}

// The header forms get a row beside them for the panel.
void ResultPictures::wrapForms() {
    // Each header form is moved into a holder with a horizontal layout. pageChanged later finds
    // this holder by casting its layout to QHBoxLayout and appends the panel to it. An area
    // without a form is left as it is.
    for (bool svz : {false, true}) {
        QScrollArea *area = m_w.resultPage()->headerArea(svz);
        if (!area->widget()) continue;
        QWidget *form = area->takeWidget();
        auto *holder = new QWidget;
        holder->setObjectName(area->objectName() + QLatin1String("Inhalt"));
        auto *row = new QHBoxLayout(holder);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(form, 1);
        area->setWidget(holder);
    }
}

// The table the form shows wins. When it shows none, the analysis decides: SVZ gives ZEMKSV02 and
// any other analysis gives ZEMKZT00.
QString ResultPictures::headerTable() const {
    const QString shown = m_w.shownHeaderTable();
    if (!shown.isEmpty()) return shown;
    return m_w.session().analysis() == StudySession::Analysis::SV ? QStringLiteral("ZEMKSV02")
                                                                  : QStringLiteral("ZEMKZT00");
}

// The panel goes into the row of the current analysis' form whenever it is not already there.
// Pictures reload only when the shown header table differs from the one used last, so going to
// other pages and back keeps the picture the user stepped to.
void ResultPictures::pageChanged(int xPage) {
    if (xPage != TZemkvidF::PageErgebnis) return;
    const bool svz = m_w.session().analysis() == StudySession::Analysis::SV;
    QScrollArea *area = m_w.resultPage()->headerArea(svz);
    auto *row = area->widget() ? qobject_cast<QHBoxLayout *>(area->widget()->layout()) : nullptr;
    if (row && row->indexOf(pnKBild) < 0) {
        row->addWidget(pnKBild, 0, Qt::AlignTop);
        pnKBild->show();
    }
    if (row) row->setSpacing(svz ? 3 : 8);
    // m_header is cleared when another study's work elements load, so the next opening reloads
    // even when the table name is unchanged.
    if (m_header != m_w.shownHeaderTable()) {
        m_header = m_w.shownHeaderTable();
        KBild(0);
    }
}

// The list is rebuilt from the header's BILD field on every call. Entries are separated by commas,
// empty entries are dropped, and each entry is mapped to a file by the work elements and kept only
// if that file exists now.
int ResultPictures::KBild(int xNr) {
    StudySession &s = m_w.session();
    // A picture whose file is not there now (a share not connected) stays
    // in the list; it is only not shown.
    m_files.clear();
    const QStringList stored =
        s.recordValue(headerTable(), QStringLiteral("BILD")).split(u',', Qt::SkipEmptyParts);
    for (const QString &entry : stored) {
        const QString file = m_w.workElements().pictureFile(entry.trimmed());
        if (!file.isEmpty() && QFileInfo::exists(file)) m_files << file;
    }
    QPixmap picture;
    m_file.clear();
    // An index outside the list leaves the pixmap null, so no file is shown and the label takes
    // the null pixmap's zero size.
    if (xNr >= 0 && xNr < m_files.size()) {
        m_file = m_files.at(xNr);
        // A file that is there but no picture is said once, not on every
        // showing of the page.
        if (!picture.load(m_file) && m_file != m_unreadable) {
            m_unreadable = m_file;
            s.dialogs().error(m_w.tx(QStringLiteral("Das Bild kann nicht gelesen werden:")) +
                              u'\n' + m_file);
        }
    }
    // Example of fitting: an 800×600 picture with height 300 gives 400×300, and with height 50 the
    // minimum of 100 gives 133×100. Without fitting, the label takes the picture's own size.
    QSize size = picture.size();
    if (m_fit->isChecked() && !picture.isNull()) {
        const int height = std::max(kMinFittedHeight, edBildH->value());
        size =
            QSize(int(std::nearbyint(double(picture.width()) / picture.height() * height)), height);
    }
    EImage1->setPixmap(picture);
    EImage1->setFixedSize(size);
    // The tool row is hidden when no file exists, so the panel then takes hardly any room beside
    // the form.
    m_tools->setVisible(!m_files.isEmpty());
    pnKBild->adjustSize();
    m_count = int(m_files.size());
    // The index is stored as asked even when it is out of range. KBildPos steps from it and checks
    // the result against the count taken just above.
    m_index = xNr;
    return m_count;
}

// Example: with 3 pictures at index 2, a step of +1 gives 3, which is not below the count, so the
// picture stays.
void ResultPictures::KBildPos(int xNr) {
    const int index = m_index + xNr;
    if (index < 0 || index >= m_count) return;
    KBild(index);
}

void ResultPictures::BildauswahlClick() {
    // The list is refreshed first, so the choice is offered from the files present now and not
    // from those of the last showing.
    KBild(m_index);
    if (m_files.isEmpty()) return;
    QStringList names;
    // The dialog takes one string separated by ";", so any ";" in a file name becomes "," to keep
    // the entries apart.
    for (const QString &file : std::as_const(m_files))
        names << QFileInfo(file).fileName().replace(u';', u',');
    const int chosen = m_w.session().dialogs().chooseFromList(names.join(u';'), m_index);
    if (chosen >= 0 && chosen < m_files.size()) KBild(chosen);
}

// --- Field help ------------------------------------------------------------------------------

// The help names the table and the field as the definition does, so that
// the user finds them there: "(ZEMKZT00) Zeitaufnahme Kopfsatz <- (GTE)  ...".
QString ResultPictures::tableLabel(const QString &xTable) const {
    return u'(' + xTable + QLatin1String(") ") + m_w.session().tableDisplayName(xTable) +
           QLatin1String(" <- ");
}

// Both parts are attributes of the field in the definition store: NAME in parentheses, then
// BESCHR.
QString ResultPictures::fieldHelp(int xTable, int xField) const {
    const DefinitionStore &store = m_w.session().store();
    return u'(' + store.attribute(xTable, xField, QStringLiteral("NAME")) + QLatin1String(")  ") +
           store.attribute(xTable, xField, QStringLiteral("BESCHR"));
}

void ResultPictures::showHelp(const QString &xText) {
    if (xText.isEmpty())
        m_w.statusBar()->clearMessage();
    else
        m_w.statusBar()->showMessage(xText);
}

// Column 0 has no field, so the field index is the column minus one. Example: row 3 of 17 used
// rows in column 2 gives the row, the table label and the help of field 1. A column beyond the
// table's fields gets the row and the table but no field text.
QString ResultPictures::cellHelp(const StringGrid &xGrid, int xRow, int xCol) const {
    if (m_helpTable.isEmpty()) return QString();
    const DefinitionStore &store = m_w.session().store();
    const int table = store.tableNumber(m_helpTable);
    const int field = xCol - 1;
    // Of the rows that hold data: a grid keeps empty rows below them.
    QString text = u' ' + QString::number(xRow) + u'/' + QString::number(LastUsedRow(xGrid)) +
                   QLatin1String("  ") + tableLabel(m_helpTable);
    if (table >= 0 && field >= 0 && field < store.fieldCount(table))
        text += fieldHelp(table, field);
    return text;
}

// Example: in "f00_GTE" the family is '0', so the table is "ZEMKZT" + "00" = ZEMKZT00 and the
// field is GTE, while "f21_X" is looked up in ZEMKPL21. A name shorter than five characters, one
// without "_" at index 3, another family, or an unknown table or field all give empty help, which
// clears the status bar.
QString ResultPictures::editHelp(const QString &xName) const {
    // "f00_GTE": the table's digits, the family by the second digit, the field.
    if (xName.size() < 5 || xName.at(3) != u'_') return QString();
    const QChar family = xName.at(2);
    const char *prefix = family == u'0'   ? "ZEMKZT"
                         : family == u'2' ? "ZEMKSV"
                         : family == u'1' ? "ZEMKPL"
                                          : nullptr;
    if (!prefix) return QString();
    const QString table = QLatin1String(prefix) + xName.mid(1, 2);
    const DefinitionStore &store = m_w.session().store();
    const int number = store.tableNumber(table);
    const int field = number < 0 ? -1 : store.fieldNumber(number, xName.mid(4));
    if (field < 0) return QString();
    return u' ' + tableLabel(table) + fieldHelp(number, field);
}

// The help table follows the grid the mouse last entered; it is the part before the first ";" of
// that grid's table definition. Cell help is connected for only three of these grids.
void ResultPictures::wireHelp() {
    StudySession &s = m_w.session();
    for (StringGrid *grid : {&s.StringGrid1, &s.StringGrid2, &s.StringGrid3, &s.StringGridAA,
                             &s.StringGridO, &s.StringGridMWD, &s.StringGridSVZ}) {
        GridView *view = m_w.viewOf(*grid);
        if (!view) continue;
        connect(view, &GridView::entered, this, [this, grid] {
            m_helpTable = m_w.session().store().tableOfGrid(grid->objectName()).section(u';', 0, 0);
        });
    }
    for (StringGrid *grid : {&s.StringGrid1, &s.StringGridMWD, &s.StringGridO}) {
        GridView *view = m_w.viewOf(*grid);
        if (!view) continue;
        connect(view, &GridView::cellSelected, this, [this, grid](int row, int col) {
            // While the main window is playing, selecting a cell shows no help.
            if (m_w.session().mainWindow().IsPlaying()) return;
            showHelp(cellHelp(*grid, row, col));
        });
    }
    for (RecordFormBinder *form :
         {m_w.resultPage()->headerForm(false), m_w.resultPage()->headerForm(true),
          m_w.dataPage()->elementForm(false), m_w.dataPage()->elementForm(true)}) {
        // The edit boxes of the record forms are their "f" controls.
        for (const QString &name : form->controlNames()) {
            QWidget *control = form->control(name);
            if (name.startsWith(u'f') &&
                (qobject_cast<QLineEdit *>(control) || qobject_cast<QPlainTextEdit *>(control)))
                control->installEventFilter(this);
        }
    }
}

// Focus entering a watched edit box puts its help into the status bar. The event still goes on to
// the base class, so the box takes the focus as usual.
bool ResultPictures::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::FocusIn) showHelp(editHelp(watched->objectName()));
    return QObject::eventFilter(watched, event);
}
