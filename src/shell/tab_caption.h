#pragma once

#include <QString>

// Tab captions: a title becomes the first 10 bytes of its GBK form followed by "...".
namespace qg::shell {

inline constexpr int kCaptionBytes = 10;

// The caption of the tab that exists at design time, until its first title arrives.
inline const QString kDesignTabCaption = QStringLiteral("about:blank");

// The caption of a tab showing about:blank; a lone tab with this caption is reused for the next address.
inline const QString kBlankTabCaption = QStringLiteral("about:blan...");

// The first 10 GBK bytes of the title followed by "..." (also for shorter titles). A character whose
// bytes would straddle the cut is left out whole.
QString captionForTitle(const QString& title);

}  // namespace qg::shell
