// kernel32's file handles as the module's and the host's writers use them: creation dispositions and their errors,
// writes and reads, moves that replace a file or refuse to, and deletion.
#include "conformance.h"

#include <cstring>

using namespace Conformance;

namespace {

const WCHAR* const kExisting = L"conf_files_existing.bin";
const WCHAR* const kMissing = L"conf_files_missing.bin";
const WCHAR* const kPlain = L"conf_files_plain.bin";

void Make(const WCHAR* name, const char* bytes) {
    HANDLE h = CreateFileW(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(h, bytes, DWORD(strlen(bytes)), &written, nullptr);
    CloseHandle(h);
}

std::string Contents(const WCHAR* name) {
    HANDLE h = CreateFileW(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return Printf("(none: %lu)", (unsigned long)GetLastError());
    char buffer[64] = {};
    DWORD read = 0;
    ReadFile(h, buffer, sizeof buffer - 1, &read, nullptr);
    CloseHandle(h);
    return std::string(buffer, read);
}

// "handle" with the last error after a success, or "fails" with the error.
std::string Open(const WCHAR* name, DWORD access, DWORD disposition) {
    SetLastError(0xDEAD);
    HANDLE h = CreateFileW(name, access, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    const DWORD error = GetLastError();
    if (h == INVALID_HANDLE_VALUE)
        return Printf("fails %lu", (unsigned long)error);
    CloseHandle(h);
    return Printf("handle %lu", (unsigned long)error);
}

void CreateChecks() {
    struct Case {
        const char* name;
        const WCHAR* file;
        DWORD disposition;
    } cases[] = {
        {"files.create_new.existing", kExisting, CREATE_NEW},
        {"files.create_new.missing", kMissing, CREATE_NEW},
        {"files.create_always.existing", kExisting, CREATE_ALWAYS},
        {"files.open_always.existing", kExisting, OPEN_ALWAYS},
        {"files.open_existing.missing", kMissing, OPEN_EXISTING},
        {"files.truncate_existing.existing", kExisting, TRUNCATE_EXISTING},
        {"files.create_always.missing_folder", L"conf_files_no_folder/a.bin", CREATE_ALWAYS},
        {"files.create_always.parent_is_file", L"conf_files_plain.bin/a.bin", CREATE_ALWAYS},
        {"files.create_always.folder", L".", CREATE_ALWAYS},
    };
    Make(kPlain, "plain");
    for (const Case& c : cases) {
        Make(kExisting, "12345");
        DeleteFileW(kMissing);
        const std::string opened = Open(c.file, GENERIC_WRITE, c.disposition);
        Report(c.name, "%s size=%u", opened.c_str(), (unsigned)Contents(kExisting).size());
    }
    DeleteFileW(kMissing);
}

void WriteReadChecks() {
    HANDLE h = CreateFileW(kExisting, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    const BOOL wrote = WriteFile(h, "hello", 5, &written, nullptr);
    const BOOL flushed = FlushFileBuffers(h);
    CloseHandle(h);
    Report("files.write", "%s %lu flushed=%s", YesNo(wrote), (unsigned long)written, YesNo(flushed));
    h = CreateFileW(kExisting, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    char buffer[16] = {};
    DWORD first = 0, second = 99;
    const BOOL read1 = ReadFile(h, buffer, sizeof buffer, &first, nullptr);
    const BOOL read2 = ReadFile(h, buffer, sizeof buffer, &second, nullptr);
    CloseHandle(h);
    Report("files.read.to_end", "%s %lu then %s %lu", YesNo(read1), (unsigned long)first, YesNo(read2),
           (unsigned long)second);
}

void MoveChecks() {
    const WCHAR* const from = L"conf_files_new.bin";
    struct Case {
        const char* name;
        const WCHAR* target;
        DWORD flags;
    } cases[] = {
        {"files.move.over_file", kExisting, 0},
        {"files.move.replace_existing", kExisting, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH},
        {"files.move.missing_folder", L"conf_files_no_folder/b.bin", MOVEFILE_REPLACE_EXISTING},
    };
    for (const Case& c : cases) {
        Make(from, "new");
        Make(kExisting, "old");
        SetLastError(0);
        const BOOL moved = MoveFileExW(from, c.target, c.flags);
        const DWORD error = GetLastError();
        Report(c.name, "%s %lu source=%s target=%s", YesNo(moved), (unsigned long)(moved ? 0 : error),
               Contents(from).c_str(), Contents(kExisting).c_str());
    }
    DeleteFileW(from);
    SetLastError(0);
    const BOOL moved = MoveFileExW(L"conf_files_nothing.bin", kExisting, MOVEFILE_REPLACE_EXISTING);
    Report("files.move.missing_source", "%s %lu", YesNo(moved), (unsigned long)GetLastError());
}

void DeleteChecks() {
    SetLastError(0);
    BOOL deleted = DeleteFileW(kMissing);
    Report("files.delete.missing", "%s %lu", YesNo(deleted), (unsigned long)GetLastError());
    SetLastError(0);
    deleted = DeleteFileW(L"conf_files_no_folder/c.bin");
    Report("files.delete.missing_folder", "%s %lu", YesNo(deleted), (unsigned long)GetLastError());
    Report("files.delete.existing", "%s", YesNo(DeleteFileW(kExisting)));
    DeleteFileW(kPlain);
}

} // namespace

int main() {
    CreateChecks();
    WriteReadChecks();
    MoveChecks();
    DeleteChecks();
    return 0;
}
