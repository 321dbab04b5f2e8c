#include "favorites/favorites_schema.h"

#include <sqlite3.h>

#include <QByteArray>
#include <algorithm>

namespace qg::favorites {

namespace {

// The two tables of the original file format with their column limits, in their column order, then the
// folded copies. The indexes serve the look-ups by category (in name order), name and address. A trigger
// clears the copies of a row whose text another tool changed without them; the program fills them again.
constexpr const char* kSchema = R"sql(
CREATE TABLE Favorites (
    编号 INTEGER PRIMARY KEY AUTOINCREMENT,
    目录分类 TEXT NOT NULL DEFAULT '' CHECK (length(目录分类) <= 50),
    地址 TEXT NOT NULL DEFAULT '' CHECK (length(地址) <= 255),
    名称 TEXT NOT NULL DEFAULT '' CHECK (length(名称) <= 200),
    热度 INTEGER NOT NULL DEFAULT 0,
    目录分类键 TEXT,
    地址键 TEXT,
    名称键 TEXT
);
CREATE TABLE 目录分类库 (
    编号 INTEGER PRIMARY KEY AUTOINCREMENT,
    目录分类 TEXT NOT NULL DEFAULT '' CHECK (length(目录分类) <= 50),
    目录分类键 TEXT
);
CREATE INDEX Favorites_目录分类键 ON Favorites (目录分类键, 名称键);
CREATE INDEX Favorites_地址键 ON Favorites (地址键);
CREATE INDEX Favorites_名称键 ON Favorites (名称键);
CREATE INDEX 目录分类库_目录分类键 ON 目录分类库 (目录分类键);
CREATE TRIGGER Favorites_键过期 AFTER UPDATE OF 目录分类, 地址, 名称 ON Favorites
WHEN new.目录分类键 IS old.目录分类键 AND new.地址键 IS old.地址键 AND new.名称键 IS old.名称键
BEGIN
    UPDATE Favorites SET 目录分类键 = NULL, 地址键 = NULL, 名称键 = NULL WHERE 编号 = new.编号;
END;
CREATE TRIGGER 目录分类库_键过期 AFTER UPDATE OF 目录分类 ON 目录分类库
WHEN new.目录分类键 IS old.目录分类键
BEGIN
    UPDATE 目录分类库 SET 目录分类键 = NULL WHERE 编号 = new.编号;
END;
PRAGMA user_version = 2;
)sql";

// The old tables step aside under other names, the new ones take theirs and the rows move over with their
// numbers; the AUTOINCREMENT counters keep their highest value, so a deleted last number is not reused.
constexpr const char* kSetOldTablesAside = R"sql(
ALTER TABLE Favorites RENAME TO Favorites_版本1;
ALTER TABLE 目录分类库 RENAME TO 目录分类库_版本1;
)sql";

constexpr const char* kMoveRows = R"sql(
INSERT INTO Favorites (编号, 目录分类, 地址, 名称, 热度, 目录分类键, 地址键, 名称键)
    SELECT 编号, 目录分类, 地址, 名称, 热度, qg_fold(目录分类), qg_fold(地址), qg_fold(名称)
    FROM Favorites_版本1 ORDER BY 编号;
INSERT INTO 目录分类库 (编号, 目录分类, 目录分类键)
    SELECT 编号, 目录分类, qg_fold(目录分类) FROM 目录分类库_版本1 ORDER BY 编号;
INSERT INTO sqlite_sequence (name, seq)
    SELECT substr(name, 1, length(name) - 4), seq FROM sqlite_sequence
    WHERE name IN ('Favorites_版本1', '目录分类库_版本1')
      AND substr(name, 1, length(name) - 4) NOT IN (SELECT name FROM sqlite_sequence);
UPDATE sqlite_sequence
    SET seq = max(seq, (SELECT previous.seq FROM sqlite_sequence AS previous
                        WHERE previous.name = sqlite_sequence.name || '_版本1'))
    WHERE name IN ('Favorites', '目录分类库')
      AND EXISTS (SELECT 1 FROM sqlite_sequence AS previous WHERE previous.name = sqlite_sequence.name || '_版本1');
DROP TABLE Favorites_版本1;
DROP TABLE 目录分类库_版本1;
)sql";

constexpr const char* kFillMissing = R"sql(
UPDATE Favorites SET 目录分类键 = qg_fold(目录分类), 地址键 = qg_fold(地址), 名称键 = qg_fold(名称)
    WHERE 目录分类键 IS NULL OR 地址键 IS NULL OR 名称键 IS NULL;
UPDATE 目录分类库 SET 目录分类键 = qg_fold(目录分类) WHERE 目录分类键 IS NULL;
)sql";

QByteArray foldedUtf8(const char* data, int length) {
    // ASCII, the bulk of addresses, folds byte by byte without decoding.
    const bool ascii = std::all_of(data, data + length, [](char c) { return (c & 0x80) == 0; });
    if (!ascii) {
        return QString::fromUtf8(data, length).toCaseFolded().toUtf8();
    }
    QByteArray folded(data, length);
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z') {
            c = char(c + ('a' - 'A'));
        }
    }
    return folded;
}

void foldFunction(sqlite3_context* context, int, sqlite3_value** arguments) {
    if (sqlite3_value_type(arguments[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto* data = reinterpret_cast<const char*>(sqlite3_value_text(arguments[0]));
    const QByteArray folded = foldedUtf8(data, sqlite3_value_bytes(arguments[0]));
    sqlite3_result_text(context, folded.constData(), int(folded.size()), SQLITE_TRANSIENT);
}

// Orders texts by their case-folded form, like QString::compare with Qt::CaseInsensitive. Only files of
// version 1 use it, until their upgrade at the first open.
int compareIgnoringCase(void*, int length1, const void* data1, int length2, const void* data2) {
    const QString textA = QString::fromUtf8(static_cast<const char*>(data1), length1);
    const QString textB = QString::fromUtf8(static_cast<const char*>(data2), length2);
    const int result = textA.compare(textB, Qt::CaseInsensitive);
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

bool execute(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

}  // namespace

QString foldedText(const QString& text) {
    return text.toCaseFolded();
}

bool registerTextFunctions(sqlite3* db) {
    return sqlite3_create_function_v2(db, "qg_fold", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                      foldFunction, nullptr, nullptr, nullptr) == SQLITE_OK &&
           sqlite3_create_collation_v2(db, "qg_nocase", SQLITE_UTF8, nullptr, compareIgnoringCase, nullptr) ==
               SQLITE_OK;
}

const char* currentSchemaSql() {
    return kSchema;
}

bool upgradeFromVersion1(sqlite3* db) {
    return execute(db, kSetOldTablesAside) && execute(db, kSchema) && execute(db, kMoveRows);
}

bool fillMissingFoldedText(sqlite3* db) {
    return execute(db, kFillMissing);
}

}  // namespace qg::favorites
