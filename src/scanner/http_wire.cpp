/*
 * Turns text into request-target bytes and parses one HTTP/1.x response that arrives in pieces of
 * any size. ResponseReader is a state machine: feed adds bytes to buffer_ and calls readHead until
 * a final head is parsed, then calls readBody. Every body byte goes through append, so every
 * framing is held to the size limit. Chunked bodies step through their own sub-state in
 * readChunked. When the connection closes, endOfStream must be called, since a body framed by the
 * close only completes there. Any failure goes through fail, which drops the buffered and body
 * bytes, and once Done or Failed is reached, later input is ignored.
 */
#include "scanner/http_wire.h"

namespace qg::scanner {

namespace {

// A head that goes on past this is no registrar's: it is refused instead of being held in memory.
constexpr qsizetype kLargestHead = 64 * 1024;

bool isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool carriedAsItStands(char c, bool encodeHash) {
    // Whether char is signed or not, every byte from 0x80 up is caught by one of these two tests:
    // as a negative value by the first, otherwise by the second.
    if (c <= 0x20 || c >= 0x7F) {
        return false;
    }
    switch (c) {
        case '"':
        case '<':
        case '>':
        case '\\':
        case '^':
        case '`':
        case '{':
        case '|':
        case '}':
            return false;
        case '#':
            return !encodeHash;
        default:
            return true;
    }
}

// Matches a comma-separated header value item by item, ignoring case and surrounding spaces, so
// "Keep-Alive, Upgrade" contains "keep-alive".
bool hasToken(const QByteArray& list, const QByteArray& token) {
    for (const QByteArray& item : list.split(',')) {
        if (item.trimmed().compare(token, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

QByteArray urlBytes(QStringView text, bool encodeHash) {
    const QByteArray utf8 = text.toUtf8();
    QByteArray bytes;
    bytes.reserve(utf8.size());
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char c = utf8.at(i);
        if (c == '%') {
            // Both following bytes must exist and be hex: "%41" stays an escape, while "%4" at the
            // end or "%zz" has its '%' turned into %25. The two digits of a kept escape are copied
            // by the following iterations.
            const bool escape = i + 2 < utf8.size() && isHex(utf8.at(i + 1)) && isHex(utf8.at(i + 2));
            bytes += escape ? QByteArray("%") : QByteArray("%25");
        } else if (carriedAsItStands(c, encodeHash)) {
            bytes += c;
        } else {
            // Byte 0xC3 gives "c3", then "C3", so é (UTF-8 C3 A9) becomes %C3%A9, and a tab byte
            // 0x09 is padded to %09.
            bytes += '%' + QByteArray::number(static_cast<uchar>(c), 16).rightJustified(2, '0').toUpper();
        }
    }
    return bytes;
}

// Only the first matching header counts; later duplicates are not looked at.
QByteArray headerValue(const HttpHeaders& headers, const QByteArray& name) {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return {};
}

ResponseReader::ResponseReader(qint64 largestBody) : largestBody_(largestBody) {}

// Because the buffers are cleared here, body() is empty after any failure, even if part of the
// body had already arrived.
void ResponseReader::fail(const QString& reason, bool tooLarge) {
    state_ = State::Failed;
    failure_ = reason;
    tooLarge_ = tooLarge;
    buffer_.clear();
    body_.clear();
}

void ResponseReader::append(const char* data, qsizetype size) {
    // All framings pass their body bytes through here, so chunked and until-close bodies are
    // bounded as well. Callers check the state after calling, because this only marks the failure.
    if (body_.size() + size > largestBody_) {
        // The limit is shown in whole MiB by integer division, e.g. 10485760 gives 10.
        fail(QStringLiteral("回复超过 %1 MiB").arg(largestBody_ / (1024 * 1024)), true);
        return;
    }
    body_.append(data, size);
}

void ResponseReader::feed(const QByteArray& bytes) {
    // Empty input does not count as received, so receivedAnything stays false for a connection
    // that only closed.
    if (bytes.isEmpty() || state_ == State::Done || state_ == State::Failed) {
        return;
    }
    receivedAnything_ = true;
    buffer_ += bytes;
    // readHead returns true only after skipping an interim head. This loop therefore reads one 1xx
    // head after another and stops at a final head, a failure or a head not yet complete.
    while (state_ == State::Head && readHead()) {
    }
    if (state_ == State::Body) {
        readBody();
    }
}

bool ResponseReader::readHead() {
    const qsizetype end = buffer_.indexOf("\r\n\r\n");
    if (end < 0) {
        // An incomplete head waits for more bytes, but once more than 64 KiB is buffered without
        // the blank line the response is refused.
        if (buffer_.size() > kLargestHead) {
            fail(QStringLiteral("回复头太长"));
        }
        return false;
    }
    const QByteArray head = buffer_.left(end + 4);
    buffer_.remove(0, end + 4);
    // Splitting on '\n' leaves a '\r' on every line but the last; header lines drop it below and
    // the status line is trimmed.
    const QList<QByteArray> lines = head.left(end).split('\n');
    const QByteArray statusLine = lines.first().trimmed();
    const QList<QByteArray> parts = statusLine.split(' ');
    bool numeric = false;
    const int status = parts.value(1).toInt(&numeric);
    // "HTTP/1.0 200 OK" and "HTTP/1.1 404" pass. A missing or non-numeric second word, or a status
    // outside 100..999, ends the reader.
    if (!parts.first().startsWith("HTTP/1.") || !numeric || status < 100 || status > 999) {
        fail(QStringLiteral("回复不是 HTTP：%1").arg(QString::fromLatin1(statusLine.left(60))));
        return false;
    }
    HttpHeaders headers;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).endsWith('\r') ? lines.at(i).chopped(1) : lines.at(i);
        const qsizetype colon = line.indexOf(':');
        // Lines with no name before a colon are skipped rather than failing the response.
        if (colon <= 0) {
            continue;
        }
        headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    // 101 is treated as final rather than skipped; the framing below gives it no body.
    if (status < 200 && status != 101) {
        return true;  // an interim response: the real one follows
    }
    // From here on the head is read: false only ends the loop over heads.
    status_ = status;
    headers_ = headers;
    rawHead_ = head;
    const bool http11 = parts.first() == "HTTP/1.1";
    const QByteArray connection = headerValue(headers, "Connection");
    // HTTP/1.1 keeps the connection unless Connection lists close; any other version keeps it only
    // when keep-alive is listed.
    keepAlive_ = http11 ? !hasToken(connection, "close") : hasToken(connection, "keep-alive");

    const QByteArray length = headerValue(headers, "Content-Length");
    // These statuses have no body whatever their headers say. Chunked coding is checked before
    // Content-Length, so it wins when both are present.
    if (status == 204 || status == 304 || status < 200) {
        framing_ = Framing::None;
    } else if (hasToken(headerValue(headers, "Transfer-Encoding"), "chunked")) {
        framing_ = Framing::Chunked;
    } else if (!length.isEmpty()) {
        bool valid = false;
        remaining_ = length.toLongLong(&valid);
        if (!valid || remaining_ < 0) {
            fail(QStringLiteral("回复的 Content-Length 无效"));
            return false;
        }
        // A declared length over the limit is refused at once rather than after that many bytes
        // have been read.
        if (remaining_ > largestBody_) {
            fail(QStringLiteral("回复超过 %1 MiB").arg(largestBody_ / (1024 * 1024)), true);
            return false;
        }
        framing_ = Framing::Length;
    } else {
        // With no framing, the body ends only when the connection does, so the connection cannot
        // carry another request.
        framing_ = Framing::UntilClose;
        keepAlive_ = false;
    }
    state_ = State::Body;
    return false;
}

void ResponseReader::readBody() {
    switch (framing_) {
        case Framing::None:
            // Bytes left in buffer_ after a bodiless response are not read.
            state_ = State::Done;
            break;
        case Framing::Length: {
            const qsizetype take = static_cast<qsizetype>(std::min<qint64>(remaining_, buffer_.size()));
            append(buffer_.constData(), take);
            buffer_.remove(0, take);
            remaining_ -= take;
            // append may have failed, so Done is set only while the reader is still in Body.
            if (state_ == State::Body && remaining_ == 0) {
                state_ = State::Done;
            }
            break;
        }
        case Framing::Chunked:
            while (state_ == State::Body && readChunked()) {
            }
            break;
        case Framing::UntilClose:
            append(buffer_.constData(), buffer_.size());
            // Everything buffered belongs to the body; this framing completes only in endOfStream.
            buffer_.clear();
            break;
    }
}

// One step of the chunked coding; false when more bytes are needed or the body has ended.
bool ResponseReader::readChunked() {
    switch (chunk_) {
        case Chunk::Size: {
            const qsizetype end = buffer_.indexOf("\r\n");
            if (end < 0) {
                // A size line that goes past 1024 bytes without a CRLF is refused.
                if (buffer_.size() > 1024) {
                    fail(QStringLiteral("回复的分块无效"));
                }
                return false;
            }
            QByteArray size = buffer_.left(end);
            buffer_.remove(0, end + 2);
            // Chunk extensions after ';' are dropped; "1A;name=x" gives a chunk of 26 bytes.
            if (const qsizetype extension = size.indexOf(';'); extension >= 0) {
                size.truncate(extension);
            }
            bool valid = false;
            remaining_ = size.trimmed().toLongLong(&valid, 16);
            if (!valid || remaining_ < 0) {
                fail(QStringLiteral("回复的分块无效"));
                return false;
            }
            // The chunk is checked against the limit from its declared size, before any of its
            // data arrives.
            if (body_.size() + remaining_ > largestBody_) {
                fail(QStringLiteral("回复超过 %1 MiB").arg(largestBody_ / (1024 * 1024)), true);
                return false;
            }
            // A zero-size chunk ends the data; the trailer lines come next.
            chunk_ = remaining_ == 0 ? Chunk::Trailer : Chunk::Data;
            return true;
        }
        case Chunk::Data: {
            const qsizetype take = static_cast<qsizetype>(std::min<qint64>(remaining_, buffer_.size()));
            append(buffer_.constData(), take);
            buffer_.remove(0, take);
            remaining_ -= take;
            if (remaining_ > 0 || failed()) {
                return false;
            }
            chunk_ = Chunk::DataEnd;
            return true;
        }
        case Chunk::DataEnd:
            // Waits until both bytes of the CRLF that closes each chunk's data are present.
            if (buffer_.size() < 2) {
                return false;
            }
            if (!buffer_.startsWith("\r\n")) {
                fail(QStringLiteral("回复的分块无效"));
                return false;
            }
            buffer_.remove(0, 2);
            chunk_ = Chunk::Size;
            return true;
        case Chunk::Trailer: {
            const qsizetype end = buffer_.indexOf("\r\n");
            if (end < 0) {
                return false;
            }
            buffer_.remove(0, end + 2);
            // An empty line ends the trailer and with it the body; every other trailer line is
            // discarded unread.
            if (end == 0) {
                state_ = State::Done;
                return false;
            }
            return true;
        }
    }
    return false;
}

void ResponseReader::endOfStream() {
    if (state_ == State::Body && framing_ == Framing::UntilClose) {
        state_ = State::Done;
    } else if (state_ == State::Head || state_ == State::Body) {
        fail(receivedAnything_ ? QStringLiteral("连接在回复中途断开")
                               : QStringLiteral("服务器没有回复就断开了连接"));
    }
}

}  // namespace qg::scanner
