// The module's document class object: its interfaces and aggregation, the class object's operations, creating
// documents through the core's seam, the hotkey document, and the menu it builds into its command list.
#include "host_fixture.h"

#include <cstring>

#include "host/msg_id.h"
#include "host/tirova_document_class.h"
#include "host/vyn_document.h"
#include "resources/resource.h"

namespace {

// What the document class asked of the analysis core's side.
struct CoreCalls {
    // A counter, not a flag, so a class that went through the seam twice for one document would
    // fail the check for 1.
    int made = 0;
    // These pointers are kept for comparing addresses only. No reference is taken, so they must
    // not be used once the test has released its objects.
    IUnknown* hostObject = nullptr;
    IUnknown* classObject = nullptr;
    DWORD flags = 0;
    // One word is appended for each call, in call order, so a single comparison checks both which
    // seam ran and in what sequence.
    std::vector<std::string> hotkeys;
};
// The seams below are free functions and cannot see a fixture, so what they record has to live at
// namespace scope.
CoreCalls g_core;

// Adds nothing to its base but the inherited constructors: the creation test needs only an object
// that can be made, handed out and counted.
class PlainDocument : public VynDocument {
public:
    using VynDocument::VynDocument;
};

} // namespace

// The seams of the core, as this test program provides them.
namespace Tirova {
IUnknown* NewDocument(IUnknown* hostObject, IUnknown* classObject, DWORD flags) {
    ++g_core.made;
    g_core.hostObject = hostObject;
    g_core.classObject = classObject;
    g_core.flags = flags;
    // The count is not raised here. The creation test expects the first Release of the returned
    // pointer to give 0, so an extra AddRef on this line would break it.
    return (new PlainDocument(hostObject, classObject, flags))->OuterUnknown();
}
// The argument is ignored. The hotkey test looks only at the order of the calls, not at the
// document passed.
void SetHotkeyTarget(IUnknown*) { g_core.hotkeys.push_back("set"); }
void ClearHotkeyTarget(IUnknown*) { g_core.hotkeys.push_back("clear"); }
} // namespace Tirova

namespace {

class DocumentClasses : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        // The record outlives each test. Without this reset a repeated creation test would find
        // made at 2, and the hotkey words of an earlier run would still be in the list.
        g_core = CoreCalls{};
    }
    // The caller owns the one reference added here and has to release it. The identity test relies
    // on this when it expects its last Release to return 0.
    static Tirova::DocumentClass* Make() {
        auto* cls = new Tirova::DocumentClass;
        cls->AddRef();
        return cls;
    }
};

TEST_F(DocumentClasses, InterfacesShareOneIdentity) {
    Tirova::DocumentClass* cls = Make();
    IUnknown* identity = nullptr;
    ASSERT_EQ(cls->ClassFace()->QueryInterface(__uuidof(IUnknown), (void**)&identity), S_OK);
    const IID faces[] = {__uuidof(IDocumentClass),     __uuidof(IVynClassObject), __uuidof(ICustomDocClass),
                         __uuidof(IVynCommandHandler), __uuidof(IMessageHandler), __uuidof(IObserver)};
    for (const IID& iid : faces) {
        IUnknown* face = nullptr;
        ASSERT_EQ(cls->ClassFace()->QueryInterface(iid, (void**)&face), S_OK);
        // Each pass takes two references, one through the face and one through the way back to
        // IUnknown, and gives both back. One left over would keep the final count above 0.
        IUnknown* back = nullptr;
        face->QueryInterface(__uuidof(IUnknown), (void**)&back);
        EXPECT_EQ(back, identity) << "every face leads back to one object";
        back->Release();
        face->Release();
    }
    // Neither the class object nor the framework's inner object knows it.
    IUnknown* none = reinterpret_cast<IUnknown*>(1);
    // The pointer starts as 1, so a refusal that merely left it alone would fail the null check
    // that follows.
    EXPECT_EQ(cls->ClassFace()->QueryInterface(__uuidof(IPersistStream), (void**)&none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    identity->Release();
    // A return of 0 shows that no query above left a reference behind, on the object itself or
    // through its other faces.
    EXPECT_EQ(cls->Release(), 0u);
}

TEST_F(DocumentClasses, ClassObjectOperations) {
    Tirova::DocumentClass* cls = Make();
    ICustomDocClass* face = cls->ClassFace();
    // Both start at values other than the expected ones where these are known: value begins at 0
    // and must become 1, so a call that wrote nothing is noticed.
    DWORD typeId = 1, value = 0;
    face->GetTypeId(&typeId);
    EXPECT_EQ(typeId, VelmoraTest::IdOf(Tirova::TirovaDocumentGUID, 0));
    face->GetValue(&value);
    EXPECT_EQ(value, 1u);
    // One place already holds a string and the other is null. Both getters must end with the same
    // text whatever they found there.
    BSTR name = SysAllocString(L"stale"), first = nullptr;
    face->GetName(&name);
    face->GetNameFirst(&first);
    EXPECT_EQ(TakeBstr(name), L"Tirova Document");
    EXPECT_EQ(TakeBstr(first), L"Tirova Document");
    const GUID* guid = nullptr;
    face->GetDocumentGuid(&guid);
    EXPECT_TRUE(guid && *guid == Tirova::TirovaDocumentGUID);
    const GUID* category = nullptr;
    face->GetCategory(&category);
    // The copy sits at another address than the GUID that GetCategory hands out, so comparing
    // pointers alone could not accept it.
    GUID copy = DocumentClassCategoryGUID;
    EXPECT_EQ(face->IsCategory(category), S_OK);
    EXPECT_EQ(face->IsCategory(&copy), S_OK) << "compared by its bytes too";
    EXPECT_EQ(face->IsCategory(&ViewClassCategoryGUID), S_FALSE);
    EXPECT_EQ(face->IsCategory(nullptr), S_FALSE);
    EXPECT_EQ(face->Op8(0, 0), E_NOTIMPL);
    cls->Release();
}

TEST_F(DocumentClasses, CreateDocumentGoesThroughTheCoresSeam) {
    Tirova::DocumentClass* cls = Make();
    TestOwned<IUnknown> host;
    IUnknown* document = nullptr;
    // The first argument, 7, has no field in CoreCalls because NewDocument does not receive it.
    // The host and the flags must arrive unchanged.
    ASSERT_EQ(cls->ClassFace()->CreateDocument(7, &host, 0x40000000, &document), S_OK);
    EXPECT_EQ(g_core.made, 1);
    EXPECT_EQ(g_core.hostObject, &host);
    // This compares raw interface pointers. Passing another interface of the same class object
    // would fail here, although it is the same object.
    EXPECT_EQ(g_core.classObject, cls->ClassFace());
    EXPECT_EQ(g_core.flags, 0x40000000u);
    EXPECT_EQ(document->Release(), 0u) << "handed out with the one reference the caller owns";
    cls->Release();
}

TEST_F(DocumentClasses, HotkeyDocumentAndForwarding) {
    Tirova::DocumentClass* cls = Make();
    TestOwned<IUnknown> document;
    IDocumentClass* face = cls;
    EXPECT_EQ(face->SetHotkeyDocument(&document), S_OK) << "the inner host object's answer";
    EXPECT_EQ(face->ClearHotkeyDocument(&document), S_OK);
    EXPECT_EQ(g_core.hotkeys, (std::vector<std::string>{"set", "clear"}));
    EXPECT_EQ(face->Op13(VARIANT_BOOL(1)), S_OK);
    cls->Release();

    // Without the framework's inner object the class still works; what it would forward has no answer.
    VelmoraTest::SetServiceAvailable(VYN_SERVICE_DOC_CLASS_FACTORY, false);
    Tirova::DocumentClass* bare = Make();
    EXPECT_EQ(bare->Inner(), nullptr);
    EXPECT_EQ(static_cast<IDocumentClass*>(bare)->Op1(0), E_NOTIMPL);
    EXPECT_EQ(static_cast<IDocumentClass*>(bare)->SetHotkeyDocument(&document), E_NOTIMPL);
    // The three are the "set" and "clear" of the first object and the "set" of this one, which was
    // recorded although the call returned E_NOTIMPL.
    EXPECT_EQ(g_core.hotkeys.size(), 3u) << "the hotkey target changes all the same";
    IUnknown* none = reinterpret_cast<IUnknown*>(1);
    EXPECT_EQ(bare->ClassFace()->QueryInterface(__uuidof(IVynViewLink), (void**)&none), E_NOINTERFACE);
    EXPECT_EQ(bare->Execute(VelmoraTest::IdOf(Tirova::TirovaDocumentGUID, 1)), S_FALSE) << "no table entry takes it";
    bare->Release();
}

TEST_F(DocumentClasses, SetUpCommandsBuildsTheMenu) {
    Tirova::DocumentClass* cls = Make();
    EXPECT_EQ(cls->ClassFace()->SetUpCommands(nullptr), S_OK);
    ASSERT_NE(cls->CommandList(), nullptr);
    auto menu = VelmoraTest::CommandListOf(Tirova::TirovaDocumentGUID);
    // One top entry at 0, nine commands and three separators make 13. The positions missing from
    // the command table below are the separators at 3, 7 and 10.
    ASSERT_EQ(menu.size(), 13u);

    EXPECT_TRUE(menu[0].menuItem);
    EXPECT_EQ(menu[0].kind, 56u);
    EXPECT_EQ(menu[0].name, L"Tirova");
    EXPECT_EQ(menu[0].groupText, L"TIROVA");
    EXPECT_EQ(menu[0].order, 10000u);

    struct Command {
        // The place in the whole list, separators included, while number runs on without gaps. The
        // two drift apart: Table View is at 4 but has number 2, and the last command is at 12 with
        // number 8.
        size_t at;
        DWORD number;
        UINT textId;
        const wchar_t* path;
        UINT imageId;
        bool keyed; // key "TIROVA" and an empty extra text, else neither
        // In these rows 0xA goes with an image and a key, and 2 with neither. 0xA is 2 with bit 8
        // added, so the value 2 is common to all nine commands.
        DWORD flags;
    } commands[] = {
        {1, 0, IDS_MENU_GROUP, L"Tirova^EXTENSION|", 0, false, 2},
        {2, 1, IDS_MENU_SETTINGS, L"Tirova|Settings", 269, true, 0xA},
        {4, 2, IDS_MENU_TABLE_VIEW, L"Tirova|Table View", 270, true, 0xA},
        {5, 3, IDS_MENU_ANALYSIS_VIEW, L"Tirova|Analysis View", 271, true, 0xA},
        {6, 4, IDS_MENU_RESULTS_VIEW, L"Tirova|Graph View", 272, true, 0xA},
        {8, 5, IDS_MENU_AUTO_ANALYZE, L"Tirova|Auto-Analyze Selection", 0, false, 2},
        {9, 6, IDS_MENU_CONVERT_COMMENTS, L"Tirova|Convert Comments", 0, false, 2},
        {11, 7, IDS_MENU_EXPORT_XML, L"Tirova|Export to XML", 0, false, 2},
        {12, 8, IDS_MENU_EXPORT_TEXT, L"Tirova|Export to Text", 0, false, 2},
    };
    for (const Command& c : commands) {
        const auto& m = menu[c.at];
        // The same checks run for nine rows, so the list position is added to a failure message to
        // tell which row it came from.
        SCOPED_TRACE(c.at);
        EXPECT_FALSE(m.menuItem);
        EXPECT_EQ(m.commandId, c.number);
        EXPECT_EQ(m.textId, c.textId);
        EXPECT_EQ(m.path, c.path);
        EXPECT_EQ(m.imageId, c.imageId);
        EXPECT_EQ(m.flags, c.flags);
        EXPECT_EQ(m.keyGiven, c.keyed);
        EXPECT_EQ(m.key, c.keyed ? L"TIROVA" : L"");
        EXPECT_EQ(m.extraGiven, c.keyed) << "an empty extra text, not none";
        EXPECT_TRUE(m.extra.empty());
    }
    // The separators fall between Settings and Table View, between Graph View and Auto-Analyze
    // Selection, and between Convert Comments and Export to XML.
    for (size_t at : {3u, 7u, 10u}) {
        EXPECT_TRUE(menu[at].menuItem) << at;
        EXPECT_EQ(menu[at].text, L"Tirova|-") << at;
        EXPECT_EQ(menu[at].kind, 2u) << at;
    }

    // A second set-up replaces the list.
    IVynCommandList* first = cls->CommandList();
    cls->ClassFace()->SetUpCommands(nullptr);
    EXPECT_NE(cls->CommandList(), first);
    // Still 13 and not 26: the entries of the first list must not remain beside those of the
    // second.
    EXPECT_EQ(VelmoraTest::CommandListOf(Tirova::TirovaDocumentGUID).size(), 13u);
    cls->Release();
}

} // namespace
