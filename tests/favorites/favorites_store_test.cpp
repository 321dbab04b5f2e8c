/*
 * Tests the statements of FavoritesStore on the open database that StoreFixture provides: how text
 * is compared, the column length limits, quote and SQL text stored as plain data, the order of
 * listings, renaming and deleting categories, the results of updateLink, transactions, and what
 * happens when no database is open or the file is not a database. Most tests change data through
 * the store and then read the rows straight from the file with storedLinks or storedCategoryRows,
 * so they check what was written, not only what the store reports. The parameterized suites derive
 * from StoreTest and run one table of cases each.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "favorites/favorites_store.h"
#include "favorites_fixture.h"
#include "platform/app_paths.h"
#include "utf8_text.h"

namespace {

using namespace qg::favorites;
using qg::testing::storedCategoryRows;
using qg::testing::StoredLink;
using qg::testing::storedLinks;
using qg::testing::StoreFixture;

using qg::testing::u8;

// Every test requires the fixture's store to be open; links() reads the file again on each call,
// so it always shows the rows as they are now.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(fixture.store.isOpen()); }
    FavoritesStore& store() { return fixture.store; }
    QList<StoredLink> links() { return storedLinks(fixture.databasePath()); }

    StoreFixture fixture;
};

// Text equality in every statement ignores letter case for every letter, and only letter case.
struct EqualityCase {
    // Text written as a category and also as a link's category, name and address.
    const char* stored;
    // Text handed to every lookup, update and delete.
    const char* asked;
    // Whether the two texts must count as the same.
    bool equal;
};

class StoreEqualityTest : public StoreTest, public ::testing::WithParamInterface<EqualityCase> {};

TEST_P(StoreEqualityTest, EveryLookUpComparesTheSameWay) {
    const QString stored = u8(GetParam().stored);
    const QString asked = u8(GetParam().asked);
    const bool equal = GetParam().equal;
    // Checks each case against Qt's case-insensitive comparison first, so the table can only
    // require what Qt itself considers equal.
    ASSERT_EQ(QString::compare(stored, asked, Qt::CaseInsensitive) == 0, equal);  // as Qt compares
    ASSERT_TRUE(store().addCategory(stored));
    // Category, name and address all hold the same text, so every kind of lookup is tested against
    // it.
    ASSERT_TRUE(store().addLink(stored, stored, stored));

    EXPECT_EQ(store().categoryExists(asked), equal);
    EXPECT_EQ(store().countCategories(asked), equal ? 1 : 0);
    EXPECT_EQ(store().countLinksWithName(asked), equal ? 1 : 0);
    EXPECT_EQ(store().countLinksWithAddress(asked), equal ? 1 : 0);
    EXPECT_EQ(store().listLinks(asked).size(), equal ? 1 : 0);

    // The visit and the delete use the asked text, so only a match raises visits to 1 and removes
    // the row.
    store().recordVisit(asked, asked);
    EXPECT_EQ(links().value(0).visits, equal ? 1 : 0);
    ASSERT_TRUE(store().deleteLink(asked, asked, asked));
    EXPECT_EQ(links().size(), equal ? 0 : 1);
}

// True cases cover ASCII, accented Latin, Greek with a final sigma, a single code point that folds
// to k, characters above U+FFFF stored as surrogate pairs, and a titlecase digraph; false cases
// differ by a letter, a space, an accent, a missing character, or by a change of length that
// folding one character at a time does not bridge.
INSTANTIATE_TEST_SUITE_P(
    Texts, StoreEqualityTest,
    ::testing::Values(EqualityCase{"News", "news", true}, EqualityCase{"ÉCOLE", "école", true},
                      EqualityCase{"Äpfel", "äPFEL", true}, EqualityCase{"ΣΟΦΙΑ", "σοφια", true},
                      EqualityCase{"中文网站", "中文网站", true}, EqualityCase{"O'Brien", "o'BRIEN", true},
                      EqualityCase{"http://A.example/Ä", "HTTP://a.EXAMPLE/ä", true},
                      EqualityCase{"abc", "abd", false}, EqualityCase{"a b", "ab", false},
                      EqualityCase{"abc", "abc ", false}, EqualityCase{"é", "e", false},
                      EqualityCase{"中文", "中文网", false}, EqualityCase{"\u212A", "k", true},
                      EqualityCase{"ὈΔΥΣΣΕΎΣ", "ὀδυσσεύς", true},
                      EqualityCase{"\U00010400", "\U00010428", true},
                      EqualityCase{"Straße", "STRASSE", false}, EqualityCase{"ǅ", "ǆ", true}));

// Column limits: a longer value makes the statement fail and stores nothing; limits count characters.
struct LimitCase {
    // Which argument of addLink carries the value: category, address, or otherwise the name.
    const char* column;
    // How many times character is repeated.
    int length;
    const char* character;
    // Whether the value is within the column's limit.
    bool fits;
};

class StoreLimitTest : public StoreTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(StoreLimitTest, LongerValuesMakeTheStatementFail) {
    const LimitCase& c = GetParam();
    // A Han character is a single QString character but three bytes in UTF-8, so 50 of them
    // fitting exactly where 50 "a" fit shows that limits count characters, not bytes.
    const QString value = u8(c.character).repeated(c.length);
    const QString column = QString::fromLatin1(c.column);
    const bool added = column == u"category"  ? store().addLink(value, "n", "a")
                       : column == u"address" ? store().addLink("c", "n", value)
                                              : store().addLink("c", value, "a");
    EXPECT_EQ(added, c.fits);
    EXPECT_EQ(links().size(), c.fits ? 1 : 0);
    // For the category column, addCategory must obey the same limit, checked against the category
    // rows in the file.
    if (column == u"category") {
        EXPECT_EQ(store().addCategory(value), c.fits);
        EXPECT_EQ(storedCategoryRows(fixture.databasePath()).size(), c.fits ? 1 : 0);
    }
}

// Limits checked at their edges: category 50, address 255, name 200 characters; an empty name is
// accepted.
INSTANTIATE_TEST_SUITE_P(
    Columns, StoreLimitTest,
    ::testing::Values(LimitCase{"category", 50, "a", true}, LimitCase{"category", 51, "a", false},
                      LimitCase{"category", 50, "类", true}, LimitCase{"category", 51, "类", false},
                      LimitCase{"address", 255, "a", true}, LimitCase{"address", 256, "a", false},
                      LimitCase{"name", 200, "名", true}, LimitCase{"name", 201, "名", false},
                      LimitCase{"name", 0, "", true}));

TEST_F(StoreTest, ApostrophesAndSqlTextAreStoredAsTheyAre) {
    // Texts containing quotes, SQL fragments and LIKE wildcards, each used as category, name and
    // address.
    const QStringList hostile = {u8("it's"), u8("x' or '1'='1"), u8("'); delete from Favorites; --"),
                                 u8("\"quoted\""), u8("100%_like")};
    ASSERT_TRUE(store().addLink("keep", "keep", "http://keep.example/"));
    for (const QString& text : hostile) {
        ASSERT_TRUE(store().addCategory(text)) << text.toStdString();
        ASSERT_TRUE(store().addLink(text, text, text)) << text.toStdString();
    }
    EXPECT_EQ(links().size(), hostile.size() + 1);
    for (const QString& text : hostile) {
        EXPECT_TRUE(store().categoryExists(text));
        EXPECT_EQ(store().countLinksWithName(text), 1);
        EXPECT_EQ(store().listLinks(text).value(0).address, text);
    }
    // A condition that would match everything if spliced into the statement deletes only its own row.
    ASSERT_TRUE(store().deleteLink(hostile[1], hostile[1], hostile[1]));
    ASSERT_TRUE(store().deleteCategory(hostile[2]));
    // One "keep" row plus five hostile ones, minus the two deleted, leaves hostile.size() - 1
    // rows.
    EXPECT_EQ(links().size(), hostile.size() - 1);
    EXPECT_EQ(store().countLinksWithName("keep"), 1);
    EXPECT_EQ(store().countLinksWithName("%"), 0);  // no pattern matching either
}

TEST_F(StoreTest, CategoriesAreListedOnceEachInNameOrder) {
    // Every add succeeds, duplicates included: "b" twice and "B" once more.
    for (const char* name : {"b", "A", "b", "B", "c", "阿里"}) {
        ASSERT_TRUE(store().addCategory(u8(name)));
    }
    // Names equal but for letter case are one category, named as first added.
    EXPECT_EQ(store().listCategories(), (QStringList{"A", "b", "c", u8("阿里")}));
}

TEST_F(StoreTest, LinksAreListedByNameIgnoringCaseWithTheirVisits) {
    ASSERT_TRUE(store().addLink("c", "beta", "http://b/"));
    ASSERT_TRUE(store().addLink("C", "Alpha", "http://a/"));
    ASSERT_TRUE(store().addLink("c", "gamma", "http://g/"));
    ASSERT_TRUE(store().addLink("other", "aardvark", "http://x/"));
    // "C" matches "c", so Alpha is listed with the links of "c", while aardvark in "other" is not.
    const QList<FavoriteLink> listed = store().listLinks("c");
    ASSERT_EQ(listed.size(), 3);
    EXPECT_EQ(listed[0].name, "Alpha");
    EXPECT_EQ(listed[0].address, "http://a/");
    EXPECT_EQ(listed[1].name, "beta");
    EXPECT_EQ(listed[2].name, "gamma");
    EXPECT_EQ(listed[0].visits, 0);
    for (int visit = 0; visit < 3; ++visit) {
        // Three visits to beta, which the name order places at index 1.
        store().recordVisit("c", "beta");
    }
    EXPECT_EQ(store().listLinks("c")[1].visits, 3);
    EXPECT_EQ(store().listLinks("other")[0].visits, 0);
}

TEST_F(StoreTest, RenamingMovesTheLinksAndOntoAnExistingNameMergesTheTwo) {
    ASSERT_TRUE(store().addCategory("A"));
    ASSERT_TRUE(store().addCategory("B"));
    ASSERT_TRUE(store().addLink("A", "a1", "http://a1/"));
    ASSERT_TRUE(store().addLink("B", "b1", "http://b1/"));

    // "a" matches A, and renaming onto the existing B merges them: listCategories shows B once,
    // yet two category rows with that name remain, and both links move to B.
    EXPECT_EQ(store().renameCategory("a", "B"), RenameResult::Done);
    EXPECT_EQ(store().listCategories(), QStringList{"B"});
    EXPECT_EQ(store().countCategories("B"), 2);
    EXPECT_EQ(store().listLinks("B").size(), 2);

    EXPECT_EQ(store().renameCategory("B", "b"), RenameResult::Done);  // letter case only
    EXPECT_EQ(store().listCategories(), QStringList{"b"});
    EXPECT_EQ(store().listLinks("B").size(), 2);

    // The rename is written into the category of every link row, as read from the file.
    EXPECT_EQ(store().renameCategory("B", u8("新名")), RenameResult::Done);
    EXPECT_EQ(store().listCategories(), QStringList{u8("新名")});
    EXPECT_EQ(links()[0].category, u8("新名"));
    EXPECT_EQ(links()[1].category, u8("新名"));
}

TEST_F(StoreTest, AFailedRenameChangesNothing) {
    ASSERT_TRUE(store().addCategory("A"));
    ASSERT_TRUE(store().addLink("A", "a1", "http://a1/"));
    // A 51-character name is over the 50-character limit, so the first statement fails and neither
    // the category nor its link changes.
    EXPECT_EQ(store().renameCategory("A", QString(51, u'x')), RenameResult::FirstStatementFailed);
    EXPECT_EQ(store().listCategories(), QStringList{"A"});
    EXPECT_EQ(links()[0].category, "A");
}

TEST_F(StoreTest, DeletingACategoryDeletesItsLinksOnly) {
    ASSERT_TRUE(store().addCategory("A"));
    ASSERT_TRUE(store().addCategory("B"));
    ASSERT_TRUE(store().addLink("A", "a1", "http://a1/"));
    ASSERT_TRUE(store().addLink("a", "a2", "http://a2/"));
    ASSERT_TRUE(store().addLink("B", "b1", "http://b1/"));
    // "a" matches "A", so both a1 and a2 go; B and its link stay.
    ASSERT_TRUE(store().deleteCategory("A"));
    EXPECT_EQ(store().listCategories(), QStringList{"B"});
    EXPECT_EQ(links(), (QList<StoredLink>{{"B", "b1", "http://b1/", 0}}));
}

// updateLink's four results; every result but done leaves the rows as they were.
struct UpdateCase {
    const char* newName;
    const char* newAddress;
    // Result that updateLink must give.
    UpdateLinkResult result;
};

class StoreUpdateTest : public StoreTest, public ::testing::WithParamInterface<UpdateCase> {
protected:
    // Two links in different categories; the second one's name and address are what the taken
    // cases collide with.
    void SetUp() override {
        StoreTest::SetUp();
        ASSERT_TRUE(store().addLink("A", "first", "http://first/"));
        ASSERT_TRUE(store().addLink("B", "Second", "http://second/"));
    }
};

TEST_P(StoreUpdateTest, GivesItsResultAndKeepsTheRowsUnlessDone) {
    const QList<StoredLink> before = links();
    const UpdateCase& c = GetParam();
    const QString newName = u8(c.newName);
    const QString newAddress = u8(c.newAddress);
    EXPECT_EQ(store().updateLink("first", "http://first/", newName, newAddress), c.result);
    if (c.result == UpdateLinkResult::Done) {
        EXPECT_EQ(links()[0], (StoredLink{"A", newName, newAddress, 0}));
        EXPECT_EQ(links()[1], before[1]);
        // The updated row must be found again through a lookup that ignores letter case.
        EXPECT_EQ(store().countLinksWithName(newName.toUpper()), 1);  // found again by its new name
    } else {
        EXPECT_EQ(links(), before);
    }
    // No outcome may leave a transaction open.
    EXPECT_FALSE(store().inTransaction());
}

// Keeping the link's own name or changing only its letter case is Done; the other link's name in
// another letter case is NameTaken, and its address is AddressTaken. When both are taken,
// NameTaken is the one reported; an empty name or empty address is accepted.
INSTANTIATE_TEST_SUITE_P(
    Results, StoreUpdateTest,
    ::testing::Values(UpdateCase{"renamed", "http://renamed/", UpdateLinkResult::Done},
                      UpdateCase{"first", "http://first/", UpdateLinkResult::Done},  // unchanged is fine
                      UpdateCase{"FIRST", "http://first/", UpdateLinkResult::Done},
                      UpdateCase{"second", "http://new/", UpdateLinkResult::NameTaken},  // other letter case
                      UpdateCase{"new", "HTTP://SECOND/", UpdateLinkResult::AddressTaken},
                      UpdateCase{"second", "http://second/", UpdateLinkResult::NameTaken},
                      UpdateCase{"", "http://x/", UpdateLinkResult::Done},
                      UpdateCase{"new", "", UpdateLinkResult::Done}));

TEST_F(StoreTest, UpdateWithATooLongNameFailsAsAStatement) {
    ASSERT_TRUE(store().addLink("A", "first", "http://first/"));
    // A 201-character name is over the 200 limit: the statement fails, which is reported apart
    // from the taken results.
    EXPECT_EQ(store().updateLink("first", "http://first/", QString(201, u'n'), "http://x/"),
              UpdateLinkResult::StatementFailed);
    EXPECT_EQ(links(), (QList<StoredLink>{{"A", "first", "http://first/", 0}}));
}

TEST_F(StoreTest, TransactionsCommitRollBackAndNeverNest) {
    ASSERT_TRUE(store().beginTransaction());
    // A second begin while one is open fails, so transactions never nest.
    EXPECT_FALSE(store().beginTransaction());
    ASSERT_TRUE(store().addLink("A", "kept", "http://kept/"));
    ASSERT_TRUE(store().commitTransaction());

    ASSERT_TRUE(store().beginTransaction());
    ASSERT_TRUE(store().addLink("A", "dropped", "http://dropped/"));
    // An operation with its own transaction runs inside the caller's and goes with it.
    ASSERT_EQ(store().renameCategory("A", "B"), RenameResult::Done);
    ASSERT_TRUE(store().rollbackTransaction());
    // Rolling back drops the link "dropped" and the rename alike; only the committed link remains,
    // still in A.
    EXPECT_EQ(links(), (QList<StoredLink>{{"A", "kept", "http://kept/", 0}}));

    {
        // Begins a transaction on construction; its end of scope without a commit rolls it back.
        StoreTransaction transaction(store());
        ASSERT_TRUE(transaction.isOpen());
        ASSERT_TRUE(store().addLink("A", "forgotten", "http://forgotten/"));
    }  // left without a commit: rolled back
    EXPECT_FALSE(store().inTransaction());
    EXPECT_EQ(links().size(), 1);
    // With no transaction open, both commit and rollback report failure.
    EXPECT_FALSE(store().commitTransaction());
    EXPECT_FALSE(store().rollbackTransaction());
}

TEST_F(StoreTest, AStatementFailingInsideATransactionLeavesItUsable) {
    StoreTransaction transaction(store());
    ASSERT_TRUE(store().addLink("A", "one", "http://one/"));
    // The over-long name fails alone; the transaction stays usable, and the commit keeps one and
    // three.
    EXPECT_FALSE(store().addLink("A", QString(201, u'n'), "http://two/"));
    ASSERT_TRUE(store().addLink("A", "three", "http://three/"));
    ASSERT_TRUE(transaction.commit());
    EXPECT_EQ(links().size(), 2);
}

TEST(StoreNotOpenTest, EveryOperationFailsWithoutHarm) {
    qg::testing::TempHome home;  // no Data folder: nothing can be opened or created
    FavoritesStore store;
    EXPECT_FALSE(store.openStore());
    EXPECT_FALSE(store.isOpen());
    EXPECT_TRUE(store.listCategories().isEmpty());
    EXPECT_TRUE(store.listLinks("A").isEmpty());
    EXPECT_FALSE(store.categoryExists("A"));
    // Count queries report -1 instead of 0 when there is no database, so a failure differs from no
    // match.
    EXPECT_EQ(store.countCategories("A"), -1);
    EXPECT_FALSE(store.addCategory("A"));
    EXPECT_EQ(store.renameCategory("A", "B"), RenameResult::FirstStatementFailed);
    EXPECT_FALSE(store.deleteCategory("A"));
    EXPECT_FALSE(store.addLink("A", "n", "a"));
    EXPECT_EQ(store.countLinksWithName("n"), -1);
    EXPECT_EQ(store.countLinksWithAddress("a"), -1);
    EXPECT_EQ(store.updateLink("n", "a", "m", "b"), UpdateLinkResult::StatementFailed);
    EXPECT_FALSE(store.deleteLink("A", "n", "a"));
    EXPECT_FALSE(store.recordVisit("A", "n"));
    EXPECT_FALSE(store.beginTransaction());
    EXPECT_FALSE(store.inTransaction());
    EXPECT_EQ(store.closeAndCompact(), CompactOutcome::NoDatabase);
    // A failed openStore must not create the Data folder either.
    EXPECT_FALSE(QDir(qg::platform::programFolder()).exists(QStringLiteral("Data")));
}

TEST(StoreFileTest, AFileThatIsNotADatabaseDoesNotOpen) {
    qg::testing::TempHome home;
    QDir().mkpath(home.root() + "/x");
    const QString path = home.root() + "/x/Favorites.mdb";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A 4096-byte file with a short text header padded with zero bytes, which SQLite does not
    // accept as a database.
    file.write(QByteArray("Standard Jet DB").leftJustified(4096, '\0'));
    file.close();
    FavoritesStore store;
    EXPECT_FALSE(store.openDatabase(path));
    EXPECT_FALSE(store.addLink("A", "n", "a"));
    // A file exists at the path, so shutdown reports CompactionFailed rather than NoDatabase, and
    // the file keeps its 4096 bytes.
    EXPECT_EQ(store.closeAndCompact(), CompactOutcome::CompactionFailed);
    EXPECT_EQ(QFileInfo(path).size(), 4096);
}

TEST(StoreFileTest, AnEmptyFileBecomesAnEmptyStore) {
    qg::testing::TempHome home;
    const QString path = home.root() + "/empty.mdb";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    FavoritesStore store;
    // SQLite takes a zero-length file as a new, empty database, so the store can create its tables
    // in it.
    ASSERT_TRUE(store.openDatabase(path));
    EXPECT_TRUE(store.addLink("A", "n", "a"));
    // The lookup by "N" finds "n", so the store's comparison rules apply in this file as well.
    EXPECT_EQ(store.countLinksWithName("N"), 1);
}

}  // namespace
