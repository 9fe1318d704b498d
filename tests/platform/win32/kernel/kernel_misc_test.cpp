// Version and system information, the profile, global memory, MulDiv, critical sections, modules and files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "win32_test.h"
#include "windows.h"

namespace {

// Calls the kernel32 functions as a program would, while Win32Test sets the answers they give,
// injects failures and lists the calls it recorded. Those settings outlive a single test, so the
// fixture resets them both before and after each one. The MulDiv, critical section and module
// tests change none of them and do without the fixture.
class KernelTest : public ::testing::Test {
protected:
    void SetUp() override { Win32Test::ResetKernel(); }
    void TearDown() override { Win32Test::ResetKernel(); }
};

TEST_F(KernelTest, VersionRecordsKeepTheirWindowsSizes) {
    // 276 is five 4-byte fields plus 128 two-byte characters; the extended record adds 8 bytes. A
    // four-byte wchar_t in the text field would break both sizes.
    EXPECT_EQ(sizeof(OSVERSIONINFOW), 276u);
    EXPECT_EQ(sizeof(OSVERSIONINFOEXW), 284u);

    OSVERSIONINFOEXW ex{};
    // The caller states the record's size first; GetVersionExW goes by it to decide how much to
    // fill.
    ex.dwOSVersionInfoSize = sizeof ex;
    ASSERT_TRUE(GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&ex)));
    EXPECT_EQ(ex.dwMajorVersion, 6u);
    EXPECT_EQ(ex.dwMinorVersion, 1u);
    EXPECT_EQ(ex.dwPlatformId, DWORD(VER_PLATFORM_WIN32_NT));
    EXPECT_EQ(ex.wServicePackMajor, 1);
    EXPECT_EQ(std::u16string(ex.szCSDVersion), u"Service Pack 1");

    // The base size (276) fills only the base fields, whatever record the caller passes.
    Win32Test::SetWindowsVersion(5, 2, 3790, VER_PLATFORM_WIN32_NT, L"", 2);
    OSVERSIONINFOEXW partial{};
    partial.dwOSVersionInfoSize = 276;
    // A marker in a field beyond the first 276 bytes: it must survive the call.
    partial.wServicePackMajor = 77;
    ASSERT_TRUE(GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&partial)));
    EXPECT_EQ(partial.dwMajorVersion, 5u);
    EXPECT_EQ(partial.dwMinorVersion, 2u);
    EXPECT_EQ(partial.dwOSVersionInfoSize, 276u);
    EXPECT_EQ(partial.wServicePackMajor, 77);

    OSVERSIONINFOW wrong{};
    // 100 is the size of neither record, so the call is refused.
    wrong.dwOSVersionInfoSize = 100;
    EXPECT_FALSE(GetVersionExW(&wrong));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));

    SYSTEM_INFO info;
    GetSystemInfo(&info);
    EXPECT_GE(info.dwNumberOfProcessors, 1u);
    EXPECT_GT(info.dwPageSize, 0u);
}

TEST_F(KernelTest, ProfileDefaultPrinter) {
    wchar_t device[256];
    // The count leaves out the terminator: 11 + 1 + 8 + 1 + 5 = 26.
    EXPECT_EQ(GetProfileStringW(L"windows", L"device", L"", device, 255), 26u);
    EXPECT_STREQ(device, L"PDF Printer,winspool,FILE:");
    // An empty value still counts as present, so the default "none" is not used and the result is
    // 0. Section and key match without regard to case.
    Win32Test::SetDefaultPrinter(L"");
    EXPECT_EQ(GetProfileStringW(L"Windows", L"Device", L"none", device, 255), 0u);
    // Null removes the value, so the default is returned, without its trailing blanks: 10
    // characters become 8.
    Win32Test::SetDefaultPrinter(nullptr);
    EXPECT_EQ(GetProfileStringW(L"windows", L"device", L"fallback  ", device, 255), 8u);
    EXPECT_STREQ(device, L"fallback");
    Win32Test::SetProfileString(L"windows", L"device", L"A long printer name,drv,LPT1:");
    // Room for 7 characters gives 6 and the terminator; a longer value is cut, not refused.
    EXPECT_EQ(GetProfileStringW(L"windows", L"device", L"", device, 7), 6u);
    EXPECT_STREQ(device, L"A long");
}

TEST_F(KernelTest, GlobalMemoryBlocks) {
    // Blocks are counted against this starting value, so others already alive do not matter.
    size_t live = Win32Test::LiveGlobalBlocks();
    HGLOBAL fixed = GlobalAlloc(GMEM_ZEROINIT, 16);
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(GlobalLock(fixed), fixed); // a fixed block's handle is its address
    EXPECT_EQ(static_cast<BYTE*>(fixed)[15], 0);
    EXPECT_EQ(GlobalSize(fixed), 16u);

    HGLOBAL moveable = GlobalAlloc(GHND, 8);
    void* p = GlobalLock(moveable);
    ASSERT_NE(p, nullptr);
    EXPECT_NE(p, moveable);
    EXPECT_EQ(GlobalHandle(p), moveable);
    EXPECT_EQ(GlobalFlags(moveable) & GMEM_LOCKCOUNT, 1u);
    // FALSE also means that the last lock is gone; only NO_ERROR tells this from a failure.
    EXPECT_TRUE(GlobalUnlock(moveable) == FALSE && GetLastError() == NO_ERROR);
    HGLOBAL grown = GlobalReAlloc(moveable, 64, GMEM_MOVEABLE | GMEM_ZEROINIT);
    EXPECT_EQ(grown, moveable);
    EXPECT_EQ(GlobalSize(moveable), 64u);
    // Growing a block keeps it one block, so just the two allocations count.
    EXPECT_EQ(Win32Test::LiveGlobalBlocks(), live + 2);

    EXPECT_EQ(GlobalFree(moveable), nullptr);
    EXPECT_EQ(GlobalFree(fixed), nullptr);
    // Freed or foreign handles are refused, not touched.
    EXPECT_EQ(GlobalFree(moveable), moveable);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    EXPECT_EQ(GlobalSize(moveable), 0u);
    EXPECT_EQ(Win32Test::LiveGlobalBlocks(), live);

    // One allocation passes, the next one fails, and later ones work again.
    Win32Test::FailGlobalAlloc(1, 1);
    HGLOBAL ok = GlobalAlloc(0, 4);
    EXPECT_NE(ok, nullptr);
    EXPECT_EQ(GlobalAlloc(0, 4), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_ENOUGH_MEMORY));
    HGLOBAL again = GlobalAlloc(0, 4);
    EXPECT_NE(again, nullptr);
    GlobalFree(ok);
    GlobalFree(again);
}

// 10 * 96 / 72 is 13.33 and gives 13, while 5 / 2 gives 3 and -5 / 2 gives -3. A zero divisor and
// a result outside 32 bits both give -1: 0x40000000 * 4 / 2 is 2^31, one too many, but its
// negative just fits. That minimum is written as -0x7FFFFFFF - 1 because 0x80000000 is an unsigned
// literal.
TEST(MulDivTest, RoundsHalfAwayFromZeroAndReportsOverflow) {
    struct Case {
        int a, b, c, result;
    } cases[] = {
        {10, 96, 72, 13},       {12, 96, 72, 16},
        {5, 1, 2, 3},           {-5, 1, 2, -3},
        {5, -1, 2, -3},         {-5, -1, -2, -3},
        {7, 3, 0, -1},          {0x40000000, 4, 1, -1},
        {0x40000000, 4, 2, -1}, {-0x40000000, 4, 2, -0x7FFFFFFF - 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.result) << c.a << "*" << c.b << "/" << c.c;
}

TEST(CriticalSectionTest, RecursiveAndExclusive) {
    CRITICAL_SECTION cs;
    ASSERT_TRUE(InitializeCriticalSectionAndSpinCount(&cs, 4000));
    EnterCriticalSection(&cs);
    EnterCriticalSection(&cs);
    EXPECT_EQ(cs.RecursionCount, 2);
    // It starts as true, so the later false must come from the thread's attempt.
    bool otherGotIt = true;
    // The attempt needs another thread, since the owner could simply enter again. join() makes the
    // result visible before it is read.
    std::thread([&] { otherGotIt = TryEnterCriticalSection(&cs); }).join();
    EXPECT_FALSE(otherGotIt);
    // Each enter needs its own leave; the section is free after the second.
    LeaveCriticalSection(&cs);
    LeaveCriticalSection(&cs);
    std::thread([&] {
        otherGotIt = TryEnterCriticalSection(&cs);
        // The thread that entered must also leave, or the section would still be owned when it is
        // deleted.
        if (otherGotIt)
            LeaveCriticalSection(&cs);
    }).join();
    EXPECT_TRUE(otherGotIt);
    DeleteCriticalSection(&cs);

    LONG volatile counter = 0;
    // Increment and decrement return the new value, the other two the old one. The counter runs 1,
    // 6, 10, stays at 10 because the comparand 6 no longer matches, and ends at 9.
    EXPECT_EQ(InterlockedIncrement(&counter), 1);
    EXPECT_EQ(InterlockedExchangeAdd(&counter, 5), 1);
    EXPECT_EQ(InterlockedCompareExchange(&counter, 10, 6), 6);
    EXPECT_EQ(InterlockedCompareExchange(&counter, 20, 6), 10);
    EXPECT_EQ(InterlockedDecrement(&counter), 9);
}

TEST_F(KernelTest, ProcessFactsAndFiles) {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    ASSERT_TRUE(GlobalMemoryStatusEx(&status));
    Win32Test::SetAvailableVirtualMemory(12345);
    ASSERT_TRUE(GlobalMemoryStatusEx(&status));
    EXPECT_EQ(status.ullAvailVirtual, 12345u);
    Win32Test::FailGlobalMemoryStatus(true);
    EXPECT_FALSE(GlobalMemoryStatusEx(&status));

    EXPECT_TRUE(SetProcessWorkingSetSize(GetCurrentProcess(), SIZE_T(-1), SIZE_T(-1)));
    Win32Test::FailSetProcessWorkingSetSize(true);
    // A call that is made to fail is recorded too, hence the two requests below.
    EXPECT_FALSE(SetProcessWorkingSetSize(GetCurrentProcess(), 1, 2));
    auto requests = Win32Test::WorkingSetRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].minimum, SIZE_T(-1));
    EXPECT_EQ(requests[1].maximum, 2u);

    OutputDebugStringW(L"trace");
    EXPECT_EQ(Win32Test::DebugOutput(), std::vector<std::wstring>{L"trace"});
    EXPECT_EQ(GetCurrentProcessId(), DWORD(::getpid()));

    // Wide paths leave the process as UTF-8 (built here without the C library's locale).
    auto dir = std::filesystem::temp_directory_path() / ("kernel_files_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string narrow = (dir / "f\xC3\xA9.txt").string();
    std::ofstream(narrow) << "x";
    auto widen = [](const std::string& s) {
        // UTF-8 never decodes to more wide characters than it has bytes, so this size is enough;
        // the returned count then trims it.
        std::wstring w(s.size(), L'\0');
        w.resize(size_t(MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), w.data(), int(w.size()))));
        return w;
    };
    std::wstring file = widen(narrow), folder = widen(dir.string());
    EXPECT_NE(file.find(L"f\u00E9.txt"), std::wstring::npos);
    // INVALID_FILE_ATTRIBUTES has every bit set, so a file that is not found fails this check as
    // well.
    EXPECT_EQ(GetFileAttributesW(file.c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_NE(GetFileAttributesW(folder.c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_FALSE(DeleteFileW(folder.c_str()));
    EXPECT_TRUE(DeleteFileW(file.c_str()));
    EXPECT_FALSE(std::filesystem::exists(narrow));
    EXPECT_EQ(GetFileAttributesW(file.c_str()), INVALID_FILE_ATTRIBUTES);
    std::filesystem::remove_all(dir);
}

TEST(ModuleHandleTest, ExecutableAndLibraries) {
    HMODULE self = GetModuleHandleW(nullptr);
    ASSERT_NE(self, nullptr);
    HMODULE fromAddress = nullptr;
    // With this flag the name parameter is taken as an address inside the wanted module.
    ASSERT_TRUE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&GetModuleHandleW),
                                   &fromAddress));
    EXPECT_NE(fromAddress, self); // GetModuleHandleW lives in libwin32.so
    EXPECT_EQ(GetModuleHandleW(L"libwin32.so"), fromAddress);
    EXPECT_EQ(GetModuleHandleW(L"libwin32"), fromAddress);
    EXPECT_EQ(GetModuleHandleW(L"no-such-library.so"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));
}

} // namespace
