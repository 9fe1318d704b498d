// Tirova::TirovaTableView: the text export, the transfer of the selection to the host's Data Pad, and the lookup
// of the cell that carries a dose comment of the recording.
#include <windows.h>

#include <commdlg.h>
#include <shlobj.h>

#include <algorithm>
#include <memory>
#include <map>
#include <sstream>
#include <vector>

#include "base/replacing_file.h"
#include "base/utf16.h"
#include "core/document.h"
#include "core/module_texts.h"
#include "core/operation_progress.h"
#include "core/table_export.h"
#include "core/text_helpers.h"
#include "host/enum_getter_base.h"
#include "resources/resource.h"
#include "views/tirova_table_view.h"

namespace Tirova {

namespace {

// The percentage the Table View's export last wrote: one value for the process.
int g_tableTextLastPercent = -1;

// Room for the longest path the file system takes, so that a long path is no failure of the dialog.
constexpr DWORD kFileNameBuffer = 32768;

} // namespace

bool TirovaTableView::ExportToText() {
    static const Qor::String title = ModuleText(IDS_EXPORT_TEXT_TITLE);
    static const std::wstring filter = [] {
        std::wstring f = ModuleText(IDS_TEXT_FILTER).wstr();
        for (wchar_t& ch : f)
            if (ch == L'_')
                ch = L'\0';
        return f + L'\0';
    }();
    exportFailurePath = Qor::String();
    exportFailure = ERROR_SUCCESS;
    wchar_t folder[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, 0, folder)))
        return false;
    std::vector<wchar_t> name(kFileNameBuffer, L'\0');
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = GetHandle();
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = name.data();
    ofn.nMaxFile = kFileNameBuffer;
    ofn.lpstrInitialDir = folder;
    ofn.lpstrTitle = title.c_str();
    ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
    ofn.lpstrDefExt = L"txt";
    if (!GetSaveFileNameW(&ofn))
        // A cancel is no failure; a dialog that could not give a name is.
        return CommDlgExtendedError() == 0;
    return WriteTableText(Qor::String(name.data()));
}

bool TirovaTableView::WriteTableText(const Qor::String& path) {
    const LONG rows = RowCount();
    const ULONG columns = ColumnCount();
    OperationProgress progress(ModuleText(IDS_EXPORT_TEXT_TITLE), g_tableTextLastPercent);
    // Written beside the old file and put in its place only when complete, so a failed export keeps the old one.
    Qor::ReplacingFile file(path);
    const auto failed = [&] {
        exportFailurePath = path;
        exportFailure = file.Error();
        return false;
    };
    if (!file.IsOpen())
        return failed();

    // The lines first: the file is one byte a character only when every character fits, as the analysis core's
    // exports write it, so that no character is lost.
    const std::unique_ptr<std::map<int, Qor::String>> titles(GetChannelTitles(doc ? doc->trazelDocument : nullptr, 0));
    std::vector<std::wstring> lines;
    for (LONG r = 1; r < rows; ++r) {
        std::wostringstream line;
        for (ULONG c = 1; c < columns; ++c) {
            const ULONG a = CellAttr(r, c);
            Qor::String field = CellText(r, c);
            if (a & TCA_Channel) {
                const int number = StringToInt(field.NarrowStr());
                const auto title = titles ? titles->find(number) : std::map<int, Qor::String>::iterator();
                field = number < 0 || !titles || title == titles->end() ? Qor::String() : title->second;
            }
            if (a & TCA_Placeholder)
                field = Qor::String();
            WriteTabSeparatedCell(line, c - 1, columns - 1, field, L"\r\n");
        }
        lines.push_back(line.str());
    }
    std::wstring whole;
    for (const std::wstring& line : lines)
        whole += line;
    const std::string bytes = TextFileBytes(whole);
    // TextFileBytes' own choice: UTF-16 behind its byte-order mark once a character does not fit one byte.
    const bool utf16 =
        std::any_of(whole.begin(), whole.end(), [](wchar_t ch) { return static_cast<unsigned long>(ch) > 0xFF; });
    size_t at = 0;
    if (utf16) {
        file.Write(bytes.data(), 2);
        at = 2;
    }
    for (size_t k = 0; k < lines.size() && file.Error() == ERROR_SUCCESS; ++k) {
        const size_t length = utf16 ? 2 * Qor::Utf16Length(lines[k].data(), lines[k].size()) : lines[k].size();
        const bool written = file.Write(bytes.data() + at, length);
        at += length;
        if (written && progress.Step(unsigned(k + 1), unsigned(rows))) {
            // Stopped by the user: the new file is dropped, and a file that was there stays as it was.
            file.Discard();
            return true;
        }
    }
    if (!file.Commit())
        return failed();
    return true;
}

// ---- Data Pad ---------------------------------------------------------------------------------------------------

namespace {

// The wait cursor while the transfer runs; the cursor before it comes back, and the pointer is set where it is
// so that its shape is renewed, however the transfer ends.
class WaitCursor {
public:
    WaitCursor() : previous_(::SetCursor(::LoadCursorW(nullptr, IDC_WAIT))) {}
    ~WaitCursor() {
        ::SetCursor(previous_);
        POINT p{0, 0};
        if (::GetCursorPos(&p))
            ::SetCursorPos(p.x, p.y);
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    HCURSOR previous_;
};

} // namespace

void TirovaTableView::OnAddToDataPadClicked() {
    HRESULT hr = E_FAIL;
    {
        WaitCursor wait;
        if (ITableViewManager* manager = Manager())
            hr = manager->AddToDataPad(0);
    }
    if (FAILED(hr))
        ShowMessage(IDS_DATA_PAD_FAILED, IDS_DATA_PAD_FAILED_CAPTION, MB_ICONERROR | MB_OK);
}

// ---- Dose comments ------------------------------------------------------------------------------------------------

void TirovaTableView::ApplyDoseComment(DoseCommentRef comment, bool stopAtResponse, bool showInView, bool showFlag) {
    if (!doc || !doc->tableData)
        return;
    const Qor::String wanted = Lowered(comment.text);
    const LONG rows = RowCount();
    const ULONG columns = ColumnCount();
    for (ULONG c = 2; c < columns; ++c) {
        const int columnChannel = ColumnChannel(c);
        for (LONG r = 4; r < rows; ++r) {
            const Qor::String expected = Lowered(Document::DoseCommentText(CellText(r, 1), CellText(1, c)));
            const TableViewElem* cell = doc->tableData->GetCell(int(r), int(c));
            if (!cell || expected != wanted || cell->doseMark != comment.position || columnChannel != comment.channel)
                continue;
            if (stopAtResponse && cell->hasResponse)
                return;
            if (ITableViewManager* manager = Manager())
                manager->SelectCell(TVF_MainGridFlag, c, r, r + 1);
            LoadCell(r, c);
            if (showInView)
                doc->ShowCellInTrazelView(int(r), int(c), 0, Qor::String(), Qor::String(), showFlag);
            AnalyseCell(r, c);
            UpdateControls();
        }
    }
}

} // namespace Tirova
