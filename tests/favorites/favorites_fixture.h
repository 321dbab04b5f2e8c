#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <iosfwd>

#include "favorites/favorites_store.h"
#include "temp_home.h"

namespace qg::testing {

// One row of the Favorites table as stored.
struct StoredLink {
    QString category;
    QString name;
    QString address;
    qint64 visits = 0;
    bool operator==(const StoredLink&) const = default;
};

// Reads the favorites file with a connection of its own, in row order, without the program's collation.
QList<StoredLink> storedLinks(const QString& databasePath);
QStringList storedCategoryRows(const QString& databasePath);

// A temporary home whose program folder holds Data/ and an open, empty favorites store.
class StoreFixture {
public:
    StoreFixture();
    QString databasePath() const;

    TempHome home;
    favorites::FavoritesStore store;
};

// Readable failure output for the rows.
void PrintTo(const StoredLink& link, std::ostream* out);

}  // namespace qg::testing

// Failure output of texts as text.
void PrintTo(const QString& text, std::ostream* out);
