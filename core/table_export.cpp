// The text and XML exports of the doses-by-channels table and the export dialog that names their file.
#include "core/table_export.h"

#include <windows.h>

#include <commdlg.h>
#include <shlobj.h>

#include <memory>
#include <map>
#include <sstream>
#include <vector>

#include "base/replacing_file.h"
#include "base/utf16.h"
#include "core/com_query.h"
#include "core/document.h"
#include "core/module_texts.h"
#include "core/operation_progress.h"
#include "core/text_helpers.h"
#include "host/enum_getter_base.h"

namespace Tirova {

namespace {

// The percentage the last text export wrote: one value for the process.
int g_exportLastPercent = -1;

const wchar_t* const kLineEnd = L"\r\n";

// The bytes as the whole file, through a new file that replaces the old one only when complete.
bool WriteFileBytes(const Qor::String& fileName, const std::string& bytes, DWORD* error) {
    const DWORD result = Qor::ReplaceFileContents(fileName, bytes.data(), bytes.size());
    if (error)
        *error = result;
    return result == ERROR_SUCCESS;
}

// ---- XML ----------------------------------------------------------------------------------------------------------

// Text content with XML's reserved characters as entities; characters that XML 1.0 does not allow are left out,
// so that the file always parses.
std::wstring XmlText(const Qor::String& text) {
    std::wstring out;
    for (wchar_t ch : text.wstr()) {
        const unsigned long code = static_cast<unsigned long>(ch);
        if (ch == L'&')
            out += L"&amp;";
        else if (ch == L'<')
            out += L"&lt;";
        else if (ch == L'>')
            out += L"&gt;";
        else if (code >= 0x20 || ch == L'\t' || ch == L'\n' || ch == L'\r')
            out += ch;
    }
    return out;
}

// The number after the first word of row 2 ("Repeat 2"), as "%*s %d" reads it; 0 when there is none.
int RepeatNumber(const Qor::String& text) {
    const std::wstring t = text.wstr();
    size_t i = 0;
    auto blank = [&t](size_t k) { return k < t.size() && (t[k] == L' ' || t[k] == L'\t' || t[k] == L'\n'); };
    while (blank(i))
        ++i;
    if (i == t.size())
        return 0;
    while (i < t.size() && !blank(i))
        ++i;
    while (blank(i))
        ++i;
    bool negative = false;
    if (i < t.size() && (t[i] == L'+' || t[i] == L'-'))
        negative = t[i++] == L'-';
    long long n = 0;
    bool digits = false;
    for (; i < t.size() && t[i] >= L'0' && t[i] <= L'9' && n < 0x7FFFFFFF; ++i, digits = true)
        n = n * 10 + (t[i] - L'0');
    return digits ? int(negative ? -n : n) : 0;
}

class PrismWriter {
public:
    explicit PrismWriter(TableViewData* table) : table_(table) {}

    std::wstring Text() {
        const int columns = table_->Matrix() ? int(table_->Matrix()->GetColumnCount()) : 0;
        Line(L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
        Line(std::wstring(L"<GraphPadPrismFile xmlns=\"") + kPrismNamespace + L"\" PrismXMLVersion=\"5.00\">");
        int replicates = 1;
        for (int c = int(TableViewMatrix::kFirstRunColumn); c < columns; ++c)
            if (Named(c) && Repeat(c) != 0 && Repeat(c) + 1 > replicates)
                replicates = Repeat(c) + 1;
        Line(L"<Table XFormat=\"numbers\" YFormat=\"replicates\" Replicates=\"" + std::to_wstring(replicates) +
             L"\" TableType=\"XY\">");
        Line(L"<XColumn Decimals=\"3\" Scientific = \"1\" Subcolumns=\"1\">");
        Line(L"<Title>" + XmlText(Cell(3, 1)->text) + L"</Title>");
        Subcolumn(1);
        Line(L"</XColumn>");
        for (int c = int(TableViewMatrix::kFirstRunColumn); c < columns; ++c) {
            if (!Named(c) || Repeat(c) != 0)
                continue;
            // The run's repeats follow it in the order of their repeat numbers.
            std::vector<int> subcolumns{c};
            const Qor::String label = Lowered(Cell(1, c)->text);
            for (int k = 1; k < replicates; ++k)
                for (int c2 = int(TableViewMatrix::kFirstRunColumn); c2 < columns; ++c2)
                    if (Named(c2) && Repeat(c2) == k && Lowered(Cell(1, c2)->text) == label)
                        subcolumns.push_back(c2);
            Line(L"<YColumn Decimals=\"3\" Scientific = \"1\" Subcolumns=\"" + std::to_wstring(subcolumns.size()) +
                 L"\">");
            Line(L"<Title>" + XmlText(Cell(1, c)->text) + L"</Title>");
            for (int s : subcolumns)
                Subcolumn(s);
            Line(L"</YColumn>");
        }
        Line(L"</Table>");
        Line(L"</GraphPadPrismFile>");
        return text_;
    }

private:
    TableViewElem* Cell(int row, int column) {
        static TableViewElem none;
        TableViewElem* cell = table_->GetCell(row, column);
        return cell ? cell : &none;
    }
    bool Named(int column) { return !(Cell(1, column)->attribute & TCA_Placeholder); }
    int Repeat(int column) { return RepeatNumber(Cell(2, column)->text); }
    void Line(const std::wstring& line) { text_ += line + kLineEnd; }
    void Subcolumn(int column) {
        Line(L"<Subcolumn>");
        const int rows = int(table_->GetRowCount());
        for (int r = int(TableViewMatrix::kFirstDataRow); r < rows; ++r) {
            const TableViewElem* cell = Cell(r, column);
            Line((cell->attribute & TCA_Placeholder) ? std::wstring(L"<d />") : L"<d>" + XmlText(cell->text) + L"</d>");
        }
        Line(L"</Subcolumn>");
    }

    TableViewData* table_;
    std::wstring text_;
};

std::string Utf8(const std::wstring& text) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(size_t(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), bytes.data(), n, nullptr, nullptr);
    return bytes;
}

} // namespace

bool WritePrismXml(TableViewData* table, const Qor::String& fileName, DWORD* error) {
    if (error)
        *error = ERROR_INVALID_PARAMETER;
    if (!table)
        return false;
    return WriteFileBytes(fileName, Utf8(PrismWriter(table).Text()), error);
}

// ---- Text ---------------------------------------------------------------------------------------------------------

void WriteTabSeparatedCell(std::wostream& out, unsigned index, unsigned count, const Qor::String& text,
                           const wchar_t* lineEnd) {
    out << text.c_str();
    if (index + 1 == count)
        out << lineEnd;
    else
        out << L'\t';
}

std::string TextFileBytes(const std::wstring& text) {
    std::string bytes;
    bool fits = true;
    for (wchar_t ch : text)
        fits = fits && static_cast<unsigned long>(ch) <= 0xFF;
    if (fits) {
        for (wchar_t ch : text)
            bytes += char(static_cast<unsigned char>(ch));
        return bytes;
    }
    std::vector<unsigned char> utf16(2 * Qor::Utf16Length(text.data(), text.size()));
    Qor::ToUtf16LE(text.data(), text.size(), utf16.data());
    bytes.assign("\xFF\xFE", 2);
    bytes.append(reinterpret_cast<const char*>(utf16.data()), utf16.size());
    return bytes;
}

bool WriteTableText(Document* document, const Qor::String& fileName, DWORD* error) {
    if (error)
        *error = ERROR_INVALID_PARAMETER;
    TableViewData* table = document ? document->tableData : nullptr;
    if (!table || !table->Matrix())
        return false;
    OperationProgress progress(ModuleText(IDS_EXPORTING_TABLE_VIEW), g_exportLastPercent);
    // The file is made first: a name that cannot be written is known before any work. It replaces the old one
    // only when complete.
    Qor::ReplacingFile file(fileName);
    if (error)
        *error = file.Error();
    if (!file.IsOpen())
        return false;
    const std::unique_ptr<std::map<int, Qor::String>> titles(GetChannelTitles(document->trazelDocument, 0));
    const unsigned rows = table->GetRowCount(), columns = table->Matrix()->GetColumnCount();
    std::wostringstream text;
    for (unsigned r = 1; r < rows; ++r) {
        for (unsigned c = 1; c < columns; ++c) {
            const TableViewElem* cell = table->GetCell(int(r), int(c));
            Qor::String cellText = cell ? cell->text : Qor::String();
            const DWORD attribute = cell ? cell->attribute : 0;
            if (attribute & TCA_Channel) {
                const int channel = StringToInt(cellText.NarrowStr());
                const auto title = titles->find(channel);
                cellText = channel < 0 || title == titles->end() ? Qor::String() : title->second;
            }
            if (attribute & TCA_Placeholder)
                cellText = Qor::String();
            WriteTabSeparatedCell(text, c, columns, cellText, kLineEnd);
        }
        if (progress.Step(r, rows - 1)) {
            // Stopped by the user: the new file is dropped, and a file that was there stays as it was.
            file.Discard();
            return true;
        }
    }
    const std::string bytes = TextFileBytes(text.str());
    const bool written = file.Write(bytes.data(), bytes.size()) && file.Commit();
    if (error)
        *error = file.Error();
    return written;
}

// ---- The export dialog ----------------------------------------------------------------------------------------

bool Document::ChooseExportFile(const Qor::String& filter, const Qor::String& extension, const Qor::String& title,
                                Qor::String& fileName, bool& cancelled) {
    cancelled = false;
    wchar_t folder[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, 0, folder)))
        return false;
    ITrazelExportHost* exportHost = QueryFace<ITrazelExportHost>(trazelDocument);
    if (!exportHost)
        return false;
    exportHost->Release();

    std::wstring filters = filter.wstr();
    for (wchar_t& ch : filters)
        if (ch == L'_')
            ch = L'\0';
    filters += L'\0';
    wchar_t name[MAX_PATH] = {};
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = frameWindow;
    ofn.lpstrFilter = filters.c_str();
    ofn.lpstrFile = name;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrInitialDir = folder;
    ofn.lpstrTitle = title.c_str();
    ofn.lpstrDefExt = extension.c_str();
    ofn.Flags = OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;
    if (!GetSaveFileNameW(&ofn)) {
        cancelled = true;
        return false;
    }
    std::wstring chosen = name;
    const std::wstring suffix = L"." + extension.wstr();
    // File names are compared without letter case, as the file system does: "out.TXT" already ends in ".txt".
    const std::wstring lowered = Lowered(Qor::String(chosen)).wstr(),
                       loweredSuffix = Lowered(Qor::String(suffix)).wstr();
    if (lowered.size() < loweredSuffix.size() ||
        lowered.compare(lowered.size() - loweredSuffix.size(), loweredSuffix.size(), loweredSuffix) != 0)
        chosen += suffix;
    fileName = Qor::String(chosen);
    return true;
}

void Document::RunExportDialog(int kind, const Qor::String& filter, const Qor::String& extension,
                               const Qor::String& title) {
    Qor::String fileName;
    bool cancelled = false;
    if (!ChooseExportFile(filter, extension, title, fileName, cancelled))
        return;
    DWORD error = ERROR_SUCCESS;
    const bool written =
        kind == 0 ? WritePrismXml(tableData, fileName, &error) : WriteTableText(this, fileName, &error);
    if (!written)
        ShowFileNotWritable(fileName, error);
}

void Document::ExportToXml() {
    RunExportDialog(0, ModuleText(IDS_XML_FILTER), ModuleText(IDS_XML_EXTENSION), ModuleText(IDS_EXPORT_XML_TITLE));
}

void Document::ExportToText() {
    if (TableViewFace* table = TableView()) {
        if (!table->ExportToText()) {
            Qor::String path;
            DWORD error = ERROR_SUCCESS;
            table->LastExportFailure(path, error);
            ShowFileNotWritable(path, error);
        }
        return;
    }
    RunExportDialog(1, ModuleText(IDS_TEXT_FILTER), ModuleText(IDS_TEXT_EXTENSION), ModuleText(IDS_EXPORT_TEXT_TITLE));
}

} // namespace Tirova
