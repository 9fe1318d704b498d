// A host session: the framework started, the module loaded and registered, and the recordings the user has open,
// each with the module's document on it. The script commands and the demo drive it.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "velmora_test.h"

class Session {
public:
    // Starts the framework. Output of the commands (listings, summaries) goes to `out`.
    explicit Session(std::ostream& out);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Loads the module library (VELMORA_MODULE, else the one the build made) through LoadLibraryW and calls its
    // DllRegisterClassObjects; done once.
    bool LoadModule(std::string& error);
    bool ModuleLoaded() const { return module_ != nullptr; }

    // Opens a recording and the module's document on it; it becomes the current recording.
    bool OpenRecording(const VelmoraTest::RecordingDesc& desc, std::string& error);
    bool OpenRecording(VelmoraTest::RecordingDesc&& desc, std::string& error); // takes the samples over
    // Opens a host document file (its module documents come with it).
    bool OpenDocumentFile(const std::string& path, std::string& error);
    bool SaveDocumentFile(const std::string& path, std::string& error);
    void CloseCurrent();
    // Makes recording n (from 1, in opening order) the current one.
    bool SelectRecording(size_t n, std::string& error);

    VelmoraTest::Recording* Current() const;
    // The module's document on the current recording (null without one).
    IUnknown* CurrentDocument() const;
    size_t RecordingCount() const { return open_.size(); }
    std::ostream& Out() { return out_; }

    // The current recording (and its document), or an error saying what is missing.
    bool RequireRecording(std::string& error) const;
    bool RequireDocument(std::string& error) const;

private:
    struct Open {
        VelmoraTest::Recording* recording;
        IUnknown* document; // owned by the recording
    };
    bool Adopt(VelmoraTest::Recording* recording, std::string& error);
    ICustomDocClass* ModuleDocumentClass() const;
    void Activate();

    std::ostream& out_;
    HMODULE module_ = nullptr;
    std::vector<Open> open_;
    size_t current_ = 0;
};

// Text for messages: UTF-8 of a wide text.
std::string Utf8(const std::wstring& text);
std::wstring FromUtf8(const std::string& text);
