#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkCookie>
#include <QString>
#include <QUrl>

// A picture of a post editor fetched whole, for a forum's file input: the engine lets no page script put
// an address into such an input, so the picture itself goes there.
namespace qg::modules {

// Forum attachments are small; a larger picture is refused rather than held in memory and in the page.
inline constexpr qint64 kPictureMaxBytes = 8 * 1024 * 1024;
// The longest a picture may take to arrive.
inline constexpr int kPictureFetchLimitMs = 15000;

struct PictureDownload {
    bool ok = false;
    QByteArray bytes;
    QString fileName;  // the address's file name, or "pictureN" with the type's suffix
    QString mimeType;  // from the bytes themselves
    QString problem;   // why it failed, for the user
};

// Fetches url (http, https or a data: address) with these cookies, waiting in a local event loop (the
// window keeps responding) at most kPictureFetchLimitMs. number names a picture without a file name.
PictureDownload downloadPicture(const QUrl& url, const QList<QNetworkCookie>& cookies, int number);

}  // namespace qg::modules
