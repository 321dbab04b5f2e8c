#pragma once

#include <QString>
#include <optional>

#include "common/regex_wrapper.h"
#include "shell/page.h"

// The semi-automatic fill's fragment: cut out of a page's HTML between a step's prefix and suffix, written
// to the scratch file Data/webdata.html and rendered by a hidden inert page (no scripts of its own, no
// file or network access), whose rendered body the runner puts on the clipboard.
namespace qg::modules {

// The text without line breaks (CR LF pairs, and lone LF and CR). The engine holds every line break of a
// page's source as LF, so removing all of them from page and pattern alike lets a prefix that spans a line
// break match.
QString withoutLineBreaks(QString text);

struct RenderedFragment {
    QString html;  // with its formatting
    QString text;  // as a reader sees it
};

// How a render ended: only Rendered carries the fragment.
enum class RenderEnd {
    Rendered,
    NoPage,     // there is no page to render on
    TooLarge,   // more than the page takes as one document (see shell::kLargestPageHtmlBytes)
    NotLoaded,  // the page did not answer within kFragmentLoadLimitMs
};

struct FragmentRender {
    RenderEnd end = RenderEnd::NoPage;
    RenderedFragment fragment;
};

// The longest time the hidden page may take to render the fragment.
inline constexpr int kFragmentLoadLimitMs = 10000;

class FragmentCapture {
public:
    // page renders the fragment, path is its scratch file; page may be null (nothing is rendered then).
    FragmentCapture(shell::Page* page, QString path) : page_(page), path_(std::move(path)) {}

    // The first group of the first match of prefix + "(.*?)" + suffix in html (case ignored); empty when
    // nothing matches, nothing when the pattern does not compile.
    std::optional<QString> cut(const QString& html, const QString& prefix, const QString& suffix);

    // Writes "<BODY>" fragment "</BODY>" in GBK to the scratch file and renders it on the page, with an
    // about:blank address. A fragment too large for the page is still written to the scratch file.
    FragmentRender render(const QString& fragment);

    const QString& path() const { return path_; }

private:
    std::optional<RenderedFragment> readWhenLoaded(const QUrl& expected);

    shell::Page* page_;
    QString path_;
    quint64 renders_ = 0;
    RegexWrapper regex_;  // the runner's one expression object, reused by every cut
};

}  // namespace qg::modules
