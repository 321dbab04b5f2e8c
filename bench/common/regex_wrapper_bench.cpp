// Times RegexWrapper::Execute on the inputs the programs meet (a registrar's answer page, cookie texts)
// against std::regex (ECMAScript, icase) and QRegularExpression on the same text in the same run, and shows
// how long runaway patterns take to give up. std::regex and the runaway QRegularExpression searches run in a
// forked child, so a stack overflow or a search of minutes cannot take the benchmark down.
//
// Usage: regex_wrapper_bench [seconds per child, default 60]
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/regex_wrapper.h"

namespace {

// A match starts at each cell whose attributes are exactly bgcolor="#FFFFFF" class="ll", captures
// that cell's text up to the next '<', skips one tag and captures the text up to the following
// '<'; only the first cell of each generated row has class="ll".
const char* const kAnswerPattern = "<td bgcolor=\"#FFFFFF\" class=\"ll\">(.*?)<.*?>(.*?)<";
// Each match is a run of characters other than '&' that ends with '='; the search is greedy, so on
// text without any '&' one match can reach from the start to the last '='.
const char* const kCookiePattern = "([^&]+=)";

// A registrar's answer page of about 1 MB with 1,000 answer cells between other markup, lines ending in CR
// LF.
QString answerPage() {
    QString page = QStringLiteral("<html><head><title>域名查询结果</title></head><body><table>\r\n");
    for (int n = 0; n < 1000; ++n) {
        page += QStringLiteral(
                    "<tr><td bgcolor=\"#FFFFFF\" class=\"ll\">name%1.com</td>"
                    "<td bgcolor=\"#FFFFFF\"><font color=\"#FF0000\">%2</font></td>"
                    "<td><a href=\"whois.php?domain=name%1.com\">whois</a></td></tr>\r\n")
                    .arg(n)
                    .arg(n % 3 == 0 ? QStringLiteral("可以注册") : QStringLiteral("已被注册"));
        // Pads with advertisement lines until the page holds at least 1,000 characters per cell so
        // far; after cell 0 it grows to 1,000 characters, after cell 999 to 1,000,000, which keeps
        // the cells spread evenly through the page.
        while (page.size() < qsizetype(n + 1) * 1000)
            page += QStringLiteral(
                "<div class=\"ad\"><span style=\"color:#333\">推荐 .cn .net 域名</span></div>\r\n");
    }
    return page + QStringLiteral("</table></body></html>\r\n");
}

// About 100 KB of name=value pairs joined by the separator.
QString cookieText(const QString& separator) {
    QString text;
    // Appends pairs until the text reaches 102,400 characters, so the pair count follows from the
    // pair lengths and not from a fixed number.
    for (int n = 0; text.size() < 100 * 1024; ++n) {
        if (n > 0)
            text += separator;
        // The value mixes a scattered number and a run of 0 to 22 'x's so that pairs differ in
        // length; for n = 2 the pair is "key2=v15838_xx".
        text += QStringLiteral("key%1=v%2_%3").arg(n).arg(n * 7919 % 100000).arg(QString(n % 23, u'x'));
    }
    return text;
}

// Result of one timed search: the match count of the last call, the median time of a call, and how
// many calls it was taken from.
struct Timing {
    int matches = 0;
    double msPerCall = 0;
    int calls = 0;
};

// Runs the search repeatedly for at least about half a second (and at least 3 times); the median call.
Timing timeCalls(const std::function<int()>& search) {
    std::vector<double> ms;
    Timing timing;
    QElapsedTimer total;
    total.start();
    // Always makes 3 calls, then goes on while less than 500 ms have passed and fewer than 1,000
    // calls are made, so a slow search stops after 3 calls and a fast one is capped at 1,000.
    while (ms.size() < 3 || (total.elapsed() < 500 && ms.size() < 1000)) {
        QElapsedTimer one;
        one.start();
        timing.matches = search();
        ms.push_back(double(one.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    // Takes the middle element after sorting; for an even count it takes the upper of the two
    // middle values, so with 4 calls it is index 2.
    timing.msPerCall = ms[ms.size() / 2];
    timing.calls = int(ms.size());
    return timing;
}

struct ChildOutcome {
    std::optional<Timing> timing;
    QString failure;  // why there is no timing
};

// Runs `work` in a forked child that reports its Timing through a pipe; a crash or a search longer than
// `limitSeconds` is reported instead of ending the benchmark.
ChildOutcome inChild(const std::function<Timing()>& work, int limitSeconds) {
    int fds[2];
    if (pipe(fds) != 0)
        return {std::nullopt, QStringLiteral("pipe failed")};
    // Flushes buffered output before the fork, so text still in the buffer is not copied into the
    // child and printed twice.
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid < 0)
        return {std::nullopt, QStringLiteral("fork failed")};
    if (pid == 0) {
        close(fds[0]);
        const Timing timing = work();
        // The child sends the struct's raw bytes; the parent reads them into a Timing of the same
        // layout, because both run the same program image after the fork.
        [[maybe_unused]] const ssize_t written = write(fds[1], &timing, sizeof timing);
        // _exit leaves out the exit handlers and stdio flushing of the parent's state that the
        // child inherited.
        _exit(0);
    }
    // The parent must close its own write end, or the read below would block forever after a child
    // that died without writing.
    close(fds[1]);
    QElapsedTimer clock;
    clock.start();
    int status = 0;
    bool finished = false;
    while (!finished) {
        // Polls every 10 ms without blocking, so the time limit can be checked while the child
        // runs.
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            finished = true;
        } else if (clock.elapsed() > qint64(limitSeconds) * 1000) {
            kill(pid, SIGKILL);
            // Reaps the killed child so it does not stay behind as a zombie.
            waitpid(pid, &status, 0);
            close(fds[0]);
            return {std::nullopt, QStringLiteral("did not finish within %1 s (stopped)").arg(limitSeconds)};
        } else {
            usleep(10000);
        }
    }
    Timing timing;
    // Read only after the child has ended; the struct is small enough to sit in the pipe buffer,
    // and after a crash the read returns 0 because no write end is left open.
    const ssize_t got = read(fds[0], &timing, sizeof timing);
    close(fds[0]);
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        return {std::nullopt, QStringLiteral("crashed with signal %1 (%2)")
                                  .arg(signal)
                                  .arg(signal == SIGSEGV ? QStringLiteral("stack overflow")
                                                         : QString::fromUtf8(strsignal(signal)))};
    }
    if (got != sizeof timing)
        return {std::nullopt, QStringLiteral("child ended without a result")};
    return {timing, QString()};
}

Timing timeWrapper(const char* pattern, const QString& text) {
    RegexWrapper regex;
    regex.Create(QString::fromUtf8(pattern));
    // The value Execute returns is reported as the match count; Create is outside the timing, so
    // only searches are measured.
    return timeCalls([&] { return regex.Execute(text); });
}

Timing timeQRegularExpression(const char* pattern, const QString& text) {
    QRegularExpression regex(QString::fromUtf8(pattern),
                             QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    // Compiles the pattern now, so the first timed call does not pay for compilation.
    regex.optimize();
    return timeCalls([&] {
        int count = 0;
        for (QRegularExpressionMatchIterator it = regex.globalMatch(text); it.hasNext(); it.next())
            ++count;
        return count;
    });
}

Timing timeStdRegex(const char* pattern, const std::string& text) {
    // Built once outside the timed lambda; it runs over the UTF-8 bytes, not over UTF-16
    // characters.
    const std::regex regex(pattern, std::regex::ECMAScript | std::regex::icase);
    return timeCalls([&] {
        return int(
            std::distance(std::sregex_iterator(text.begin(), text.end(), regex), std::sregex_iterator()));
    });
}

void printTiming(const char* engine, const Timing& timing) {
    std::printf("  %-20s %8.3f ms per call  (%d matches, median of %d calls)\n", engine, timing.msPerCall,
                timing.matches, timing.calls);
}

void compare(const char* title, const char* pattern, const QString& text, int limitSeconds) {
    std::printf("\n%s\n  pattern %s over %lld characters\n", title, pattern,
                static_cast<long long>(text.size()));
    // RegexWrapper and QRegularExpression run in this process; only std::regex is put in a child,
    // under the time limit.
    const Timing wrapper = timeWrapper(pattern, text);
    printTiming("RegexWrapper", wrapper);
    printTiming("QRegularExpression", timeQRegularExpression(pattern, text));

    const std::string utf8 = text.toStdString();
    const ChildOutcome standard = inChild([&] { return timeStdRegex(pattern, utf8); }, limitSeconds);
    if (standard.timing) {
        printTiming("std::regex", *standard.timing);
        std::printf("  RegexWrapper is %.0f times faster than std::regex\n",
                    standard.timing->msPerCall / std::max(wrapper.msPerCall, 1e-6));
    } else {
        std::printf("  %-20s %s\n", "std::regex", qPrintable(standard.failure));
    }
}

QString shortLines(int lineLength, qsizetype total) {
    QString text;
    // Each line is lineLength 'a's and a newline; with 20 that is 21 characters, so 47,620 lines
    // pass 1,000,000 characters and one 'x' is appended at the very end.
    const QString line = QString(lineLength, u'a') + u'\n';
    while (text.size() < total)
        text += line;
    return text + u'x';
}

void runaway(const char* title, const char* pattern, const QString& text, int limitSeconds) {
    std::printf("\n%s\n  pattern %s over %lld characters\n", title, pattern,
                static_cast<long long>(text.size()));
    RegexWrapper regex;
    regex.Create(QString::fromUtf8(pattern));
    QElapsedTimer clock;
    clock.start();
    // Runs once, in this process and without a time limit, so this call's own time is what gets
    // printed.
    const int matches = regex.Execute(text);
    std::printf("  %-20s %8.0f ms, %d matches\n", "RegexWrapper", double(clock.nsecsElapsed()) / 1e6,
                matches);

    // Runs the QRegularExpression search twice, first with the JIT and then without, each in its
    // own child under the limit.
    for (const bool jit : {true, false}) {
        const ChildOutcome qt = inChild(
            [&] {
                // The variable is set inside the child, so the parent and the next child keep the
                // default.
                if (!jit)
                    setenv("QT_ENABLE_REGEXP_JIT", "0", 1);  // read once, at the first compile
                QRegularExpression plain(
                    QString::fromUtf8(pattern),
                    QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
                Timing timing;
                QElapsedTimer one;
                one.start();
                for (QRegularExpressionMatchIterator it = plain.globalMatch(text); it.hasNext(); it.next())
                    ++timing.matches;
                timing.msPerCall = double(one.nsecsElapsed()) / 1e6;
                timing.calls = 1;
                return timing;
            },
            limitSeconds);
        const char* engine = jit ? "QRegularExpression" : "QRegularExpression*";
        if (qt.timing)
            std::printf("  %-20s %8.0f ms, %d matches\n", engine, qt.timing->msPerCall, qt.timing->matches);
        else
            std::printf("  %-20s %s\n", engine, qPrintable(qt.failure));
    }
}

}  // namespace

int main(int argc, char** argv) {
    // A missing argument gives 60 s; a non-numeric or negative one becomes 1 s because of the
    // lower bound.
    const int limitSeconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    std::printf("RegexWrapper::Execute against std::regex (ECMAScript | icase) and QRegularExpression.\n");

    compare("Registrar answer page (1,000 answer cells)", kAnswerPattern, answerPage(), limitSeconds);
    compare("Cookie text, pairs joined by \"&\"", kCookiePattern, cookieText(QStringLiteral("&")),
            limitSeconds);
    compare("Cookie text as document.cookie gives it (\"; \", no \"&\")", kCookiePattern,
            cookieText(QStringLiteral("; ")), limitSeconds);

    std::printf("\nRunaway patterns (QRegularExpression* = without JIT)\n");
    // The only 'b' follows '!', so no start position can lead to a match.
    runaway("Nested quantifiers on one long line", "(a+)+b", QString(1000000, u'a') + QStringLiteral("!b"),
            limitSeconds);
    runaway("Repeated lazy group over 1 MB of 20-character lines", "(.*?)*x", shortLines(20, 1000000),
            limitSeconds);
    runaway("Repeated lazy group over 1 MB of 12-character lines", "(.*?)*x", shortLines(12, 1000000),
            limitSeconds);
    return 0;
}
