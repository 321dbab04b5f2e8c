// The scanner's HTTP on the connection: request-target bytes, and responses read from pieces as they come.
#include <gtest/gtest.h>

#include "scanner/http_wire.h"

namespace {

using qg::scanner::ResponseReader;
using qg::scanner::urlBytes;

struct UrlCase {
    const char* name;
    const char16_t* text;
    bool encodeHash;
    QByteArray bytes;
};

class UrlBytesTest : public ::testing::TestWithParam<UrlCase> {};

// The cases check that an escape that is already valid stays as written, whatever its case (%2f,
// %7E), while a '%' not followed by two hex digits becomes %25. For example, "%4-" gives "%254-"
// and "%g1" gives "%25g1". Non-ASCII text is escaped as its UTF-8 bytes.
TEST_P(UrlBytesTest, ChangesOnlyWhatAUrlCannotCarry) {
    EXPECT_EQ(urlBytes(QString::fromUtf16(GetParam().text), GetParam().encodeHash), GetParam().bytes);
}

// Each instance takes its gtest name from the case's name field, so a failure names the text that
// broke, and '#' is escaped only when encodeHash is true.
INSTANTIATE_TEST_SUITE_P(
    Texts, UrlBytesTest,
    ::testing::Values(UrlCase{"EscapesStay", u"%41%2f%7E", true, "%41%2f%7E"},
                      UrlCase{"PlainNameStays", u"a-b.c_d~9", true, "a-b.c_d~9"},
                      UrlCase{"QueryPunctuationStays", u"a&b=c/d?e:f@g!h$i'j(k)l*m+n,o;p", true,
                              "a&b=c/d?e:f@g!h$i'j(k)l*m+n,o;p"},
                      UrlCase{"ChineseAsUtf8Escapes", u"中文", true, "%E4%B8%AD%E6%96%87"},
                      UrlCase{"SpaceAndControls", u"a b\tc\r\n", true, "a%20b%09c%0D%0A"},
                      UrlCase{"UnsafeAscii", u"\"<>\\^`{|}", true, "%22%3C%3E%5C%5E%60%7B%7C%7D"},
                      UrlCase{"LonePercent", u"100%-%4-%g1-%", true, "100%25-%254-%25g1-%25"},
                      UrlCase{"HashInAName", u"a#b", true, "a%23b"},
                      UrlCase{"HashInAUrl", u"/p?q#f", false, "/p?q#f"}, UrlCase{"Empty", u"", true, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Feeds a response in pieces of the given size, then ends the stream when asked.
ResponseReader read(const QByteArray& bytes, qsizetype piece, bool endStream = false, qint64 largest = 1024) {
    // The reader is built with the body limit `largest`; the default of 1024 matches the limit the
    // limit test relies on.
    ResponseReader reader(largest);
    // mid() past the end returns what is left, so 10 bytes in pieces of 3 are fed as 3, 3, 3 and
    // 1.
    for (qsizetype at = 0; at < bytes.size(); at += piece) {
        reader.feed(bytes.mid(at, piece));
    }
    // The end of the stream is signalled only when asked, so a caller can see a reply that is
    // still waiting for bytes.
    if (endStream) {
        reader.endOfStream();
    }
    return reader;
}

// status, body and keepAlive are compared only when the expected state is Done; for other states
// they are not checked.
struct ReplyCase {
    const char* name;
    QByteArray bytes;
    bool endStream;
    ResponseReader::State state;
    int status;
    QByteArray body;
    bool keepAlive;
};

class ResponseReaderTest : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(ResponseReaderTest, ReadsTheSameWhateverThePieces) {
    const ReplyCase& expected = GetParam();
    // Every reply is fed one byte at a time, three at a time, and whole (4096 is larger than any
    // case). Whatever the reader keeps between feed calls must therefore lead to the same result
    // wherever the splits fall. failure() is printed on a mismatch.
    for (const qsizetype piece : {qsizetype(1), qsizetype(3), qsizetype(4096)}) {
        const ResponseReader reader = read(expected.bytes, piece, expected.endStream);
        EXPECT_EQ(reader.state(), expected.state) << piece << " " << reader.failure().toStdString();
        if (expected.state == ResponseReader::State::Done) {
            EXPECT_EQ(reader.status(), expected.status) << piece;
            EXPECT_EQ(reader.body(), expected.body) << piece;
            EXPECT_EQ(reader.keepAlive(), expected.keepAlive) << piece;
        }
    }
}

using State = ResponseReader::State;
// keepAlive is false for "Connection: close", for HTTP/1.0 without a keep-alive header, and for a
// body read until close. Chunk sizes are hex, so "3;x=y" (extension ignored) and "A" give 3+10
// bytes, "abc0123456789", and the trailer after the zero chunk is consumed. The 100 interim reply
// is passed over for the 404. A 304 has no body despite Content-Length 99. The same cut-off bytes
// fail when the stream ends but stay in Body when it has not.
INSTANTIATE_TEST_SUITE_P(
    Replies, ResponseReaderTest,
    ::testing::Values(
        ReplyCase{"ContentLength", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", false, State::Done,
                  200, "hello", true},
        ReplyCase{"ConnectionClose", "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 2\r\n\r\nok",
                  false, State::Done, 200, "ok", false},
        ReplyCase{"Http10WithoutKeepAlive", "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok", false,
                  State::Done, 200, "ok", false},
        ReplyCase{
            "Chunked",
            "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3;x=y\r\nabc\r\nA\r\n0123456789\r\n0\r\n"
            "Trailer: t\r\n\r\n",
            false, State::Done, 200, "abc0123456789", true},
        ReplyCase{"UntilClose", "HTTP/1.1 200 OK\r\n\r\nrest of it", true, State::Done, 200, "rest of it",
                  false},
        ReplyCase{"InterimResponseSkipped",
                  "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\ngone",
                  false, State::Done, 404, "gone", true},
        ReplyCase{"NoBodyFor304", "HTTP/1.1 304 Not Modified\r\nContent-Length: 99\r\n\r\n", false,
                  State::Done, 304, "", true},
        ReplyCase{"CutShort", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nhalf", true, State::Failed, 0, "",
                  false},
        ReplyCase{"NothingAtAll", "", true, State::Failed, 0, "", false},
        ReplyCase{"NotHttp", "SSH-2.0-OpenSSH\r\n\r\n", false, State::Failed, 0, "", false},
        ReplyCase{"BadChunkSize", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", false,
                  State::Failed, 0, "", false},
        ReplyCase{"StillComing", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nhalf", false, State::Body, 0,
                  "", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ResponseReaderLimitTest, ABodyBeyondTheLimitFailsAsTooLargeHoweverItIsFramed) {
    const QByteArray big(2000, 'x');
    // The first reply fails on its declared 2000 alone, with no body byte fed. The second has no
    // length and no end of stream, so it must fail once the bytes pass 1024. The third sends two
    // 0x400 = 1024-byte chunks, 2048 in all.
    const QByteArray replies[] = {
        "HTTP/1.1 200 OK\r\nContent-Length: 2000\r\n\r\n",  // said before any byte of the body
        "HTTP/1.1 200 OK\r\n\r\n" + big,
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n400\r\n" + big.left(1024) + "\r\n400\r\n" +
            big.left(1024) + "\r\n0\r\n\r\n",
    };
    // After a too-large failure the body is empty rather than cut at the limit. The check after
    // the loop feeds 1024 bytes against a limit of 1024 in pieces of 100 and expects Done, so the
    // limit is inclusive.
    for (const QByteArray& reply : replies) {
        const ResponseReader reader = read(reply, 512, false, 1024);
        EXPECT_TRUE(reader.failed()) << reply.left(40).constData();
        EXPECT_TRUE(reader.tooLarge()) << reply.left(40).constData();
        EXPECT_TRUE(reader.body().isEmpty());
    }
    // Exactly at the limit is still whole.
    EXPECT_TRUE(read("HTTP/1.1 200 OK\r\nContent-Length: 1024\r\n\r\n" + big.left(1024), 100).isDone());
}

TEST(ResponseReaderHeadTest, KeepsTheRawHeadAndEveryHeaderInOrder) {
    // Pieces of 7 bytes split header names and values across feed calls.
    const ResponseReader reader = read(
        "HTTP/1.1 302 Found\r\nSet-Cookie: a=1\r\nLocation: /x\r\nset-cookie: b=2\r\nContent-Length: "
        "0\r\n\r\n",
        7);
    ASSERT_TRUE(reader.isDone());
    // rawHead keeps the head byte for byte, through the blank line that ends it, with the original
    // header case.
    EXPECT_EQ(reader.rawHead(),
              QByteArray("HTTP/1.1 302 Found\r\nSet-Cookie: a=1\r\nLocation: /x\r\nset-cookie: b=2\r\n"
                         "Content-Length: 0\r\n\r\n"));
    // Both Set-Cookie headers are kept separately and in arrival order, with the lowercase one at
    // index 2. headerValue finds "Location" when asked for "location", so its lookup ignores case.
    ASSERT_EQ(reader.headers().size(), 4);
    EXPECT_EQ(reader.headers().at(2).second, QByteArray("b=2"));
    EXPECT_EQ(qg::scanner::headerValue(reader.headers(), "location"), QByteArray("/x"));
    EXPECT_TRUE(reader.receivedAnything());
}

}  // namespace
