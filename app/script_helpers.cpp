// Helpers of the script commands.
#include "app/script_helpers.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>

#include "velmora_test.h"
#include "win32_test.h"

bool ParseNumber(const std::string& text, double& value) {
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    in >> value;
    return in && in.peek() == std::char_traits<char>::eof();
}

bool ParseCount(const std::string& text, long& value) {
    double v = 0;
    if (!ParseNumber(text, v) || v != std::floor(v) || v < 1)
        return false;
    value = long(v);
    return true;
}

bool Arity(const std::vector<std::string>& args, size_t least, size_t most, std::string& error) {
    if (args.size() < least || args.size() > most) {
        error = least == most ? "takes " + std::to_string(least) + " argument(s)"
                              : "takes " + std::to_string(least) + " to " + std::to_string(most) + " arguments";
        return false;
    }
    return true;
}

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

// "Export to Text" names "&Export to Text...": the '&' marks and a trailing "..." may be left out.
bool MenuTextMatches(const std::wstring& entry, const std::wstring& wanted) {
    std::wstring plain = VelmoraTest::PlainMenuText(entry);
    if (plain == wanted)
        return true;
    return plain.size() > 3 && plain.compare(plain.size() - 3, 3, L"...") == 0 &&
           plain.substr(0, plain.size() - 3) == wanted;
}

bool RunMenuCommand(Session& s, const std::string& text, std::string& error) {
    std::wstring wanted = FromUtf8(text);
    for (const VelmoraTest::MenuEntry& e : VelmoraTest::DocumentMenu(s.Current(), s.CurrentDocument())) {
        if (e.kind != VelmoraTest::MenuEntry::Command || !MenuTextMatches(e.text, wanted))
            continue;
        if (!e.enabled) {
            error = "\"" + text + "\" is disabled";
            return false;
        }
        size_t unexpected = Win32Test::UnexpectedPromptCount();
        HRESULT hr = VelmoraTest::ExecuteMenuCommand(s.Current(), s.CurrentDocument(), e.commandId);
        Win32Test::PumpUntilIdle();
        if (hr != S_OK) {
            error = "no handler took \"" + text + "\"";
            return false;
        }
        if (Win32Test::UnexpectedPromptCount() != unexpected) {
            const auto& log = Win32Test::PromptLog();
            error = "\"" + text + "\" asked something the script did not answer";
            if (!log.empty())
                error += ": \"" + Utf8(log.back().title) + "\" " + Utf8(log.back().text);
            return false;
        }
        return true;
    }
    error = "the menu has no command \"" + text + "\"";
    return false;
}

HWND ViewWindow(Session& s, const wchar_t* title) {
    HWND frame = s.Current() ? s.Current()->FrameWindow() : nullptr;
    HWND found = nullptr;
    for (HWND child = frame ? GetWindow(frame, GW_CHILD) : nullptr; child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t text[64] = {};
        GetWindowTextW(child, text, 64);
        if (std::wstring(text) == title)
            found = child;
    }
    return found;
}

bool ClickButton(HWND view, int id, const std::string& name, std::string& error) {
    HWND button = GetDlgItem(view, id);
    if (!button) {
        error = "the view has no " + name + " button";
        return false;
    }
    if (!IsWindowEnabled(button)) {
        error = name + " is disabled";
        return false;
    }
    // The views share the recording's frame: the user brings the view to the front first.
    BringWindowToTop(view);
    RECT r{};
    GetClientRect(button, &r);
    Win32Test::Click(button, (r.right - r.left) / 2, (r.bottom - r.top) / 2);
    Win32Test::PumpUntilIdle();
    return true;
}

bool RouteHostMessage(Session& s, DWORD id, std::string& e) {
    Win32Test::PumpUntilIdle();
    IVynClassRegistry* registry = nullptr;
    IVynMessageService* service = nullptr;
    if (FAILED(CoGetClassObject(CLSID_VynFrameWork, CLSCTX_ALL, nullptr, __uuidof(IVynClassRegistry),
                                (void**)&registry)) ||
        !registry) {
        e = "the host's framework is not running";
        return false;
    }
    registry->GetService(VYN_SERVICE_MESSAGE, __uuidof(IVynMessageService), (void**)&service);
    registry->Release();
    IMessage* message = nullptr;
    if (!service || FAILED(service->CreateMessage(id, 0, nullptr, FALSE, 0, nullptr, &message)) || !message) {
        if (service)
            service->Release();
        e = "the host could not make the message";
        return false;
    }
    service->Release();
    s.Current()->RootHandler()->Handle(message);
    message->Release();
    Win32Test::PumpUntilIdle();
    return true;
}

bool PrintToPdf(const std::string& path, const std::function<bool()>& print, std::string& e) {
    VelmoraTest::SetPrintOutput(path);
    const size_t before = VelmoraTest::PrintRequests().size();
    const bool ran = print();
    VelmoraTest::SetPrintOutput(std::string());
    if (!ran)
        return false;
    const auto requests = VelmoraTest::PrintRequests();
    if (requests.size() == before) {
        wchar_t device[256] = {};
        GetProfileStringW(L"windows", L"device", L"", device, 256);
        e = device[0] ? "nothing was printed to " + path : "nothing was printed: no default printer is set";
        return false;
    }
    for (size_t i = before; i < requests.size(); ++i)
        if (!requests[i].preview && requests[i].output.empty()) {
            e = "the print failed: " + (requests[i].failure.empty() ? path : requests[i].failure);
            return false;
        }
    return true;
}

std::string FileFailure(const std::string& path, DWORD error) {
    wchar_t buffer[512] = {};
    DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, buffer, 511,
                             nullptr);
    while (n > 0 && (buffer[n - 1] == L'\n' || buffer[n - 1] == L'\r' || buffer[n - 1] == L' '))
        buffer[--n] = 0;
    return "cannot write " + path + ": " + (n ? Utf8(buffer) : "error " + std::to_string(error));
}

bool SaveWindowPicture(HWND window, const std::string& path, std::string& e) {
    std::error_code ec;
    const std::filesystem::path file(path);
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path(), ec);
    HBITMAP picture = PrintedWindow(window);
    const bool saved = picture && Win32Test::SaveBitmapPng(picture, path);
    const DWORD error = GetLastError();
    if (picture)
        DeleteObject(picture);
    if (!saved) {
        e = picture ? FileFailure(path, error) : "the picture of the view could not be drawn for " + path;
        return false;
    }
    return true;
}

HBITMAP PrintedWindow(HWND window) {
    Win32Test::PumpUntilIdle();
    RECT r{};
    if (!IsWindow(window) || !GetWindowRect(window, &r))
        return nullptr;
    const int width = std::max(1, int(r.right - r.left)), height = std::max(1, int(r.bottom - r.top));
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(memory, bitmap);
    RECT all{0, 0, width, height};
    FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
#if defined(_WIN32)
    const bool drawn = Win32Test::PrintWindowAlone(window, memory);
#else
    const bool drawn = PrintWindow(window, memory, 0) != FALSE;
#endif
    SelectObject(memory, old);
    DeleteDC(memory);
    if (!drawn) {
        DeleteObject(bitmap);
        return nullptr;
    }
    return bitmap;
}

std::wstring ClipboardUnicodeText() {
    std::wstring text;
    if (OpenClipboard(nullptr)) {
        if (HANDLE data = GetClipboardData(CF_UNICODETEXT))
            if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
                text = chars;
                GlobalUnlock(data);
            }
        CloseClipboard();
    }
    return text;
}

void PrintColumns(std::ostream& out, const std::wstring& text) {
    std::vector<std::vector<std::string>> rows;
    std::wistringstream lines(text);
    for (std::wstring line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == L'\r')
            line.pop_back();
        std::vector<std::string> cells;
        size_t at = 0;
        for (;;) {
            const size_t tab = line.find(L'\t', at);
            cells.push_back(Utf8(line.substr(at, tab == std::wstring::npos ? std::wstring::npos : tab - at)));
            if (tab == std::wstring::npos)
                break;
            at = tab + 1;
        }
        rows.push_back(cells);
    }
    auto width = [](const std::string& s) {
        return size_t(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
    };
    std::vector<size_t> widths;
    for (const auto& cells : rows)
        for (size_t c = 0; c < cells.size(); ++c) {
            widths.resize(std::max(widths.size(), cells.size()));
            widths[c] = std::max(widths[c], width(cells[c]));
        }
    for (const auto& cells : rows) {
        std::string line;
        for (size_t c = 0; c < cells.size(); ++c)
            line += cells[c] + (c + 1 < cells.size() ? std::string(widths[c] - width(cells[c]) + 2, ' ') : "");
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        out << line << "\n";
    }
}
