// The document's commands: what each menu command sends, the handlers of the module's messages, the command
// states, the dialog runners around the dialogs (given by the test), and the operations the views call.
#include "core_fixture.h"

#include <owl/window.h>

#include "core/document_dialogs.h"
#include "host/msg_id.h"
#include "platform/velmora/host_test_objects.h"

using namespace Tirova;

namespace {

using CoreTest::CommandState;

template <WORD N> DWORD Command() { return MsgIdClass<&TirovaDocumentGUID, N>::GetId(); }

// What the test's dialogs do: the answer, a change to their copy of the record, the lists they fill.
struct FakeDialog {
    int answer = IDOK;
    bool change = false;
    bool fillLists = false;
    int calls = 0;
    int searchChannelSeen = 99;
    HWND parentWindow = nullptr;
    bool parentGiven = false;
};
FakeDialog g_settings, g_autoAnalyze, g_convert;

int RunFake(FakeDialog& fake, owl::TWindow* parent, Document& doc, DocSettings& live) {
    ++fake.calls;
    fake.parentGiven = parent != nullptr;
    fake.parentWindow = parent ? parent->GetHandle() : nullptr;
    fake.searchChannelSeen = live.convertSearchChannel;
    if (fake.answer != IDOK)
        return fake.answer;
    DocSettings copy = live;
    if (fake.change) {
        copy.significantFigures = live.significantFigures + 1;
        copy.autoAnalyzeStop = live.autoAnalyzeStop + 1.0;
    }
    if (fake.fillLists) {
        const DoseCommentRef found{L"note", {100, 0}, 0}, converted{L"QZ: <1> <A>", {100, 0}, 0};
        doc.StoreConversionLists(&found, 1, &converted, 1);
    }
    live = copy;
    return IDOK;
}

class Commands : public CoreTest::DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        g_settings = g_autoAnalyze = g_convert = FakeDialog();
        DocumentDialogs dialogs;
        dialogs.settings = [](owl::TWindow* p, Document& d, DocSettings& l) { return RunFake(g_settings, p, d, l); };
        dialogs.autoAnalyze = [](owl::TWindow* p, Document& d, DocSettings& l) {
            return RunFake(g_autoAnalyze, p, d, l);
        };
        dialogs.convertComments = [](owl::TWindow* p, Document& d, DocSettings& l) {
            return RunFake(g_convert, p, d, l);
        };
        SetDocumentDialogs(dialogs);
        auto desc = CoreTest::MakeRecording(2, {{0.001, 2000}}, [](int, int, size_t i) { return float(i % 11); });
        desc.comments = {{0, 100, 0, L"note"}};
        Open(desc);
    }
    void TearDown() override {
        SetDocumentDialogs(DocumentDialogs());
        DocumentTest::TearDown();
    }
    std::vector<std::wstring> ProgressTitles() {
        std::vector<std::wstring> titles;
        for (const auto& p : VelmoraTest::ProgressWindows())
            titles.push_back(p.title);
        return titles;
    }
    bool Routed(DWORD id) {
        for (const auto& m : VelmoraTest::RoutedMessages())
            if (m.id == id)
                return true;
        return false;
    }
};

} // namespace

TEST_F(Commands, EachMenuCommandSendsWhatItStandsFor) {
    // Export to XML is command 7 and message 6; Export to Text command 8 and message 5.
    Win32Test::QueueSaveFileAnswer(L"");
    EXPECT_EQ(doc->Execute(Command<7>()), S_OK);
    Win32Test::QueueSaveFileAnswer(L"");
    EXPECT_EQ(doc->Execute(Command<8>()), S_OK);
    const auto& log = Win32Test::PromptLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].title, L"Export Tirova Table as XML");
    EXPECT_EQ(log[1].title, L"Export Tirova Table as Text");
    EXPECT_TRUE(Routed(Command<6>()) && Routed(Command<5>()));

    doc->Execute(Command<1>());
    EXPECT_EQ(g_settings.calls, 1);
    doc->Execute(Command<5>());
    EXPECT_EQ(g_autoAnalyze.calls, 1);
    doc->Execute(Command<6>());
    EXPECT_EQ(g_convert.calls, 1);

    struct View {
        DWORD command;
        DWORD viewType;
    } views[] = {{Command<2>(), MsgIdClass<&TirovaTableViewGUID, 1>::GetId()},
                 {Command<3>(), MsgIdClass<&TirovaAnalysisViewGUID, 1>::GetId()},
                 {Command<4>(), MsgIdClass<&TirovaResultsViewGUID, 1>::GetId()}};
    for (const View& v : views) {
        doc->Execute(v.command);
        const auto made = VelmoraTest::CreatedMessages();
        ASSERT_FALSE(made.empty());
        EXPECT_EQ(made.back().id, DWORD(VYN_MSG_OPEN_VIEW));
        ASSERT_EQ(made.back().data.size(), 4u) << "the view type";
        DWORD type = 0;
        memcpy(&type, made.back().data.data(), 4);
        EXPECT_EQ(type, v.viewType);
    }
    EXPECT_EQ(doc->Execute(Command<0>()), S_FALSE) << "the extension entry is the host's";
}

TEST_F(Commands, MarkDoseAndAddResponseActOnceTheOtherMessagesGoOn) {
    AttachViews();
    Document* other = OpenAnother();
    CoreTest::TestTableView otherTable(other);
    other->views[0] = {true, &otherTable};
    CoreTest::ViewLog().clear();
    DWORD block = 0;
    auto send = [&](DWORD id) {
        IMessage* message = MakeHostMessage(id, 0, &block);
        rec->RootHandler()->Handle(message);
        message->Release();
    };
    const auto& viewLog = CoreTest::ViewLog();
    send(Command<1>());
    EXPECT_EQ(std::count(viewLog.begin(), viewLog.end(), "table:MarkDose"), 1) << "one document takes it";
    send(Command<2>());
    EXPECT_EQ(std::count(viewLog.begin(), viewLog.end(), "table:AddResponse"), 1);
    send(Command<0>());
    EXPECT_EQ(g_settings.calls, 2) << "the settings message goes on to the next document";
    other->views[0] = ViewSlot();
}

TEST_F(Commands, CommandStates) {
    CommandState state;
    doc->QueryState(Command<3>(), &state);
    EXPECT_EQ(state.enabled, VARIANT_TRUE) << "the Analysis View without a Table View";
    for (DWORD id : {Command<5>(), Command<6>()}) {
        CommandState tools;
        doc->QueryState(id, &tools);
        EXPECT_EQ(tools.enabled, VARIANT_TRUE);
    }
    rec->StartSampling();
    CommandState sampling;
    doc->QueryState(Command<5>(), &sampling);
    EXPECT_EQ(sampling.enabled, VARIANT_FALSE) << "comments cannot be edited while the host samples";
    rec->StopSampling();
}

TEST_F(Commands, TheSettingsRunnerActsOnlyOnAChange) {
    AttachViews();
    analysis->plot.rangeReset = true;
    doc->resultsData->xMaximum = 5;
    const size_t notices = rec->StreamChanges().size();
    doc->OpenSettingsDialog();
    EXPECT_EQ(doc->resultsData->xMaximum, 5.0) << "OK without a change recalculates nothing";
    EXPECT_EQ(rec->StreamChanges().size(), notices);
    EXPECT_TRUE(g_settings.parentGiven);
    EXPECT_EQ(g_settings.parentWindow, doc->frameWindow) << "the dialogs belong to the frame window";

    g_settings.change = true;
    doc->OpenSettingsDialog();
    EXPECT_EQ(doc->settings->record.significantFigures, 5);
    EXPECT_EQ(doc->resultsData->xMaximum, 1.0) << "recalculated";
    EXPECT_GT(rec->StreamChanges().size(), notices);
    EXPECT_TRUE(doc->settings->dirty);
    EXPECT_FALSE(Routed(0x800C004F));
    EXPECT_FALSE(analysis->plot.rangeReset);

    // With optionA the host is told by its message instead of the dirty flag.
    doc->settings->dirty = false;
    doc->settings->optionA = true;
    doc->OpenSettingsDialog();
    EXPECT_TRUE(Routed(0x800C004F));
    EXPECT_FALSE(doc->settings->dirty);

    g_settings.answer = IDCANCEL;
    doc->OpenSettingsDialog();
    EXPECT_EQ(doc->settings->record.significantFigures, 6) << "Cancel keeps the record";
}

TEST_F(Commands, AutoAnalyzeRunsAfterOkEvenWithoutAChange) {
    g_autoAnalyze.answer = IDCANCEL;
    doc->RunAutoAnalyzeDialog();
    EXPECT_TRUE(ProgressTitles().empty());
    g_autoAnalyze.answer = IDOK;
    const size_t notices = rec->StreamChanges().size();
    doc->RunAutoAnalyzeDialog();
    EXPECT_EQ(ProgressTitles(), (std::vector<std::wstring>{L"Auto-Analyzing Selection"}));
    EXPECT_EQ(rec->StreamChanges().size(), notices);
    g_autoAnalyze.change = true;
    doc->RunAutoAnalyzeDialog();
    EXPECT_GT(rec->StreamChanges().size(), notices) << "a changed record is the document's change";
}

TEST_F(Commands, ConvertCommentsRunsOnlyWithBothLists) {
    doc->settings->record.convertSearchChannel = -2;
    doc->commentsToConvert.push_back(DoseCommentRef{L"old", {1, 0}, 0});
    doc->RunConvertCommentsDialog();
    EXPECT_EQ(g_convert.searchChannelSeen, -1) << "the dialog never sees -2";
    EXPECT_TRUE(doc->commentsToConvert.empty()) << "the lists start empty";
    EXPECT_TRUE(ProgressTitles().empty()) << "nothing chosen: no conversion";

    g_convert.fillLists = true;
    doc->RunConvertCommentsDialog();
    EXPECT_EQ(ProgressTitles(), (std::vector<std::wstring>{L"Converting Comments"}));
    ASSERT_EQ(rec->Comments().size(), 1u);
    EXPECT_EQ(rec->Comments()[0].text, L"QZ: <1> <A>");
}

TEST_F(Commands, WithoutItsDialogACommandDoesNothing) {
    SetDocumentDialogs(DocumentDialogs());
    doc->OpenSettingsDialog();
    doc->RunAutoAnalyzeDialog();
    doc->RunConvertCommentsDialog();
    EXPECT_TRUE(ProgressTitles().empty());
    EXPECT_EQ(g_settings.calls + g_autoAnalyze.calls + g_convert.calls, 0);
}

TEST_F(Commands, ViewsAttachToTheSlotOfTheirKind) {
    CoreTest::TestTableView first(doc), second(doc);
    CoreTest::TestResultsView results;
    CoreTest::TestAnalysisView analysis;
    EXPECT_EQ(Document::ViewSlotOf(&first), 0);
    EXPECT_EQ(Document::ViewSlotOf(&results), 1);
    EXPECT_EQ(Document::ViewSlotOf(&analysis), 2);
    CoreTest::TestViewBase plain("plain");
    EXPECT_EQ(Document::ViewSlotOf(&plain), -1);
    doc->AttachView(&plain);
    EXPECT_EQ(doc->TableView(), nullptr);

    CoreTest::ViewLog().clear();
    doc->AttachView(&first);
    EXPECT_EQ(doc->TableView(), &first);
    EXPECT_EQ(CoreTest::ViewLog(), (std::vector<std::string>{"table:Refresh"}));
    doc->AttachView(&second);
    doc->DetachView(&first);
    EXPECT_EQ(doc->TableView(), &second) << "a view leaves only its own slot";
    doc->DetachView(&second);
    EXPECT_EQ(doc->TableView(), nullptr);

    // While a hotkey is unassigned every Table View that attaches says so.
    Qor::String category(L"Tirova"), name(L"Add Response");
    doc->shortcutManager->SetCode(0, 0, 0, category.GetIQorString(), name.GetIQorString(), name.GetIQorString());
    for (int i = 0; i < 2; ++i) {
        Win32Test::QueueMessageBoxAnswer(IDOK, L"shortcuts must all be assigned");
        doc->AttachView(&first);
        doc->DetachView(&first);
    }
    EXPECT_EQ(Win32Test::UnexpectedPromptCount(), 0u);
    EXPECT_EQ(Win32Test::PromptLog().size(), 2u);
}

TEST_F(Commands, TheViewsSmallOperations) {
    AttachViews();
    const size_t notices = rec->StreamChanges().size();
    doc->SetShowLegend(true);
    EXPECT_FALSE(doc->settings->dirty) << "unchanged";
    doc->SetShowLegend(false);
    EXPECT_TRUE(doc->settings->dirty);
    EXPECT_FALSE(doc->settings->record.showLegend);
    EXPECT_GT(rec->StreamChanges().size(), notices);

    Qor::Bitset runs;
    runs.Set(3);
    doc->SetShownRuns(runs);
    runs.Set(5);
    EXPECT_TRUE(doc->settings->record.shownRuns.Test(3));
    EXPECT_FALSE(doc->settings->record.shownRuns.Test(5)) << "the document keeps its own copy";

    TableViewData* data = nullptr;
    EXPECT_EQ(doc->GetTableData(&data), S_OK);
    EXPECT_EQ(data, doc->tableData);
    data->Release();
    EXPECT_EQ(doc->GetTableRowCount(), 5);
    EXPECT_EQ(doc->GetDocSettings(), &doc->settings->record);

    CoreTest::ViewLog().clear();
    results->halfArea = true;
    doc->CopyResultsView();
    EXPECT_FALSE(results->halfArea) << "the graphs take the whole output area";
    results->halfArea = true;
    doc->PrintPreviewResultsView();
    EXPECT_FALSE(results->halfArea);
    doc->PrintResultsView();
    EXPECT_EQ(CoreTest::ViewLog(),
              (std::vector<std::string>{"results:CopyToClipboard", "results:PrintPreview", "results:Print"}));
}
