/*
 * Splits a downloaded banner list into lines and hands them out two at a time, in a loop.
 */
#include "shell/banner_rotation.h"

#include "common/gbk_text.h"

namespace qg::shell {

QStringList parseBannerList(const QByteArray& body) {
    if (body.isEmpty()) {
        return {};
    }
    return text::fromGbk(body).split(QStringLiteral("\r\n"));
}

void BannerRotation::setList(QStringList lines) {
    lines_ = std::move(lines);
    position_ = 0;
}

std::optional<Banner> BannerRotation::next() {
    if (position_ >= lines_.size()) {
        position_ = 0;
    }
    std::optional<Banner> banner;
    // Example with 5 lines: positions 0 and 2 give pairs, 4 gives nothing, and the next call wraps
    // from 6 to 0.
    if (position_ + 1 < lines_.size()) {
        banner = Banner{lines_.at(position_), lines_.at(position_ + 1)};
    }
    position_ += 2;
    return banner;
}

}  // namespace qg::shell
