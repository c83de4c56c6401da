// The Debian package of this build (made by the test packaging/build_deb
// before this one), unpacked into a scratch root with dpkg -x, never
// installed: it holds exactly what `cmake --install` lays out, under /usr,
// with stripped programs that carry no path of the build; its control data
// name the package and version of the build; every library the programs load
// comes from a package that its dependencies pull in (the libraries they
// link directly from packages it names itself); and the unpacked programs
// run from the scratch root, the window program writing nothing into it.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "run_process.h"

namespace {

const QString kDeb = QStringLiteral(ZZ_BUILD_DIR "/zizivudiz_" ZZ_VERSION "_amd64.deb");

// "a (>= 1), b | c, d" -> {{a}, {b, c}, {d}}: the package names of a
// relation field, each group one of alternatives.
QList<QStringList> relations(const QString &xField) {
    QList<QStringList> groups;
    for (const QString &group : xField.split(u',', Qt::SkipEmptyParts)) {
        QStringList names;
        for (const QString &alternative : group.split(u'|', Qt::SkipEmptyParts)) {
            const QString name = alternative.trimmed().section(u' ', 0, 0).section(u':', 0, 0);
            if (!name.isEmpty()) names << name;
        }
        if (!names.isEmpty()) groups << names;
    }
    return groups;
}

// The installed packages that a list of relations pulls in, with what these
// depend on in turn (virtual packages resolved to their installed providers).
QSet<QString> installedClosure(const QList<QStringList> &xRelations) {
    const ProcessRun query = runProcess(QStringLiteral("dpkg-query"),
                                        {"-W", "-f",
                                         "${Package}\\t${db:Status-Abbrev}\\t${Provides}\\t"
                                         "${Depends}, ${Pre-Depends}\\n"});
    QHash<QString, QList<QStringList>> depends;
    QHash<QString, QStringList> providers;
    for (const QString &line : query.outText().split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList f = line.split(u'\t');
        if (f.size() < 4 || !f.at(1).startsWith(QLatin1String("ii"))) continue;
        depends[f.at(0)] += relations(f.at(3));
        providers[f.at(0)] << f.at(0);
        for (const QStringList &provided : relations(f.at(2)))
            providers[provided.first()] << f.at(0);
    }
    QSet<QString> seen;
    QList<QStringList> todo = xRelations;
    while (!todo.isEmpty()) {
        for (const QString &name : todo.takeFirst())
            for (const QString &package : providers.value(name))
                if (!seen.contains(package)) {
                    seen.insert(package);
                    todo += depends.value(package);
                }
    }
    return seen;
}

// The ways dpkg may know an installed file: by its path or its real path,
// with or without /usr (merged /usr).
QStringList pathForms(const QString &xPath) {
    QStringList forms{xPath, QFileInfo(xPath).canonicalFilePath()};
    for (const QString &p : QStringList(forms))
        forms << (p.startsWith(QLatin1String("/usr/")) ? p.mid(4) : QLatin1String("/usr") + p);
    forms.removeDuplicates();
    return forms;
}

// The packages that own installed files (one dpkg search for all of them);
// a file that no package owns is left out.
QHash<QString, QString> owners(const QStringList &xPaths) {
    QStringList forms;
    for (const QString &path : xPaths)
        forms += pathForms(path);
    forms.removeDuplicates();
    // "package[:arch][, package...]: path" for each form it knows.
    QHash<QString, QString> byForm;
    const ProcessRun search = runProcess(QStringLiteral("dpkg"), QStringList{"-S"} + forms);
    for (const QString &line : search.outText().split(u'\n', Qt::SkipEmptyParts)) {
        const qsizetype colon = line.indexOf(QLatin1String(": "));
        if (colon > 0 && !line.startsWith(QLatin1String("diversion by ")))
            byForm.insert(line.mid(colon + 2).trimmed(),
                          line.left(colon).section(u',', 0, 0).section(u':', 0, 0).trimmed());
    }
    QHash<QString, QString> result;
    for (const QString &path : xPaths)
        for (const QString &form : pathForms(path))
            if (byForm.contains(form)) {
                result.insert(path, byForm.value(form));
                break;
            }
    return result;
}

} // namespace

class TestDebPackage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void controlDataNameThePackage();
    void packageHoldsWhatInstallLaysOut();
    void programsAreStrippedAndCarryNoBuildPath();
    void librariesComeFromTheDeclaredDependencies();
    void desktopDataAreValid();
    void unpackedProgramsRun();

private:
    QTemporaryDir m_tmp;
    QString m_root;
    QHash<QString, QString> m_control;
};

void TestDebPackage::initTestCase() {
    QVERIFY2(
        QFileInfo(kDeb).isFile(),
        qPrintable(kDeb + QLatin1String(" is missing (the test packaging/build_deb makes it)")));
    QVERIFY(m_tmp.isValid());
    m_root = m_tmp.filePath(QStringLiteral("root"));
    const ProcessRun unpack = runProcess(QStringLiteral("dpkg-deb"), {"-x", kDeb, m_root});
    QVERIFY2(unpack.code == 0, qPrintable(unpack.errText()));
    for (const char *field : {"Package", "Version", "Architecture", "Depends", "Recommends",
                              "Maintainer", "Description", "Installed-Size", "Section"}) {
        const ProcessRun f =
            runProcess(QStringLiteral("dpkg-deb"), {"-f", kDeb, QLatin1String(field)});
        QVERIFY2(f.code == 0, qPrintable(f.errText()));
        m_control.insert(QLatin1String(field), f.outText().trimmed());
    }
}

void TestDebPackage::controlDataNameThePackage() {
    QCOMPARE(m_control.value("Package"), QStringLiteral("zizivudiz"));
    QCOMPARE(m_control.value("Version"), QStringLiteral(ZZ_VERSION));
    QCOMPARE(m_control.value("Architecture"), QStringLiteral("amd64"));
    QVERIFY(!m_control.value("Maintainer").isEmpty());
    QVERIFY(m_control.value("Installed-Size").toInt() > 0);
    // A synopsis and an extended description.
    QVERIFY2(m_control.value("Description").count(u'\n') >= 2,
             qPrintable(m_control.value("Description")));

    const QList<QStringList> depends = relations(m_control.value("Depends"));
    QStringList names;
    for (const QStringList &group : depends)
        names += group;
    // What no linker sees: Qt's translations of the stock dialogs, and the
    // video converter.
    for (const char *listed : {"qt6-translations-l10n", "ffmpeg"})
        QVERIFY2(names.contains(QLatin1String(listed)), qPrintable(m_control.value("Depends")));
    // Found by dpkg-shlibdeps, with versions; never a development package.
    QVERIFY2(m_control.value("Depends").contains(QLatin1String("libqt6core6 (>=")),
             qPrintable(m_control.value("Depends")));
    for (const QString &name : std::as_const(names))
        QVERIFY2(!name.endsWith(QLatin1String("-dev")), qPrintable(name));
}

void TestDebPackage::packageHoldsWhatInstallLaysOut() {
    // Everything below /usr, and nothing else.
    QCOMPARE(QDir(m_root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
             QStringList{"usr"});
    const QString prefix = m_tmp.filePath(QStringLiteral("prefix"));
    const ProcessRun install = runProcess(
        QStringLiteral("cmake"), {"--install", QStringLiteral(ZZ_BUILD_DIR), "--prefix", prefix});
    QVERIFY2(install.code == 0, qPrintable(install.errText()));
    const QStringList files = filesBelow(m_root + QLatin1String("/usr"));
    QCOMPARE(files, filesBelow(prefix));

    const QString appstreamId =
        QDir(m_root + QLatin1String("/usr/share/metainfo")).entryList({"*.metainfo.xml"}).value(0);
    QVERIFY(!appstreamId.isEmpty());
    for (const QString &file :
         QStringList{"bin/zizivudiz", "bin/zizivudiz-cli", "share/zizivudiz/ZIZIVUDIZ.INI",
                     "share/zizivudiz/ZEMK_INI.GST", "share/zizivudiz/ZemkMobil/demo_video.dod",
                     "share/zizivudiz/ZemkMobil/demo_video.mp4",
                     "share/zizivudiz/handbuch/zizivudiz_beschreibung.html",
                     "share/zizivudiz/Sprachen/ZiziVudiz-ENGLISCH.lng",
                     "share/applications/zizivudiz.desktop",
                     "share/icons/hicolor/scalable/apps/zizivudiz.svg",
                     "share/mime/packages/zizivudiz.xml", "share/metainfo/" + appstreamId,
                     "share/man/man1/zizivudiz.1.gz", "share/man/man1/zizivudiz-cli.1.gz",
                     "share/bash-completion/completions/zizivudiz-cli"})
        QVERIFY2(files.contains(file), qPrintable(file));
    // Every file of the data, except its description for developers.
    QDirIterator data(QStringLiteral(ZZ_SOURCE_DIR "/data"), QDir::Files,
                      QDirIterator::Subdirectories);
    while (data.hasNext()) {
        const QString file =
            QDir(QStringLiteral(ZZ_SOURCE_DIR "/data")).relativeFilePath(data.next());
        if (file != QLatin1String("README.md"))
            QVERIFY2(files.contains(QLatin1String("share/zizivudiz/") + file), qPrintable(file));
    }
}

void TestDebPackage::programsAreStrippedAndCarryNoBuildPath() {
    for (const char *program : {"zizivudiz", "zizivudiz-cli"}) {
        const QString path = m_root + QLatin1String("/usr/bin/") + QLatin1String(program);
        QVERIFY(QFileInfo(path).isExecutable());
        const ProcessRun sections = runProcess(QStringLiteral("readelf"), {"-S", "-d", path});
        QVERIFY2(sections.code == 0, qPrintable(sections.errText()));
        QVERIFY2(!sections.outText().contains(QLatin1String(".debug_info")), program);
        QVERIFY2(!sections.outText().contains(QLatin1String("RUNPATH")) &&
                     !sections.outText().contains(QLatin1String("RPATH")),
                 program);
        QFile binary(path);
        QVERIFY(binary.open(QIODevice::ReadOnly));
        QVERIFY2(!binary.readAll().contains(QByteArray(ZZ_BUILD_DIR)), program);
    }
}

void TestDebPackage::librariesComeFromTheDeclaredDependencies() {
    const QList<QStringList> depends = relations(m_control.value("Depends"));
    QSet<QString> named;
    for (const QStringList &group : depends)
        for (const QString &name : group)
            named.insert(name);
    const QSet<QString> pulledIn = installedClosure(depends);
    QVERIFY(pulledIn.contains(QStringLiteral("libc6")));

    static const QRegularExpression resolved(QStringLiteral("^\\s*(\\S+) => (\\S+) \\(0x"));
    static const QRegularExpression needed(
        QStringLiteral("\\(NEEDED\\)\\s+Shared library: \\[(.+)\\]"));
    for (const char *program : {"zizivudiz", "zizivudiz-cli"}) {
        const QString path = m_root + QLatin1String("/usr/bin/") + QLatin1String(program);
        const ProcessRun ldd = runProcess(QStringLiteral("ldd"), {path});
        QVERIFY2(ldd.code == 0, qPrintable(ldd.errText()));
        QVERIFY2(!ldd.outText().contains(QLatin1String("not found")), qPrintable(ldd.outText()));
        QHash<QString, QString> libraries; // soname -> path
        for (const QString &line : ldd.outText().split(u'\n')) {
            const QRegularExpressionMatch m = resolved.match(line);
            if (m.hasMatch()) libraries.insert(m.captured(1), m.captured(2));
        }
        QVERIFY2(libraries.size() > 20, qPrintable(ldd.outText()));

        // Every library loaded comes with the dependencies.
        const QHash<QString, QString> packages = owners(libraries.values());
        QHash<QString, QString> owner; // soname -> package
        for (auto it = libraries.cbegin(); it != libraries.cend(); ++it) {
            const QString package = packages.value(it.value());
            QVERIFY2(!package.isEmpty(), qPrintable(it.value() + " belongs to no package"));
            QVERIFY2(pulledIn.contains(package),
                     qPrintable(QStringLiteral("%1: %2 (%3) is not pulled in by Depends: %4")
                                    .arg(QLatin1String(program), it.value(), package,
                                         m_control.value("Depends"))));
            owner.insert(it.key(), package);
        }
        // The libraries linked directly: their packages are named.
        const ProcessRun dynamic = runProcess(QStringLiteral("readelf"), {"-d", path});
        int direct = 0;
        for (const QRegularExpressionMatch &m : needed.globalMatch(dynamic.outText())) {
            const QString soname = m.captured(1);
            if (soname.startsWith(QLatin1String("ld-linux"))) continue;
            ++direct;
            QVERIFY2(owner.contains(soname), qPrintable(soname));
            QVERIFY2(named.contains(owner.value(soname)),
                     qPrintable(QStringLiteral("%1 links %2 of %3, which Depends does not name")
                                    .arg(QLatin1String(program), soname, owner.value(soname))));
        }
        QVERIFY(direct > 5);
    }
    // The libraries of the player and the study archive among them.
    for (const char *library : {"libmpv", "libarchive", "libxlsxwriter", "libavformat",
                                "libqt6charts6", "libqt6widgets6"})
        QVERIFY2(m_control.value("Depends").contains(QLatin1String(library)), library);
}

void TestDebPackage::desktopDataAreValid() {
    const QString share = m_root + QLatin1String("/usr/share");
    const QString desktop = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    QVERIFY2(!desktop.isEmpty(), "desktop-file-validate is missing (make test-deps)");
    const ProcessRun entry =
        runProcess(desktop, {share + QLatin1String("/applications/zizivudiz.desktop")});
    QVERIFY2(entry.code == 0 && entry.outText().isEmpty(),
             qPrintable(entry.outText() + entry.errText()));

    const QString appstream = QStandardPaths::findExecutable(QStringLiteral("appstreamcli"));
    QVERIFY2(!appstream.isEmpty(), "appstreamcli is missing (make test-deps)");
    const QStringList metainfo =
        QDir(share + QLatin1String("/metainfo")).entryList({"*.metainfo.xml"});
    QCOMPARE(metainfo.size(), 1);
    const QString file = share + QLatin1String("/metainfo/") + metainfo.first();
    // Without the network: the screenshots are on the project's pages.
    const ProcessRun valid = runProcess(appstream, {"validate", "--no-net", "--pedantic", file});
    QVERIFY2(valid.code == 0, qPrintable(valid.outText() + valid.errText()));
    QVERIFY2(!valid.outText().contains(QRegularExpression(QStringLiteral("^[EWI]:"),
                                                          QRegularExpression::MultilineOption)),
             qPrintable(valid.outText()));
    // The whole tree: metainfo, desktop entry and icon together.
    const ProcessRun tree = runProcess(appstream, {"validate-tree", "--no-net", m_root});
    QVERIFY2(tree.code == 0, qPrintable(tree.outText() + tree.errText()));

    QFile xml(file);
    QVERIFY(xml.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(xml.readAll());
    // The newest release is this version; the screenshots are pictures of docs/.
    static const QRegularExpression release(QStringLiteral("<release version=\"([^\"]+)\""));
    QCOMPARE(release.match(text).captured(1), QStringLiteral(ZZ_VERSION));
    static const QRegularExpression image(QStringLiteral("<image[^>]*>[^<]*/docs/([^<]+)</image>"));
    int screenshots = 0;
    for (const QRegularExpressionMatch &m : image.globalMatch(text)) {
        ++screenshots;
        QVERIFY2(QFileInfo::exists(QLatin1String(ZZ_SOURCE_DIR "/docs/") + m.captured(1)),
                 qPrintable(m.captured(1)));
    }
    QVERIFY(screenshots >= 3);
    QVERIFY(text.contains(QLatin1String("<mediatype>application/x-zizivudiz-study</mediatype>")));
    QVERIFY(text.contains(QLatin1String("<summary xml:lang=\"de\">")));
}

void TestDebPackage::unpackedProgramsRun() {
    const QString usr = m_root + QLatin1String("/usr");
    const QStringList before = filesBelow(m_root);
    // The command-line program finds its data beside bin/ in share/.
    const ProcessRun text =
        runProcess(usr + QLatin1String("/bin/zizivudiz-cli"),
                   {"text", usr + QLatin1String("/share/zizivudiz/ZemkMobil/demo_video.dod")});
    QVERIFY2(text.code == 0, qPrintable(text.errText()));
    QVERIFY(text.outText().contains(QLatin1String("[ZEMKZT20]")));

    // The window program as the menu entry starts it (without a file: the
    // demonstration study), with a home of its own.
    const QString home = m_tmp.filePath(QStringLiteral("home"));
    const QString picture = m_tmp.filePath(QStringLiteral("window.png"));
    const ProcessRun window =
        grabWindowProgram(usr + QLatin1String("/bin/zizivudiz"), home, picture);
    QVERIFY2(window.code == 0, qPrintable(window.errText()));
    QVERIFY(QFileInfo(picture).size() > 0);
    QVERIFY(QFileInfo(home + QLatin1String("/.config/zizivudiz/ZEMKPARU.INI")).isFile());
    QCOMPARE(filesBelow(m_root), before);
}

QTEST_GUILESS_MAIN(TestDebPackage)
#include "test_deb_package.moc"
