// Prompts answered from the script and logged; unexpected prompts get the safe default. Paths and folders.
#include <commdlg.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>

#include "user_fixture.h"

using namespace UserTest;
using Win32Test::PromptKind;

// Stands in for the user at prompts: a test queues an answer, makes the Windows call, and then
// reads from PromptLog what was asked. Queued answers are used up, so their order against the
// calls matters. A prompt that finds no fitting answer gets a default result and is marked
// unexpected, and nothing waits for input. The remaining tests cover the configurable documents
// folder and the joining of paths, which needs no window.
class Prompts : public UserFixture {};

TEST_F(Prompts, MessageBoxesAreAnsweredInOrderAndLogged) {
    HWND owner = TopLevel();
    Win32Test::QueueMessageBoxAnswer(IDYES);
    // The second argument ties the answer to a prompt whose text contains it, here "the second
    // one".
    Win32Test::QueueMessageBoxAnswer(IDNO, L"second");
    EXPECT_EQ(MessageBoxW(owner, L"first question", L"Tirova", MB_YESNO | MB_ICONWARNING), IDYES);
    EXPECT_EQ(MessageBoxW(owner, L"the second one", L"Tirova", MB_YESNO), IDNO);
    auto& log = Win32Test::PromptLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].kind, PromptKind::MessageBox);
    EXPECT_EQ(log[0].owner, owner);
    EXPECT_EQ(log[0].text, L"first question");
    EXPECT_EQ(log[0].title, L"Tirova");
    EXPECT_EQ(log[0].flags, (UINT)(MB_YESNO | MB_ICONWARNING));
    EXPECT_FALSE(log[0].unexpected);
    EXPECT_EQ(Win32Test::UnexpectedPromptCount(), 0u);
}

TEST_F(Prompts, UnexpectedMessageBoxesGetTheSafeAnswerForTheirButtons) {
    struct Case {
        UINT type;
        int answer;
    } cases[] = {{MB_OK, IDOK},
                 {MB_OKCANCEL, IDCANCEL},
                 {MB_YESNO, IDNO},
                 {MB_YESNOCANCEL, IDCANCEL},
                 {MB_RETRYCANCEL, IDCANCEL},
                 {MB_ABORTRETRYIGNORE, IDABORT}};
    // The icon bit is added so that the default has to be chosen from the button bits alone.
    for (auto& c : cases)
        EXPECT_EQ(MessageBoxW(nullptr, L"?", nullptr, c.type | MB_ICONQUESTION), c.answer) << c.type;
    // Each of the six calls above counts as unexpected, since nothing was queued.
    EXPECT_EQ(Win32Test::UnexpectedPromptCount(), std::size(cases));
    EXPECT_EQ(Win32Test::PromptLog()[0].title, L"Error"); // the caption Windows puts when none is given
    // An answer meant for another text waits for it.
    Win32Test::ClearPromptLog();
    Win32Test::QueueMessageBoxAnswer(IDYES, L"Delete");
    // The queued answer wants "Delete", so this prompt gets the default for Yes/No and leaves the
    // answer for the next call.
    EXPECT_EQ(MessageBoxW(nullptr, L"Overwrite?", L"t", MB_YESNO), IDNO);
    EXPECT_EQ(MessageBoxW(nullptr, L"Delete the row?", L"t", MB_YESNO), IDYES);
    EXPECT_TRUE(Win32Test::PromptLog()[0].unexpected);
    EXPECT_FALSE(Win32Test::PromptLog()[1].unexpected);
}

TEST_F(Prompts, SaveAsTakesTheScriptedPathAddsTheDefaultExtensionAndCancels) {
    wchar_t file[256] = L"";
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    // Pairs of description and pattern, each ended by a null. The literal's own terminator adds
    // the second null that ends the list.
    ofn.lpstrFilter = L"CSV (Comma delimited) (*.csv)\0*.csv\0";
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = 256;
    ofn.lpstrInitialDir = L".";
    ofn.lpstrTitle = L"Export to CSV file";
    ofn.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
    ofn.lpstrDefExt = L"csv";
    // The path has no extension, so lpstrDefExt supplies ".csv".
    Win32Test::QueueSaveFileAnswer(L"/tmp/out/table");
    ASSERT_TRUE(GetSaveFileNameW(&ofn));
    EXPECT_EQ(std::wstring(file), L"/tmp/out/table.csv");
    // "/tmp/out/" is 9 characters, so the name starts at 9; "table." takes 6 more, so the
    // extension starts at 15.
    EXPECT_EQ(ofn.nFileOffset, 9);
    EXPECT_EQ(ofn.nFileExtension, 15);
    auto& rec = Win32Test::PromptLog().back();
    EXPECT_EQ(rec.kind, PromptKind::SaveFile);
    EXPECT_EQ(rec.title, L"Export to CSV file");
    // The log joins the filter strings with bars, then adds the initial folder and the default
    // extension.
    EXPECT_EQ(rec.detail, L"CSV (Comma delimited) (*.csv)|*.csv|dir=.|ext=csv");
    EXPECT_EQ(rec.flags, (UINT)(OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT));

    Win32Test::QueueSaveFileAnswer(L""); // the user cancels
    file[0] = 0;
    EXPECT_FALSE(GetSaveFileNameW(&ofn));
    // Zero tells a cancel from an error, as the dialog returns FALSE for both.
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_FALSE(Win32Test::PromptLog().back().unexpected);
    // A buffer too small for the answer fails with the dialog's error; no answer at all cancels.
    ofn.nMaxFile = 5;
    // The path needs 19 characters with its terminator, more than the 5 now allowed.
    Win32Test::QueueSaveFileAnswer(L"/tmp/long-name.csv");
    EXPECT_FALSE(GetSaveFileNameW(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), (DWORD)FNERR_BUFFERTOOSMALL);
    // The failed call used up its answer, so this one finds none queued.
    EXPECT_FALSE(GetSaveFileNameW(&ofn));
    EXPECT_TRUE(Win32Test::PromptLog().back().unexpected);
}

TEST_F(Prompts, PopupMenusOfferTheirItemsAndNeverAGreyedOne) {
    HWND owner = TopLevel();
    HMENU m = CreatePopupMenu();
    AppendMenuW(m, MF_STRING, 101, L"&Show legend");
    AppendMenuW(m, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(m, MF_STRING | MF_GRAYED, 102, L"Copy");
    AppendMenuW(m, MF_STRING | MF_CHECKED, 103, L"Runs");
    auto items = Win32Test::MenuItems(m);
    // The separator counts as an item too.
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[1].flags & MF_SEPARATOR, (UINT)MF_SEPARATOR);
    EXPECT_EQ(items[3].flags & MF_CHECKED, (UINT)MF_CHECKED);

    Win32Test::QueueMenuChoice(103);
    // With TPM_RETURNCMD the result is the chosen id, and 0 means nothing was chosen.
    EXPECT_EQ(TrackPopupMenuEx(m, TPM_RETURNCMD | TPM_NONOTIFY, 40, 50, owner, nullptr), 103);
    EXPECT_EQ(Win32Test::PromptLog().back().pt.x, 40);
    EXPECT_EQ(Win32Test::PromptLog().back().items.size(), 4u);
    Win32Test::QueueMenuChoice(102);
    // Item 102 is greyed, so the scripted choice is refused and the menu counts as dismissed.
    EXPECT_EQ(TrackPopupMenuEx(m, TPM_RETURNCMD, 0, 0, owner, nullptr), 0);
    EXPECT_TRUE(Win32Test::PromptLog().back().unexpected);
    // Without TPM_RETURNCMD the choice arrives as WM_COMMAND.
    Win32Test::QueueMenuChooser([](HMENU menu) { return GetMenuItemID(menu, 0); });
    Log().clear();
    EXPECT_TRUE(TrackPopupMenu(m, 0, 0, 0, 0, owner, nullptr));
    // Gives the command time to arrive before the log is searched for it.
    Win32Test::PumpUntilIdle();
    bool got = false;
    for (auto& msg : Log())
        got = got || (msg.msg == WM_COMMAND && LOWORD(msg.wParam) == 101);
    EXPECT_TRUE(got);
    // Unscripted: dismissed.
    EXPECT_EQ(TrackPopupMenuEx(m, TPM_RETURNCMD, 0, 0, owner, nullptr), 0);
    // CheckMenuItem returns the previous state, so MF_CHECKED comes back even as the mark is
    // removed.
    EXPECT_EQ(CheckMenuItem(m, 103, MF_UNCHECKED), (DWORD)MF_CHECKED);
    EXPECT_TRUE(DestroyMenu(m));
    EXPECT_FALSE(IsMenu(m));
}

TEST_F(Prompts, ShellExecuteIsRecordedNeverRun) {
    Win32Test::QueueShellExecuteResult(42);
    HINSTANCE r = ShellExecuteW(nullptr, L"open", L"https://example.invalid/help", nullptr, nullptr, SW_SHOWNORMAL);
    // The result is not a real module handle: values above 32 mean success, the rest are error
    // codes.
    EXPECT_EQ((INT_PTR)r, 42);
    auto& rec = Win32Test::PromptLog().back();
    EXPECT_EQ(rec.kind, PromptKind::ShellExecute);
    EXPECT_EQ(rec.text, L"https://example.invalid/help");
    EXPECT_EQ(rec.title, L"open");
    // No result is queued, so the call reports failure.
    EXPECT_LE((INT_PTR)ShellExecuteW(nullptr, nullptr, L"x.txt", nullptr, nullptr, SW_SHOW), 32);
    EXPECT_TRUE(Win32Test::PromptLog().back().unexpected);
}

TEST_F(Prompts, DocumentsFolderIsConfigurableAndCanFail) {
    wchar_t path[MAX_PATH];
    Win32Test::SetDocumentsFolder(L"/tmp/docs");
    EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, path), S_OK);
    EXPECT_EQ(std::wstring(path), L"/tmp/docs");
    // Joins in place, so the buffer has to have room for MAX_PATH characters. The separator
    // follows the slash style already in the path.
    EXPECT_TRUE(PathAppendW(path, L"table.txt"));
    EXPECT_EQ(std::wstring(path), L"/tmp/docs/table.txt");
    Win32Test::SetDocumentsFolder(L"");
    EXPECT_TRUE(FAILED(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, path)));
    EXPECT_TRUE(FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path)));
}

TEST(Paths, CombineAndAppendJoinCanonicallyAndRefuseTooLongResults) {
    struct Case {
        const wchar_t *dir, *file, *out;
    } cases[] = {
        {L"C:\\data", L"a.txt", L"C:\\data\\a.txt"}, {L"C:\\data\\", L"a.txt", L"C:\\data\\a.txt"},
        {L"C:\\data", L"..\\b.txt", L"C:\\b.txt"},   {L"C:\\data", L"\\root.txt", L"C:\\root.txt"},
        {L"C:\\data", L"D:\\x", L"D:\\x"},           {L"/home/u", L"./f.csv", L"/home/u/f.csv"},
        {L"/home/u/", L"../v/f", L"/home/v/f"},      {L"C:\\data", L"", L"C:\\data"},
    };
    // Dot segments are resolved after joining, so "C:\data" with "..\b.txt" gives "C:\b.txt". A
    // leading backslash keeps only the drive, and a full path replaces the folder altogether.
    for (auto& c : cases) {
        wchar_t out[MAX_PATH];
        ASSERT_TRUE(PathCombineW(out, c.dir, c.file)) << c.file;
        EXPECT_EQ(std::wstring(out), c.out) << c.dir << L" + " << c.file;
    }
    wchar_t out[MAX_PATH];
    // 300 characters are more than MAX_PATH, which is 260, can hold.
    std::wstring longName(300, L'x');
    EXPECT_EQ(PathCombineW(out, L"C:\\", longName.c_str()), nullptr);
    // The buffer is emptied on failure, so no half-built path is left in it.
    EXPECT_EQ(out[0], 0);
    wchar_t p[MAX_PATH] = L"C:\\dir";
    // Here a leading backslash does not go back to the root, as it does in PathCombineW: "\sub" is
    // appended to "C:\dir".
    EXPECT_TRUE(PathAppendW(p, L"\\sub"));
    EXPECT_EQ(std::wstring(p), L"C:\\dir\\sub");
}
