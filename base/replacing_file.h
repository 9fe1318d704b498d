// A file written beside the one it is to replace and put in its place only when complete, so that a write that
// fails (a full disk, a folder that cannot be written, a missing folder) never destroys the file that was there.
#pragma once

#include <windows.h>

#include <cstddef>

#include "base/qor_string.h"

namespace Qor {

class ReplacingFile {
public:
    // Creates the new file in the target's folder; IsOpen() tells whether that worked, Error() why not.
    explicit ReplacingFile(const String& path);
    // Removes the new file unless Commit() put it in place: the old file stays as it was.
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    bool IsOpen() const { return file_ != INVALID_HANDLE_VALUE; }
    // False once any write has failed; later writes do nothing.
    bool Write(const void* bytes, size_t size);
    // Flushes and closes the new file and moves it over the target. False (the new file removed) on failure.
    bool Commit();
    // Closes and removes the new file; the target is left as it was.
    void Discard();

    const String& Path() const { return path_; }
    // The system's error code of the first failure, ERROR_SUCCESS while there was none.
    DWORD Error() const { return error_; }

private:
    void Fail(DWORD error);

    String path_;
    String temporary_;
    HANDLE file_ = INVALID_HANDLE_VALUE;
    DWORD error_ = ERROR_SUCCESS;
};

// Writes `bytes` as the whole file at `path` through a ReplacingFile; ERROR_SUCCESS or the reason of the failure.
DWORD ReplaceFileContents(const String& path, const void* bytes, size_t size);

// The system's text for a Win32 error code, as FormatMessageW gives it, without its line break ("Access is
// denied."); the code in hexadecimal when the system has no text for it.
String SystemErrorText(DWORD error);

// What a user is told of a file that could not be written: the path, then the reason.
String FileFailureText(const String& path, DWORD error);

} // namespace Qor
