// Files replaced whole or not at all, also when the disk runs full.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <optional>

#include "file_size_limit.h"
#include "platform/atomic_file.h"

namespace {

using qg::platform::FileAccess;
using qg::platform::FileWriteResult;
using qg::platform::writeFileAtomically;

class AtomicFileTest : public ::testing::Test {
protected:
    // Every test here writes into this folder, so a folder that could not be made stops the test
    // at once.
    void SetUp() override { ASSERT_TRUE(folder_.isValid()); }

    QString pathOf(const char* name) const { return folder_.filePath(QString::fromLatin1(name)); }

    // The marker is returned on failure, so a missing file never equals any expected content, not
    // even empty content.
    static QByteArray bytesOf(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }
    // Writes directly, not through writeFileAtomically, to set up files that already exist before
    // the call under test.
    static void putBytes(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    // Keeps the permission bits together with setuid, setgid and sticky, so stray extra bits also
    // fail a comparison.
    static mode_t modeOf(const QString& path) {
        struct stat info {};
        EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
        return info.st_mode & 07777;
    }
    // Every entry of the folder, hidden ones too: a temporary file left behind shows here.
    QStringList entries() const {
        // The dot entries are excluded, so an untouched folder lists exactly the files a test
        // made.
        return QDir(folder_.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    QTemporaryDir folder_;
};

// Three writes in turn: a new file, a longer replacement, and an empty one. The last shows that
// empty content still replaces the file. Only data.txt remains afterwards.
TEST_F(AtomicFileTest, WritesANewFileAndReplacesAnOldOne) {
    const QString path = pathOf("data.txt");
    ASSERT_TRUE(writeFileAtomically(path, "first"));
    EXPECT_EQ(bytesOf(path), QByteArray("first"));
    const FileWriteResult second = writeFileAtomically(path, "the second, longer");
    EXPECT_TRUE(second.written);
    EXPECT_TRUE(second.reason.isEmpty());
    EXPECT_EQ(bytesOf(path), QByteArray("the second, longer"));
    ASSERT_TRUE(writeFileAtomically(path, QByteArray()));
    EXPECT_EQ(bytesOf(path), QByteArray());
    EXPECT_EQ(entries(), QStringList{"data.txt"});
}

struct FullDiskCase {
    const char* name;
    rlim_t limit;        // bytes a file of the process may reach
    qsizetype newBytes;  // size of what is written
    bool oldFileExists;
};

// Prints only the case name, so a failing parameter shows up by name.
void PrintTo(const FullDiskCase& c, std::ostream* out) {
    *out << c.name;
}

class AtomicFileFullDiskTest : public AtomicFileTest, public ::testing::WithParamInterface<FullDiskCase> {};

TEST_P(AtomicFileFullDiskTest, LeavesTheOldFileAndSaysWhy) {
    const FullDiskCase& c = GetParam();
    const QString path = pathOf("data.txt");
    const QByteArray old("the old content\r\n");
    if (c.oldFileExists) {
        ASSERT_TRUE(writeFileAtomically(path, old));
    }
    // Starts out as success, so the expectations below prove that the call under the limit changed
    // it.
    FileWriteResult result{true, {}};
    {
        // The limit is lifted when this inner scope ends, so the reads below run without it.
        const qg::testing::FileSizeLimit limit(c.limit);
        // Without an active limit the case would pass or fail for reasons unrelated to a full
        // disk.
        ASSERT_TRUE(limit.active());
        result = writeFileAtomically(path, QByteArray(c.newBytes, 'n'));
    }
    EXPECT_FALSE(result.written);
    EXPECT_TRUE(result.reason.startsWith(QStringLiteral("write: "))) << result.reason.toStdString();
    if (c.oldFileExists) {
        EXPECT_EQ(bytesOf(path), old) << "the old file must be left byte for byte";
        EXPECT_EQ(entries(), QStringList{"data.txt"}) << "no temporary file may stay behind";
    } else {
        EXPECT_EQ(entries(), QStringList()) << "neither a short file nor a temporary one";
    }
}

// The limit ranges from 0 bytes, through 10 of 100 bytes, to 64 KiB against a 1 MiB write, so
// writes are cut short at different points. Each case must report a "write: " reason and leave no
// partial file.
INSTANTIATE_TEST_SUITE_P(
    Cases, AtomicFileFullDiskTest,
    ::testing::Values(
        // Small files fail only when flushed in QSaveFile: the case that used to put an empty file in place.
        FullDiskCase{"NothingFits", 0, 100, true}, FullDiskCase{"PartFits", 10, 100, true},
        FullDiskCase{"NewFileNothingFits", 0, 100, false},
        FullDiskCase{"LargeWriteStopsShort", 64 * 1024, 1024 * 1024, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The umask can only be read by setting it, so it is set to 0 and the old value is put back right
// away.
mode_t currentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

struct AccessCase {
    const char* name;
    FileAccess access;
    std::optional<mode_t> oldMode;  // nothing: no old file
    // For example, 0666 under a 022 umask becomes 0644 for UsualNew.
    mode_t expected;                // before the umask for a new file with usual permissions
    bool usual = false;             // the umask applies to expected
};

void PrintTo(const AccessCase& c, std::ostream* out) {
    *out << c.name;
}

class AtomicFileAccessTest : public AtomicFileTest, public ::testing::WithParamInterface<AccessCase> {};

TEST_P(AtomicFileAccessTest, GivesThePermissionsAsked) {
    const AccessCase& c = GetParam();
    const QString path = pathOf("data.txt");
    if (c.oldMode) {
        putBytes(path, "old");
        // chmod sets the exact mode, unaffected by the umask, so the old file's permissions are
        // known.
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), *c.oldMode), 0);
    }
    ASSERT_TRUE(writeFileAtomically(path, "new", c.access));
    // Only UsualNew is reduced by the umask. The other rows expect exact modes: kept from the old
    // file, or 0600.
    EXPECT_EQ(modeOf(path), c.usual ? c.expected & ~currentUmask() : c.expected);
}

// Usual keeps an old file's 0640. OwnerOnlyWhenNew gives a new file 0600 whatever the umask, but
// leaves an old 0644 as it is. OwnerOnly turns an old 0644 into 0600.
INSTANTIATE_TEST_SUITE_P(
    Cases, AtomicFileAccessTest,
    ::testing::Values(AccessCase{"UsualNew", FileAccess::Usual, std::nullopt, 0666, true},
                      AccessCase{"UsualKeepsTheOldFilesPermissions", FileAccess::Usual, 0640, 0640},
                      AccessCase{"OwnerOnlyWhenNewCreates", FileAccess::OwnerOnlyWhenNew, std::nullopt, 0600},
                      AccessCase{"OwnerOnlyWhenNewKeepsTheOld", FileAccess::OwnerOnlyWhenNew, 0644, 0644},
                      AccessCase{"OwnerOnlyTightensTheOld", FileAccess::OwnerOnly, 0644, 0600}),
    [](const auto& info) { return std::string(info.param.name); });

// Three paths where no file can be: inside a missing folder, where a folder stands, and an empty
// path. Each reports failure.
TEST_F(AtomicFileTest, FailsCleanlyWhereNoFileCanBe) {
    const FileWriteResult missingFolder = writeFileAtomically(pathOf("no/such/folder/data.txt"), "x");
    EXPECT_FALSE(missingFolder.written);
    EXPECT_FALSE(missingFolder.reason.isEmpty());

    ASSERT_TRUE(QDir(folder_.path()).mkdir("folder.txt"));
    const FileWriteResult folder = writeFileAtomically(pathOf("folder.txt"), "x");
    EXPECT_FALSE(folder.written);
    EXPECT_FALSE(folder.reason.isEmpty());
    // The folder standing in the way is not replaced by a file.
    EXPECT_TRUE(QFileInfo(pathOf("folder.txt")).isDir());

    EXPECT_FALSE(writeFileAtomically(QString(), "x").written);
    // No temporary file from any of the three failed writes is left in the folder.
    EXPECT_EQ(entries(), QStringList{"folder.txt"});
}

// Writing through a symbolic link changes the file it names and keeps the link a link.
TEST_F(AtomicFileTest, ALinkKeepsPointingAtTheFileItNames) {
    ASSERT_TRUE(QDir(folder_.path()).mkdir("real"));
    const QString real = pathOf("real/data.txt");
    putBytes(real, "old");
    ASSERT_TRUE(QFile::link(real, pathOf("link.txt")));
    ASSERT_TRUE(writeFileAtomically(pathOf("link.txt"), "new"));
    EXPECT_TRUE(QFileInfo(pathOf("link.txt")).isSymLink());
    EXPECT_EQ(bytesOf(real), QByteArray("new"));
    // Besides data.txt, the real folder holds nothing, so no temporary file was left next to the
    // target either.
    EXPECT_EQ(QDir(pathOf("real")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"data.txt"});
}

// A write killed by the file-size limit (SIGXFSZ, as it comes by default) leaves its temporary file; the
// next write of the same file removes it, and only temporaries of that file nobody is writing.
TEST_F(AtomicFileTest, TemporariesOfKilledWritesGoAtTheNextWriteOfTheFile) {
    const QString path = pathOf("data.txt");
    putBytes(path, "old");
    // Only the child sets the limit, so the write is killed in the child while the test process
    // keeps its own limits.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        // With a 4096-byte limit and SIGXFSZ at its default, the 100000-byte write kills the child
        // partway. _exit(0) is reached only if it was not killed, and the status check below then
        // fails.
        limit.rlim_cur = 4096;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, SIG_DFL);
        writeFileAtomically(path, QByteArray(100000, 'x'));
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "status " << status;
    // Two entries: the untouched data.txt and the temporary file of the killed write.
    ASSERT_EQ(entries().size(), 2) << entries().join(' ').toStdString();
    EXPECT_EQ(bytesOf(path), QByteArray("old"));

    // Each name differs in one way from an abandoned temporary of data.txt: an extra suffix,
    // uppercase hex, seven digits, no leading dot, another file's name, or a non-hex letter. All
    // of them must survive the cleanup.
    const QStringList others = {".data.txt.0123abcd.tmp.x", ".data.txt.0123ABCD.tmp",
                                ".data.txt.0123abc.tmp",    "data.txt.0123abcd.tmp",
                                ".other.txt.0123abcd.tmp",  ".data.txt.0123abcg.tmp"};
    for (const QString& name : others) {
        putBytes(folder_.filePath(name), "other");
    }
    // Matches the temporary-file form for data.txt and is not locked, so the next write removes it
    // along with the killed child's file.
    putBytes(pathOf(".data.txt.feedf00d.tmp"), "abandoned too");
    // A write of the same file in progress elsewhere holds its temporary file locked.
    putBytes(pathOf(".data.txt.00c0ffee.tmp"), "being written");
    const int held = ::open(QFile::encodeName(pathOf(".data.txt.00c0ffee.tmp")).constData(), O_RDONLY);
    ASSERT_GE(held, 0);
    // The exclusive lock is held across the write below, so that temporary counts as in use and
    // must be kept.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    ASSERT_TRUE(writeFileAtomically(path, "new"));
    ::close(held);
    EXPECT_EQ(bytesOf(path), QByteArray("new"));
    // Afterwards only the unrelated names, the new data.txt and the locked temporary remain. Both
    // lists are sorted because entryList's order need not match this one.
    QStringList expected = others + QStringList{"data.txt", ".data.txt.00c0ffee.tmp"};
    expected.sort();
    QStringList left = entries();
    left.sort();
    EXPECT_EQ(left, expected);
}

}  // namespace
