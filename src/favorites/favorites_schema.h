#pragma once

#include <QString>

struct sqlite3;

// The layout of the favorites file and its upgrade from older layouts. The file needs nothing of this
// program to be read, written or checked by other SQLite tools: each text column has a case-folded copy
// (目录分类键, 名称键, 地址键) that the program fills and looks up through an index, and triggers made of
// SQLite's own SQL clear a copy that another tool's change left stale, for the program to fill again.
namespace qg::favorites {

// Kept in PRAGMA user_version. 1: text columns with the collation qg_nocase of this program.
constexpr int kSchemaVersion = 2;

// The form that text equality compares: every letter case-folded on its own, as QString::compare with
// Qt::CaseInsensitive folds them (É = é, Ω = ω; ß stays ß), so that texts equal for one are equal here.
QString foldedText(const QString& text);

// Adds qg_fold(text) for the program's statements, and the collation qg_nocase that files of version 1
// need until they are upgraded.
bool registerTextFunctions(sqlite3* db);

// The statements that make the empty tables of the current version.
const char* currentSchemaSql();

// Rebuilds the tables of version 1 as the current version, keeping every row, number and counter. Runs
// inside the caller's transaction.
bool upgradeFromVersion1(sqlite3* db);

// Fills the folded copies that are missing (rows added or changed by another tool); touches no other row.
bool fillMissingFoldedText(sqlite3* db);

}  // namespace qg::favorites
