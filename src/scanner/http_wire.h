#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringView>

// HTTP/1.1 as the scanner's HTTP routine writes and reads it on the connection: the bytes of a request
// target, and a reader of responses that arrive in pieces.
namespace qg::scanner {

// The URL bytes of a text, changed only where a URL cannot carry it as it stands: every character beyond
// ASCII as the %XX escapes of its UTF-8 bytes; control characters, space, '"', '<', '>', '\', '^', '`',
// '{', '|', '}' as %XX; a '%' that starts no escape as %25. Escapes already written (%41) stay as they are.
// With encodeHash a '#' becomes %23 too (inside a name it is text, not the start of a fragment).
QByteArray urlBytes(QStringView text, bool encodeHash);

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// The first value of a header, compared without regard to case; empty when there is none.
QByteArray headerValue(const HttpHeaders& headers, const QByteArray& name);

// Reads one response from the bytes of a connection, given as they come. Interim (1xx) responses are
// skipped; the body is framed by chunked transfer coding, Content-Length or the end of the connection.
class ResponseReader {
public:
    enum class State { Head, Body, Done, Failed };

    explicit ResponseReader(qint64 largestBody);

    void feed(const QByteArray& bytes);
    // The connection has ended: a body that runs to the end is complete, anything else unfinished fails.
    void endOfStream();

    State state() const { return state_; }
    bool isDone() const { return state_ == State::Done; }
    bool failed() const { return state_ == State::Failed; }
    bool tooLarge() const { return tooLarge_; }
    QString failure() const { return failure_; }
    // Whether any byte has arrived: a kept connection that the server had closed gives none.
    bool receivedAnything() const { return receivedAnything_; }

    int status() const { return status_; }
    const HttpHeaders& headers() const { return headers_; }
    // The status line and the header lines as they arrived, each ending in "\r\n", then "\r\n".
    const QByteArray& rawHead() const { return rawHead_; }
    const QByteArray& body() const { return body_; }
    // The connection may carry the next request once this response is done.
    bool keepAlive() const { return keepAlive_; }

private:
    enum class Framing { None, Length, Chunked, UntilClose };

    bool readHead();
    void readBody();
    bool readChunked();
    void fail(const QString& reason, bool tooLarge = false);
    void append(const char* data, qsizetype size);

    qint64 largestBody_;
    State state_ = State::Head;
    Framing framing_ = Framing::None;
    QByteArray buffer_;
    enum class Chunk { Size, Data, DataEnd, Trailer };
    Chunk chunk_ = Chunk::Size;
    qint64 remaining_ = 0;  // bytes of the body (Length) or of the current chunk still to come
    bool tooLarge_ = false;
    bool receivedAnything_ = false;
    bool keepAlive_ = false;
    QString failure_;
    int status_ = 0;
    HttpHeaders headers_;
    QByteArray rawHead_;
    QByteArray body_;
};

}  // namespace qg::scanner
