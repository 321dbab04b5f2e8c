#pragma once

#include <QString>

namespace qg::testing {

// Test sources are UTF-8: u8("百度") is the text as written.
inline QString u8(const char* text) {
    return QString::fromUtf8(text);
}

}  // namespace qg::testing
