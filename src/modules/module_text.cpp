/*
 * Converts between a FormModule and its .wmk text, and finds fields that would not survive that
 * trip. buildModuleText joins the header and the step fields with separators. splitModuleText and
 * parseModuleText cut the text back into a module. findUnsavableField walks the fields in file
 * order, looking first for lone surrogates and whole separators. It then compares a
 * build-and-parse round trip with the module, which catches a field whose ending merges with the
 * next separator.
 */
#include "modules/module_text.h"

#include <algorithm>
#include <array>

namespace qg::modules {

namespace {

// fieldAt picks a label by a field's position within its step, so these labels follow the order of
// ModuleStep::fields().
constexpr std::array<const char16_t*, ModuleStep::kFieldCount> kStepFieldLabels = {
    u"操作", u"值", u"标识类型", u"标识", u"正则（左）", u"正则（右）", u"标签"};
// Indexed by header position: 0 is the mode, 1 the forum type.
constexpr std::array<const char16_t*, 2> kHeaderLabels = {u"模式", u"自动转换成附件"};

// The module's texts in file order: mode, forum type, then every step's seven fields.
QStringList textsInFileOrder(const FormModule& module) {
    QStringList texts{module.mode, module.forumType};
    for (const ModuleStep& step : module.steps) {
        texts += step.fields();
    }
    return texts;
}

// Turns an index into textsInFileOrder into step and field numbers. For example, index 10 gives
// step (10-2)/7+1 = 2 and field (8%7)+1 = 2, the step's 值. Index 1 gives step 0, field 2, which is
// the forum type.
UnsavableField fieldAt(qsizetype index, const QString& pattern, bool endsWithPattern) {
    UnsavableField field;
    if (index < 2) {
        field.field = int(index) + 1;
        field.label = QString::fromUtf16(kHeaderLabels[index]);
    } else {
        field.step = int((index - 2) / ModuleStep::kFieldCount) + 1;
        field.field = int((index - 2) % ModuleStep::kFieldCount) + 1;
        field.label = QString::fromUtf16(kStepFieldLabels[field.field - 1]);
    }
    field.pattern = pattern;
    field.endsWithPattern = endsWithPattern;
    return field;
}

std::optional<char16_t> loneSurrogateIn(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A high surrogate followed by a low one is a valid pair and is skipped as one character.
        // A high surrogate at the end, or a low one without a high before it, is returned.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;
        } else if (c.isSurrogate()) {
            return c.unicode();
        }
    }
    return std::nullopt;
}

}  // namespace

ModuleTextParts splitModuleText(const QString& text) {
    // Only the empty text gives an empty header; every other text gives at least one header entry.
    if (text.isEmpty()) {
        return {};
    }
    QString headerPart;
    QString stepPart;
    bool hasSteps = false;
    // kStepsStart is the header end followed by the first step's separator. For example,
    // "m|$|d|@||$|a|$|b" gives the header "m|$|d" and the step part "a|$|b".
    const qsizetype stepsAt = text.indexOf(kStepsStart);
    if (stepsAt >= 0) {
        headerPart = text.left(stepsAt);
        stepPart = text.mid(stepsAt + kStepsStart.size());
        hasSteps = true;
    } else {
        // Saved without steps: the header ends at "|@|", and whatever follows holds no step.
        const qsizetype headerEnd = text.indexOf(kHeaderEnd);
        // Without any "|@|", the whole text is the header.
        headerPart = headerEnd >= 0 ? text.left(headerEnd) : text;
    }
    const QStringList header = headerPart.split(kFieldSeparator);
    // For example, "abc" gives the mode "abc", an empty forum type and no steps.
    if (header.size() < 2) {
        // No forum type: the text is not one the manager writes, so none of it is trusted as steps.
        return {{header.value(0), QString()}, {}};
    }
    // Any header pieces after the second one are dropped.
    ModuleTextParts parts{{header.at(0), header.at(1)}, {}};
    if (hasSteps) {
        // Empty pieces stay, so that every field keeps its place.
        parts.fields = stepPart.split(kFieldSeparator, Qt::KeepEmptyParts);
    }
    return parts;
}

FormModule parseModuleText(const QString& text) {
    const ModuleTextParts parts = splitModuleText(text);
    FormModule module;
    module.mode = parts.header.value(0);
    module.forumType = parts.header.value(1);
    // Integer division drops an incomplete last group: 15 fields make 2 steps, and 1 field is left
    // unused.
    const qsizetype stepCount = parts.fields.size() / ModuleStep::kFieldCount;
    for (qsizetype step = 0; step < stepCount; ++step) {
        // Step k reads fields k*7 through k*7+6.
        module.steps.append(ModuleStep::fromFields(parts.fields, step * ModuleStep::kFieldCount));
    }
    return module;
}

QString buildModuleText(const FormModule& module) {
    // For example, mode "A" and forum type "B" with one step give "A|$|B|@||$|" followed by the
    // seven fields joined by "|$|". With no steps the text is "A|$|B|@|", which splitModuleText
    // reads through its branch without steps.
    QString text = module.mode;
    text += kFieldSeparator;
    text += module.forumType;
    text += kHeaderEnd;
    for (const ModuleStep& step : module.steps) {
        for (const QString& field : step.fields()) {
            text += kFieldSeparator;
            text += field;
        }
    }
    return text;
}

QString UnsavableField::message() const {
    // A step of 0 means the mode or the forum type.
    const QString where = step > 0 ? QStringLiteral("第%1步").arg(step) : QStringLiteral("模块");
    QString what;
    // The cases are tried in this order: a lone surrogate, a separator contained in the field, an
    // ending that joins with the next separator, and last a changed field whose ending matched
    // none of the known starts.
    if (loneSurrogate) {
        what = QStringLiteral("%1的“%2”含有不成对的代理字符“%3”").arg(where, label, pattern);
    } else if (!endsWithPattern) {
        what = QStringLiteral("%1的“%2”含有分隔符“%3”").arg(where, label, pattern);
    } else if (!pattern.isEmpty()) {
        what = QStringLiteral("%1的“%2”以“%3”结尾").arg(where, label, pattern);
    } else {
        what = QStringLiteral("%1的“%2”").arg(where, label);
    }
    return what + QStringLiteral("，模块文件存不下它：载入时会读成另一个模块。");
}

std::optional<UnsavableField> findUnsavableField(const FormModule& module) {
    const QStringList texts = textsInFileOrder(module);
    for (qsizetype index = 0; index < texts.size(); ++index) {
        // A lone surrogate is reported before any separator in the same field. Its code is written
        // as four hex digits, zero-padded and in upper case.
        if (const std::optional<char16_t> half = loneSurrogateIn(texts.at(index))) {
            UnsavableField field = fieldAt(
                index, QStringLiteral("U+%1").arg(int(*half), 4, 16, QLatin1Char('0')).toUpper(), false);
            field.loneSurrogate = true;
            return field;
        }
        // "|$|" is tested before "|@|", so a field holding both is reported with "|$|".
        for (const QString& separator : {kFieldSeparator, kHeaderEnd}) {
            if (texts.at(index).contains(separator)) {
                return fieldAt(index, separator, false);
            }
        }
    }
    // Without a whole separator a field can still end with the start of one that the next separator
    // completes. Reading the text back shows which field that is: the first one that changed.
    const QStringList readBack = textsInFileOrder(parseModuleText(buildModuleText(module)));
    // If every field read back equals the original, the file would load as exactly this module.
    if (readBack == texts) {
        return std::nullopt;
    }
    qsizetype index = 0;
    while (index < texts.size() && index < readBack.size() && texts.at(index) == readBack.at(index)) {
        ++index;
    }
    // If the read-back has more entries but all the shared ones match, index would run past the
    // end. It is clamped to the last field. texts always holds at least the mode and the forum
    // type, so this never goes below 1.
    index = std::min(index, texts.size() - 1);
    QString ending;
    // The longer starts are tested first, so "|$" wins over "|". If none of them matches, the
    // pattern stays empty and the message names only the field.
    for (const QStringView start : {u"|$", u"|@", u"|"}) {
        if (texts.at(index).endsWith(start)) {
            ending = start.toString();
            break;
        }
    }
    return fieldAt(index, ending, true);
}

}  // namespace qg::modules
