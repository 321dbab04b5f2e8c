#pragma once

#include <QByteArray>

// Pages of our own for the runner's and posting mode's tests, served by the local test server: a form, a
// source page to take texts from, and two post pages shaped like the two forums' (an editor frame with
// pictures, attachment inputs, insert links that record their clicks).
namespace qg::modules::testing {

// Inputs, a textarea, a select, a check box, a radio button, a submit button that counts its clicks
// instead of sending, and a rich-text editor frame.
inline const QByteArray kFormPage =
    R"(<!DOCTYPE html><html><head><meta charset="utf-8"><title>表单</title></head>
<body><form>
<input type="text" name="username" id="u">
<input type="text" name="USER_X" id="ux">
<textarea name="note" id="note"></textarea>
<select name="city" id="city"><option>北京</option><option>上海</option><option>广州</option></select>
<input type="checkbox" name="agree" id="agree">
<input type="radio" name="sex" id="male" value="m">
<input type="submit" id="send" value="提交" onclick="window.clicks = (window.clicks || 0) + 1; return false;">
<iframe id="editor" src="/editor.html" style="width:300px;height:80px"></iframe>
</form></body></html>)";

inline const QByteArray kEditorPage =
    R"(<!DOCTYPE html><html><head><meta charset="utf-8"></head><body contenteditable="true"></body></html>)";

// The fragment between "开始：" and "结束" spans a line break of the source (CR LF).
inline const QByteArray kSourcePage =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>来源</title></head><body>"
    "<p id=\"pick\">源文字</p>\r\n<div>开始：<b>粗体</b>\r\n第二行结束</div></body></html>";

// A post page shaped like discuz's: the editor frame is named posteditor_iframe (after a frame that is
// not), attach_N inputs, "[插入]" links; the page's own variable aid names the row discuz readies.
inline QByteArray discuzPostPage(const QByteArray& inputType) {
    return R"(<!DOCTYPE html><html><head><meta charset="utf-8"><title>discuz</title>
<script>var aid = 2; window.clicked = [];</script></head><body>
<iframe id="other" src="/blank.html"></iframe>
<iframe id="e_posteditor_iframe" src="/post-editor.html"></iframe>
<input type=")" +
           inputType + R"(" id="attach_1" name="attach[]">
<input type=")" +
           inputType + R"(" id="attach_2" name="attach[]">
<a href="#" onclick="window.clicked.push(1); return false;">[插入]</a>
<a href="#" onclick="window.clicked.push(2); return false;">[插入]</a>
</body></html>)";
}

// A post page shaped like phpwind's: the first frame is the editor, attachment_N inputs, "插入" links that
// record how many pictures the editor still holds when clicked, and put an attachment mark where the
// selection was.
inline const QByteArray kPhpwindPostPage =
    R"(<!DOCTYPE html><html><head><meta charset="utf-8"><title>phpwind</title>
<script>
window.clicked = [];
function insertAttachment(n) {
    var doc = document.getElementById('editor').contentDocument;
    window.clicked.push(n + ':' + doc.querySelectorAll('img:not(.mark)').length);
    var mark = doc.createElement('img');
    mark.className = 'mark';
    mark.alt = '[attachment=' + n + ']';
    var selection = doc.getSelection();
    if (selection.rangeCount > 0) {
        selection.getRangeAt(0).insertNode(mark);
    } else {
        doc.body.appendChild(mark);
    }
    return false;
}
</script></head><body>
<iframe id="editor" src="/post-editor.html"></iframe>
<input type="text" id="attachment_1"><input type="text" id="attachment_2">
<a href="#" onclick="return insertAttachment(1);">插入</a>
<a href="#" onclick="return insertAttachment(2);">插入</a>
</body></html>)";

// A form that posts to /submit: a text field, a list, a check box, a text area and a submit button. The
// first argument leaves the text field out.
inline QByteArray tableFormPage(bool withTitle = true) {
    return QByteArray(R"(<!DOCTYPE html><html><head><meta charset="utf-8"><title>批量表单</title></head>
<body><form method="post" action="/submit" accept-charset="utf-8">)") +
           (withTitle ? R"(<input type="text" name="title" id="title">)" : "") +
           R"(<select name="kind"><option value="a">甲</option><option value="b">乙</option><option value="c">丙</option></select>
<input type="checkbox" name="agree" value="yes">
<textarea name="note"></textarea>
<input type="submit" id="send" value="提交">
</form></body></html>)";
}

// A form for recording: a text field, a list, a check box, a field inside a same-origin frame (sent along
// in a hidden field) and a submit button; it posts to /submit.
inline const QByteArray kRecordFormPage =
    R"(<!DOCTYPE html><html><head><meta charset="utf-8"><title>录制表单</title></head><body>
<form method="post" action="/submit" accept-charset="utf-8"
 onsubmit="framed.value = frames[0].document.getElementById('inner').value">
<input type="text" name="title" id="title">
<select name="kind" id="kind"><option value="a">甲</option><option value="b">乙</option><option value="c">丙</option></select>
<input type="checkbox" name="agree" id="agree" value="yes">
<input type="hidden" name="framed" id="framed">
<input type="submit" id="send" value="提交">
</form><iframe src="/record-frame.html"></iframe></body></html>)";

inline const QByteArray kRecordFramePage =
    R"(<!DOCTYPE html><html><head><meta charset="utf-8"></head><body><input type="text" name="inner" id="inner"></body></html>)";

// The post editor with two pictures.
inline const QByteArray kPostEditorPage = R"(<!DOCTYPE html><html><head><meta charset="utf-8"></head>
<body contenteditable="true"><p>看图<img src="/pictures/one.png">和<img src="/pictures/two.png"></p></body></html>)";

}  // namespace qg::modules::testing
