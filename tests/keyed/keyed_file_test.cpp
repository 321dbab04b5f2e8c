// Keyed files on disk: enciphered round trips, files that cannot be opened, and writes that either replace
// the whole file or leave it as it was.
#include <gtest/gtest.h>

#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>

#include "common/gbk_text.h"
#include "file_size_limit.h"
#include "keyed/derived_keys.h"
#include "keyed/keyed_file.h"
#include "keyed/sealed_file.h"
#include "platform/settings.h"
#include "test_files.h"
#include "utf8_text.h"

namespace {

using qg::keyed::KeyedFile;

using qg::testing::u8;

using qg::testing::fileBytes;
using qg::testing::folderEntries;
using qg::testing::putFileBytes;

// Each test works in its own temporary folder, which SetUp requires to exist.
class KeyedFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder_.isValid()); }

    QString pathOf(const QString& name) const { return folder_.filePath(name); }
    QString folder() const { return folder_.path(); }

    // The deciphered text, for checking exact bytes.
    QByteArray plainTextOf(const QString& path, const QString& password) const {
        // Reads below the KeyedFile layer, so the test sees the exact deciphered bytes and the
        // state of the file.
        const qg::keyed::SealedFileContent content = qg::keyed::readSealedFile(path, password);
        EXPECT_EQ(content.state, qg::keyed::SealedFileState::Opened);
        return content.plainText;
    }

    // The default password for cookie-set files, used by most tests here.
    const QString password_ = qg::platform::defaultCookieSetPassword();

private:
    QTemporaryDir folder_;
};

TEST_F(KeyedFileTest, CookieSetRoundTripsThroughAnEncipheredFile) {
    const QString path = pathOf(QStringLiteral("www.example.com.cok"));
    ASSERT_TRUE(KeyedFile::writeValue(path, password_, "COK", "ann", "sid=1;theme=dark"));
    ASSERT_TRUE(KeyedFile::writeValue(path, password_, "COK", u8("李雷"), "sid=2"));
    // Writing "ann" again replaces its value in place: the plain text below still lists ann before
    // 李雷.
    ASSERT_TRUE(KeyedFile::writeValue(path, password_, "COK", "ann", "sid=3"));

    EXPECT_EQ(KeyedFile::readValue(path, password_, "COK", "ann", "none"), "sid=3");
    // The section named in lower case still finds the value, so section names match regardless of
    // case.
    EXPECT_EQ(KeyedFile::readValue(path, password_, "cok", u8("李雷"), "none"), "sid=2");
    EXPECT_EQ(KeyedFile::readValue(path, password_, "COK", "bob", "none"), "none");
    EXPECT_EQ(KeyedFile::listKeys(path, password_, "COK"), (QStringList{"ann", u8("李雷")}));
    // Each entry is key, "=|", value and CR LF below a "[COK]" header, all in GBK.
    EXPECT_EQ(plainTextOf(path, password_), qg::text::toGbk(u8("[COK]\r\nann=|sid=3\r\n李雷=|sid=2\r\n")));

    const QByteArray onDisk = fileBytes(path);
    EXPECT_FALSE(onDisk.contains("sid=")) << "the file must not hold the text in the clear";
    EXPECT_FALSE(onDisk.contains("COK"));

    EXPECT_TRUE(KeyedFile::deleteKey(path, password_, "COK", "ann"));
    // Once the key is gone, deleting it again reports false.
    EXPECT_FALSE(KeyedFile::deleteKey(path, password_, "COK", "ann"));
    EXPECT_EQ(KeyedFile::listKeys(path, password_, "COK"), QStringList{u8("李雷")});
}

TEST_F(KeyedFileTest, SettingsFileUsesTheChinesePassword) {
    const QString path = pathOf(QStringLiteral("system.ini"));
    const QString settingsPassword = qg::platform::defaultSettingsPassword();
    ASSERT_TRUE(KeyedFile::writeValue(path, settingsPassword, u8("设置"), u8("数据库位置"),
                                      QStringLiteral("\\Data\\Favorites.mdb")));
    // Section and key names in Chinese round-trip through GBK.
    EXPECT_EQ(KeyedFile::readValue(path, settingsPassword, u8("设置"), u8("数据库位置"), ""),
              "\\Data\\Favorites.mdb");
    // Each kind of file opens only with its own password.
    EXPECT_EQ(KeyedFile::readValue(path, password_, u8("设置"), u8("数据库位置"), "default"), "default");
}

TEST_F(KeyedFileTest, EveryWriteUsesAFreshSaltAndNonce) {
    const QString path = pathOf(QStringLiteral("a.cok"));
    ASSERT_TRUE(KeyedFile::writeValue(path, password_, "COK", "a", "1"));
    const QByteArray first = fileBytes(path);
    ASSERT_TRUE(KeyedFile::writeValue(path, password_, "COK", "a", "1"));
    const QByteArray second = fileBytes(path);
    // Same text, same size, but salt, nonce and cipher text all differ.
    ASSERT_EQ(first.size(), second.size());
    // The test treats the file as bytes 0 to 13 for magic, version and parameters, 14 to 29 for
    // the salt, 30 to 53 for the nonce, and the rest from 54 on.
    EXPECT_EQ(first.left(14), second.left(14)) << "magic, version and parameters";
    EXPECT_NE(first.mid(14, 16), second.mid(14, 16)) << "salt";
    EXPECT_NE(first.mid(30, 24), second.mid(30, 24)) << "nonce";
    EXPECT_NE(first.mid(54), second.mid(54));
}

TEST_F(KeyedFileTest, ReadingAMissingFileDoesNotCreateIt) {
    const QString path = pathOf(QStringLiteral("missing.cok"));
    EXPECT_EQ(KeyedFile::readValue(path, password_, "COK", "a", "default"), "default");
    EXPECT_TRUE(KeyedFile::listKeys(path, password_, "COK").isEmpty());
    EXPECT_FALSE(KeyedFile::deleteKey(path, password_, "COK", "a"));
    EXPECT_FALSE(QFileInfo::exists(path));
    // An empty folder also shows that no temporary file was left behind.
    EXPECT_TRUE(folderEntries(folder()).isEmpty());
}

TEST_F(KeyedFileTest, WriteCreatesTheFileOwnerOnly) {
    const QString path = pathOf(QStringLiteral("new.cok"));
    ASSERT_TRUE(KeyedFile::writeValue(path, password_, "COK", "a", "1"));
    EXPECT_EQ(plainTextOf(path, password_), QByteArray("[COK]\r\na=|1\r\n"));
    // Masks out the group and other bits, none of which may be set.
    EXPECT_EQ(QFileInfo(path).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                               QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    EXPECT_EQ(folderEntries(folder()), QStringList{"new.cok"});
}

TEST_F(KeyedFileTest, AZeroByteFileReadsAsEmptyAndCanBeWritten) {
    const QString path = pathOf(QStringLiteral("empty.cok"));
    // A file of zero bytes reads as no keys, where the damaged files below are refused.
    putFileBytes(path, {});
    EXPECT_EQ(KeyedFile::readValue(path, password_, "COK", "a", "default"), "default");
    EXPECT_FALSE(KeyedFile::deleteKey(path, password_, "COK", "a"));
    // A delete that finds nothing leaves the empty file untouched.
    EXPECT_EQ(fileBytes(path), QByteArray());
    ASSERT_TRUE(KeyedFile::writeValue(path, password_, "COK", "a", "1"));
    EXPECT_EQ(KeyedFile::readValue(path, password_, "COK", "a", "default"), "1");
}

TEST_F(KeyedFileTest, RefusedWriteLeavesTheFileAsItWas) {
    const QString path = pathOf(QStringLiteral("a.cok"));
    ASSERT_TRUE(KeyedFile::writeValue(path, password_, "COK", "a", "1"));
    const QByteArray before = fileBytes(path);
    // Each write here is refused: a blank value, a value whose CR LF would add a line "b=|2", a
    // key beginning with "[" paired with a value ending in "]", and a blank path.
    EXPECT_FALSE(KeyedFile::writeValue(path, password_, "COK", "a", "   "));
    EXPECT_FALSE(KeyedFile::writeValue(path, password_, "COK", "a", "1\r\nb=|2"));
    EXPECT_FALSE(KeyedFile::writeValue(path, password_, "COK", "[a", "b]"));
    EXPECT_FALSE(KeyedFile::writeValue("  ", password_, "COK", "a", "1"));
    // Deleting a key that is not there does not rewrite the file either.
    EXPECT_FALSE(KeyedFile::deleteKey(path, password_, "COK", "missing"));
    EXPECT_EQ(fileBytes(path), before);
}

TEST_F(KeyedFileTest, EditsKeepEveryOtherByteOfTheDecipheredText) {
    const QString path = pathOf(QStringLiteral("odd.cok"));
    // The head has bytes that are not valid GBK, a line ending in LF only, a comment line, a key
    // padded with spaces and a value holding "=|"; the tail has another section, with its own key
    // "a", and a last line with no line end.
    const QByteArray head("junk \xFF line\n more\r\n[COK]\r\n; \x81 note\r\n  b =|x=|y \r\n");
    const QByteArray tail("[OTHER] \r\na=|\xFE\xFE\r\nlast");
    ASSERT_TRUE(qg::keyed::writeSealedFile(path, password_, head + "a=|1\r\n" + tail));

    ASSERT_TRUE(KeyedFile::writeValue(path, password_, "COK", "a", "2"));
    // Only the line for "a" in section COK changes; the "a" in OTHER is left as it was.
    EXPECT_EQ(plainTextOf(path, password_), head + "a=|2\r\n" + tail);
    // The line written as "  b =|x=|y " is found for the key "b", so keys match without their
    // surrounding spaces, and the whole line goes.
    ASSERT_TRUE(KeyedFile::deleteKey(path, password_, "COK", "b"));
    EXPECT_EQ(plainTextOf(path, password_),
              QByteArray("junk \xFF line\n more\r\n[COK]\r\n; \x81 note\r\n") + "a=|2\r\n" + tail);
}

TEST_F(KeyedFileTest, PathsAreUsedAsGiven) {
    // A path without a folder is relative to the working folder, not some system folder.
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder()));
    const bool written = KeyedFile::writeValue("plain.cok", password_, "COK", "a", "1");
    // The working folder is restored before the assertion, so a failed write cannot leave the
    // process inside the temporary folder.
    QDir::setCurrent(previous);
    ASSERT_TRUE(written);
    EXPECT_EQ(KeyedFile::readValue(pathOf("plain.cok"), password_, "COK", "a", ""), "1");
}

// ---- files that cannot be opened -------------------------------------------------------------------------

struct DamageCase {
    const char* name;
    // Takes the bytes of a good file and returns the bytes to put in its place.
    std::function<QByteArray(const QByteArray&)> damage;
    const char* readPassword;  // nullptr: the right password
};

void PrintTo(const DamageCase& c, std::ostream* out) {
    *out << c.name;
}

// A negative index counts from the end, so -1 is the last byte. Only the lowest bit of the byte is
// flipped.
QByteArray flipByte(QByteArray bytes, qsizetype index) {
    if (index < 0) {
        index += bytes.size();
    }
    bytes[index] = static_cast<char>(bytes[index] ^ 0x01);
    return bytes;
}

class UnopenableFileTest : public KeyedFileTest, public ::testing::WithParamInterface<DamageCase> {};

// Every case starts from a good file with keys a and b. Afterwards reads fall back to defaults,
// and each write, even to a new section, and each delete fails, so an unreadable file is never
// replaced by a fresh one.
TEST_P(UnopenableFileTest, ReadsAsMissingAndIsNeverOverwritten) {
    const DamageCase& c = GetParam();
    const QString path = pathOf(QStringLiteral("damaged.cok"));
    ASSERT_TRUE(KeyedFile::writeValue(path, password_, "COK", "a", "1"));
    ASSERT_TRUE(KeyedFile::writeValue(path, password_, "COK", "b", "2"));
    putFileBytes(path, c.damage(fileBytes(path)));
    const QByteArray damaged = fileBytes(path);
    // A null readPassword means password_; otherwise the case's own string is used.
    const QString password = c.readPassword ? u8(c.readPassword) : password_;

    EXPECT_EQ(KeyedFile::readValue(path, password, "COK", "a", "default"), "default");
    EXPECT_TRUE(KeyedFile::listKeys(path, password, "COK").isEmpty());
    EXPECT_FALSE(KeyedFile::writeValue(path, password, "COK", "a", "new"));
    EXPECT_FALSE(KeyedFile::writeValue(path, password, "NEW", "c", "3"));
    EXPECT_FALSE(KeyedFile::deleteKey(path, password, "COK", "a"));

    EXPECT_EQ(fileBytes(path), damaged) << "a file that could not be deciphered must keep its bytes";
    EXPECT_EQ(folderEntries(folder()), QStringList{"damaged.cok"});
}

// Puts opsLimit into bytes 6 to 9 and memLimitBytes into bytes 10 to 13, lowest byte first;
// opsLimit 1 becomes 01 00 00 00.
QByteArray withParameters(QByteArray bytes, quint32 opsLimit, quint32 memLimitBytes) {
    for (int i = 0; i < 4; ++i) {
        bytes[6 + i] = static_cast<char>((opsLimit >> (8 * i)) & 0xFF);
        bytes[10 + i] = static_cast<char>((memLimitBytes >> (8 * i)) & 0xFF);
    }
    return bytes;
}

// Each case is named after its name field. OnlyTheHeader keeps the first 54 bytes and drops
// everything after them; ParametersChanged writes an opsLimit of 1 and 16 MiB of memory, plausible
// values that are not the ones the file was sealed with.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnopenableFileTest,
    ::testing::Values(
        DamageCase{"WrongPassword", [](const QByteArray& b) { return b; }, "qh"},
        DamageCase{"PasswordInOtherCase", [](const QByteArray& b) { return b; }, "QG"},
        DamageCase{"EmptyPassword", [](const QByteArray& b) { return b; }, ""},
        DamageCase{"TruncatedToHalf", [](const QByteArray& b) { return b.left(b.size() / 2); }, nullptr},
        DamageCase{"LastByteCutOff", [](const QByteArray& b) { return b.chopped(1); }, nullptr},
        DamageCase{"OnlyTheHeader", [](const QByteArray& b) { return b.left(54); }, nullptr},
        DamageCase{"ByteAppended", [](const QByteArray& b) { return b + '\0'; }, nullptr},
        DamageCase{"MagicChanged", [](const QByteArray& b) { return flipByte(b, 0); }, nullptr},
        DamageCase{"VersionChanged", [](const QByteArray& b) { return flipByte(b, 4); }, nullptr},
        DamageCase{"SaltChanged", [](const QByteArray& b) { return flipByte(b, 20); }, nullptr},
        DamageCase{"NonceChanged", [](const QByteArray& b) { return flipByte(b, 40); }, nullptr},
        DamageCase{"CipherTextChanged", [](const QByteArray& b) { return flipByte(b, 60); }, nullptr},
        DamageCase{"TagChanged", [](const QByteArray& b) { return flipByte(b, -1); }, nullptr},
        DamageCase{"ParametersChanged", [](const QByteArray& b) { return withParameters(b, 1, 16u << 20); },
                   nullptr},
        // Parameters are read before anything is authenticated: absurd ones are refused at once.
        DamageCase{"ParametersTooCostly",
                   [](const QByteArray& b) { return withParameters(b, 1000, 0xFFFFFFFF); }, nullptr},
        DamageCase{"PlainTextFile", [](const QByteArray&) { return QByteArray("[COK]\r\na=|1\r\nb=|2\r\n"); },
                   nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- keys kept for the run
// --------------------------------------------------------------------------------- A key derived once is
// kept and used again; the damaged files above are read with the key their write kept, so a kept key that
// skipped authentication or answered for another password would show there.

TEST_F(KeyedFileTest, KeptKeysOpenTheSameTextAsAFreshDerivation) {
    const QString path = pathOf(QStringLiteral("a.cok"));
    ASSERT_TRUE(KeyedFile::writeValue(path, password_, "COK", "a", "1"));
    // The write derived its key once, and this read finds that key kept.
    const QByteArray written = plainTextOf(path, password_);  // with the key the write kept
    EXPECT_EQ(plainTextOf(path, password_), written);
    // Drops every kept key, so the next read derives its key again from the password and the
    // file's salt.
    qg::keyed::forgetDerivedKeys();
    EXPECT_EQ(plainTextOf(path, password_), written) << "derived afresh";
    // The key kept for the right password opens nothing under another.
    EXPECT_EQ(qg::keyed::readSealedFile(path, QStringLiteral("qh")).state,
              qg::keyed::SealedFileState::Unreadable);
    // The failed attempt under another password leaves the kept key for the right one in use.
    EXPECT_EQ(plainTextOf(path, password_), written);
}

TEST_F(KeyedFileTest, MoreFilesThanKeysKeptStayReadableInAnyOrder) {
    // Beyond what the run keeps: the oldest keys give way, and every file still opens with its own. The
    // cheapest parameters the format accepts keep the many derivations quick.
    constexpr int kFiles = 40;
    const qg::keyed::KdfParameters cheap{1, 8192};
    const auto pathOfFile = [this](int i) { return pathOf(QStringLiteral("site%1.cok").arg(i)); };
    for (int i = 0; i < kFiles; ++i) {
        // Sealed directly rather than through KeyedFile; each file's plain text is just its
        // number, so a file opened with another file's key would show.
        putFileBytes(pathOfFile(i), qg::keyed::seal(QByteArray::number(i), password_, cheap));
    }
    // Reads forward, then backward, so the files whose keys gave way first are read again after
    // the newest ones.
    for (const int step : {1, -1}) {
        for (int n = 0; n < kFiles; ++n) {
            const int i = step > 0 ? n : kFiles - 1 - n;
            EXPECT_EQ(plainTextOf(pathOfFile(i), password_), QByteArray::number(i));
        }
    }
}

// ---- writes that fail
// --------------------------------------------------------------------------------------

TEST_F(KeyedFileTest, WriteIntoAMissingFolderFailsQuietly) {
    const QString path = pathOf(QStringLiteral("Data/Cook/x.cok"));
    // Missing folders are not created; "Data" stays absent.
    EXPECT_FALSE(KeyedFile::writeValue(path, password_, "COK", "a", "1"));
    EXPECT_FALSE(QFileInfo::exists(pathOf("Data")));
}

TEST_F(KeyedFileTest, TargetThatIsAFolderIsLeftAlone) {
    const QString path = pathOf(QStringLiteral("folder.cok"));
    ASSERT_TRUE(QDir(folder()).mkdir("folder.cok"));
    // A folder at the target path is never replaced; all three operations fail and the folder
    // stays.
    EXPECT_FALSE(KeyedFile::writeValue(path, password_, "COK", "a", "1"));
    EXPECT_FALSE(KeyedFile::deleteKey(path, password_, "COK", "a"));
    EXPECT_EQ(KeyedFile::readValue(path, password_, "COK", "a", "default"), "default");
    EXPECT_TRUE(QFileInfo(path).isDir());
    EXPECT_EQ(folderEntries(folder()), QStringList{"folder.cok"});
}

TEST_F(KeyedFileTest, WriteInAReadOnlyFolderLeavesTheOldFile) {
    const QString path = pathOf(QStringLiteral("a.cok"));
    ASSERT_TRUE(KeyedFile::writeValue(path, password_, "COK", "a", "1"));
    const QByteArray before = fileBytes(path);
    // Kept so the folder can be made writable again, which lets it be removed at the end.
    const QFile::Permissions writable = QFileInfo(folder()).permissions();
    ASSERT_TRUE(QFile::setPermissions(folder(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    // If the folder still allows writing after the change, mode bits do not bind this process and
    // the test cannot run.
    if (::access(QFile::encodeName(folder()).constData(), W_OK) == 0) {
        QFile::setPermissions(folder(), writable);
        GTEST_SKIP() << "folder permissions do not bind this user (root)";
    }
    // Both calls run before the permissions come back, and their results are checked after, so a
    // failed expectation cannot leave the folder read-only.
    const bool written = KeyedFile::writeValue(path, password_, "COK", "a", "2");
    const bool deleted = KeyedFile::deleteKey(path, password_, "COK", "a");
    QFile::setPermissions(folder(), writable);
    EXPECT_FALSE(written);
    EXPECT_FALSE(deleted);
    EXPECT_EQ(fileBytes(path), before);
    EXPECT_EQ(folderEntries(folder()), QStringList{"a.cok"});
}

struct FullDiskCase {
    const char* name;
    const char* fileName;
    // A cookie set otherwise, under password_.
    bool settingsFile;  // system.ini and its password, else a cookie set
    // Length of the value written while the limit holds, every character an "x".
    qsizetype valueLength;
    rlim_t limit;  // bytes a file of the process may reach
};

void PrintTo(const FullDiskCase& c, std::ostream* out) {
    *out << c.name;
}

class FullDiskTest : public KeyedFileTest, public ::testing::WithParamInterface<FullDiskCase> {};

TEST_P(FullDiskTest, WriteThatRunsOutOfSpaceLeavesTheOldFileWhole) {
    const FullDiskCase& c = GetParam();
    const QString path = pathOf(QString::fromLatin1(c.fileName));
    const QString password = c.settingsFile ? qg::platform::defaultSettingsPassword() : password_;
    // Both kinds of file get the same section COK; only the file name and the password change.
    ASSERT_TRUE(KeyedFile::writeValue(path, password, "COK", "a", "1"));
    ASSERT_TRUE(KeyedFile::writeValue(path, password, "COK", "b", "2"));
    const QByteArray before = fileBytes(path);
    const QString value(c.valueLength, u'x');

    bool written = true;
    {
        // The limit lasts only for this scope, so the checks and the final write below have room
        // again.
        const qg::testing::FileSizeLimit limit(c.limit);
        ASSERT_TRUE(limit.active());
        written = KeyedFile::writeValue(path, password, "COK", "a", value);
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(fileBytes(path), before) << "the old file must be left byte for byte";
    EXPECT_EQ(folderEntries(folder()), QStringList{QString::fromLatin1(c.fileName)})
        << "no temporary file may stay behind";
    // The keys a and b written before the failed write are still there.
    EXPECT_EQ(KeyedFile::listKeys(path, password, "COK"), (QStringList{"a", "b"}));

    // With room again the same write succeeds.
    EXPECT_TRUE(KeyedFile::writeValue(path, password, "COK", "a", value));
    EXPECT_EQ(KeyedFile::readValue(path, password, "COK", "a", ""), value);
}

// LargeCookieSet writes 262144 characters under a 65536-byte limit. SmallCookieSet writes one
// character under a 16-byte limit, below the 54 header bytes every file has. SettingsFile allows
// no byte at all.
INSTANTIATE_TEST_SUITE_P(Cases, FullDiskTest,
                         ::testing::Values(FullDiskCase{"LargeCookieSet", "a.cok", false, 256 * 1024,
                                                        64 * 1024},
                                           // A file smaller than Qt's write buffer once came out empty: the
                                           // failure showed only after the rename.
                                           FullDiskCase{"SmallCookieSet", "a.cok", false, 1, 16},
                                           FullDiskCase{"SettingsFile", "system.ini", true, 1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
