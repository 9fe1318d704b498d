// The ways a table leaves the table-view window: the clipboard, a CSV file, the host's Data Pad and printouts.
#include <owl/dc.h>

#include <sstream>
#include <string>
#include <vector>

#include <windows.h>

#include <commdlg.h>

#include "base/locale_info.h"
#include "base/replacing_file.h"
#include "base/utf16.h"
#include "host/host_accessors.h"
#include "host/msg_id.h"
#include "tableview/event_grid_control.h"
#include "tableview/grid_printout.h"
#include "tableview/table_view.h"

using TVF_Grid::EventGridControl;

namespace {

// User-interface languages whose CSV files are written in UTF-16.
constexpr LANGID kUnicodeLanguages[] = {0x0804, 0x0411, 0x0004, 0x0011, 0x0012, 0x0007, 0x000D, 0x0001};

bool HasCharAbove(const Qor::String& text, wchar_t limit) {
    for (unsigned i = 0; i < text.Length(); ++i)
        if (text[i] > limit)
            return true;
    return false;
}

// The ANSI bytes of a text, or false when some character has no form in the ANSI code page.
bool ToAnsi(const Qor::String& text, std::string& out) {
    out.clear();
    if (text.IsEmpty())
        return true;
    const int n = ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.c_str(), int(text.Length()), nullptr, 0,
                                        nullptr, nullptr);
    if (n <= 0)
        return false;
    out.resize(size_t(n));
    BOOL usedDefault = FALSE;
    ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.c_str(), int(text.Length()), out.data(), n, nullptr,
                          &usedDefault);
    return !usedDefault;
}

struct ClipboardSession {
    bool open = false;
    explicit ClipboardSession(HWND owner) : open(::OpenClipboard(owner) != 0) {}
    ~ClipboardSession() {
        if (open)
            ::CloseClipboard();
    }
};

} // namespace

std::vector<TVF_TableView::GridTransfer> TVF_TableView::ChooseGrids(bool selectionsCount) const {
    std::vector<GridTransfer> grids;
    auto selected = [&](EventGridControl* grid, TVF_Renderer* renderer) {
        if (!renderer || !selectionsCount || !grid->selection->HasSelection())
            return false;
        const TVF_Grid::GridRanges& r = grid->selection->Ranges();
        grids.push_back(GridTransfer{grid, renderer, TVF_RowRange{false, r.firstRow, r.endRow}});
        return true;
    };
    const bool mainSelected = selected(mainGrid, mainRenderer);
    const bool secondSelected = secondGridShown && selected(secondGrid, secondRenderer);
    if (!mainSelected && !secondSelected) {
        if (mainRenderer)
            grids.push_back(GridTransfer{mainGrid, mainRenderer, TVF_RowRange{}});
        if (secondGridShown && secondRenderer)
            grids.push_back(GridTransfer{secondGrid, secondRenderer, TVF_RowRange{}});
    }
    return grids;
}

Qor::String TVF_TableView::BuildSelectionText(const Qor::String& separator, bool quoteFields) {
    TVF_TextOptions options{includeLabelColumn, includeTitleRow, separator, quoteFields};
    std::wstring text;
    for (const GridTransfer& t : ChooseGrids(true)) {
        std::wostringstream out;
        const HRESULT hr = t.renderer->WriteCellsText(out, options, t.rows);
        const std::wstring part = out.str();
        if (!text.empty() && !part.empty())
            text += L'\n';
        text += part;
        // A stopped copy does not go on with the other grid.
        if (hr == TVF_S_STOPPED)
            break;
    }
    return Qor::String(text);
}

Qor::String TVF_TableView::DocumentTitle() const {
    Qor::String title;
    IUnknown* hostDocument = nullptr;
    if (!frame || FAILED(frame->GetHostDocument(&hostDocument)) || !hostDocument)
        return title;
    ICustomDocument* custom = nullptr;
    if (SUCCEEDED(hostDocument->QueryInterface(__uuidof(ICustomDocument), (void**)&custom)) && custom) {
        custom->GetName(title.OutArg());
        title.AttachBSTR();
        custom->Release();
    }
    hostDocument->Release();
    return title;
}

// ---- Clipboard
// ---------------------------------------------------------------------------------------------------------

void TVF_TableView::Copy() {
    HCURSOR previous = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
    if (IVynClipboardService* service = GetHostClipboardService())
        service->PrepareCopy(0);
    {
        ClipboardSession clipboard(GetHandle());
        if (!clipboard.open) {
            MessageBox(L"Unable to copy to clipboard at present", L"Error", MB_OK);
        } else {
            const Qor::String text = BuildSelectionText(Qor::String(L"\t"));
            const SIZE_T units = SIZE_T(text.Length()) + 1;
            if (HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, units * sizeof(wchar_t))) {
                if (auto* chars = static_cast<wchar_t*>(::GlobalLock(block))) {
                    std::copy(text.c_str(), text.c_str() + units, chars);
                    ::GlobalUnlock(block);
                    if (!::SetClipboardData(CF_UNICODETEXT, block))
                        ::GlobalFree(block);
                } else {
                    ::GlobalFree(block);
                }
            }
        }
    }
    ::SetCursor(previous ? ::LoadCursorW(nullptr, IDC_ARROW) : nullptr);
}

// ---- CSV
// ----------------------------------------------------------------------------------------------------------------

HRESULT TVF_TableView::ExportCsv(Qor::String* fileName) {
    Qor::String name = fileName ? *fileName : Qor::String();
    if (!fileName) {
        wchar_t buffer[256] = {};
        OPENFILENAMEW ofn{};
        ofn.lStructSize = sizeof ofn;
        ofn.hwndOwner = GetHandle();
        ofn.lpstrFilter = L"CSV (Comma delimited) (*.csv)\0*.csv\0";
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = buffer;
        ofn.nMaxFile = 256;
        ofn.lpstrInitialDir = L".";
        ofn.lpstrTitle = L"Export to CSV file";
        ofn.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
        ofn.lpstrDefExt = L"csv";
        if (::GetSaveFileNameW(&ofn))
            name = buffer;
    }
    if (name.IsEmpty())
        return E_FAIL;

    const Qor::String separator(GetLocaleListSeparator());
    // Fields holding the separator, a quote or a line break are quoted, so the columns stay where they are.
    const Qor::String text = BuildSelectionText(separator, true);

    bool unicode = HasCharAbove(DocumentTitle(), 0xFF);
    LANGID language = 0;
    if (ITrazelApplication* app = GetTrazelApplication())
        app->GetUILanguage(&language);
    for (LANGID l : kUnicodeLanguages)
        unicode = unicode || language == l;
    std::string bytes;
    // A text that the ANSI code page cannot hold is written in UTF-16 as well: no character is lost.
    if (!unicode && !ToAnsi(text, bytes))
        unicode = true;
    if (unicode) {
        bytes.assign("\xFF\xFE", 2);
        std::vector<unsigned char> utf16(2 * Qor::Utf16Length(text.c_str(), text.Length()));
        Qor::ToUtf16LE(text.c_str(), text.Length(), utf16.data());
        bytes.append(reinterpret_cast<const char*>(utf16.data()), utf16.size());
    }

    // Written beside the old file and put in its place only when complete, so a failed export keeps the old one.
    const DWORD error = Qor::ReplaceFileContents(name, bytes.data(), bytes.size());
    return error == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(error);
}

// ---- Data Pad -------------------------------------------------------------------------------------------------------

HRESULT TVF_TableView::AddToDataPad() {
    IUnknown* hostDocument = nullptr;
    if (!frame || FAILED(frame->GetHostDocument(&hostDocument)) || !hostDocument)
        return S_FALSE;
    ITrazelDataPad* pad = nullptr;
    ITrazelDocument* document = nullptr;
    if (SUCCEEDED(hostDocument->QueryInterface(__uuidof(ITrazelDocument), (void**)&document)) && document) {
        IUnknown* attached = nullptr;
        const DWORD padId = MsgIdGetter<&GUID_DataPad, 0>();
        if (SUCCEEDED(document->GetAttachedObject(padId, 1, &attached)) && attached) {
            if (FAILED(attached->QueryInterface(__uuidof(ITrazelDataPad), (void**)&pad)))
                pad = nullptr;
            attached->Release();
        }
        document->Release();
    }
    hostDocument->Release();
    if (!pad)
        return S_FALSE;
    HRESULT hr = S_OK;
    for (const GridTransfer& t : ChooseGrids(true)) {
        hr = t.renderer->TransferToDataPad(pad, includeLabelColumn, includeTitleRow, t.rows);
        if (hr != S_OK)
            break;
    }
    pad->Release();
    return hr == TVF_S_STOPPED ? S_OK : hr;
}

// ---- Printing
// ---------------------------------------------------------------------------------------------------------

HRESULT TVF_TableView::Print(bool preview) {
    ITrazelApplication* app = GetTrazelApplication();
    IVynPrintService* service = nullptr;
    if (!app || FAILED(app->GetPrintService(&service)) || !service)
        return E_FAIL;
    Qor::String tableTitle;
    if (data)
        data->GetTitle(0, Qor::IQorStringOutArg(tableTitle));
    const Qor::String printoutTitle = DocumentTitle() + L": " + tableTitle;
    HRESULT hr = S_OK;
    for (const GridTransfer& t : ChooseGrids(!printWholeGrids)) {
        auto* printout = new TVF_Grid::GridPrintout(printoutTitle, data, t.grid->dataFlags, t.grid, includeLabelColumn,
                                                    includeTitleRow);
        printout->AddRef();
        hr = preview ? service->Preview(printout) : service->Print(printout, 1);
        printout->Release();
        if (FAILED(hr))
            break;
    }
    service->Release();
    return hr;
}
