#include "modules/fragment_capture.h"

#include <QDeadlineTimer>
#include <QUrl>
#include <QVariantMap>

#include "common/gbk_text.h"
#include "modules/runner_input.h"
#include "platform/atomic_file.h"

namespace qg::modules {

QString withoutLineBreaks(QString text) {
    text.remove(QStringLiteral("\r\n"));
    text.remove(u'\n');
    text.remove(u'\r');
    return text;
}

std::optional<QString> FragmentCapture::cut(const QString& html, const QString& prefix,
                                            const QString& suffix) {
    if (!regex_.Create(prefix + QStringLiteral("(.*?)") + suffix)) {
        return std::nullopt;
    }
    regex_.Execute(html);
    return regex_.SubMatchValue(1, 1);
}

FragmentRender FragmentCapture::render(const QString& fragment) {
    if (page_ == nullptr) {
        return {RenderEnd::NoPage, {}};
    }
    const QString html = QStringLiteral("<BODY>") + fragment + QStringLiteral("</BODY>");
    // The scratch file is a copy for the user to look at; the page never loads it: a document with a
    // file's address could read the user's files.
    platform::writeFileAtomically(path_, text::toGbk(html));
    if (html.toUtf8().toPercentEncoding().size() > shell::kLargestPageHtmlBytes) {
        return {RenderEnd::TooLarge, {}};  // the engine would show an empty page, without a word
    }
    // An address new for every render, so the previous render's document is never taken for this one;
    // about:blank gives the document an origin of its own that reaches nothing.
    const QUrl base(QStringLiteral("about:blank?render=%1").arg(++renders_));
    page_->setHtml(html, base);
    std::optional<RenderedFragment> rendered = readWhenLoaded(base);
    if (!rendered) {
        return {RenderEnd::NotLoaded, {}};
    }
    return {RenderEnd::Rendered, std::move(*rendered)};
}

std::optional<RenderedFragment> FragmentCapture::readWhenLoaded(const QUrl& expected) {
    // The document counts as loaded once it has been read complete twice, the window responding between
    // the reads.
    const QDeadlineTimer deadline(kFragmentLoadLimitMs);
    int completeReads = 0;
    while (!deadline.hasExpired()) {
        const shell::ScriptResult result =
            page_->callScriptAndWait({shell::ScriptModule::Forms, QStringLiteral("renderedBody"), {}},
                                     static_cast<int>(qMax<qint64>(1, deadline.remainingTime())));
        const QVariantMap body = result.value.toMap();
        if (result.hasValue() && QUrl(body.value(QStringLiteral("url")).toString()) == expected &&
            body.value(QStringLiteral("ready")).toString() == QLatin1String("complete") &&
            ++completeReads == 2) {
            return RenderedFragment{body.value(QStringLiteral("html")).toString(),
                                    body.value(QStringLiteral("text")).toString()};
        }
        waitLocally(20);
    }
    return std::nullopt;
}

}  // namespace qg::modules
