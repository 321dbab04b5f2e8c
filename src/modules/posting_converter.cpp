#include "modules/posting_converter.h"

#include <QJsonArray>
#include <QPointer>
#include <QUrl>
#include <QVariantMap>
#include <memory>

#include "modules/picture_download.h"
#include "modules/runner_input.h"
#include "platform/clipboard.h"

namespace qg::modules {

// What tells one forum's post page from another's.
struct PostingConverter::Forum {
    QString name;          // as the page script knows it
    QString inputText;     // an attachment input's id contains this and the picture's number
    QString linkText;      // an insert link's text contains this
    bool runsPreparation;  // discuz readies its attachment row with a script of its own
    bool deletesPicture;   // phpwind: the picture leaves the editor before its link is clicked
};

PostingConverter::PostingConverter(const shell::ShellContext& context, const CurrentModule& module,
                                   platform::Clipboard& clipboard, RunnerInput& input)
    : context_(context), module_(module), clipboard_(clipboard), input_(input) {}

void PostingConverter::convertAttachments() {
    static const Forum discuz{QStringLiteral("discuz"), QStringLiteral("attach_"), QStringLiteral("[插入]"),
                              true, false};
    static const Forum phpwind{QStringLiteral("phpwind"), QStringLiteral("attachment_"),
                               QStringLiteral("插入"), false, true};
    const QString forumType = module_.forumType();
    if (forumType == QStringLiteral("不支持")) {
        platform::showMessage(context_.dialogs, context_.window, QStringLiteral("未选择支持网站类型"));
        return;
    }
    const Forum* forum = forumType == QStringLiteral("discuz论坛")    ? &discuz
                         : forumType == QStringLiteral("phpwind论坛") ? &phpwind
                                                                      : nullptr;
    shell::Page* page = context_.pages.rightPage();
    if (forum == nullptr || page == nullptr || page->url().isEmpty()) {
        return;  // no forum type chosen, or no post page to work on
    }
    convert(*page, *forum);
}

shell::ScriptResult PostingConverter::call(shell::Page& page, const QString& function,
                                           const QJsonArray& arguments) {
    return page.callScriptAndWait({shell::ScriptModule::Posting, function, arguments});
}

void PostingConverter::convert(shell::Page& page, const Forum& forum) {
    // The editor's pictures are counted once; a page that starts loading another document ends the run.
    const shell::ScriptResult counted = call(page, QStringLiteral("pictureCount"), {forum.name});
    const int count = counted.hasValue() ? counted.value.toInt() : -1;
    QPointer<shell::Page> alive(&page);
    auto navigated = std::make_shared<bool>(false);
    QObject watch;
    QObject::connect(&page, &shell::Page::loadStarted, &watch, [navigated] { *navigated = true; });
    QStringList problems;
    for (int n = 1; n <= count && alive && !*navigated; ++n) {
        if (forum.runsPreparation) {
            call(page, QStringLiteral("runDiscuzPreparation"));
        }
        const shell::ScriptResult focused =
            call(page, QStringLiteral("focusAttachmentInput"), {forum.inputText + QString::number(n)});
        const bool fileInput =
            focused.hasValue() && focused.value.toMap().value(QStringLiteral("file")).toBool();
        const QString problem = handOverPicture(page, forum, n, fileInput);
        if (!problem.isEmpty()) {
            problems << problem;
        }
        if (!alive || *navigated) {
            break;
        }
        call(page, QStringLiteral("selectPicture"), {forum.name, n - 1});
        if (forum.deletesPicture) {
            call(page, QStringLiteral("deleteSelection"), {forum.name});
        }
        call(page, QStringLiteral("clickInsertLink"), {forum.linkText, n});
    }
    if (!problems.isEmpty()) {
        platform::showMessage(context_.dialogs, context_.window,
                              QStringLiteral("以下图片没有作为附件上传：\n") + problems.join(u'\n'));
    }
}

QString PostingConverter::handOverPicture(shell::Page& page, const Forum& forum, int n, bool fileInput) {
    const shell::ScriptResult source = call(page, QStringLiteral("pictureSource"), {forum.name, n - 1});
    const QString address = source.hasValue() ? source.value.toString() : QString();
    QString problem;
    if (fileInput) {
        const QUrl url(address);
        QPointer<shell::Page> alive(&page);
        const PictureDownload picture = downloadPicture(url, page.cookies().cookiesFor(url), n);
        if (!alive) {
            return {};  // the window went away while the picture was on its way
        }
        if (!picture.ok) {
            problem = QStringLiteral("第%1张（%2）：%3").arg(n).arg(address.left(200), picture.problem);
        } else {
            call(page, QStringLiteral("attachToFocusedInput"),
                 {QString::fromLatin1(picture.bytes.toBase64()), picture.fileName, picture.mimeType});
        }
    } else {
        clipboard_.setText(address);
        page.paste();
        // The paste and the key presses reach the page by separate ways: a Tab that overtook the paste
        // would move the focus on before the address arrived.
        QPointer<shell::Page> alive(&page);
        input_.waitUntil(
            [this, alive, &address] {
                if (alive == nullptr) {
                    return true;
                }
                const shell::ScriptResult focused = call(*alive, QStringLiteral("focusedValue"));
                return !focused.hasValue() || focused.value.toString().contains(address);
            },
            kPasteWaitMs);
        if (alive == nullptr) {
            return {};
        }
    }
    // The field takes the address when the focus leaves it.
    input_.pressTab();
    input_.pause(kPauseMs);
    input_.pressTab();
    return problem;
}

}  // namespace qg::modules
