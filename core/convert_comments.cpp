// Convert Comments: free comments that the user typed while dosing become the module's dose comments, each
// attached to its table cell; and the dose-row lookup that it, Auto-Analyze and the Table View share.
#include <algorithm>
#include <cmath>

#include "base/bitset.h"
#include "base/number_text.h"
#include "core/document.h"
#include "core/module_texts.h"
#include "core/operation_progress.h"
#include "core/text_helpers.h"
#include "host/msg_id.h"

namespace Tirova {

namespace {

// The percentage the last run wrote: one value for the process.
int g_convertLastPercent = -1;

constexpr double kRelativeTolerance = 1e-8;
constexpr double kAbsoluteTolerance = 1e-30;

double NumberOrZero(const Qor::String& text) {
    double v = 0.0;
    return ParseLocaleDouble(text, v) ? v : 0.0;
}

} // namespace

bool Document::FindDoseRow(Qor::String doseText, int& row) {
    row = 0;
    if (doseText.IsEmpty() || !tableData)
        return false;
    const Qor::String lowered = Lowered(doseText);
    const double y = NumberOrZero(doseText);
    const int rows = int(tableData->GetRowCount());
    for (int r = int(TableViewMatrix::kFirstDataRow); r < rows; ++r) {
        const Qor::String t = tableData->GetCell(r, 1)->text;
        const double x = NumberOrZero(t);
        const bool sameNumber = x > 0 && y > 0 &&
                                (std::fabs(x - y) <= kRelativeTolerance * std::max(std::fabs(x), std::fabs(y)) ||
                                 (std::fabs(x) < kAbsoluteTolerance && std::fabs(y) < kAbsoluteTolerance));
        if (Lowered(t) == lowered || sameNumber) {
            row = r;
            return true;
        }
    }
    return false;
}

void Document::StoreConversionLists(const DoseCommentRef* found, size_t foundCount, const DoseCommentRef* converted,
                                    size_t convertedCount) {
    commentsToConvert.assign(found, found + foundCount);
    convertedTexts.assign(converted, converted + convertedCount);
}

void Document::ConvertComments() {
    OperationProgress progress(ModuleText(IDS_CONVERTING_COMMENTS), g_convertLastPercent);
    const Qor::String notConverted = Lowered(ModuleText(IDS_NOT_CONVERTED));
    const unsigned commentClass = MsgIdClass<&GUID_BE34F202, 0>::GetId();
    const size_t n = std::min(convertedTexts.size(), commentsToConvert.size());
    for (size_t i = 0; i < n; ++i) {
        const DoseCommentRef conv = convertedTexts[i];
        const Qor::String found = commentsToConvert[i].text;
        const int channel = int(conv.channel);
        const DocSettings* s = GetDocSettings();
        const int out = s ? s->convertOutputChannel : 0;
        const RecordPosition at = conv.position, next(conv.position.sample + 1, conv.position.record);
        unsigned count = 0;
        if (Lowered(conv.text) == notConverted) {
            // Left as it was.
        } else if (channel == out) {
            ScanCommentsInRange(channel, found, count, ScanReplace, conv.text, true, at, next);
            AttachCommentToTable(conv);
        } else {
            convertedTexts[i].channel = out;
            WriteDoseComment(at, ChannelBits(out), conv.text, commentClass);
            AttachCommentToTable(convertedTexts[i]);
            ScanCommentsInRange(channel, found, count, ScanDelete, Qor::String(), true, at, next);
        }
        if (progress.Step(unsigned(i), unsigned(convertedTexts.size())))
            break;
    }
    convertedTexts.clear();
}

} // namespace Tirova
