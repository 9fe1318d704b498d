#include "views/results_view_copy.h"

#include <owl/clipboar.h>
#include <owl/window.h>

#include <algorithm>
#include <vector>

#include "base/string_stream.h"
#include "core/document.h"
#include "core/fitted_params_data.h"
#include "host/host_accessors.h"
#include "resources/resource.h"
#include "views/results_view_copy_dlg.h"

namespace Tirova {

int CountShownRuns(const Qor::Bitset& runs, int runCount) {
    int shown = 0;
    for (int run = 0; run < runCount; ++run)
        shown += runs.Test(unsigned(run)) ? 1 : 0;
    return shown;
}

Qor::String FittedParamsText(const FittedParamsData& copyTable, unsigned rowCount, unsigned columnCount) {
    // Column 0 holds the row titles; then the labelled curve columns in their order.
    std::vector<unsigned> columns{0};
    for (unsigned c = 1; c <= FittedParamsData::kCurves && columns.size() < columnCount; ++c)
        if (!copyTable.Text(0, c).IsEmpty())
            columns.push_back(c);
    Qor::OStringStream text;
    for (unsigned r = 0; r < rowCount; ++r)
        for (size_t k = 0; k < columns.size(); ++k) {
            text << copyTable.Text(r, columns[k]).c_str();
            if (k + 1 < columns.size())
                text << L'\t';
            else
                text << L"\r\n";
        }
    return text.str();
}

void CopyFittedParamsText(owl::TWindow& view, Document& document, unsigned columnCount) {
    if (!document.fittedParams || !document.fittedParamsCopy)
        return;
    ULONG rows = 0;
    document.fittedParams->GetStoredRowCount(0, &rows);
    const Qor::String text = FittedParamsText(*document.fittedParamsCopy, rows, columnCount);
    view.SetCursor(nullptr, IDC_WAIT);
    if (IVynClipboardService* service = GetHostClipboardService())
        service->PrepareCopy(0);
    owl::TClipboard clipboard(view.GetHandle(), false);
    if (!clipboard.IsOpen()) {
        view.MessageBox(L"Unable to copy to clipboard at present", L"Error", MB_OK);
        view.SetCursor(nullptr, IDC_ARROW);
        return;
    }
    const SIZE_T units = SIZE_T(text.Length()) + 1;
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, units * sizeof(wchar_t));
    auto* chars = block ? static_cast<wchar_t*>(::GlobalLock(block)) : nullptr;
    if (!chars) {
        if (block)
            ::GlobalFree(block);
        clipboard.CloseClipboard();
        view.SetCursor(nullptr, IDC_ARROW);
        return;
    }
    std::copy(text.c_str(), text.c_str() + units, chars);
    ::GlobalUnlock(block);
    if (!clipboard.SetClipboardData(CF_UNICODETEXT, block))
        ::GlobalFree(block);
    clipboard.CloseClipboard();
    view.SetCursor(nullptr, IDC_ARROW);
}

void CopyAllFittedParams(owl::TWindow& view, Document& document) {
    if (!document.fittedParamsCopy)
        return;
    ULONG columns = 0;
    document.fittedParamsCopy->GetCount(0, &columns);
    CopyFittedParamsText(view, document, unsigned(columns));
}

void RunResultsViewCopy(owl::TWindow& view, Document& document, int runCount, int& lastChoice,
                        const std::function<void()>& copyGraphsAsImage) {
    const DocSettings* settings = document.Settings();
    const int shown = settings ? CountShownRuns(settings->shownRuns, runCount) : 0;
    ResultsViewCopyDlg dialog(&view, IDD_COPY_RESULTS_VIEW, lastChoice, shown);
    if (dialog.Execute() != IDOK)
        return;
    lastChoice = dialog.GetCopyChoice();
    if (lastChoice == CopyGraphsAsImageChoice) {
        if (copyGraphsAsImage)
            copyGraphsAsImage();
    } else {
        CopyAllFittedParams(view, document);
    }
}

} // namespace Tirova
