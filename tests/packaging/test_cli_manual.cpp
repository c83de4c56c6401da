// The manual page and the bash completion of zizivudiz-cli kept in step with
// the program: every command and option that `zizivudiz-cli --help` names has
// its entry in the page (and nothing else has one), is completed, and each
// argument completes with what it takes (files by extension, table and chart
// names); the page's exit codes are the codes the program gives, and its
// tables and charts are those of the definition file and of the program.
//
// A new command needs its line in --help, a tagged paragraph under COMMANDS
// (and OPTIONS for a new option) in packaging/zizivudiz-cli.1.in, and a line
// in the completion's command list and argument table.
#include "common/dod_container.h"
#include "evaluation/value_add.h"
#include "study/definition_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "run_process.h"

namespace {

const QString kCli = QStringLiteral(ZZ_BUILD_DIR "/zizivudiz-cli");
const QString kPage = QStringLiteral(ZZ_BUILD_DIR "/man/zizivudiz-cli.1");
const QString kCompletion = QStringLiteral(ZZ_SOURCE_DIR "/packaging/zizivudiz-cli.bash");

QString simplified(const QString &xText) {
    return xText.simplified();
}

QStringList sorted(QStringList xList) {
    xList.removeDuplicates();
    xList.sort();
    return xList;
}

// Empty when both name the same entries; else what is missing and extra.
QString difference(const QStringList &xActual, const QStringList &xExpected) {
    QStringList missing, extra;
    for (const QString &e : xExpected)
        if (!xActual.contains(e)) missing << e;
    for (const QString &a : xActual)
        if (!xExpected.contains(a)) extra << a;
    if (missing.isEmpty() && extra.isEmpty()) return QString();
    return QStringLiteral("missing: [%1], not expected: [%2]")
        .arg(missing.join(QLatin1String("; ")), extra.join(QLatin1String("; ")));
}
#define VERIFY_SAME_NAMES(actual, expected)                                                        \
    do {                                                                                           \
        const QString d = difference(actual, expected);                                            \
        QVERIFY2(d.isEmpty(), qPrintable(d));                                                      \
    } while (false)

// ---- The usage as --help prints it.

struct Option {
    QString name;  // "--cycles"
    QString value; // "N", empty for a switch
    QString text() const { return value.isEmpty() ? name : name + u' ' + value; }
};

struct Command {
    QString name;
    QString synopsis;       // "simulate IN.dod OUT [--cycles N]"
    QString description;    // the text after the synopsis
    QStringList positional; // "IN.dod", "OUT"
    QList<Option> options;
};

struct Usage {
    QList<Option> global; // --home DIR, --help, -h
    QList<Command> commands;
};

// The options of a synopsis part: "[--home DIR]", "--help | -h".
QList<Option> optionsIn(const QString &xText) {
    QList<Option> options;
    static const QRegularExpression option(
        QStringLiteral("(-{1,2}[a-z][a-z-]*)( ([A-Z][A-Za-z.]*))?"));
    for (const QRegularExpressionMatch &m : option.globalMatch(xText))
        options.append({m.captured(1), m.captured(3)});
    return options;
}

Usage parseUsage(const QString &xHelp) {
    Usage usage;
    bool inCommands = false;
    for (const QString &line : xHelp.split(u'\n', Qt::SkipEmptyParts)) {
        if (line == QLatin1String("commands:")) {
            inCommands = true;
        } else if (!inCommands) {
            // "usage: zizivudiz-cli [--home DIR] COMMAND ARGS..."
            usage.global += optionsIn(line.section(QLatin1String("zizivudiz-cli"), 1));
        } else {
            // "  NAME ARGS...  description": two blanks end the synopsis.
            const QString entry = line.trimmed();
            const qsizetype gap = entry.indexOf(QLatin1String("  "));
            Command c;
            c.synopsis = gap < 0 ? entry : entry.left(gap);
            c.description = gap < 0 ? QString() : entry.mid(gap).trimmed();
            const QStringList words = c.synopsis.split(u' ');
            c.name = words.first();
            int depth = 0;
            for (const QString &w : words.mid(1)) {
                if (w.startsWith(u'[')) ++depth;
                if (depth == 0) c.positional << w;
                if (w.endsWith(u']')) --depth;
            }
            c.options = optionsIn(c.synopsis);
            usage.commands << c;
        }
    }
    return usage;
}

Usage programUsage() {
    const ProcessRun help = runProcess(kCli, {QStringLiteral("--help")});
    if (help.code != 0) qWarning("zizivudiz-cli --help: %s", qPrintable(help.errText()));
    return parseUsage(help.outText());
}

// ---- The manual page's source (troff): the tags of the tagged paragraphs
// (.TP) of a section, as they print.

// The arguments of a macro line, double quotes grouping.
QStringList macroArguments(const QString &xLine) {
    QStringList args;
    QString current;
    bool quoted = false, any = false;
    for (const QChar c : xLine) {
        if (c == u'"') {
            quoted = !quoted;
            any = true;
        } else if (c == u' ' && !quoted) {
            if (any) args << current;
            current.clear();
            any = false;
        } else {
            current += c;
            any = true;
        }
    }
    if (any) args << current;
    return args;
}

QString unescaped(QString xText) {
    static const QRegularExpression font(QStringLiteral("\\\\f[BIRP]"));
    xText.remove(font);
    xText.replace(QLatin1String("\\-"), QLatin1String("-"));
    xText.replace(QLatin1String("\\(dq"), QLatin1String("\""));
    xText.replace(QLatin1String("\\&"), QString());
    return xText;
}

// The printed text of one line: ".B a b", ".BI a \" b\"" (alternating fonts
// join their arguments without a blank) or plain text.
QString printedText(const QString &xLine) {
    if (!xLine.startsWith(u'.')) return unescaped(xLine);
    const QString macro = xLine.mid(1).section(u' ', 0, 0);
    const QStringList args = macroArguments(xLine.section(u' ', 1));
    static const QStringList alternatingFonts = {"BI", "BR", "IB", "IR", "RB", "RI"};
    const bool alternating = alternatingFonts.contains(macro);
    return unescaped(args.join(alternating ? QString() : QStringLiteral(" ")));
}

QStringList pageLines() {
    QFile page(kPage);
    if (!page.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(page.readAll()).split(u'\n');
}

QStringList tagsOf(const QStringList &xPage, const QString &xSection) {
    QStringList tags;
    bool inSection = false;
    for (qsizetype i = 0; i < xPage.size(); ++i) {
        const QString &line = xPage.at(i);
        if (line.startsWith(QLatin1String(".SH ")))
            inSection = printedText(line) == xSection;
        else if (inSection && line == QLatin1String(".TP") && i + 1 < xPage.size())
            tags << simplified(printedText(xPage.at(i + 1)));
    }
    return tags;
}

// ---- The completion, called as bash calls it for the words of a line (the
// last one is the word being completed), in xDir.
QStringList complete(const QString &xDir, const QStringList &xWords) {
    const QString script = QStringLiteral(
        "source \"$1\"; shift; COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1)); "
        "_zizivudiz_cli; for w in \"${COMPREPLY[@]}\"; do printf '%s\\n' \"$w\"; done");
    const ProcessRun r = runProcess(
        QStringLiteral("bash"),
        QStringList{"--norc", "--noprofile", "-c", script, "bash", kCompletion, "zizivudiz-cli"} +
            xWords,
        QProcessEnvironment::systemEnvironment(), xDir);
    if (r.code != 0 || !r.errText().isEmpty()) qWarning("completion: %s", qPrintable(r.errText()));
    return sorted(r.outText().split(u'\n', Qt::SkipEmptyParts));
}

// The tables of a study document that the definition file defines.
QStringList studyTables() {
    const DodLinesResult definition =
        readDodLines(QStringLiteral(ZZ_SOURCE_DIR "/data/ZIZIVUDIZ.INI"), QString());
    DefinitionStore store;
    store.build(definition.lines);
    QStringList tables;
    for (int t = 0; t < store.tableCount(); ++t) {
        const QString name = store.tableName(t);
        if (name.startsWith(QLatin1String("ZEMK")) &&
            name != QLatin1String(DefinitionStore::kAttributeTable) && store.fieldCount(t) > 0)
            tables << name;
    }
    return sorted(tables);
}

} // namespace

class TestCliManual : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void pageNamesEveryCommandAndOptionOfTheUsage();
    void pageShowsWithMan();
    void pageExitCodesAreTheProgramsOwn();
    void pageAndCompletionNameTheTablesAndCharts();
    void completionOffersEveryCommandAndOption();
    void completionOffersFilesByExtension();

private:
    Usage m_usage;
    QStringList m_page;
};

void TestCliManual::initTestCase() {
    m_usage = programUsage();
    QVERIFY2(m_usage.commands.size() >= 8, "the usage of zizivudiz-cli --help lists no commands");
    QVERIFY2(!m_usage.global.isEmpty(), "the usage names no options");
    m_page = pageLines();
    QVERIFY2(!m_page.isEmpty(), qPrintable(kPage + QLatin1String(" is missing: build man_pages")));
}

void TestCliManual::pageNamesEveryCommandAndOptionOfTheUsage() {
    // COMMANDS: one tagged paragraph per command, tagged with its synopsis.
    QStringList synopses;
    for (const Command &c : std::as_const(m_usage.commands))
        synopses << simplified(c.synopsis);
    VERIFY_SAME_NAMES(sorted(tagsOf(m_page, QStringLiteral("COMMANDS"))), sorted(synopses));

    // OPTIONS: every option of the usage with its value, global or of a
    // command ("--help, -h" is one tag of two).
    QStringList options;
    for (const Option &o : std::as_const(m_usage.global))
        options << o.text();
    for (const Command &c : std::as_const(m_usage.commands))
        for (const Option &o : c.options)
            options << o.text();
    QStringList tagged;
    for (const QString &tag : tagsOf(m_page, QStringLiteral("OPTIONS")))
        tagged += tag.split(QLatin1String(", "));
    VERIFY_SAME_NAMES(sorted(tagged), sorted(options));

    // The page is the one of this version.
    const QString title = m_page.filter(QRegularExpression(QStringLiteral("^\\.TH "))).value(0);
    QVERIFY2(title.contains(QLatin1String("\"ZiziVudiz " ZZ_VERSION "\"")), qPrintable(title));
}

void TestCliManual::pageShowsWithMan() {
    // What `man` shows of the installed (compressed) pages: no complaint of
    // the formatter, and every synopsis of the command-line program.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MANWIDTH"), QStringLiteral("200"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    QString cliPage;
    for (const QString &page :
         {QStringLiteral(ZZ_BUILD_DIR "/man/zizivudiz.1.gz"), kPage + ".gz"}) {
        const ProcessRun shown =
            runProcess(QStringLiteral("man"), {QStringLiteral("--warnings=w"), "-l", page}, env);
        QVERIFY2(shown.code == 0 && shown.err.isEmpty(),
                 qPrintable(page + QLatin1String(": ") + shown.errText()));
        QVERIFY(shown.out.size() > 1000);
        cliPage = shown.outText();
    }
    QStringList lines;
    for (QString line : cliPage.split(u'\n'))
        lines << simplified(line.replace(QChar(0x2010), u'-').replace(QChar(0x2212), u'-'));
    for (const Command &c : std::as_const(m_usage.commands))
        QVERIFY2(lines.contains(simplified(c.synopsis)), qPrintable(c.synopsis));
}

void TestCliManual::pageExitCodesAreTheProgramsOwn() {
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString missing = tmp.filePath(QStringLiteral("missing.dod"));
    // One call for each outcome: asked for the usage, a failing command,
    // wrong calls.
    const QList<QStringList> calls = {{"--help"},
                                      {"-h"},
                                      {"text", missing},
                                      {"evaluate", missing},
                                      {"no-such-command"},
                                      {"text"},
                                      {"--home", missing, "text", missing},
                                      {"chart", missing, "NoChart", "x.png"}};
    QStringList codes;
    for (const QStringList &call : calls) {
        const ProcessRun r = runProcess(kCli, call);
        QVERIFY2(r.code >= 0, qPrintable(call.join(u' ')));
        codes << QString::number(r.code);
    }
    VERIFY_SAME_NAMES(sorted(tagsOf(m_page, QStringLiteral("EXIT STATUS"))), sorted(codes));
}

void TestCliManual::pageAndCompletionNameTheTablesAndCharts() {
    const QStringList tables = studyTables();
    QVERIFY(tables.contains(QStringLiteral("ZEMKZT20")));
    VERIFY_SAME_NAMES(sorted(tagsOf(m_page, QStringLiteral("TABLES"))), tables);
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    VERIFY_SAME_NAMES(complete(tmp.path(), {"export", "a.dod", ""}), tables);
    QCOMPARE(complete(tmp.path(), {"export", "a.dod", "ZEMKSV"}),
             tables.filter(QRegularExpression(QStringLiteral("^ZEMKSV"))));

    const QStringList charts = sorted(chartNames());
    VERIFY_SAME_NAMES(sorted(tagsOf(m_page, QStringLiteral("CHARTS"))), charts);
    VERIFY_SAME_NAMES(complete(tmp.path(), {"chart", "a.dod", ""}), charts);
    QCOMPARE(complete(tmp.path(), {"--home", ".", "chart", "a.dod", "ChartG"}),
             charts.filter(QRegularExpression(QStringLiteral("^ChartG"))));
}

void TestCliManual::completionOffersEveryCommandAndOption() {
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    QStringList commands;
    for (const Command &c : std::as_const(m_usage.commands))
        commands << c.name;
    VERIFY_SAME_NAMES(complete(tmp.path(), {""}), sorted(commands));
    VERIFY_SAME_NAMES(complete(tmp.path(), {"--home", ".", ""}), sorted(commands));
    QStringList global;
    for (const Option &o : std::as_const(m_usage.global))
        global << o.name;
    VERIFY_SAME_NAMES(complete(tmp.path(), {"-"}), sorted(global));

    // A command's options, at a dash and once its arguments are given;
    // one already given is not offered again.
    for (const Command &c : std::as_const(m_usage.commands)) {
        QStringList names;
        for (const Option &o : c.options)
            names << o.name;
        const QStringList words = QStringList{c.name} + c.positional;
        QVERIFY2(complete(tmp.path(), words + QStringList{"-"}) == sorted(names),
                 qPrintable(c.synopsis));
        QVERIFY2(complete(tmp.path(), words + QStringList{""}) == sorted(names),
                 qPrintable(c.synopsis));
        if (c.options.isEmpty()) continue;
        const Option &first = c.options.first();
        QStringList rest = names;
        rest.removeAll(first.name);
        QVERIFY2(complete(tmp.path(), words + QStringList{first.name, "1", "-"}) == sorted(rest),
                 qPrintable(c.synopsis));
    }
}

void TestCliManual::completionOffersFilesByExtension() {
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QStringList files = {"a.dod", "B.DOD",  "c.txt",  "d.csv", "e.png", "f.pdf",
                               "g.svg", "h.xlsx", "i.html", "j.INI", "noext"};
    for (const QString &f : files) {
        QFile file(tmp.filePath(f));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QVERIFY(QDir(tmp.path()).mkdir(QStringLiteral("sub")));
    const QStringList entries = sorted(files + QStringList{"sub"});
    // The files of extensions (any case), and the directory to walk into.
    const auto withExtension = [&](const QStringList &xExtensions) {
        QStringList offered{QStringLiteral("sub")};
        for (const QString &f : files)
            if (xExtensions.contains(QFileInfo(f).suffix().toLower())) offered << f;
        return sorted(offered);
    };
    static const QRegularExpression listed(QStringLiteral("\\(([a-z]+(, [a-z]+)+)\\)"));

    for (const Command &c : std::as_const(m_usage.commands)) {
        QStringList before{c.name};
        for (const QString &arg : c.positional) {
            const QStringList offered = complete(tmp.path(), before + QStringList{""});
            const QString message = c.synopsis + QLatin1String(": ") + arg +
                                    QLatin1String(" offers ") + offered.join(u' ');
            const QString suffix = QFileInfo(arg).suffix().toLower();
            const QRegularExpressionMatch list = listed.match(c.description);
            if (arg == QLatin1String("TABLE") || arg == QLatin1String("NAME")) {
                // Checked with the names above.
            } else if (!suffix.isEmpty()) {
                QVERIFY2(offered == withExtension({suffix}), qPrintable(message));
            } else if (list.hasMatch() && arg == c.positional.last()) {
                // "OUT ... (png, svg, pdf)": the formats the description names.
                QVERIFY2(offered == withExtension(list.captured(1).split(QLatin1String(", "))),
                         qPrintable(message));
            } else {
                // Some file: at least the directory, nothing that is not there.
                QVERIFY2(offered.contains(QStringLiteral("sub")), qPrintable(message));
                for (const QString &o : offered)
                    QVERIFY2(entries.contains(o), qPrintable(message));
            }
            before << (arg == QLatin1String("TABLE")  ? QStringLiteral("ZEMKZT10")
                       : arg == QLatin1String("NAME") ? QStringLiteral("ChartWS")
                                                      : arg);
        }
        // An option's value: files when it names one, otherwise nothing.
        for (const Option &o : c.options) {
            const QString suffix = QFileInfo(o.value).suffix().toLower();
            const QStringList offered =
                complete(tmp.path(), QStringList{c.name} + c.positional + QStringList{o.name, ""});
            QVERIFY2(offered == (suffix.isEmpty() ? QStringList() : withExtension({suffix})),
                     qPrintable(c.synopsis + QLatin1String(": ") + o.text()));
        }
    }
    // After --home: directories only.
    QCOMPARE(complete(tmp.path(), {"--home", ""}), QStringList{"sub"});
}

QTEST_GUILESS_MAIN(TestCliManual)
#include "test_cli_manual.moc"
