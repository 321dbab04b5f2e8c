#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// The banner list of the maker's site: lines read as pairs, an image address followed by the address a
// click on that image opens.
namespace qg::shell {

// The body as GBK text split at every "\r\n"; an empty body gives an empty list.
QStringList parseBannerList(const QByteArray& body);

struct Banner {
    QString image;
    QString link;
};

class BannerRotation {
public:
    void setList(QStringList lines);
    const QStringList& list() const { return lines_; }

    // One tick: wraps to the first pair when the position is past the end, takes the pair at the position,
    // and moves on by one pair. Nothing when no complete pair starts there (an empty list, or an image line
    // without its link line).
    std::optional<Banner> next();

    int position() const { return position_; }

private:
    QStringList lines_;
    int position_ = 0;
};

}  // namespace qg::shell
