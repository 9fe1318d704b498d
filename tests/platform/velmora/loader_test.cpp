// LoadLibraryW and friends: names map to our shared objects, DllMain runs on the first load and the last free,
// and module handles are load bases.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <windows.h>

#include "loader_lock_outcome.h"
#include "velmora_test.h"
#include "win32_test.h"

namespace {

// Gives the load address of the shared object that contains the symbol, which is what the loader
// uses as a module handle. If dladdr finds no object, the expectation fails and the zeroed info
// makes the result null.
HMODULE BaseOf(void* symbol) {
    Dl_info info{};
    EXPECT_NE(dladdr(symbol, &info), 0);
    return reinterpret_cast<HMODULE>(info.dli_fbase);
}

typedef void (*CountsProc)(int*, int*, HINSTANCE*);

TEST(LibraryLoader, VynDllIsTheStandInHost) {
    HMODULE vyn = LoadLibraryW(L"Vyn.dll");
    ASSERT_NE(vyn, nullptr);
    EXPECT_EQ(vyn, BaseOf(reinterpret_cast<void*>(&VelmoraTest::StartFramework)));
    EXPECT_EQ(LoadLibraryW(L"VYN.DLL"), vyn) << "names are not case-sensitive";
    EXPECT_NE(GetProcAddress(vyn, "DllGetClassObject"), nullptr);
    EXPECT_EQ(GetProcAddress(vyn, "NoSuchExport"), nullptr);
    // The library was loaded twice above, once under each spelling, so two frees succeed and the
    // third finds no load left to undo.
    EXPECT_TRUE(FreeLibrary(vyn));
    EXPECT_TRUE(FreeLibrary(vyn));
    EXPECT_FALSE(FreeLibrary(vyn)) << "freed as often as loaded";
}

TEST(LibraryLoader, VisualStylesLibraryIsWin32Itself) {
    HMODULE ux = LoadLibraryW(L"uxtheme.dll");
    ASSERT_NE(ux, nullptr);
    EXPECT_EQ(ux, BaseOf(reinterpret_cast<void*>(&LoadLibraryW)));
    FreeLibrary(ux);
}

TEST(LibraryLoader, DllMainSeesAttachOnceAndDetachAtTheLastFree) {
    HMODULE first = LoadLibraryW(L"LoaderFixture.dll");
    ASSERT_NE(first, nullptr) << "found beside the executable";
    // The other spelling must resolve to the same module. This load only adds a reference, which
    // is why the attach count below stays at 1.
    HMODULE second = LoadLibraryW(L"loaderfixture.dll");
    EXPECT_EQ(first, second);
    auto counts = reinterpret_cast<CountsProc>(reinterpret_cast<void*>(GetProcAddress(first, "FixtureCounts")));
    ASSERT_NE(counts, nullptr);
    int attach = 0, detach = 0;
    HINSTANCE instance = nullptr;
    counts(&attach, &detach, &instance);
    EXPECT_EQ(attach, 1);
    EXPECT_EQ(detach, 0);
    EXPECT_EQ(instance, first) << "DllMain gets the module handle";
    EXPECT_EQ(BaseOf(reinterpret_cast<void*>(counts)), first);

    // Keep the object mapped past the last FreeLibrary so that its counters can still be read.
    Dl_info info{};
    dladdr(reinterpret_cast<void*>(counts), &info);
    // RTLD_NOLOAD only takes a further reference on an object that is already mapped and gives
    // null otherwise, so it cannot load a second copy with fresh counters. Without this pin, the
    // call after the last FreeLibrary could jump into unmapped code.
    void* pin = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(pin, nullptr);
    FreeLibrary(second);
    counts(&attach, &detach, &instance);
    EXPECT_EQ(detach, 0);
    // The pin still keeps the object mapped here, so the detach has to come from the loader's own
    // count reaching zero and not from the unmapping.
    FreeLibrary(first);
    counts(&attach, &detach, &instance);
    EXPECT_EQ(detach, 1);
    dlclose(pin);
}

// Under the loader lock Windows may hang or crash on these; here each is refused, with ERROR_POSSIBLE_DEADLOCK, and
// named, so that a DllMain that makes them fails its tests. Outside DllMain the same calls work.
TEST(LibraryLoader, WhatDllMainMustNotCallIsRefusedUnderTheLoaderLock) {
    // The violation list outlives a single test, so it is emptied before the load for the exact
    // comparison below. The prompt log is compared by its size before and after instead.
    Win32Test::ClearLoaderLockViolations();
    const size_t boxesBefore = Win32Test::PromptLog().size();
    HMODULE library = LoadLibraryW(L"LoaderLockFixture.dll");
    ASSERT_NE(library, nullptr) << "the DllMain returned TRUE";
    auto read = reinterpret_cast<LoaderLockOutcomeProc>(
        reinterpret_cast<void*>(GetProcAddress(library, "FixtureLoaderLockOutcome")));
    ASSERT_NE(read, nullptr);
    // The HRESULT fields start as S_OK and messageBox as -1, values the checks below reject, so a
    // DllMain that never ran its calls cannot pass.
    LoaderLockOutcome outcome;
    read(&outcome);
    const HRESULT deadlock = HRESULT_FROM_WIN32(ERROR_POSSIBLE_DEADLOCK);
    EXPECT_FALSE(outcome.loadLibrary);
    EXPECT_EQ(outcome.comInit, deadlock);
    EXPECT_EQ(outcome.oleInit, deadlock);
    EXPECT_EQ(outcome.classObject, deadlock);
    EXPECT_EQ(outcome.messageBox, 0);
    EXPECT_FALSE(outcome.screenDC);
    EXPECT_FALSE(outcome.window);
    EXPECT_EQ(outcome.lastError, DWORD(ERROR_POSSIBLE_DEADLOCK));
    EXPECT_EQ(Win32Test::PromptLog().size(), boxesBefore) << "no box was shown";
    // The names stand in the order in which DllMain makes the calls. MessageBoxW is listed as
    // MessageBoxExW, the name under which the refusal is recorded. The fixture's clean-up adds
    // nothing, since it skips whatever was refused.
    const std::vector<std::string> expected = {"LoadLibraryW",  "CoInitializeEx", "OleInitialize",  "CoGetClassObject",
                                               "MessageBoxExW", "GetDC",          "CreateWindowExW"};
    EXPECT_EQ(Win32Test::LoaderLockViolations(), expected);

    // The lock is held only while a DllMain runs.
    HMODULE vyn = LoadLibraryW(L"Vyn.dll");
    EXPECT_NE(vyn, nullptr);
    FreeLibrary(vyn);
    HDC screen = GetDC(nullptr);
    EXPECT_NE(screen, nullptr);
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(Win32Test::LoaderLockViolations().size(), expected.size());
    Win32Test::ClearLoaderLockViolations();
    FreeLibrary(library);
}

TEST(LibraryLoader, MissingLibraryGivesNull) {
    EXPECT_EQ(LoadLibraryW(L"NoSuchLibrary.dll"), nullptr);
    EXPECT_EQ(LoadLibraryW(L""), nullptr);
    EXPECT_EQ(LoadLibraryW(nullptr), nullptr);
}

TEST(LibraryLoader, ModuleFileNames) {
    wchar_t path[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    ASSERT_GT(n, 0u);
    EXPECT_NE(std::wstring(path).find(L"velmora_tests"), std::wstring::npos);

    HMODULE vyn = LoadLibraryW(L"Vyn.dll");
    n = GetModuleFileNameW(vyn, path, MAX_PATH);
    EXPECT_NE(std::wstring(path, n).find(L"libvelmora.so"), std::wstring::npos);
    FreeLibrary(vyn);

    // Four places hold three characters and the terminator, yet the call returns 4, the size of
    // the buffer, and not 3. A caller detects the cut by comparing the result with the size it
    // passed.
    wchar_t small[4];
    EXPECT_EQ(GetModuleFileNameW(nullptr, small, 4), 4u) << "a short buffer is filled and reported full";
    EXPECT_EQ(small[3], L'\0');
}

} // namespace
