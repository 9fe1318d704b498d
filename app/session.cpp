// Session: the host's side of a user's session with the module.
#include "app/session.h"

#include <cstdlib>

#include "win32_test.h"

#ifndef VELMORA_DEFAULT_MODULE
#define VELMORA_DEFAULT_MODULE "libtirova.so"
#endif

std::string Utf8(const std::wstring& text) {
    int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

std::wstring FromUtf8(const std::string& text) {
    std::wstring out(text.size(), L'\0');
    int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), out.data(), int(out.size()));
    out.resize(size_t(n > 0 ? n : 0));
    return out;
}

namespace {

std::wstring BstrText(BSTR b) {
    std::wstring text = b ? std::wstring(b, SysStringLen(b)) : std::wstring();
    SysFreeString(b);
    return text;
}

} // namespace

Session::Session(std::ostream& out) : out_(out) {
    VelmoraTest::StartFramework();
#if defined(_WIN32)
    // The session driver's hooks are in place before the first prompt can come up (loading the module may ask).
    Win32Test::PumpUntilIdle();
#endif
}

Session::~Session() {
    while (!open_.empty()) {
        current_ = open_.size() - 1;
        CloseCurrent();
    }
    // The module stays loaded: the framework's registries keep its class objects for the process.
}

bool Session::LoadModule(std::string& error) {
    if (module_)
        return true;
    const char* configured = std::getenv("VELMORA_MODULE");
    std::string path = configured && *configured ? configured : VELMORA_DEFAULT_MODULE;
    std::wstring reason;
    HMODULE module = VelmoraTest::LoadExtensionModule(FromUtf8(path), reason);
    if (!module) {
        error = Utf8(reason);
        return false;
    }
    module_ = module;
    return true;
}

ICustomDocClass* Session::ModuleDocumentClass() const {
    for (IUnknown* object : VelmoraTest::RegisteredClassObjects()) {
        ICustomDocClass* cls = nullptr;
        if (FAILED(object->QueryInterface(__uuidof(ICustomDocClass), (void**)&cls)) || !cls)
            continue;
        cls->Release(); // the registry keeps it
        BSTR name = nullptr;
        cls->GetName(&name);
        if (BstrText(name) == L"Tirova Document")
            return cls;
    }
    return nullptr;
}

bool Session::Adopt(VelmoraTest::Recording* recording, std::string& error) {
    IUnknown* document = nullptr;
    for (const auto& open : recording->OpenDocuments())
        if (open.documentClass == ModuleDocumentClass())
            document = open.document;
    if (!document) {
        ICustomDocClass* cls = ModuleDocumentClass();
        if (!cls) {
            VelmoraTest::CloseRecording(recording);
            error = "no module document class is registered";
            return false;
        }
        document = recording->OpenDocument(cls);
        if (!document) {
            VelmoraTest::CloseRecording(recording);
            error = "the module made no document";
            return false;
        }
    }
    open_.push_back({recording, document});
    current_ = open_.size() - 1;
    recording->OpenComplete();
    Activate();
    return true;
}

bool Session::OpenRecording(const VelmoraTest::RecordingDesc& desc, std::string& error) {
    if (!LoadModule(error))
        return false;
    return Adopt(VelmoraTest::OpenRecording(desc), error);
}

bool Session::OpenRecording(VelmoraTest::RecordingDesc&& desc, std::string& error) {
    if (!LoadModule(error))
        return false;
    return Adopt(VelmoraTest::OpenRecording(std::move(desc)), error);
}

bool Session::OpenDocumentFile(const std::string& path, std::string& error) {
    if (!LoadModule(error))
        return false;
    std::wstring why;
    std::vector<std::wstring> warnings;
    VelmoraTest::Recording* recording = VelmoraTest::OpenDocumentFile(path, why, &warnings);
    if (!recording) {
        error = Utf8(why);
        return false;
    }
    for (const std::wstring& warning : warnings)
        out_ << "warning: " << Utf8(warning) << "\n";
    return Adopt(recording, error);
}

bool Session::SaveDocumentFile(const std::string& path, std::string& error) {
    if (!RequireRecording(error))
        return false;
    std::wstring why;
    if (!VelmoraTest::SaveDocumentFile(Current(), path, why)) {
        error = Utf8(why);
        return false;
    }
    return true;
}

void Session::CloseCurrent() {
    if (open_.empty())
        return;
    VelmoraTest::CloseRecording(open_[current_].recording);
    open_.erase(open_.begin() + ptrdiff_t(current_));
    current_ = open_.empty() ? 0 : open_.size() - 1;
    Activate();
}

bool Session::SelectRecording(size_t n, std::string& error) {
    if (n < 1 || n > open_.size()) {
        error = "there is no recording " + std::to_string(n) + " (" + std::to_string(open_.size()) + " open)";
        return false;
    }
    current_ = n - 1;
    Activate();
    return true;
}

// The current recording's frame takes the keyboard, as the window the user works in.
void Session::Activate() {
    if (open_.empty())
        return;
    HWND frame = open_[current_].recording->FrameWindow();
    ShowWindow(frame, SW_SHOW);
    SetActiveWindow(frame);
    SetFocus(frame);
    Win32Test::PumpUntilIdle();
}

VelmoraTest::Recording* Session::Current() const { return open_.empty() ? nullptr : open_[current_].recording; }

IUnknown* Session::CurrentDocument() const { return open_.empty() ? nullptr : open_[current_].document; }

bool Session::RequireRecording(std::string& error) const {
    if (Current())
        return true;
    error = "no recording is open";
    return false;
}

bool Session::RequireDocument(std::string& error) const {
    if (!RequireRecording(error))
        return false;
    if (!CurrentDocument()) {
        error = "the current recording has no module document";
        return false;
    }
    return true;
}
