/*
 * Keeps one SQLite connection to the favorites file and runs every read and change through fixed
 * statements with bound parameters. openStore resolves the location from the keyed settings file.
 * openDatabase then takes a shared use lock before connecting, so the lock and the connection live
 * together and close releases both. Changes of several statements run inside a savepoint
 * (beginOwn, commitOwn, rollbackOwn), which nests inside a transaction the caller opened with
 * beginTransaction. Problems met while opening are collected as text lines in fileProblems_, and
 * nothing here shows a message.
 */
#include "favorites/favorites_store.h"

#include <sqlite3.h>

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include "favorites/database_use_lock.h"
#include "favorites/favorites_schema.h"
#include "favorites/sqlite_database.h"
#include "favorites/store_location.h"
#include "keyed/keyed_file.h"
#include "platform/settings.h"

namespace qg::favorites {

namespace {

// Text is compared through the folded copies (favorites_schema.h): every "=" below, the grouping and the
// ordering ignore letter case, and each look-up goes through an index. Writes fill the copies.
constexpr const char* kListCategories =
    "select 目录分类, min(编号) from 目录分类库 group by 目录分类键 order by 目录分类键";
// Ties on the folded name fall back to 编号, so links whose names differ only in case keep a stable
// order.
constexpr const char* kListLinks =
    "select 目录分类, 名称, 地址, 热度 from Favorites where 目录分类键=qg_fold(?1) "
    "order by 名称键, 编号";
constexpr const char* kCategoryExists =
    "select 目录分类 from 目录分类库 where 目录分类键=qg_fold(?1) limit 1";
constexpr const char* kCountCategories = "select count(*) from 目录分类库 where 目录分类键=qg_fold(?1)";
// ?1 is used twice: the text as typed goes into 目录分类, and its folded form goes into the key column
// that every look-up compares.
constexpr const char* kAddCategory = "insert into 目录分类库 (目录分类, 目录分类键) values (?1, qg_fold(?1))";
// Both rename statements match on the folded old name, so every case spelling of the category
// becomes exactly newName.
constexpr const char* kRenameCategoryRows =
    "update 目录分类库 set 目录分类=?2, 目录分类键=qg_fold(?2) where 目录分类键=qg_fold(?1)";
constexpr const char* kRenameCategoryLinks =
    "update Favorites set 目录分类=?2, 目录分类键=qg_fold(?2) where 目录分类键=qg_fold(?1)";
constexpr const char* kDeleteCategoryRows = "delete from 目录分类库 where 目录分类键=qg_fold(?1)";
constexpr const char* kDeleteCategoryLinks = "delete from Favorites where 目录分类键=qg_fold(?1)";
constexpr const char* kAddLink =
    "insert into Favorites (目录分类, 名称, 地址, 目录分类键, 名称键, 地址键) "
    "values (?1, ?2, ?3, qg_fold(?1), qg_fold(?2), qg_fold(?3))";
constexpr const char* kCountLinksWithName = "select count(*) as 总数 from Favorites where 名称键=qg_fold(?1)";
constexpr const char* kCountLinksWithAddress =
    "select count(*) as 总数 from Favorites where 地址键=qg_fold(?1)";
// Matches on name and address alone, across all categories, so the same name and address in two
// categories change together.
constexpr const char* kUpdateLink =
    "update Favorites set 名称=?3, 地址=?4, 名称键=qg_fold(?3), 地址键=qg_fold(?4) "
    "where 名称键=qg_fold(?1) and 地址键=qg_fold(?2)";
constexpr const char* kDeleteLink =
    "delete from Favorites where 目录分类键=qg_fold(?1) and 名称键=qg_fold(?2) and 地址键=qg_fold(?3)";
// Matched by category and name only, so each link there with that folded name counts the visit.
constexpr const char* kRecordVisit =
    "update Favorites set 热度=热度+1 where 目录分类键=qg_fold(?1) and 名称键=qg_fold(?2)";

}  // namespace

FavoritesStore::FavoritesStore() = default;

FavoritesStore::~FavoritesStore() = default;

namespace {

// Why a file cannot be read or written, as far as its permissions tell; empty when they allow both.
QString permissionProblem(const QString& path) {
    // Checks run in order and the first failing one names the reason; for example, an unreadable
    // read-only file reports only 没有读取权限.
    const QFileInfo file(path);
    if (!file.exists()) {
        return QStringLiteral("文件不存在");
    }
    if (!file.isFile()) {
        return QStringLiteral("不是文件");
    }
    if (!file.isReadable()) {
        return QStringLiteral("没有读取权限");
    }
    if (!file.isWritable()) {
        return QStringLiteral("文件只读");
    }
    // SQLite writes its journal beside the file.
    if (!QFileInfo(file.absolutePath()).isWritable()) {
        return QStringLiteral("所在文件夹不可写");
    }
    return {};
}

QString problemLine(const QString& path, const QString& reason) {
    return QStringLiteral("%1：%2").arg(QDir::toNativeSeparators(path), reason);
}

}  // namespace

bool FavoritesStore::openStore() {
    const QString settingsPath = settingsFilePath();
    const QString password = platform::QuillgateSettings::load().settingsPassword;
    const QString stored = keyed::KeyedFile::readValue(settingsPath, password, settingsSection(),
                                                       databaseLocationKey(), QString());
    const QString path = databasePathForLocation(stored);
    QStringList problems;
    // Written only when it says something else: sealing the file again costs a key derivation at every
    // start, for the same content.
    if (stored != defaultDatabaseLocation() &&
        !keyed::KeyedFile::writeValue(settingsPath, password, settingsSection(), databaseLocationKey(),
                                      defaultDatabaseLocation())) {
        // The reason comes from the file's permissions when it exists, or from its folder when it
        // does not. When neither is at fault, the line falls back to a full disk or a damaged
        // file.
        QString reason;
        if (QFileInfo::exists(settingsPath)) {
            reason = permissionProblem(settingsPath);
        } else if (!QFileInfo(QFileInfo(settingsPath).absolutePath()).isWritable()) {
            reason = QStringLiteral("所在文件夹不可写");
        }
        problems.append(problemLine(
            settingsPath, QStringLiteral("不能写入（%1）")
                              .arg(reason.isEmpty() ? QStringLiteral("磁盘已满或文件已损坏") : reason)));
    }
    if (!QFileInfo::exists(path)) {
        // Always at the default place: a missing file elsewhere stays missing and the open below fails.
        SqliteDatabase::createEmpty(defaultDatabasePath());
    }
    const bool opened = openDatabase(path);
    // openDatabase cleared fileProblems_ and wrote at most its own line, so that line comes after
    // the settings line. removeAll drops the empty entry left when all was well, so a clean start
    // yields an empty fileProblems_.
    problems.append(fileProblems_);
    problems.removeAll(QString());
    fileProblems_ = problems.join(u'\n');
    return opened;
}

bool FavoritesStore::openDatabase(const QString& path) {
    // Closing first releases the previous connection and use lock before the lock on the new path
    // is asked for.
    close();
    databasePath_ = path;
    readOnly_ = false;
    fileProblems_.clear();
    removeLeftoverCompactionFiles(path);
    // The mark first: once held, no compaction replaces the file that the connection below opens.
    DatabaseUseLock::SharedUse use = DatabaseUseLock::shared(path, useLockPatience_);
    if (use.lock == nullptr) {
        // A lock held by another program is reported only through openOutcome, with no line in
        // fileProblems_. Any other failure to get the lock gets a line.
        openOutcome_ = use.heldElsewhere ? OpenOutcome::InUse : OpenOutcome::Failed;
        if (!use.heldElsewhere) {
            const QString reason = permissionProblem(path);
            fileProblems_ = problemLine(
                path,
                QStringLiteral("不能打开（%1）").arg(reason.isEmpty() ? QStringLiteral("无法读写") : reason));
        }
        return false;
    }
    database_ = SqliteDatabase::openExisting(path);
    if (database_ == nullptr) {
        openOutcome_ = OpenOutcome::Failed;
        const QString reason = permissionProblem(path);
        fileProblems_ = problemLine(
            path, QStringLiteral("不能打开（%1）")
                      .arg(reason.isEmpty() ? QStringLiteral("不是收藏夹数据库，或文件已损坏") : reason));
        return false;
    }
    // The lock moves into the member only once the connection is open. On either failure above,
    // use is destroyed on return and its lock is released.
    inUse_ = std::move(use.lock);
    openOutcome_ = OpenOutcome::Opened;
    readOnly_ = database_->isReadOnly();
    // Only a writable connection whose file or folder permissions forbid writing gets a view-only
    // line; a read-only connection adds none here.
    if (const QString reason = permissionProblem(path); !readOnly_ && !reason.isEmpty()) {
        fileProblems_ = problemLine(path, QStringLiteral("只能查看，不能修改（%1）").arg(reason));
    }
    return true;
}

bool FavoritesStore::isOpen() const {
    return database_ != nullptr;
}

void FavoritesStore::close() {
    database_.reset();
    inUse_.reset();
}

CompactOutcome FavoritesStore::compact() {
    // An empty path means no open was ever tried. A failed open still sets databasePath_, so
    // compaction is then attempted on that path.
    if (databasePath_.isEmpty()) {
        return CompactOutcome::NoDatabase;
    }
    if (readOnly_) {
        return CompactOutcome::ReadOnly;  // a newer program's file is left byte for byte as it was
    }
    return compactDatabaseFile(databasePath_);
}

CompactOutcome FavoritesStore::closeAndCompact() {
    // The connection and use lock are released before the file is compacted.
    close();
    return compact();
}

bool FavoritesStore::inTransaction() const {
    // SQLite's autocommit flag is off exactly while a transaction is open, including one started
    // by a savepoint outside any transaction. That is why beginTransaction fails during an own
    // operation.
    return database_ != nullptr && sqlite3_get_autocommit(database_->handle()) == 0;
}

bool FavoritesStore::beginTransaction() {
    return database_ != nullptr && !inTransaction() && database_->execute("BEGIN");
}

bool FavoritesStore::commitTransaction() {
    return database_ != nullptr && inTransaction() && database_->execute("COMMIT");
}

bool FavoritesStore::rollbackTransaction() {
    return database_ != nullptr && inTransaction() && database_->execute("ROLLBACK");
}

bool FavoritesStore::beginOwn() {
    // Outside a transaction SAVEPOINT starts one that RELEASE commits. Inside a caller's
    // transaction it nests, and RELEASE only merges it into the outer transaction.
    return database_ != nullptr && database_->execute("SAVEPOINT favorites_operation");
}

bool FavoritesStore::commitOwn() {
    // Called only after beginOwn succeeded, so database_ is set here.
    if (database_->execute("RELEASE favorites_operation")) {
        return true;
    }
    rollbackOwn();  // the commit itself failed (the file locked by another program): nothing changed
    return false;
}

void FavoritesStore::rollbackOwn() {
    // ROLLBACK TO undoes the work but keeps the savepoint on the stack; the RELEASE after it
    // removes the savepoint and ends any transaction it began.
    database_->execute("ROLLBACK TO favorites_operation");
    database_->execute("RELEASE favorites_operation");
}

bool FavoritesStore::run(const char* sql, std::initializer_list<QString> values) {
    if (database_ == nullptr) {
        return false;
    }
    SqliteStatement statement = database_->statement(sql);
    // Parameters are numbered from 1 in list order to match ?1, ?2 and so on; for example,
    // renameCategory binds oldName to ?1 and newName to ?2.
    int index = 1;
    for (const QString& value : values) {
        statement.bind(index++, value);
    }
    return statement.run();
}

int FavoritesStore::count(const char* sql, const QString& value) {
    if (database_ == nullptr) {
        return -1;
    }
    SqliteStatement statement = database_->statement(sql);
    statement.bind(1, value);
    // -1 stands for a closed store or a query that yields no row. A successful count(*) always
    // yields one row, so 0 means nothing matched.
    return statement.next() ? int(statement.integer(0)) : -1;
}

QStringList FavoritesStore::listCategories() {
    QStringList names;
    if (database_ == nullptr) {
        return names;
    }
    SqliteStatement statement = database_->statement(kListCategories);
    while (statement.next()) {
        names.append(statement.text(0));
    }
    return names;
}

QList<FavoriteLink> FavoritesStore::listLinks(const QString& category) {
    QList<FavoriteLink> links;
    if (database_ == nullptr) {
        return links;
    }
    SqliteStatement statement = database_->statement(kListLinks);
    statement.bind(1, category);
    while (statement.next()) {
        links.append(
            FavoriteLink{statement.text(0), statement.text(1), statement.text(2), statement.integer(3)});
    }
    return links;
}

bool FavoritesStore::categoryExists(const QString& name) {
    if (database_ == nullptr) {
        return false;
    }
    SqliteStatement statement = database_->statement(kCategoryExists);
    statement.bind(1, name);
    return statement.next();
}

int FavoritesStore::countCategories(const QString& name) {
    return count(kCountCategories, name);
}

bool FavoritesStore::addCategory(const QString& name) {
    return run(kAddCategory, {name});
}

RenameResult FavoritesStore::renameCategory(const QString& oldName, const QString& newName) {
    // A savepoint that cannot start is reported as a first-statement failure, and nothing has
    // changed.
    if (!beginOwn()) {
        return RenameResult::FirstStatementFailed;
    }
    if (!run(kRenameCategoryRows, {oldName, newName})) {
        rollbackOwn();
        return RenameResult::FirstStatementFailed;
    }
    // Filling missing folded copies runs inside the same savepoint, so a failure there also undoes
    // the category-row rename.
    if (!run(kRenameCategoryLinks, {oldName, newName}) || !fillMissingFoldedText(database_->handle())) {
        rollbackOwn();
        return RenameResult::SecondStatementFailed;
    }
    // A failed commit has already been rolled back inside commitOwn, so SecondStatementFailed here
    // leaves nothing changed.
    return commitOwn() ? RenameResult::Done : RenameResult::SecondStatementFailed;
}

bool FavoritesStore::deleteCategory(const QString& name) {
    if (!beginOwn()) {
        return false;
    }
    // Short-circuiting skips the link delete when the category delete fails, and the savepoint
    // undoes whatever ran.
    if (!run(kDeleteCategoryRows, {name}) || !run(kDeleteCategoryLinks, {name})) {
        rollbackOwn();
        return false;
    }
    return commitOwn();
}

bool FavoritesStore::addLink(const QString& category, const QString& name, const QString& address) {
    return run(kAddLink, {category, name, address});
}

int FavoritesStore::countLinksWithName(const QString& name) {
    return count(kCountLinksWithName, name);
}

int FavoritesStore::countLinksWithAddress(const QString& address) {
    return count(kCountLinksWithAddress, address);
}

UpdateLinkResult FavoritesStore::updateLink(const QString& oldName, const QString& oldAddress,
                                            const QString& newName, const QString& newAddress) {
    if (!beginOwn()) {
        return UpdateLinkResult::StatementFailed;
    }
    if (!run(kUpdateLink, {oldName, oldAddress, newName, newAddress}) ||
        !fillMissingFoldedText(database_->handle())) {
        rollbackOwn();
        return UpdateLinkResult::StatementFailed;
    }
    // Counted inside the transaction: the changed row counts once, so 2 means another link has it.
    const int withName = countLinksWithName(newName);
    if (withName < 0) {
        rollbackOwn();
        return UpdateLinkResult::StatementFailed;
    }
    // Suppose link A is given link B's name: two rows then share that folded name, withName is 2,
    // and the change is undone as NameTaken. Keeping A's own name gives 1.
    if (withName >= 2) {
        rollbackOwn();
        return UpdateLinkResult::NameTaken;
    }
    // The name is checked before the address, so when both are taken the result is NameTaken.
    const int withAddress = countLinksWithAddress(newAddress);
    if (withAddress < 0) {
        rollbackOwn();
        return UpdateLinkResult::StatementFailed;
    }
    if (withAddress >= 2) {
        rollbackOwn();
        return UpdateLinkResult::AddressTaken;
    }
    return commitOwn() ? UpdateLinkResult::Done : UpdateLinkResult::StatementFailed;
}

bool FavoritesStore::deleteLink(const QString& category, const QString& name, const QString& address) {
    // A single statement needs no savepoint, because SQLite applies it atomically on its own.
    return run(kDeleteLink, {category, name, address});
}

bool FavoritesStore::recordVisit(const QString& category, const QString& name) {
    return run(kRecordVisit, {category, name});
}

}  // namespace qg::favorites
