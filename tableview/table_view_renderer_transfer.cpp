// A grid's cells as they leave the table: lines of text for the clipboard and CSV, cells of the host's Data Pad.
#include <algorithm>
#include <new>
#include <string>

#include "base/xqor.h"
#include "host/show_comment_msg.h"
#include "tableview/event_grid_control.h"
#include "tableview/table_view_renderer.h"
#include "velmora.h"

#ifndef E_BOUNDS
#define E_BOUNDS ((HRESULT)0x8000000BL)
#endif

namespace {

constexpr LONG kDataPadRowLimit = 0x100000;
constexpr LONG kDataPadSearchColumns = 26;
constexpr ULONGLONG kDataPadBytesPerCell = 20;

// The percentages last shown, one for the text writer and one for the Data Pad, for the whole process: a run
// shows (and checks for Stop) only when its percentage differs from the one shown last.
LONG lastTextPercent = -1;
LONG lastPadPercent = -1;

// One host progress window for a run; without one the run goes to its end.
class RunProgress {
public:
    RunProgress(const wchar_t* title, LONG& lastShown)
        : window_(CreateHostProgress(Qor::String(title), Qor::String(), Qor::String())), last_(lastShown) {}
    ~RunProgress() {
        if (window_)
            window_->Release();
    }
    RunProgress(const RunProgress&) = delete;
    RunProgress& operator=(const RunProgress&) = delete;

    // False when the user pressed Stop.
    bool Step(LONG done, LONG total) {
        const LONG percent = total > 0 ? LONG(double(done) * 100.0 / double(total)) : 100;
        if (percent == last_ || !window_)
            return true;
        if (window_->SetPosition(percent) != 0)
            return false;
        last_ = percent;
        window_->SetText(Qor::String(std::to_wstring(percent) + L" %").GetIQorString());
        return true;
    }

private:
    IVynProgress* window_;
    LONG& last_;
};

bool NeedsQuotes(const Qor::String& text, const Qor::String& separator) {
    const std::wstring t = text.wstr();
    return (!separator.IsEmpty() && t.find(separator.wstr()) != std::wstring::npos) ||
           t.find_first_of(L"\"\r\n") != std::wstring::npos;
}

void WriteField(std::wostream& out, const Qor::String& text, const TVF_TextOptions& options) {
    if (!options.quoteFields || !NeedsQuotes(text, options.separator)) {
        out << text.c_str();
        return;
    }
    out << L'"';
    for (unsigned i = 0; i < text.Length(); ++i) {
        if (text[i] == L'"')
            out << L'"';
        out << text[i];
    }
    out << L'"';
}

} // namespace

void TVF_Renderer::TransferRows(const TVF_RowRange& rows, LONG& first, LONG& end) const {
    const LONG stored = StoredRowCount();
    if (rows.all) {
        first = rowBase;
        end = stored;
    } else {
        first = rows.first;
        end = std::min(rows.end, stored);
    }
    end = std::max(end, first);
}

void TVF_Renderer::TransferColumns(bool includeLabelColumn, LONG& first, LONG& end) const {
    if (grid->selection->HasSelection() && !grid->fullRow) {
        first = grid->selection->Ranges().firstColumn;
        end = grid->selection->Ranges().endColumn;
        return;
    }
    ULONG count = 0;
    if (data)
        data->GetCount(identity, &count);
    first = includeLabelColumn ? 0 : colBase;
    end = LONG(count);
}

HRESULT TVF_Renderer::WriteCellsText(std::wostream& out, const TVF_TextOptions& options, const TVF_RowRange& rows) {
    LONG firstRow = 0, endRow = 0, firstColumn = 0, endColumn = 0;
    TransferRows(rows, firstRow, endRow);
    TransferColumns(options.includeLabelColumn, firstColumn, endColumn);
    RunProgress progress(L"Copying", lastTextPercent);
    auto writeLine = [&](auto cellText) {
        for (LONG c = firstColumn; c < endColumn; ++c) {
            if (c > firstColumn)
                out << options.separator.c_str();
            WriteField(out, cellText(c), options);
        }
        out << L"\r\n";
    };
    if (options.includeTitleRow)
        writeLine([&](LONG c) { return TitleCellText(c); });
    const LONG total = endRow - firstRow;
    for (LONG r = firstRow; r < endRow; ++r) {
        writeLine([&](LONG c) { return ExportCellText(r, c, false); });
        if (!progress.Step(r - firstRow + 1, total))
            return TVF_S_STOPPED;
    }
    return S_OK;
}

HRESULT TVF_Renderer::TransferToDataPad(ITrazelDataPad* pad, bool includeLabelColumn, bool includeTitleRow,
                                        const TVF_RowRange& rows) {
    try {
        LONG firstRow = 0, endRow = 0, firstColumn = 0, endColumn = 0;
        TransferRows(rows, firstRow, endRow);
        TransferColumns(includeLabelColumn, firstColumn, endColumn);

        // Not enough memory for the cells (when the figures can be read at all).
        ULONG count = 0;
        if (data)
            data->GetCount(identity, &count);
        const ULONGLONG r = ULONGLONG(endRow - firstRow + 1);
        const ULONGLONG c = ULONGLONG(std::max<LONG>(LONG(count) - (includeLabelColumn ? 0 : colBase), 0));
        MEMORYSTATUSEX status{};
        status.dwLength = sizeof status;
        if (::SetProcessWorkingSetSize(::GetCurrentProcess(), SIZE_T(-1), SIZE_T(-1)) &&
            ::GlobalMemoryStatusEx(&status) && r * c * kDataPadBytesPerCell > status.ullAvailVirtual)
            return E_OUTOFMEMORY;

        RunProgress progress(L"Adding to Data Pad", lastPadPercent);
        auto emptyRow = [&](LONG row) {
            for (LONG col = 0; col < kDataPadSearchColumns; ++col) {
                Qor::String text;
                const HRESULT hr = pad->GetPadCellText(0, 0, row, col, Qor::IQorStringOutArg(text));
                if (SUCCEEDED(hr) && !text.IsEmpty())
                    return false;
            }
            return true;
        };
        // One empty row between earlier content and the new block.
        LONG target = kDataPadRowLimit;
        for (LONG row = 0, previousEmpty = 0; row < kDataPadRowLimit; ++row) {
            const bool empty = emptyRow(row);
            if (empty && previousEmpty) {
                target = row;
                break;
            }
            previousEmpty = empty;
        }
        auto writeRow = [&](auto cellText) -> HRESULT {
            if (target >= kDataPadRowLimit)
                return E_BOUNDS; // the Data Pad is full: the rows that did not fit are reported
            for (LONG col = firstColumn; col < endColumn; ++col) {
                const Qor::String text = cellText(col);
                const HRESULT hr =
                    pad->SetPadCellText(0, 0, target, col - firstColumn, text.GetIQorString(), VARIANT_BOOL(-1));
                if (FAILED(hr))
                    return hr;
            }
            ++target;
            return S_OK;
        };
        if (includeTitleRow)
            if (HRESULT hr = writeRow([&](LONG col) { return TitleCellText(col); }); FAILED(hr))
                return hr;
        const LONG total = endRow - firstRow;
        for (LONG row = firstRow; row < endRow; ++row) {
            if (HRESULT hr = writeRow([&](LONG col) { return ExportCellText(row, col, true); }); FAILED(hr))
                return hr;
            if (!progress.Step(row - firstRow + 1, total))
                return TVF_S_STOPPED;
        }
        return S_OK;
    } catch (const XQor& e) {
        return e.GetHResult();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}
