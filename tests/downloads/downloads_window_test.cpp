// Downloads end to end on the real window: the save dialog and the remembered folder, the progress button
// and the list, cancelling, and what a crashed run left offered again at the next start.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "apps/quillgate_features.h"
#include "downloads/download_list.h"
#include "downloads/download_record.h"
#include "downloads/downloads.h"
#include "platform/app_paths.h"
#include "shell/file_opener.h"
#include "shell_window_fixture.h"
#include "x11_keyboard.h"

namespace qg::downloads {
namespace {

using qg::testing::xdotool;
using shell::testing::ShellWindowTest;

// Each test opens the shell window on a local server. /data.bin sends 256 KB as an attachment
// named data.bin; /stalls.bin sends the same reply but stops after its first 64 KB, a quarter of
// the body.
class DownloadsTest : public ShellWindowTest {
protected:
    void SetUp() override {
        ShellWindowTest::SetUp();
        servePage("/a.html", QStringLiteral("Page A"), "<p>apple</p>");
        body = QByteArray(256 * 1024, 'q');
        qg::testing::HttpReply file;
        file.headers = {{"Content-Type", "application/octet-stream"},
                        {"Content-Disposition", "attachment; filename=\"data.bin\""}};
        file.body = body;
        server.route("/data.bin", file);
        file.stallAfterBytes = 64 * 1024;
        server.route("/stalls.bin", file);
    }
    // Hidden names are listed too, so a leftover partial file cannot escape the checks on the
    // folder.
    QStringList filesIn(const QTemporaryDir& dir) const {
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    }

    QByteArray body;
    // The folder the tests choose as the download target, kept apart from the program's own data.
    QTemporaryDir folder;
};

// Records what the list would open with the desktop's program.
class RecordingOpener final : public shell::FileOpener {
public:
    // Records each path in order and reports success, so the list's open actions can be checked
    // without starting any program.
    bool open(const QString& path) override {
        opened.append(path);
        return true;
    }
    QStringList opened;
};

TEST_F(DownloadsTest, AFileIsSavedWhereChosenAndTheFolderIsRemembered) {
    openAt("/a.html");
    const QString target = QDir(folder.path()).filePath("saved.bin");
    // The dialog's answer is queued before the navigation, so it is ready when the download asks
    // where to save.
    dialogs.fileAnswers.enqueue(target);
    browser(0)->navigate(url("/data.bin"));
    ASSERT_TRUE(waitFor([&] {
        return !features->downloads().entries().isEmpty() &&
               features->downloads().entries().constFirst().state == Downloads::State::Completed;
    }));
    ASSERT_EQ(dialogs.fileRequests.size(), 1);
    // The dialog's starting path ends with the name the server gave in Content-Disposition.
    EXPECT_TRUE(dialogs.fileRequests.at(0).folder.endsWith(QStringLiteral("/data.bin")));
    QFile saved(target);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), body);
    // Only the final file is in the folder; no partial file is left beside it.
    EXPECT_EQ(filesIn(folder), QStringList({"saved.bin"}));
    EXPECT_TRUE(features->downloads().progressButton()->isVisible());
    EXPECT_TRUE(features->downloads().progressButton()->text().contains(QStringLiteral("saved.bin")));

    // The next dialog starts in that folder; a file that appeared under the name meanwhile is kept.
    dialogs.fileAnswers.enqueue(QDir(folder.path()).filePath("again.bin"));
    QFile other(QDir(folder.path()).filePath("again.bin"));
    browser(0)->navigate(url("/data.bin"));
    // The file under the chosen name is written only after the second download has its entry, so
    // it appears while that download runs.
    ASSERT_TRUE(waitFor([&] { return features->downloads().entries().size() == 2; }));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("mine");
    other.close();
    ASSERT_TRUE(
        waitFor([&] { return features->downloads().entries().at(1).state == Downloads::State::Completed; }));
    // The second dialog starts in the folder chosen the first time, with the server's name.
    EXPECT_EQ(dialogs.fileRequests.at(1).folder, QDir(folder.path()).filePath("data.bin"));
    // again.bin was taken when the download finished, so the file went to the first free name, and
    // the file written meanwhile keeps its contents.
    EXPECT_EQ(features->downloads().entries().at(1).path, QDir(folder.path()).filePath("again (1).bin"));
    ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    EXPECT_EQ(other.readAll(), "mine");

    // In the list a double click on a finished download opens its file, 打开文件夹 its folder.
    RecordingOpener opener;
    // The opener is a local object; it is unset at the end so the downloads object keeps no
    // pointer to it after the test.
    features->downloads().setFileOpener(&opener);
    features->downloads().showList();
    DownloadList* list = features->downloads().list();
    ASSERT_TRUE(waitFor([&] { return list->isVisible() && list->rows()->topLevelItemCount() == 2; }));
    // Waiting until the list is exposed makes the screen coordinates valid for a pointer driven
    // from outside the program.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list));
    QTreeWidget* rows = list->rows();
    const QPoint first = rows->viewport()->mapToGlobal(rows->visualItemRect(rows->topLevelItem(0)).center());
    // xdotool sends a real X11 double click, two clicks of button 1 80 ms apart, at the centre of
    // the first row in screen coordinates.
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QString::number(first.x()), QString::number(first.y()),
                         QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                         QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")}));
    EXPECT_TRUE(waitFor([&] { return !opener.opened.isEmpty(); }));
    // The first row is the first download, saved under target.
    EXPECT_EQ(opener.opened, QStringList({target}));
    // The button is found by its object name; the folder it opens is the absolute path of the
    // downloads folder.
    QTest::mouseClick(list->findChild<QPushButton*>(QStringLiteral("打开文件夹")), Qt::LeftButton);
    EXPECT_EQ(opener.opened, QStringList({target, QDir(folder.path()).absolutePath()}));
    features->downloads().setFileOpener(nullptr);
}

TEST_F(DownloadsTest, ACancelledDownloadLeavesNoFileAndACancelledDialogNoDownload) {
    openAt("/a.html");
    // An empty answer stands for a cancelled dialog.
    dialogs.fileAnswers.enqueue(QString());
    browser(0)->navigate(url("/data.bin"));
    ASSERT_TRUE(waitFor([&] { return dialogs.fileRequests.size() == 1; }));

    dialogs.fileAnswers.enqueue(QDir(folder.path()).filePath("stalls.bin"));
    browser(0)->navigate(url("/stalls.bin"));
    ASSERT_TRUE(waitFor([&] {
        const auto& entries = features->downloads().entries();
        return !entries.isEmpty() && entries.constFirst().received >= 64 * 1024;
    }));
    // The cancelled dialog left no entry; only the stalled download is listed.
    EXPECT_EQ(features->downloads().entries().size(), 1);
    // While the download runs, the chosen name does not exist yet; the data goes to another file.
    EXPECT_FALSE(QFile::exists(QDir(folder.path()).filePath("stalls.bin")));
    // The running download tells its speed and, its size being known, the time left.
    EXPECT_TRUE(waitFor([&] {
        const QString text = downloadStateText(features->downloads().entries().constFirst());
        return text.contains(QStringLiteral("/秒")) && text.contains(QStringLiteral("剩余约"));
    })) << downloadStateText(features->downloads().entries().constFirst()).toStdString();
    // The list, built when the status bar's button is first clicked, cancels the selected row.
    EXPECT_EQ(features->downloads().list(), nullptr);
    QTest::mouseClick(features->downloads().progressButton(), Qt::LeftButton);
    DownloadList* list = features->downloads().list();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(waitFor([&] { return list->isVisible(); }));
    ASSERT_EQ(list->rows()->topLevelItemCount(), 1);
    // Nothing more arrives: the row says so as time passes, with no word from the download itself.
    EXPECT_TRUE(waitFor([&] {
        // Column 1 holds the state text. The stalled wording has to come from time passing alone,
        // since the server sends nothing more.
        return list->rows()->topLevelItem(0)->text(1).endsWith(
            QStringLiteral("，0 KB/秒，已停止接收，剩余时间未知"));
    })) << list->rows()->topLevelItem(0)->text(1).toStdString();
    // 64 KB of 256 KB is 25%.
    EXPECT_TRUE(list->rows()->topLevelItem(0)->text(1).startsWith(QStringLiteral("正在下载 25%")));
    // The row is made current so that the cancel button acts on it.
    list->rows()->setCurrentItem(list->rows()->topLevelItem(0));
    auto* cancel = list->findChild<QPushButton*>(QStringLiteral("取消"));
    ASSERT_TRUE(cancel->isEnabled());
    QTest::mouseClick(cancel, Qt::LeftButton);
    ASSERT_TRUE(waitFor(
        [&] { return features->downloads().entries().constFirst().state == Downloads::State::Cancelled; }));
    EXPECT_EQ(list->rows()->topLevelItem(0)->text(1), QStringLiteral("已取消"));
    // The test waits here because the partial file may be removed only after the state has
    // changed.
    EXPECT_TRUE(waitFor([&] { return filesIn(folder).isEmpty(); }))
        << filesIn(folder).join(' ').toStdString();
}

// An unreadable file gives empty bytes.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns true only when the file opened, was truncated and took every byte.
bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

TEST_F(DownloadsTest, ADownloadACrashCutOffIsOfferedAgainAndTheListSurvivesARestart) {
    openAt("/a.html");
    const QString done = QDir(folder.path()).filePath("done.bin");
    const QString cut = QDir(folder.path()).filePath("cut.bin");
    dialogs.fileAnswers.enqueue(done);
    browser(0)->navigate(url("/data.bin"));
    ASSERT_TRUE(waitFor([&] {
        const auto& entries = features->downloads().entries();
        return !entries.isEmpty() && entries.constFirst().state == Downloads::State::Completed;
    }));
    dialogs.fileAnswers.enqueue(cut);
    browser(0)->navigate(url("/stalls.bin"));
    ASSERT_TRUE(waitFor([&] {
        const auto& entries = features->downloads().entries();
        return entries.size() == 2 && entries.at(1).received >= 64 * 1024;
    }));
    // What a run killed now leaves behind: the record naming the running download, and the file the
    // engine writes it to.
    const QString record = platform::programPath(QStringLiteral("Data/downloads.json"));
    const QByteArray recordBytes = fileBytes(record);
    ASSERT_TRUE(recordBytes.contains("running"));
    const QStringList leftBehind = filesIn(folder);
    ASSERT_EQ(leftBehind.size(), 2) << leftBehind.join(' ').toStdString();  // done.bin and the running one
    QString running;
    // The file that is not done.bin is the running download's partial file, whatever name it was
    // given.
    for (const QString& name : leftBehind) {
        if (name != QStringLiteral("done.bin")) {
            running = QDir(folder.path()).filePath(name);
        }
    }
    // Both files are read now because the teardown below is an orderly shutdown, not a crash;
    // writing them back afterwards restores what a killed run leaves behind.
    const QByteArray runningBytes = fileBytes(running);
    features.reset();
    window.reset();
    // Runs pending deleteLater deletions so the old objects are gone before the files are
    // restored.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(writeBytes(record, recordBytes));
    ASSERT_TRUE(writeBytes(running, runningBytes));

    // The next start offers it; this time the server sends the whole file.
    qg::testing::HttpReply whole;
    whole.headers = {{"Content-Type", "application/octet-stream"},
                     {"Content-Disposition", "attachment; filename=\"data.bin\""}};
    whole.body = body;
    // The route is replaced with one that sends the whole body, so the offered download can
    // finish.
    server.route("/stalls.bin", whole);
    // Answers Yes to the question asked at the next start.
    dialogs.messageAnswers.enqueue(platform::MessageAnswer::Yes);
    openAt("/a.html");
    // Exactly one question is asked; it names cut.bin and offers Yes and No.
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages.at(0).text.contains(QStringLiteral("cut.bin")));
    EXPECT_EQ(dialogs.messages.at(0).buttons, platform::MessageButtons::YesNo);
    ASSERT_TRUE(waitFor([&] {
        const auto& entries = features->downloads().entries();
        return entries.size() == 2 && entries.at(1).state == Downloads::State::Completed;
    }));
    // Into the same file, without asking again; the earlier run's finished download is still listed.
    EXPECT_EQ(dialogs.fileRequests.size(), 2);
    // The earlier run's finished entry comes first and the resumed one second.
    EXPECT_EQ(features->downloads().entries().at(0).path, done);
    EXPECT_EQ(features->downloads().entries().at(0).state, Downloads::State::Completed);
    EXPECT_EQ(features->downloads().entries().at(1).path, cut);
    EXPECT_EQ(fileBytes(cut), body);
    // Only the two final files remain; the partial file is gone.
    EXPECT_TRUE(waitFor([&] {
        return filesIn(folder) == QStringList({"cut.bin", "done.bin"});
    })) << filesIn(folder).join(' ').toStdString();
}

TEST_F(DownloadsTest, APartialFileOfACrashedRunIsRemovedWhenNotWanted) {
    // The record is built by hand with one entry whose state is left at its default, as if an
    // earlier run had left it behind.
    const QString partial = QDir(folder.path()).filePath("left.bin.part");
    ASSERT_TRUE(writeBytes(partial, "half"));
    RecordedDownload left;
    left.url = url("/data.bin");
    left.path = QDir(folder.path()).filePath("left.bin");
    left.partialPath = partial;
    const QString record = platform::programPath(QStringLiteral("Data/downloads.json"));
    // The data folder may not exist yet, so it is created before the record is written.
    QDir().mkpath(QFileInfo(record).absolutePath());
    ASSERT_TRUE(writeBytes(record, writeDownloadRecord({left})));

    // Answers No to the offer.
    dialogs.messageAnswers.enqueue(platform::MessageAnswer::No);
    openAt("/a.html");
    ASSERT_EQ(dialogs.messages.size(), 1);
    // The partial file is removed and left.bin was never made, so the folder is empty.
    EXPECT_TRUE(filesIn(folder).isEmpty()) << filesIn(folder).join(' ').toStdString();
    ASSERT_EQ(features->downloads().entries().size(), 1);
    // The refused download stays listed as cancelled, and no file dialog is opened.
    EXPECT_EQ(features->downloads().entries().at(0).state, Downloads::State::Cancelled);
    EXPECT_TRUE(dialogs.fileRequests.isEmpty());
}

}  // namespace
}  // namespace qg::downloads
