#pragma once

#include <QRegularExpression>
#include <QRegularExpressionMatch>
#include <QList>
#include <QString>
#include <memory>

// The one regular-expression facility of both programs: compile a pattern with three flags, run it over a
// text, read matches and capture groups by 1-based index. ECMAScript-style grammar on QRegularExpression.
// Indexes out of range, a failed Create and an invalid pattern give empty text or 0.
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
};
