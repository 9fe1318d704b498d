// The document itself: what it registers with the host, the keyboard hook and its hotkeys, its small interfaces,
// its table models and managers, the central refresh of its views and its event table.
#include "core_fixture.h"

#include "core/keyboard_hook.h"
#include "host/msg_id.h"
#include "platform/velmora/host_test_objects.h"

using namespace Tirova;

namespace {

// One record of 1000 samples at an interval of 0.001 on two channels, where sample i has the value
// i, so sample 100 reads 100.0 on both channels.
VelmoraTest::RecordingDesc Recording() {
    return CoreTest::MakeRecording(2, {{0.001, 1000}}, [](int, int, size_t i) { return float(i); });
}

using CoreTest::CommandState;

// Each test starts with one open document and no views. A test that needs views calls AttachViews
// itself, which lets others check what the document does without them.
class Documents : public CoreTest::DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        Open(Recording());
    }
    // A key going down, as the keyboard hook sees it.
    void PressHotkey(WPARAM key, bool shift = false, bool ctrl = false, bool alt = false, LPARAM flags = 1) {
        // The modifiers go into the simulated keyboard before the call because the hook
        // procedure's arguments carry only the key and its flags. They are put back up afterwards
        // so that one press can't leak a held modifier into the next.
        Win32Test::SetKeyState(VK_SHIFT, shift);
        Win32Test::SetKeyState(VK_CONTROL, ctrl);
        Win32Test::SetKeyState(VK_MENU, alt);
        TableViewHotkeyProc(0, key, flags);
        Win32Test::SetKeyState(VK_SHIFT, false);
        Win32Test::SetKeyState(VK_CONTROL, false);
        Win32Test::SetKeyState(VK_MENU, false);
    }
    void SetHotkey(const wchar_t* name, DWORD code) {
        Qor::String category(L"Tirova"), text(name);
        doc->shortcutManager->SetCode(0, code, 0, category.GetIQorString(), text.GetIQorString(), text.GetIQorString());
    }
};

} // namespace

TEST_F(Documents, ItRegistersWithTheHostUntilItIsClosed) {
    EXPECT_EQ(rec->SinkCount(), 1);
    EXPECT_EQ(rec->MessageHookCount(), 1);
    EXPECT_NE(KeyboardHookHandle(), nullptr);
    IUnknown* p = nullptr;
    ASSERT_EQ(doc->QueryInterface(__uuidof(ITirovaDoc), (void**)&p), S_OK);
    p->Release();
    // The links are released while the document object still exists, so the recording's counts can
    // be compared before and after. The settings pointer is null from here on.
    doc->ReleaseHostLinks();
    EXPECT_EQ(rec->SinkCount(), 0);
    EXPECT_EQ(rec->MessageHookCount(), 0);
    EXPECT_EQ(doc->settings, nullptr);
}

TEST_F(Documents, SetUpDefinesTheTwoHotkeysOnlyWhenTheHostDoesNotKnowThem) {
    // The high word of a code is the virtual key: 0x71 is VK_F2 and 0x72 is VK_F3.
    EXPECT_EQ(rec->HotkeyCode(L"Tirova", L"Mark Dose"), 0x710001u);
    EXPECT_EQ(rec->HotkeyCode(L"Tirova", L"Add Response"), 0x720001u);
    EXPECT_EQ(doc->GetMarkDoseHotkey(), 0x710001u);
    SetHotkey(L"Mark Dose", 0x730008);
    // Setting up a second document on the same recording meets names the host already knows. The
    // changed Mark Dose code must survive that, and Add Response must keep its first value.
    OpenAnother();
    EXPECT_EQ(rec->HotkeyCode(L"Tirova", L"Mark Dose"), 0x730008u) << "a code the user chose stays";
    DWORD code = 0;
    EXPECT_EQ(doc->GetAddResponseHotkey(&code), S_OK);
    EXPECT_EQ(code, 0x720001u);
}

TEST_F(Documents, TheHotkeysMatchTheirKeyAndASingleModifierAndNeverARepeat) {
    AttachViews(true, false, false);
    SetHotkey(L"Mark Dose", 0x710004);    // F2 with the Shift bit
    SetHotkey(L"Add Response", 0x720008); // F3 with the Ctrl bit
    SetHotkeyTarget(static_cast<ITirovaDoc*>(doc));
    // A modifier counts against the hotkey only when it is the one modifier held. With Mark Dose
    // on F2 and the Shift bit, plain F2, Shift+F2, Ctrl+Alt+F2 and all three together mark a dose,
    // but Ctrl+F2 or Alt+F2 does not. The flags are those of a Windows keyboard hook: bit 30 set
    // means the key was already down, bit 31 that it is going up, and both are ignored.
    struct Case {
        WPARAM key;
        bool shift, ctrl, alt;
        LPARAM flags;
        int markDose, addResponse;
    } cases[] = {
        {VK_F2, false, false, false, 1, 1, 0},
        {VK_F2, true, false, false, 1, 1, 0},
        {VK_F2, false, true, true, 1, 1, 0},
        {VK_F2, true, true, true, 1, 1, 0},
        {VK_F2, false, true, false, 1, 0, 0},
        {VK_F2, false, false, true, 1, 0, 0},
        {VK_F3, false, true, false, 1, 0, 1},
        {VK_F3, true, false, false, 1, 0, 0},
        {VK_F2, false, false, false, 1 | (1 << 30), 0, 0},
        {VK_F2, false, false, false, LPARAM(0x80000001u), 0, 0},
        {VK_F4, false, false, false, 1, 0, 0},
    };
    for (const Case& c : cases) {
        // Both counters restart for each case, so an expected 0 or 1 belongs to that key press
        // alone.
        table->markDoseClicks = table->addResponseClicks = 0;
        PressHotkey(c.key, c.shift, c.ctrl, c.alt, c.flags);
        EXPECT_EQ(table->markDoseClicks, c.markDose) << c.key << " " << c.shift << c.ctrl << c.alt << " " << c.flags;
        EXPECT_EQ(table->addResponseClicks, c.addResponse) << c.key << " " << c.shift << c.ctrl << c.alt;
    }
    table->markDoseClicks = 0;
    TableViewHotkeyProc(-1, VK_F2, 1);
    EXPECT_EQ(table->markDoseClicks, 0) << "a negative code is only passed on";
    ClearHotkeyTarget(static_cast<ITirovaDoc*>(doc));
    PressHotkey(VK_F2);
    EXPECT_EQ(table->markDoseClicks, 0) << "no target, no hotkey";
}

TEST_F(Documents, ClosingOneDocumentLeavesTheOthersHotkeysWorking) {
    Document* second = OpenAnother();
    HHOOK hook = KeyboardHookHandle();
    ASSERT_NE(hook, nullptr);
    // The second document's Table View, and the second document as the hotkey target.
    auto* view = new CoreTest::TestTableView(second);
    // The view goes straight into the second document's Table View slot, and the fixture's own
    // document has no view here, so a click counted below can only have come through the second
    // document.
    second->views[0] = {true, view};
    SetHotkeyTarget(static_cast<ITirovaDoc*>(second));
    CloseDocument(doc);
    // Comparing the handle, not just testing for null, shows that the hook was neither removed nor
    // installed again when the first document closed.
    EXPECT_EQ(KeyboardHookHandle(), hook) << "the hook stays while a document is open";
    // A real key press on a window of the thread runs the thread's hook.
    HWND focus = CoreTest::NewTestWindow();
    ShowWindow(focus, SW_SHOW);
    SetFocus(focus);
    // Unlike PressHotkey, this doesn't call the procedure directly, so it also proves that the
    // hook is installed. F3 without modifiers matches the default Add Response code 0x720001.
    Win32Test::PressKey(VK_F3);
    EXPECT_EQ(view->addResponseClicks, 1);
    // The slot is emptied before the view is deleted, so that closing the document below can't
    // reach a dead view.
    second->views[0] = ViewSlot();
    delete view;
    for (Document*& d : others)
        CloseDocument(d);
    others.clear();
    EXPECT_EQ(KeyboardHookHandle(), nullptr) << "the last document takes the hook with it";
    DestroyWindow(focus);
}

TEST_F(Documents, TheHotkeyTargetChangesOnlyForItsOwnDocument) {
    Document* second = OpenAnother();
    SetHotkeyTarget(static_cast<ITirovaDoc*>(doc));
    EXPECT_EQ(HotkeyTarget(), static_cast<ITirovaDoc*>(doc));
    // Clearing takes effect only when the caller is the current target, so a document that goes
    // away can't take the hotkeys from another. Setting, by contrast, replaces whatever target
    // there was.
    ClearHotkeyTarget(static_cast<ITirovaDoc*>(second));
    EXPECT_EQ(HotkeyTarget(), static_cast<ITirovaDoc*>(doc));
    SetHotkeyTarget(static_cast<ITirovaDoc*>(second));
    EXPECT_EQ(HotkeyTarget(), static_cast<ITirovaDoc*>(second));
    SetHotkeyTarget(nullptr);
    EXPECT_EQ(HotkeyTarget(), nullptr);
}

TEST_F(Documents, TheOnlineDataSinkFollowsTheHostsSampling) {
    AttachViews(true, false, false);
    // Starting from 7, which is neither truth value, shows that the getter really writes its
    // result.
    VARIANT_BOOL state = 7;
    doc->GetSamplingState(&state);
    EXPECT_EQ(state, 0);
    rec->BlockMarking(true);
    rec->StartSampling();
    EXPECT_TRUE(doc->sampling);
    EXPECT_TRUE(doc->settings->markingBlocked);
    doc->GetSamplingState(&state);
    // VARIANT_TRUE is -1 in 16 bits, which reads as 0xFFFF once cast to WORD.
    EXPECT_EQ(WORD(state), 0xFFFF);
    EXPECT_NE(std::find(CoreTest::ViewLog().begin(), CoreTest::ViewLog().end(), "table:UpdateControls"),
              CoreTest::ViewLog().end());
    rec->StopSampling();
    EXPECT_FALSE(doc->sampling);
    IOnlineDataSink* sink = doc;
    DWORD count = 9, percent = 0;
    EXPECT_EQ(sink->GetSinkData(0, nullptr), E_NOTIMPL);
    EXPECT_EQ(sink->SetSinkData(0, nullptr), E_NOTIMPL);
    EXPECT_EQ(sink->GetPendingCount(&count), S_OK);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(sink->GetProgress(0, 0, 0, &percent), S_OK);
    EXPECT_EQ(percent, 100u);
}

TEST_F(Documents, WithoutATableViewMarkDoseAndAddResponseDoNothing) {
    EXPECT_EQ(doc->MarkDose(), S_OK);
    EXPECT_EQ(doc->AddResponse(), S_OK);
    EXPECT_TRUE(VelmoraTest::RoutedMessages().empty());
}

TEST_F(Documents, EveryAttachedViewIsRefreshedTwice) {
    doc->RefreshAllViews();
    EXPECT_TRUE(CoreTest::ViewLog().empty());
    AttachViews();
    // The document must clear this flag between the two passes, since the view only reads it: the
    // first pass logs "Refresh reset", the second a plain "Refresh". The second pass also swaps
    // the order of the results and analysis views.
    analysis->plot.rangeReset = true;
    doc->RefreshAllViews();
    EXPECT_EQ(CoreTest::ViewLog(),
              (std::vector<std::string>{"table:Refresh", "results:Refresh", "analysis:Refresh reset", "table:Refresh",
                                        "analysis:Refresh", "results:Refresh"}));
}

TEST_F(Documents, TheResultsPlotRestartsOnATwentyFiveMillisecondTimer) {
    AttachViews(false, true, false);
    doc->SetResultsPlotClickPoint(1.5, 2.5);
    EXPECT_EQ(results->plot.passCounter, 3);
    EXPECT_EQ(results->plot.passCopy, 3);
    EXPECT_EQ(results->plot.clickX, 1.5);
    EXPECT_EQ(results->plot.clickY, 2.5);
    // Only the plot is refreshed. The results view's own SetPlotClickPoint would have logged a
    // line, so the document writes the point into the plot directly.
    EXPECT_EQ(CoreTest::ViewLog(), std::vector<std::string>{"plot:Refresh"});
    // 24 ms must bring nothing and one more must bring the first tick, which pins the interval at
    // exactly 25 ms.
    Win32Test::AdvanceTime(24);
    EXPECT_TRUE(CoreTest::TimerLog()[results->plot.PlotWindow()].empty());
    Win32Test::AdvanceTime(1);
    EXPECT_EQ(CoreTest::TimerLog()[results->plot.PlotWindow()], std::vector<UINT_PTR>{1});
    // A window timer keeps firing until it is killed, so the test stops it itself.
    KillTimer(results->plot.PlotWindow(), 1);
}

TEST_F(Documents, TheTableModelsAndBothManagersAreMadeAnewOnEveryRebuild) {
    ASSERT_EQ(CoreTest::Managers().size(), 2u);
    EXPECT_EQ(doc->tableManager, CoreTest::Managers()[0]);
    EXPECT_EQ(doc->resultsManager, CoreTest::Managers()[1]);
    TableViewMatrix* before = doc->matrix;
    // The extra reference keeps the old matrix alive through the rebuild. Otherwise the new one
    // could be allocated at the same address and the comparison below would mean nothing.
    before->AddRef();
    doc->CreateTableData();
    ASSERT_EQ(CoreTest::Managers().size(), 4u);
    // The count can still be read because LayoutManager's Release only counts down and never
    // deletes.
    EXPECT_EQ(CoreTest::Managers()[0]->refs, 0) << "the old managers are released";
    EXPECT_EQ(CoreTest::Managers()[1]->refs, 0);
    EXPECT_EQ(CoreTest::Managers()[2]->refs, 1);
    EXPECT_NE(doc->matrix, before);
    // The cell analysis holds a pointer to the table data, so a rebuild has to point it at the new
    // table.
    EXPECT_EQ(doc->cellAnalysis->tableData, doc->tableData);
    before->Release();
    Tirova::SetTableViewManagerFactory(nullptr);
    doc->CreateTableData();
    EXPECT_EQ(doc->tableManager, nullptr) << "without the framework's maker the document has no managers";
    EXPECT_EQ(CoreTest::Managers()[2]->refs, 0);
}

TEST_F(Documents, SetUpKeepsALoadedTableUnlessTheRecordingIsEmpty) {
    doc->SetCellText(1, 2, L"Agonist");
    const std::vector<BYTE> saved = Save();
    ASSERT_EQ(Load(saved), S_OK);
    doc->SetUpDocument(0);
    EXPECT_EQ(Text(1, 2), L"Agonist");

    VelmoraTest::RecordingDesc empty = Recording();
    empty.records.clear();
    VelmoraTest::Recording* other = VelmoraTest::OpenRecording(empty);
    auto* d = new Document(other->HostObject(), nullptr, 0);
    d->AddRef();
    ASSERT_EQ(Load(saved, d), S_OK);
    // The flag works once: the next SetUpDocument keeps the loaded table and clears it. The call
    // after that finds an empty recording and no flag, and puts the default labels back.
    d->settings->saveCheck = true;
    d->SetUpDocument(0);
    EXPECT_EQ(d->tableData->GetCell(1, 2)->text.wstr(), L"Agonist") << "a save check in progress keeps it";
    EXPECT_FALSE(d->settings->saveCheck);
    d->SetUpDocument(0);
    EXPECT_EQ(d->tableData->GetCell(1, 2)->text.wstr(), L"<Run 1 Label>");
    d->ReleaseHostLinks();
    d->Release();
    VelmoraTest::CloseRecording(other);
}

TEST_F(Documents, TheEventTableCarriesTheHostsNotificationsAndTheModulesMessages) {
    AttachViews();
    doc->settings->record.currentRow = 4;
    doc->settings->record.currentColumn = 2;
    rec->OpenComplete();
    EXPECT_TRUE(doc->openComplete);
    EXPECT_EQ(table->row, 4) << "the current cell kept in the settings comes back";
    EXPECT_TRUE(doc->cellAnalysis->active);

    CoreTest::ViewLog().clear();
    // A value that recalculation must overwrite: with no responses in the table the maximum
    // returns to 1.0.
    doc->resultsData->xMaximum = 5;
    DWORD block = 0;
    IMessage* recalculate = MakeHostMessage(MsgIdClass<&TirovaDocumentGUID, 7>::GetId(), 0, &block);
    rec->RootHandler()->Handle(recalculate);
    recalculate->Release();
    EXPECT_EQ(doc->resultsData->xMaximum, 1.0) << "message 7 recalculates the table";
    IMessage* mark = MakeHostMessage(MsgIdClass<&TirovaDocumentGUID, 1>::GetId(), 0, &block);
    rec->RootHandler()->Handle(mark);
    mark->Release();
    EXPECT_NE(std::find(CoreTest::ViewLog().begin(), CoreTest::ViewLog().end(), "table:MarkDose"),
              CoreTest::ViewLog().end());

    CommandState state;
    // The state object starts at 0x1234, so VARIANT_TRUE here means the document reported it.
    EXPECT_EQ(doc->QueryState(MsgIdClass<&TirovaDocumentGUID, 1>::GetId(), &state), S_OK);
    EXPECT_EQ(state.enabled, VARIANT_TRUE);
    EXPECT_EQ(doc->Execute(MsgIdClass<&TirovaDocumentGUID, 9>::GetId()), S_FALSE) << "a command nobody takes";

    rec->BlockMarking(true);
    EXPECT_TRUE(doc->settings->markingBlocked);
    rec->BlockMarking(false);
    EXPECT_FALSE(doc->settings->markingBlocked);

    CoreTest::ViewLog().clear();
    // The two notices differ only in the lowest bit. 0x10000001 is ignored, while 0x10000000
    // refreshes three views twice, giving six log lines.
    doc->matrix->Notify(0, 0x10000001, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_TRUE(CoreTest::ViewLog().empty());
    doc->matrix->Notify(0, 0x10000000, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(CoreTest::ViewLog().size(), 6u) << "the host's change notice refreshes every view";
}

TEST_F(Documents, ClearingAfterAHostEditRemovesEveryMarkAndResponse) {
    AttachViews();
    doc->SetCellText(4, 1, L"0.5");
    doc->SetCellText(5, 1, L"1");
    Select({100, 0}, {200, 0});
    doc->AddResponse(4, 2, 0, L"0.5");
    // The marks are set directly in the cells, one beside a response and one in a row without any,
    // so clearing must not depend on the two going together.
    Cell(4, 2).marked = 1;
    Cell(5, 3).marked = 1;
    doc->ClearResponsesAfterHostEdit();
    EXPECT_FALSE(doc->HasAnyDoseMark());
    EXPECT_FALSE(doc->HasAnyResponse());
    // The first manager is the document's table manager. It answers SelectRows with E_FAIL, and
    // the clearing still has to complete.
    const auto& rows = CoreTest::Managers()[0]->selectRows;
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].flags + rows[0].first + rows[0].end, 0) << "the grid's selection is cleared";
    // The click point is moved as well, to the largest signed 32-bit value and not to 0.
    EXPECT_EQ(results->plot.clickX, 2147483647.0);
}
