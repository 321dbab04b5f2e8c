// Installation as a desktop expects it: cmake --install into a fresh prefix puts both programs, their
// desktop entries, icons and AppStream metadata in the standard places, the desktop's own validators accept
// them, and the Debian package names what the programs need.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "test_files.h"

namespace {

struct ProcessRun {
    int code = -1;
    QString output;
};

// Stdout and stderr are merged so that output carries both. On timeout (five minutes by default)
// or on a crash, the process is killed and code is -1 while output keeps what had been read, so a
// caller that checks code == 0 fails in both cases.
ProcessRun run(const QString& program, const QStringList& arguments, int timeoutMs = 300000) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished();
        return {-1, QString::fromLocal8Bit(process.readAll())};
    }
    return {process.exitCode(), QString::fromLocal8Bit(process.readAll())};
}

struct App {
    const char* id;
    const char* binary;
};
// Each InstallTest loops over both entries. The id names the desktop, metainfo and icon files, and
// binary names the file under bin/.
const App kApps[] = {{"org.quillgate.Quillgate", "quillgate"},
                     {"org.quillgate.DomainScanner", "domain-scanner"}};

// The value of key in the [Desktop Entry] of a desktop file's text.
QString desktopValue(const QString& text, const QString& key) {
    // The pattern is escaped, so a key such as "Name[zh_CN]" matches literally, and the multiline
    // option anchors ^ and $ at each line. The first line "key=..." anywhere in the text wins. For
    // "Exec=quillgate %U" with key Exec the result is "quillgate %U", and it is empty when no line
    // matches.
    const QRegularExpression line(
        QStringLiteral("^") + QRegularExpression::escape(key) + QStringLiteral("=(.*)$"),
        QRegularExpression::MultilineOption);
    return line.match(text).captured(1);
}

class InstallTest : public ::testing::Test {
protected:
    // The install runs once for the whole suite into a fresh temporary prefix. Its result is
    // stored instead of asserted, because a failure here would not fail the individual tests. The
    // members are heap pointers, so they live until TearDownTestSuite.
    static void SetUpTestSuite() {
        prefix_ = new QTemporaryDir;
        const ProcessRun install =
            run(QStringLiteral(CMAKE_COMMAND), {QStringLiteral("--install"), QStringLiteral(BUILD_DIR),
                                                QStringLiteral("--prefix"), prefix_->path()});
        installed_ = install.code == 0;
        installOutput_ = new QString(install.output);
    }
    static void TearDownTestSuite() {
        delete prefix_;
        delete installOutput_;
    }
    // If the install failed, every test stops here and prints the install output.
    void SetUp() override { ASSERT_TRUE(installed_) << installOutput_->toStdString(); }

    static QString path(const QString& relative) { return prefix_->path() + u'/' + relative; }

    static inline QTemporaryDir* prefix_ = nullptr;
    static inline QString* installOutput_ = nullptr;
    static inline bool installed_ = false;
};

TEST_F(InstallTest, PutsEveryFileInItsStandardPlace) {
    for (const App& app : kApps) {
        const QString id = QString::fromLatin1(app.id);
        const QFileInfo binary(path(QStringLiteral("bin/") + QString::fromLatin1(app.binary)));
        EXPECT_TRUE(binary.isFile() && binary.isExecutable()) << app.binary;
        EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("share/applications/%1.desktop").arg(id))))
            << app.id;
        EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("share/metainfo/%1.metainfo.xml").arg(id))))
            << app.id;
        EXPECT_TRUE(
            QFileInfo::exists(path(QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg").arg(id))));
        // QImageReader reads only the header. A missing or unreadable file yields an invalid size,
        // so it fails just as a wrongly sized picture does, for example 32x32 found under 48x48.
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
            const QString icon =
                path(QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(id));
            EXPECT_EQ(QImageReader(icon).size(), QSize(size, size)) << icon.toStdString();
        }
    }
}

TEST_F(InstallTest, TheDesktopsValidatorsAcceptTheEntriesAndTheMetadata) {
    for (const App& app : kApps) {
        const QString id = QString::fromLatin1(app.id);
        const ProcessRun entry = run(QStringLiteral("desktop-file-validate"),
                                     {path(QStringLiteral("share/applications/%1.desktop").arg(id))});
        EXPECT_EQ(entry.code, 0) << entry.output.toStdString();
        // Besides the exit code, any lowercase "error" in the validator's output fails the entry.
        EXPECT_FALSE(entry.output.contains(QStringLiteral("error"))) << entry.output.toStdString();
        const ProcessRun metadata = run(QStringLiteral("appstreamcli"),
                                        {QStringLiteral("validate"), QStringLiteral("--no-net"),
                                         path(QStringLiteral("share/metainfo/%1.metainfo.xml").arg(id))});
        EXPECT_EQ(metadata.code, 0) << metadata.output.toStdString();
    }
}

TEST_F(InstallTest, EachEntryStartsItsProgramWithItsIconAndQuillgateTakesWebAddresses) {
    for (const App& app : kApps) {
        const QString id = QString::fromLatin1(app.id);
        const QString entry = QString::fromUtf8(
            qg::testing::fileBytes(path(QStringLiteral("share/applications/%1.desktop").arg(id))));
        // section(' ', 0, 0) keeps the first word of Exec, so "quillgate %U" gives "quillgate",
        // and field codes don't matter here.
        EXPECT_EQ(desktopValue(entry, QStringLiteral("Exec")).section(u' ', 0, 0),
                  QString::fromLatin1(app.binary));
        EXPECT_EQ(desktopValue(entry, QStringLiteral("Icon")), id);
        const QString metadata = QString::fromUtf8(
            qg::testing::fileBytes(path(QStringLiteral("share/metainfo/%1.metainfo.xml").arg(id))));
        EXPECT_TRUE(metadata.contains(
            QStringLiteral("<launchable type=\"desktop-id\">%1.desktop</launchable>").arg(id)));
    }
    const QString browser = QString::fromUtf8(
        qg::testing::fileBytes(path(QStringLiteral("share/applications/org.quillgate.Quillgate.desktop"))));
    // %U lets the desktop pass several addresses or files to one start.
    EXPECT_EQ(desktopValue(browser, QStringLiteral("Exec")), QStringLiteral("quillgate %U"));
    const QStringList types =
        desktopValue(browser, QStringLiteral("MimeType")).split(u';', Qt::SkipEmptyParts);
    for (const char* type : {"text/html", "x-scheme-handler/http", "x-scheme-handler/https"}) {
        EXPECT_TRUE(types.contains(QString::fromLatin1(type))) << type;
    }
    EXPECT_TRUE(desktopValue(browser, QStringLiteral("Categories")).contains(QStringLiteral("WebBrowser")));
}

// The package is built with cpack from the build folder's configuration into a temporary folder,
// and exactly one .deb must come out of it.
TEST(PackageTest, TheDebianPackageNamesWhatTheProgramsNeed) {
    QTemporaryDir out;
    const ProcessRun pack = run(QStringLiteral(CPACK_COMMAND),
                                {QStringLiteral("--config"), QStringLiteral(BUILD_DIR "/CPackConfig.cmake"),
                                 QStringLiteral("-B"), out.path()});
    ASSERT_EQ(pack.code, 0) << pack.output.toStdString();
    const QStringList packages = QDir(out.path()).entryList({QStringLiteral("*.deb")}, QDir::Files);
    ASSERT_EQ(packages.size(), 1) << pack.output.toStdString();
    const QString deb = out.path() + u'/' + packages.first();

    const ProcessRun depends =
        run(QStringLiteral("dpkg-deb"), {QStringLiteral("--field"), deb, QStringLiteral("Depends")});
    ASSERT_EQ(depends.code, 0) << depends.output.toStdString();
    // Linked libraries (found by dpkg-shlibdeps) and what is only loaded at run time.
    // A CJK font too: every text is Chinese, and without one it shows as empty boxes.
    for (const char* package :
         {"libqt6webenginewidgets6", "libqt6widgets6", "libsodium23", "libsqlite3-0",
          "libqt6webenginecore6-bin", "libssl3", "fonts-noto-cjk | fonts-wqy-microhei"}) {
        // This is a plain substring test on the Depends field. The font alternative therefore has
        // to appear verbatim, with its " | ", in that order.
        EXPECT_TRUE(depends.output.contains(QString::fromLatin1(package)))
            << package << " in " << depends.output.toStdString();
    }
    const ProcessRun contents = run(QStringLiteral("dpkg-deb"), {QStringLiteral("--contents"), deb});
    for (const char* file :
         {"./usr/bin/quillgate", "./usr/bin/domain-scanner",
          "./usr/share/applications/org.quillgate.Quillgate.desktop",
          "./usr/share/icons/hicolor/scalable/apps/org.quillgate.Quillgate.svg",
          "./usr/share/doc/quillgate/copyright", "./usr/share/doc/quillgate/changelog.gz",
          "./usr/share/man/man1/quillgate.1.gz", "./usr/share/man/man1/domain-scanner.1.gz"}) {
        // The listing of dpkg-deb --contents prefixes each path with "./", so the expected names
        // carry it too.
        EXPECT_TRUE(contents.output.contains(QString::fromLatin1(file))) << file;
    }
    const ProcessRun description =
        run(QStringLiteral("dpkg-deb"), {QStringLiteral("--field"), deb, QStringLiteral("Description")});
    // Every line of the Description field, the summary included, must be at most 80 characters.
    for (const QString& line : description.output.split(u'\n')) {
        EXPECT_LE(line.size(), 80) << line.toStdString();
    }

    // The packaged programs carry no debug information and bind their symbols at start-up.
    QTemporaryDir unpacked;
    // The package is extracted so its installed binaries can be inspected directly.
    ASSERT_EQ(run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), deb, unpacked.path()}).code, 0);
    for (const char* binary : {"quillgate", "domain-scanner"}) {
        const QString path = unpacked.path() + QStringLiteral("/usr/bin/") + QString::fromLatin1(binary);
        const ProcessRun sections = run(QStringLiteral("readelf"), {QStringLiteral("-S"), path});
        ASSERT_EQ(sections.code, 0) << sections.output.toStdString();
        // Without .debug_info and .symtab the binaries count as stripped. Both are checked,
        // because a build can lack debug info yet still keep the symbol table.
        EXPECT_FALSE(sections.output.contains(QStringLiteral(".debug_info"))) << binary;
        EXPECT_FALSE(sections.output.contains(QStringLiteral(".symtab"))) << binary;
        const ProcessRun dynamic = run(QStringLiteral("readelf"), {QStringLiteral("-d"), path});
        // BIND_NOW in the dynamic section means every symbol is resolved at start-up rather than
        // at its first call.
        EXPECT_TRUE(dynamic.output.contains(QStringLiteral("BIND_NOW"))) << binary;
    }

    // Where lintian is installed: no error of the package tools' checks.
    if (!QStandardPaths::findExecutable(QStringLiteral("lintian")).isEmpty()) {
        const ProcessRun lintian =
            run(QStringLiteral("lintian"), {QStringLiteral("--no-tag-display-limit"), deb});
        for (const QString& line : lintian.output.split(u'\n')) {
            // Only error lines, which start with "E: ", fail the test. Warnings and notes are
            // allowed.
            EXPECT_FALSE(line.startsWith(QStringLiteral("E: "))) << line.toStdString();
        }
    }
}

}  // namespace
