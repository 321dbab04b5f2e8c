#pragma once

#include <QString>
#include <memory>

// The one regular-expression facility of both programs: compile a pattern with three flags, run it over a
// text, read matches and capture groups by 1-based index. The grammar is ECMAScript's, as VBScript's RegExp
// reads it ("." stops at CR and LF, lazy quantifiers, classes, numbered groups, \uXXXX); PCRE2 with JIT runs
// it. Create fails when the pattern does not compile; reading before Create or after a failed one, and
// indexes out of range, give empty text or 0. A search that would run away (catastrophic backtracking)
// gives up once it has used about two seconds of the thread's processor time (time the machine spends on
// other work does not count) and counts as finding nothing: Execute returns 0, Replace returns the source
// unchanged; LastSearchExhausted tells such a search from one that found no match. Copies share the
// compiled pattern and the matches; use a wrapper on one thread at a time.
class RegexWrapper {
public:
    bool Create(const QString& pattern, bool ignoreCase = true, bool multiline = true, bool global = true);
    QString GetPattern() const;
    QString Replace(const QString& source, const QString& replacement) const;
    int Execute(const QString& text);
    int MatchCount() const;
    QString MatchValue(int i) const;
    QString SubMatchValue(int i, int j) const;
    int SubMatchCount() const;
    // True when the last Execute or Replace gave up before it had searched the whole text (its budget or
    // step limits ran out, or memory did): the text may hold matches that were not found.
    bool LastSearchExhausted() const;

private:
    struct Program;    // the compiled pattern and its flags
    struct MatchList;  // the text and match offsets of the last Execute

    QString readSpan(int i, int group) const;

    // Declared in this order so that the matches are released before the pattern.
    std::shared_ptr<const Program> program_;
    std::shared_ptr<const MatchList> matches_;
    int matchCount_ = 0;
    mutable bool exhausted_ = false;  // Replace, a const search, records its outcome too
};
