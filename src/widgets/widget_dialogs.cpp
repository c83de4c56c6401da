/*
 * Implements UserDialogs with Qt widgets: each dialog takes its parent from callingWindow and runs
 * through exec, which copies a stay-on-top flag from that window. Messages and questions are
 * QMessageBoxes titled with the application's display name. List choices go through
 * ChooseFromList, file names through QFileDialog with filters converted by qtFilter, and text
 * input through TZEMKTLGF. Status texts go to an installed sink, and the busy state maps to the
 * nested hourglass functions. Free helpers install Qt's translations, query modifier keys, write
 * the clipboard and set tab captions.
 */
#include "widgets/widget_dialogs.h"

#include "widgets/simple_popup.h"
#include "widgets/text_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHash>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTranslator>

namespace {

QString boxTitle() {
    return QGuiApplication::applicationDisplayName();
}

} // namespace

QWidget *WidgetDialogs::callingWindow() const {
    // The window the user works in asks: a dialog over another window (such
    // as the card browser, which stays on top) would open behind it.
    if (QWidget *modal = QApplication::activeModalWidget()) return modal;
    if (QWidget *active = QApplication::activeWindow()) return active;
    // With no modal or active window, this is the main window given to the constructor or
    // setParentWidget; it is null once that window is destroyed, because m_parent is a QPointer.
    return m_parent;
}

int WidgetDialogs::exec(QDialog &xDialog) {
    // Over a window that stays on top, the dialog must stay on top too.
    const QWidget *owner = xDialog.parentWidget() ? xDialog.parentWidget()->window() : nullptr;
    if (owner && owner->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        xDialog.setWindowFlag(Qt::WindowStaysOnTopHint);
    return xDialog.exec();
}

void WidgetDialogs::message(const QString &text) {
    QMessageBox box(QMessageBox::Information, boxTitle(), text, QMessageBox::Ok, callingWindow());
    exec(box);
}

void WidgetDialogs::error(const QString &text) {
    QMessageBox box(QMessageBox::Warning, boxTitle(), text, QMessageBox::Ok, callingWindow());
    exec(box);
}

UserDialogs::Answer WidgetDialogs::question(const QString &text, bool withCancel) {
    QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
    if (withCancel) buttons |= QMessageBox::Cancel;
    QMessageBox box(QMessageBox::Question, boxTitle(), text, buttons, callingWindow());
    // An exec result of -1 counts as closing the box and maps to Cancel. Without a Cancel button,
    // a closed box or any other button answers No. Example: withCancel false and the box closed
    // gives No.
    const bool closed = exec(box) == -1;
    switch (closed ? QMessageBox::Cancel : box.standardButton(box.clickedButton())) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return withCancel ? Answer::Cancel : Answer::No;
    }
}

int WidgetDialogs::chooseFromList(const QString &captions, int current) {
    const QStringList list = captions.split(u';');
    // Example: captions "s;min;h" with current 1 ticks "min"; a current outside the list ticks
    // nothing.
    QString text = current >= 0 && current < list.size() ? list.at(current) : QString();
    // The index of the chosen entry, not of the first equal caption.
    return ChooseFromList(list, text, callingWindow());
}

QString WidgetDialogs::qtFilter(const QString &xFilter) {
    if (!xFilter.contains(u'|')) return xFilter;
    const QStringList parts = xFilter.split(u'|');
    QStringList filters;
    // Parts are taken in name/pattern pairs, and an odd last part without patterns is dropped.
    // Example: "Text|*.txt;*.csv|Alle Dateien (*.*)|*.*" gives "Text (*.txt *.csv);;Alle Dateien
    // (*.*)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString name = parts.at(i);
        const QString patterns = parts.at(i + 1).split(u';', Qt::SkipEmptyParts).join(u' ');
        // "Alle Dateien (*.*)" already names its patterns.
        if (name.contains(u'(')) name = name.left(name.indexOf(u'(')).trimmed();
        filters << name + QLatin1String(" (") + patterns + u')';
    }
    return filters.join(QLatin1String(";;"));
}

QString WidgetDialogs::openFileName(const QString &title, const QString &dir,
                                    const QString &filter) {
    QFileDialog dialog(callingWindow(), title, dir, qtFilter(filter));
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Cancel, or no file selected, yields the empty text.
    if (exec(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().constFirst();
}

QString WidgetDialogs::saveFileName(const QString &title, const QString &dir,
                                    const QString &filter) {
    QFileDialog dialog(callingWindow(), title, dir, qtFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without an extension gets the filter's own, and the
    // question before overwriting asks about that file.
    const QRegularExpressionMatch ext =
        QRegularExpression(QStringLiteral("\\*\\.(\\w+)")).match(filter);
    // Only the first "*.ext" anywhere in the raw filter counts: "Text|*.txt|Alle|*.*" gives the
    // suffix "txt", and a filter with only "*.*" sets none.
    if (ext.hasMatch()) dialog.setDefaultSuffix(ext.captured(1));
    if (exec(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().constFirst();
}

std::optional<QString> WidgetDialogs::askText(const QString &xTitle, const QString &xText) {
    // Unlike TZEMKTLGF::ask, the dialog belongs to the calling window and takes on a stay-on-top
    // owner's flag.
    TZEMKTLGF dialog(xTitle, xText, callingWindow());
    if (exec(dialog) != QDialog::Accepted) return std::nullopt;
    return dialog.text();
}

void WidgetDialogs::status(const QString &text) {
    // Without a sink the text is dropped.
    if (m_status) m_status(text);
}

void WidgetDialogs::busy(bool on) {
    if (on)
        SanduhrAn();
    else
        SanduhrAus();
}

bool InstallStockTranslations(const QString &xLanguage) {
    // The program's language names (German words, as the language files are
    // named, and the languages' own names) and the locales of Qt's translations.
    static const QHash<QString, QString> locales = {
        {QStringLiteral("deutsch"), QStringLiteral("de")},
        {QStringLiteral("englisch"), QStringLiteral("en")},
        {QStringLiteral("english"), QStringLiteral("en")},
        {QStringLiteral("franzoesisch"), QStringLiteral("fr")},
        {QStringLiteral("französisch"), QStringLiteral("fr")},
        {QStringLiteral("francais"), QStringLiteral("fr")},
        {QStringLiteral("français"), QStringLiteral("fr")},
        {QStringLiteral("italienisch"), QStringLiteral("it")},
        {QStringLiteral("italiano"), QStringLiteral("it")},
        {QStringLiteral("spanisch"), QStringLiteral("es")},
        {QStringLiteral("espanol"), QStringLiteral("es")},
        {QStringLiteral("español"), QStringLiteral("es")},
        {QStringLiteral("polnisch"), QStringLiteral("pl")},
        {QStringLiteral("polski"), QStringLiteral("pl")},
        {QStringLiteral("tschechisch"), QStringLiteral("cs")},
        {QStringLiteral("cesky"), QStringLiteral("cs")},
    };
    // Example: " ENGLISCH " becomes "englisch" and loads qtbase_en from Qt's translations folder;
    // an empty name stands for German.
    const QString name = xLanguage.trimmed().toLower();
    const QString locale = locales.value(name.isEmpty() ? QStringLiteral("deutsch") : name);
    // Whatever another language put in place goes first: Qt's own texts are
    // English without a translator, so an unknown language gets English
    // rather than the German of an earlier choice.
    static QTranslator *installed = nullptr;
    // Only the translator installed here is tracked and replaced; the static keeps it between
    // calls.
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
        installed = nullptr;
    }
    // An unknown name returns false after the old translator is gone.
    if (locale.isEmpty()) return false;
    // Parented to the application, so it is freed at exit if it is never replaced.
    auto *translator = new QTranslator(qApp);
    if (!translator->load(QLatin1String("qtbase_") + locale,
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // A missing translation file also leaves no translator installed.
        delete translator;
        return false;
    }
    installed = translator;
    return QCoreApplication::installTranslator(translator);
}

void SanduhrAn() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Pending paint and other events run so the cursor appears, while clicks and keys wait.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void SanduhrAus() {
    // Each call pops one override cursor; with none set, it only processes events.
    if (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool ShiftDown() {
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
}

bool CtrlShiftDown() {
    const Qt::KeyboardModifiers m = QGuiApplication::queryKeyboardModifiers();
    return m.testFlag(Qt::ShiftModifier) && m.testFlag(Qt::ControlModifier);
}

bool TextToClipboard(const QString &xText) {
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard) return false;
    clipboard->setText(xText);
    // Reads the text back to confirm the clipboard took it.
    return clipboard->text() == xText;
}

int SetPageTitles(QTabWidget *xPages, const QString &xText) {
    if (!xPages) return 0;
    QString text = xText;
    // CR LF and lone CR both become LF before splitting.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    QStringList lines = text.split(u'\n');
    // A trailing line break adds no empty title: "A\nB\n" gives two titles.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    for (int i = 0; i < xPages->count(); ++i) {
        const bool titled = i < lines.size();
        // Example: three pages and two lines title pages 0 and 1 and hide page 2.
        if (titled) xPages->setTabText(i, lines.at(i));
        xPages->setTabVisible(i, titled);
    }
    if (xPages->count() > 0) xPages->setCurrentIndex(0);
    xPages->setVisible(true);
    // Any non-null control reports one tab row.
    return 1;
}
