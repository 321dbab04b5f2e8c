#pragma once

#include <QString>

namespace qg::testing {

// Whether a Qt warning is the known noise of the web engine, the virtual display or the pages' own consoles,
// which says nothing about our code. Every other warning fails the test that caused it.
bool isKnownQtNoise(const char* category, const QString& message);

}  // namespace qg::testing
