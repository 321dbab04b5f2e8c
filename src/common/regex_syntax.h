#pragma once

#include <QString>
#include <QStringView>
#include <optional>

namespace qg::regex {

// Rewrites a pattern of the ECMAScript grammar (as VBScript's RegExp reads it) into PCRE2 syntax with the
// same meaning, for a pattern compiled with PCRE2_UTF, PCRE2_MATCH_UNSET_BACKREF and PCRE2_DOLLAR_ENDONLY
// and without PCRE2_MULTILINE: "." and, with `multiline`, ^ and $ by ECMAScript's line terminators (CR, LF,
// U+2028, U+2029; CR LF counts as two); \uXXXX (surrogate pairs joined), \xHH, \v, \cX (in a class also
// \c with a digit or "_"), \0, octal and decimal escapes; back-references (one to a group not closed yet
// matches empty); \s and \S by ECMAScript's white space; unknown letter escapes as the letter itself;
// "[]" (matches nothing) and "[^]" (matches anything).
// No value when the pattern is malformed in a way PCRE2 would not see after the rewrite (a trailing
// backslash, an unbalanced parenthesis, an unterminated class); other errors are left to the compiler.
std::optional<QString> ecmaScriptToPcre2(QStringView pattern, bool multiline);

}  // namespace qg::regex
