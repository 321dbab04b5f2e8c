#include "common/regex_wrapper.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <time.h>

#include <QStringView>
#include <algorithm>
#include <climits>
#include <optional>
#include <vector>

#include "common/regex_syntax.h"

// QRegularExpression runs the same PCRE2 library, but it gives no hold on the match context. PCRE2's match
// limit counts per start position, so a backtracking pattern that stays under the limit at each of a
// million positions runs for minutes. The wrapper calls PCRE2 directly and searches in windows of start
// positions (PCRE2's offset limit) to keep the whole search within a processor-time budget.

namespace {

// A whole Execute or Replace that has used this much processor time gives up. Only the thread's own
// processor time counts: a busy machine delays a legitimate search but never cuts it short, and a runaway
// one still ends once it has used its budget.
constexpr qint64 kSearchBudgetNs = 2'000'000'000;

// Nanoseconds of processor time used by the calling thread (by the process where threads are not counted).
// A system call even where the vDSO serves the wall clocks: microseconds in a virtual machine, more than a
// short match costs.
qint64 processorTimeNs() {
#ifdef CLOCK_THREAD_CPUTIME_ID
    timespec time{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time) == 0)
        return qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
#endif
    return qint64(clock()) * (1000000000 / CLOCKS_PER_SEC);
}

#if defined(CLOCK_THREAD_CPUTIME_ID) && defined(CLOCK_MONOTONIC_COARSE)
// The thread's processor time cannot grow faster than the wall clock, whose coarse reading the vDSO gives
// in nanoseconds (it lags by at most its resolution, taken off as a margin).
constexpr bool kWallClockBoundsProcessorTime = true;
constexpr clockid_t kWallClock = CLOCK_MONOTONIC_COARSE;
#else
// Without a per-thread clock, the process's processor time may grow faster than the wall clock.
constexpr bool kWallClockBoundsProcessorTime = false;
constexpr clockid_t kWallClock = CLOCK_MONOTONIC;
#endif

// Nothing where the wall clock cannot tell how little processor time was used.
std::optional<qint64> wallClockNs() {
    timespec time{};
    if (!kWallClockBoundsProcessorTime || clock_gettime(kWallClock, &time) != 0)
        return std::nullopt;
    return qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
}

qint64 wallClockResolutionNs() {
    static const qint64 resolutionNs = [] {
        timespec resolution{};
        if (clock_getres(kWallClock, &resolution) != 0)
            return qint64(10'000'000);
        return qint64(resolution.tv_sec) * 1000000000 + resolution.tv_nsec;
    }();
    return resolutionNs;
}

// Reads the processor-time clock only once the wall clock says the budget could be used up: a search of
// thousands of matches checks its budget after each one at the cost of a few nanoseconds, and a runaway
// search still ends as soon as it has used its budget of processor time, however busy the machine is.
class SearchClock {
public:
    SearchClock() {
        const std::optional<qint64> wall = wallClockNs();  // read first: it then bounds all time used after
        start_ = processorTimeNs();
        scheduleCheck(wall, 0);
    }

    bool hasExpired() {
        const std::optional<qint64> wall = wallClockNs();
        if (wall && *wall < nextCheckAt_)
            return false;
        const qint64 used = processorTimeNs() - start_;
        if (used > kSearchBudgetNs)
            return true;
        scheduleCheck(wall, used);
        return false;
    }

private:
    void scheduleCheck(std::optional<qint64> wall, qint64 used) {
        nextCheckAt_ = wall ? *wall + (kSearchBudgetNs - used) - wallClockResolutionNs() : LLONG_MIN;
    }

    qint64 start_ = 0;
    qint64 nextCheckAt_ = LLONG_MIN;  // wall-clock reading before which the budget cannot be used up
};

// Start positions tried by one call to PCRE2, each with a small step limit: one call stays under about
// 0.1 s, so the budget is checked often, while calls stay few (one per 2,048 characters without a match).
constexpr PCRE2_SIZE kQuickWindow = 2048;
constexpr uint32_t kQuickStepLimit = 10000;
// A window that needs more steps at some position is tried again one start position per call, with
// PCRE2's usual limit (tens of milliseconds); a position that needs more is a runaway search.
constexpr uint32_t kFullStepLimit = 10000000;
// Upper bound of the JIT's own stack (reserved, taken only as a search goes deeper): a repeated group
// takes a few dozen bytes per turn, so a run of about two million turns is searched at JIT speed. Deeper
// searches fall back to the interpreter, whose frames on the heap cost some hundred bytes and microseconds
// a turn: its heap limit keeps one call well inside the processor-time budget and memory.
constexpr PCRE2_SIZE kJitStackMaxBytes = 64 * 1024 * 1024;
constexpr uint32_t kInterpreterHeapLimitKiB = 64 * 1024;

struct CodeDeleter {
    void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
struct CompileContextDeleter {
    void operator()(pcre2_compile_context* context) const { pcre2_compile_context_free(context); }
};
struct MatchContextDeleter {
    void operator()(pcre2_match_context* context) const { pcre2_match_context_free(context); }
};
struct MatchDataDeleter {
    void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};

pcre2_jit_stack* threadJitStack() {
    struct Holder {
        pcre2_jit_stack* stack = pcre2_jit_stack_create(32 * 1024, kJitStackMaxBytes, nullptr);
        ~Holder() { pcre2_jit_stack_free(stack); }
    };
    thread_local Holder holder;
    return holder.stack;
}

// Appends the replacement for one match, reading ECMAScript's "$" forms: $$, $&, $`, $', $1..$99.
void appendSubstitution(QString& out, QStringView replacement, QStringView source, const PCRE2_SIZE* ovector,
                        int pairCount, int groupCount) {
    const auto group = [&](int n) {
        if (n >= pairCount || ovector[2 * n] == PCRE2_UNSET)
            return QStringView();
        return source.mid(qsizetype(ovector[2 * n]), qsizetype(ovector[2 * n + 1] - ovector[2 * n]));
    };
    const auto digit = [&](qsizetype k) {
        return k < replacement.size() && replacement[k] >= u'0' && replacement[k] <= u'9'
                   ? replacement[k].unicode() - u'0'
                   : -1;
    };
    qsizetype copied = 0;
    for (qsizetype k = 0; k + 1 < replacement.size(); ++k) {
        if (replacement[k] != u'$')
            continue;
        const QChar next = replacement[k + 1];
        QStringView insert;
        qsizetype used = 2;
        if (next == u'$') {
            insert = u"$";
        } else if (next == u'&') {
            insert = group(0);
        } else if (next == u'`') {
            insert = source.first(qsizetype(ovector[0]));
        } else if (next == u'\'') {
            insert = source.mid(qsizetype(ovector[1]));
        } else if (const int first = digit(k + 1); first >= 0) {
            const int second = digit(k + 2);
            if (second >= 0 && first * 10 + second >= 1 && first * 10 + second <= groupCount) {
                insert = group(first * 10 + second);
                used = 3;
            } else if (first >= 1 && first <= groupCount) {
                insert = group(first);
            } else {
                continue;  // no such group: the "$" stays as it is
            }
        } else {
            continue;
        }
        out += replacement.mid(copied, k - copied);
        out += insert;
        copied = k + used;
        k += used - 1;
    }
    out += replacement.mid(copied);
}

}  // namespace

struct RegexWrapper::Program {
    QString pattern;
    std::unique_ptr<pcre2_code, CodeDeleter> code;
    bool global = true;
    int groupCount = 0;

    // Calls onMatch(ovector, pairCount) for each match, left to right, as ECMAScript's global search finds
    // them (after an empty match the search goes on one character further). False when the engine gave up
    // (runaway backtracking, the processor-time budget, memory): the caller then treats the whole search as
    // finding nothing.
    template <typename OnMatch>
    bool forEachMatch(QStringView text, OnMatch onMatch) const {
        std::unique_ptr<pcre2_match_data, MatchDataDeleter> data(
            pcre2_match_data_create_from_pattern(code.get(), nullptr));
        std::unique_ptr<pcre2_match_context, MatchContextDeleter> context(
            pcre2_match_context_create(nullptr));
        if (!data || !context)
            return false;
        if (pcre2_jit_stack* stack = threadJitStack())
            pcre2_jit_stack_assign(context.get(), nullptr, stack);
        pcre2_set_heap_limit(context.get(), kInterpreterHeapLimitKiB);

        static const char16_t emptySubject = 0;  // PCRE2 wants a pointer even for an empty text
        const auto* subject = reinterpret_cast<PCRE2_SPTR>(text.utf16() ? text.utf16() : &emptySubject);
        const auto length = PCRE2_SIZE(text.size());
        const auto startsInsidePair = [&](PCRE2_SIZE at) {
            return at > 0 && at < length && QChar::isLowSurrogate(text[at].unicode()) &&
                   QChar::isHighSurrogate(text[at - 1].unicode());
        };
        SearchClock clock;
        PCRE2_SIZE start = 0;
        PCRE2_SIZE carefulUntil = 0;  // start positions up to here are tried one per call
        bool careful = false;
        while (start <= length) {
            const PCRE2_SIZE lastStart = careful ? start : std::min(start + kQuickWindow, length);
            pcre2_set_offset_limit(context.get(), lastStart);
            pcre2_set_match_limit(context.get(), careful ? kFullStepLimit : kQuickStepLimit);
            int result = pcre2_match(code.get(), subject, length, start, 0, data.get(), context.get());
            if (result == PCRE2_ERROR_JIT_STACKLIMIT)
                result =
                    pcre2_match(code.get(), subject, length, start, PCRE2_NO_JIT, data.get(), context.get());
            if (clock.hasExpired())
                return false;
            if (result == PCRE2_ERROR_MATCHLIMIT && !careful) {
                careful = true;
                carefulUntil = lastStart;
                continue;
            }
            if (result == PCRE2_ERROR_NOMATCH) {
                start = lastStart + 1;
                if (startsInsidePair(start))
                    ++start;
            } else if (result > 0) {
                const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data.get());
                onMatch(ovector, result);
                if (!global)
                    return true;
                start = std::max(ovector[1], start);
                if (ovector[1] <= ovector[0])
                    start += startsInsidePair(start + 1) ? 2 : 1;
            } else {
                return false;
            }
            if (careful && start > carefulUntil)
                careful = false;
        }
        return true;
    }
};

struct RegexWrapper::MatchList {
    QString text;
    // Per match: start and end of the whole match, then of each group; -1 for a group that took no part.
    std::vector<qsizetype> offsets;
    qsizetype stride = 2;
};

bool RegexWrapper::Create(const QString& pattern, bool ignoreCase, bool multiline, bool global) {
    matches_.reset();
    program_.reset();
    matchCount_ = 0;
    exhausted_ = false;

    const std::optional<QString> translated = qg::regex::ecmaScriptToPcre2(pattern, multiline);
    if (!translated)
        return false;

    std::unique_ptr<pcre2_compile_context, CompileContextDeleter> compileContext(
        pcre2_compile_context_create(nullptr));
    if (!compileContext)
        return false;
    // Line breaks are written out in the pattern; LF keeps PCRE2 from treating CR LF as one.
    pcre2_set_newline(compileContext.get(), PCRE2_NEWLINE_LF);

    uint32_t options = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF | PCRE2_MATCH_UNSET_BACKREF |
                       PCRE2_DOLLAR_ENDONLY | PCRE2_USE_OFFSET_LIMIT;
    if (ignoreCase)
        options |= PCRE2_CASELESS;

    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    std::unique_ptr<pcre2_code, CodeDeleter> code(
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(translated->utf16()), PCRE2_SIZE(translated->size()),
                      options, &errorCode, &errorOffset, compileContext.get()));
    if (!code)
        return false;
    pcre2_jit_compile(code.get(), PCRE2_JIT_COMPLETE);  // without JIT support the interpreter runs it

    uint32_t groupCount = 0;
    pcre2_pattern_info(code.get(), PCRE2_INFO_CAPTURECOUNT, &groupCount);

    auto program = std::make_shared<Program>();
    program->pattern = pattern;
    program->code = std::move(code);
    program->global = global;
    program->groupCount = int(groupCount);
    program_ = std::move(program);
    return true;
}

QString RegexWrapper::GetPattern() const {
    return program_ ? program_->pattern : QString();
}

int RegexWrapper::Execute(const QString& text) {
    matches_.reset();
    matchCount_ = 0;
    exhausted_ = false;
    if (!program_)
        return 0;

    auto list = std::make_shared<MatchList>();
    list->text = text;
    list->stride = 2 * (qsizetype(program_->groupCount) + 1);
    const bool completed = program_->forEachMatch(text, [&list](const PCRE2_SIZE* ovector, int pairCount) {
        for (qsizetype k = 0; k < list->stride; ++k) {
            const bool set = k < 2 * qsizetype(pairCount) && ovector[k] != PCRE2_UNSET;
            list->offsets.push_back(set ? qsizetype(ovector[k]) : -1);
        }
    });
    exhausted_ = !completed;
    if (!completed)
        return 0;

    const qsizetype count = qsizetype(list->offsets.size()) / list->stride;
    matchCount_ = int(std::min<qsizetype>(count, INT_MAX));
    if (matchCount_ > 0)
        matches_ = std::move(list);
    return matchCount_;
}

bool RegexWrapper::LastSearchExhausted() const {
    return exhausted_;
}

int RegexWrapper::MatchCount() const {
    return matchCount_;
}

QString RegexWrapper::readSpan(int i, int group) const {
    if (!matches_ || i < 1 || i > matchCount_)
        return QString();
    const qsizetype base = (qsizetype(i) - 1) * matches_->stride + 2 * qsizetype(group);
    const qsizetype begin = matches_->offsets[base];
    const qsizetype end = matches_->offsets[base + 1];
    if (begin < 0 || end < begin)
        return QString();
    return matches_->text.mid(begin, end - begin);
}

QString RegexWrapper::MatchValue(int i) const {
    return readSpan(i, 0);
}

QString RegexWrapper::SubMatchValue(int i, int j) const {
    if (!program_ || j < 1 || j > program_->groupCount)
        return QString();
    return readSpan(i, j);
}

int RegexWrapper::SubMatchCount() const {
    return matchCount_ > 0 && program_ ? program_->groupCount : 0;
}

QString RegexWrapper::Replace(const QString& source, const QString& replacement) const {
    exhausted_ = false;
    if (!program_)
        return QString();
    QString out;
    bool replaced = false;
    qsizetype copied = 0;
    const QStringView sourceView(source);
    const int groupCount = program_->groupCount;
    const bool completed = program_->forEachMatch(sourceView, [&](const PCRE2_SIZE* ovector, int pairCount) {
        if (!replaced)
            out.reserve(source.size() + replacement.size());
        replaced = true;
        out += sourceView.mid(copied, std::max<qsizetype>(0, qsizetype(ovector[0]) - copied));
        appendSubstitution(out, replacement, sourceView, ovector, pairCount, groupCount);
        copied = std::max(copied, qsizetype(ovector[1]));
    });
    exhausted_ = !completed;
    if (!completed || !replaced)
        return source;  // no match, or a search that gave up: nothing is replaced
    out += sourceView.mid(copied);
    return out;
}
