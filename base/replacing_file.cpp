// Writing a file through a new file beside it that replaces the old one when complete.
#include "base/replacing_file.h"

#include <algorithm>
#include <cwchar>
#include <string>

namespace Qor {

namespace {

// The new file's name: the target's own, with the process and a counter after it, so that two writers of one
// target (or a file left by a crashed one) never meet.
String TemporaryName(const String& path, unsigned attempt) {
    wchar_t suffix[40];
    // Process 0x1a2c on attempt 3 gets ".1a2c-3.tmp". Two numbers of eight digits make 22
    // characters, so 40 leaves room.
    std::swprintf(suffix, 40, L".%lx-%x.tmp", static_cast<unsigned long>(GetCurrentProcessId()), attempt);
    return String(path.wstr() + suffix);
}

} // namespace

ReplacingFile::ReplacingFile(const String& path) : path_(path) {
    if (path_.IsEmpty()) {
        error_ = ERROR_PATH_NOT_FOUND;
        return;
    }
    // Shared by the ReplacingFile objects of the process, so that two of them on one path take
    // different numbers.
    static unsigned counter = 0;
    for (unsigned tries = 0; tries < 100; ++tries) {
        temporary_ = TemporaryName(path_, counter++);
        // CREATE_NEW fails on a name already taken instead of emptying that file, and share mode 0
        // keeps others from opening the new one until it is closed.
        file_ = CreateFileW(temporary_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file_ != INVALID_HANDLE_VALUE)
            return;
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
            error_ = error;
            break;
        }
        error_ = error;
    }
    // Discard deletes whatever temporary_ names; after a collision that would be another writer's
    // file, so a failed open leaves no name behind.
    temporary_ = String();
}

ReplacingFile::~ReplacingFile() { Discard(); }

// Keeps the first reason and turns a 0 into ERROR_WRITE_FAULT: a short write can come with no last
// error, and error_ would then still read as success.
void ReplacingFile::Fail(DWORD error) {
    if (error_ == ERROR_SUCCESS)
        error_ = error == ERROR_SUCCESS ? ERROR_WRITE_FAULT : error;
}

bool ReplacingFile::Write(const void* bytes, size_t size) {
    if (!IsOpen() || error_ != ERROR_SUCCESS)
        return false;
    const char* at = static_cast<const char*>(bytes);
    while (size > 0) {
        // WriteFile counts in a DWORD, so a larger size goes out in pieces of at most 1 GiB: 2.5
        // GiB takes three calls.
        const DWORD chunk = DWORD(std::min<size_t>(size, 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file_, at, chunk, &written, nullptr) || written != chunk) {
            Fail(GetLastError());
            return false;
        }
        at += chunk;
        size -= chunk;
    }
    return true;
}

bool ReplacingFile::Commit() {
    if (!IsOpen() || error_ != ERROR_SUCCESS) {
        Discard();
        return false;
    }
    if (!FlushFileBuffers(file_))
        Fail(GetLastError());
    // Closed also after a failed flush, and before the move: the handle shares nothing, so the
    // rename would be refused while it is open.
    if (!CloseHandle(file_))
        Fail(GetLastError());
    file_ = INVALID_HANDLE_VALUE;
    if (error_ == ERROR_SUCCESS &&
        !MoveFileExW(temporary_.c_str(), path_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        Fail(GetLastError());
    if (error_ != ERROR_SUCCESS) {
        DeleteFileW(temporary_.c_str());
        temporary_ = String();
        return false;
    }
    temporary_ = String();
    return true;
}

void ReplacingFile::Discard() {
    if (IsOpen()) {
        CloseHandle(file_);
        file_ = INVALID_HANDLE_VALUE;
    }
    if (!temporary_.IsEmpty()) {
        DeleteFileW(temporary_.c_str());
        temporary_ = String();
    }
}

DWORD ReplaceFileContents(const String& path, const void* bytes, size_t size) {
    ReplacingFile file(path);
    if (!file.IsOpen())
        return file.Error();
    if (file.Write(bytes, size) && file.Commit())
        return ERROR_SUCCESS;
    return file.Error();
}

String SystemErrorText(DWORD error) {
    wchar_t buffer[512] = {};
    DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, buffer, 511,
                             nullptr);
    // Cuts the line end from the back; a text of nothing else shrinks to n = 0 and takes the
    // hexadecimal form, "Error 0x00000005." for code 5.
    while (n > 0 && (buffer[n - 1] == L'\n' || buffer[n - 1] == L'\r' || buffer[n - 1] == L' '))
        buffer[--n] = 0;
    if (n == 0) {
        std::swprintf(buffer, 512, L"Error 0x%08lX.", static_cast<unsigned long>(error));
        return String(buffer);
    }
    return String(buffer);
}

String FileFailureText(const String& path, DWORD error) {
    return String(path.wstr() + L"\n" + SystemErrorText(error).wstr());
}

} // namespace Qor
