#pragma once

#include <QRegularExpression>
#include <QString>

namespace qg::testing {

// Whether a Qt warning is the known noise of the web engine, the virtual display or the pages' own consoles,
// which says nothing about our code, or one a test has said it expects. Every other warning fails the test
// that caused it.
bool isKnownQtNoise(const char* category, const QString& message);

// While it lives, warnings matching the pattern are what the test provokes on purpose (Qt's own complaint
// about an item that cannot be edited, say) and fail nothing.
class ExpectedQtWarnings {
public:
    explicit ExpectedQtWarnings(const QString& pattern);
    ~ExpectedQtWarnings();
    ExpectedQtWarnings(const ExpectedQtWarnings&) = delete;
    ExpectedQtWarnings& operator=(const ExpectedQtWarnings&) = delete;

    int seen() const { return seen_; }

private:
    friend bool isKnownQtNoise(const char*, const QString&);
    QRegularExpression pattern_;
    int seen_ = 0;
    ExpectedQtWarnings* outer_;
};

}  // namespace qg::testing
