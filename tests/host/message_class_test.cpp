// Message-class objects: the module's nine commands in their list and registration order, and what a class
// answers the host: metadata, new messages from automation arguments, declarations and help.
#include "host_fixture.h"

#include <oleauto.h>

#include "host/msg_class_object.h"
#include "host/tirova_message_classes.h"

namespace {

// Calls message-class objects through their COM-style methods and compares the answers with what
// the test host recorded. The first test reads the module's registered list; the others build
// TestClass objects on the stack under a GUID of their own, so they do not depend on the nine
// commands. Two sinks at the end play the host: the declaration sink supplies a context and a
// builder, and the builder's result text comes back to the sink through Write, so a test can read
// both ends of that path.
class MessageClasses : public HostTest {};

constexpr GUID kTestGuid = MakeGuid("{0B8C2E44-57A1-4F7E-9D0A-62C1B4E3A9F5}");
using TestClass = Qor::MsgIdMessageClassObject<MsgIdClass<&kTestGuid, 4>>;

// The text of a string the caller lends (no reference is given back).
std::wstring Borrowed(IQorString* s) {
    Qor::String t;
    // Assign, unlike the Attach in TextOf, leaves the caller's reference with the caller. Use this
    // helper for strings passed in as parameters and TextOf for strings received through an out
    // pointer.
    t.Assign(s);
    return t.wstr();
}

// The position is the command's message number: entry 3 is checked against number 3 of
// TirovaDocumentGUID. kTirovaTexts runs parallel to this array, so both must keep the same order.
const wchar_t* const kTirovaNames[9] = {L"OpenTirovaSettingsDialog",        L"MarkDoseInTrazelView",
                                        L"AddResponseInTrazelView",         L"OpenTirovaAutoAnalyzeSelDialog",
                                        L"OpenTirovaConvertCommentsDialog", L"OpenTirovaExportToTextDialog",
                                        L"OpenTirovaExportToXmlDialog",     L"TirovaRecalculateTableView",
                                        L"TirovaTableViewHotKeys"};
const wchar_t* const kTirovaTexts[9] = {
    L"Open Tirova Settings Dialog",         L"Mark Dose In Trazel View",
    L"Add Response In Trazel View",         L"Open Tirova Auto Analyze Selection Dialog",
    L"Open Tirova Convert Comments Dialog", L"Open Tirova Export To Text Dialog",
    L"Open Tirova Export To Xml Dialog",    L"Recalculate Tirova Table View",
    L"Change Tirova Table View Hotkeys"};

TEST_F(MessageClasses, ModuleCommandsRegisterLastBuiltFirst) {
    ASSERT_EQ(RegisterMessageClasses(), S_OK);
    auto registered = VelmoraTest::RegisteredMessageClasses();
    // order[i] is the message number expected at list position i: position 0 holds command 8,
    // position 2 holds 5 and position 3 holds 6. The list is therefore not a plain countdown.
    const int order[9] = {8, 7, 5, 6, 4, 3, 2, 1, 0};
    // Stops the test on a wrong size, because the loop indexes nine entries and would read past a
    // shorter list.
    ASSERT_EQ(registered.size(), 9u);
    for (size_t i = 0; i < 9; ++i) {
        int n = order[i];
        // A failure then names the message number rather than the list position.
        SCOPED_TRACE(n);
        BSTR name = nullptr, category = nullptr;
        registered[i]->GetName(&name);
        registered[i]->GetCategory(&category);
        EXPECT_EQ(TakeBstr(name), kTirovaNames[n]);
        EXPECT_EQ(TakeBstr(category), L"Tirova");
        IQorString* text = nullptr;
        registered[i]->GetDisplayText(&text);
        EXPECT_EQ(TextOf(text), kTirovaTexts[n]);
        DWORD id = 0;
        registered[i]->GetId(&id);
        EXPECT_EQ(id, VelmoraTest::IdOf(Tirova::TirovaDocumentGUID, WORD(n)));
    }
}

TEST_F(MessageClasses, MetadataAndStaticLifetime) {
    TestClass cls(Qor::String(L"TestMessage"), Qor::String(), Qor::String(L"A test message"));
    DWORD id = 0;
    cls.GetId(&id);
    EXPECT_EQ(id, VelmoraTest::IdOf(kTestGuid, 4));
    // Both places start non-null so that a getter which writes nothing is caught; a category that
    // began as null would pass the check below by itself.
    BSTR name = SysAllocString(L"stale"), category = SysAllocString(L"stale");
    cls.GetName(&name);
    cls.GetCategory(&category);
    EXPECT_EQ(TakeBstr(name), L"TestMessage");
    EXPECT_EQ(category, nullptr) << "an empty text leaves the place null";
    EXPECT_EQ(cls.GetName(nullptr), S_OK);
    VARIANT_BOOL a = 0, b = 0;
    cls.GetFirstBool(&a);
    cls.GetSecondBool(&b);
    EXPECT_EQ(a, VARIANT_TRUE);
    EXPECT_EQ(b, VARIANT_TRUE);
    IUnknown* face = nullptr;
    EXPECT_EQ(cls.QueryInterface(__uuidof(IMsgIdMessageClassObject), (void**)&face), S_OK);
    EXPECT_EQ(face->Release(), 0u) << "a static object counts down to 0 and stays";
    // cls lives on the stack, so reaching a count of 0 must not delete it; it still has to answer
    // after its last Release.
    EXPECT_EQ(cls.GetId(&id), S_OK);
    EXPECT_EQ(Qor::MessageClassLink::Head(), static_cast<Qor::MessageClassLink*>(&cls)) << "pushed on the head";
}

TEST_F(MessageClasses, CreateMessageFromAutomationArguments) {
    TestClass cls(Qor::String(L"TestMessage"), Qor::String(L"Tests"), Qor::String());
    IMessage* m = nullptr;
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    ASSERT_EQ(cls.CreateMessage(0, &none, &m), S_OK);
    // flags starts at 7 so that the 0 expected below must have been written by GetFlags.
    DWORD id = 0, flags = 7;
    m->GetId(&id);
    m->GetFlags(&flags);
    EXPECT_EQ(id, VelmoraTest::IdOf(kTestGuid, 4));
    EXPECT_EQ(flags, 0u);
    EXPECT_EQ(m->Release(), 0u) << "the caller owns the one reference";
    // The host's record of created messages can be read although the message has just been
    // released.
    EXPECT_FALSE(VelmoraTest::CreatedMessages().back().hasParameter);

    VARIANT one;
    VariantInit(&one);
    one.vt = VT_I4;
    one.lVal = 42;
    // The argument array, the ids of named arguments, then the two counts: one argument, none of
    // them named.
    DISPPARAMS integer{&one, nullptr, 1, 0};
    ASSERT_EQ(cls.CreateMessage(0, &integer, &m), S_OK);
    EXPECT_TRUE(VelmoraTest::CreatedMessages().back().hasParameter);
    IVynMessageData* data = nullptr;
    m->QueryInterface(__uuidof(IVynMessageData), (void**)&data);
    IUnknown* parameter = nullptr;
    data->GetParameter(&parameter);
    IVynValue* value = nullptr;
    ASSERT_EQ(parameter->QueryInterface(__uuidof(IVynValue), (void**)&value), S_OK);
    // The 42 enters as a VT_I4, passes through the registry as text and comes out of the value
    // object as a number again.
    DWORD v = 0;
    value->GetValue(&v);
    EXPECT_EQ(v, 42u) << "the argument went to the registry as its text";
    // Each step from the message to its data, parameter and value handed out a reference, given
    // back here in reverse order.
    value->Release();
    parameter->Release();
    data->Release();
    m->Release();

    VARIANT two[2];
    VariantInit(&two[0]);
    VariantInit(&two[1]);
    DISPID named = 0;
    // surplus fails by its count of two. withNames has an acceptable count of one, so only the
    // name can be the reason for refusing it.
    DISPPARAMS surplus{two, nullptr, 2, 0}, withNames{two, &named, 1, 1};
    struct Case {
        DISPPARAMS* args;
        const char* what;
    } refused[] = {{nullptr, "no arguments at all"}, {&surplus, "two arguments"}, {&withNames, "named arguments"}};
    for (const Case& c : refused) {
        // The non-null start value proves that a refused call clears the place, so a caller never
        // finds a stale pointer there.
        m = reinterpret_cast<IMessage*>(1);
        EXPECT_EQ(cls.CreateMessage(0, c.args, &m), DISP_E_BADPARAMCOUNT) << c.what;
        EXPECT_EQ(m, nullptr) << c.what;
    }
}

TEST_F(MessageClasses, ConversionFailureIsTheCallersAnswer) {
    TestClass cls(Qor::String(L"TestMessage"), Qor::String(), Qor::String());
    VARIANT unknown;
    VariantInit(&unknown);
    // Arguments are converted to text on their way to the registry, and an IUnknown, here a null
    // one, has no such form.
    unknown.vt = VT_UNKNOWN;
    unknown.punkVal = nullptr;
    DISPPARAMS args{&unknown, nullptr, 1, 0};
    IMessage* m = reinterpret_cast<IMessage*>(1);
    HRESULT hr = cls.CreateMessage(0, &args, &m);
    EXPECT_TRUE(FAILED(hr)) << "an argument without a text form is refused, not thrown";
    EXPECT_EQ(m, nullptr);
}

// The host's sinks of declarations and help.
class TestBuilder : public TestOwnedFaces<IVynDeclarationBuilder> {
public:
    HRESULT Begin(IQorString* context, IQorString* name) override {
        // The strings are lent for the call, so their text is copied into the record at once.
        calls.push_back(L"begin " + Borrowed(context) + L" " + Borrowed(name));
        return S_OK;
    }
    // The declaration test compares the record with a single begin entry, so an unexpected
    // parameter would make it fail.
    HRESULT AddParameter(IQorString* a, IQorString* b, DWORD code) override {
        calls.push_back(L"param " + Borrowed(a) + L" " + Borrowed(b) + L" " + std::to_wstring(code));
        return S_OK;
    }
    HRESULT GetResultText(IQorString** text) override {
        // The text handed out has to outlive t, which ends with this call.
        Qor::String t(L"DECLARED");
        *text = t.CopyIQorString();
        return S_OK;
    }
    std::vector<std::wstring> calls;
};

class TestDeclarationSink : public TestOwnedFaces<IVynDeclarationSink> {
public:
    HRESULT Write(IQorString* text, DWORD x) override {
        written.push_back(Borrowed(text));
        lastX = x;
        return S_OK;
    }
    HRESULT GetContextText(DWORD, IQorString** text) override {
        *text = Qor::String(context.c_str()).CopyIQorString();
        return S_OK;
    }
    HRESULT GetBuilder(DWORD, IVynDeclarationBuilder** out) override {
        *out = &builder;
        return S_OK;
    }
    // Clearing this text makes the sink one without a context, for which no declaration is
    // written.
    std::wstring context = L"Ctx";
    TestBuilder builder;
    std::vector<std::wstring> written;
    DWORD lastX = 0;
};

class TestHelpSink : public TestOwnedFaces<IVynHelpSink> {
public:
    HRESULT Begin(DWORD) override { return S_OK; }
    HRESULT End(DWORD) override { return S_OK; }
    HRESULT Line(IQorString* text, DWORD) override {
        lines.push_back(Borrowed(text));
        return S_OK;
    }
    std::vector<std::wstring> lines;
};

TEST_F(MessageClasses, DeclarationAndHelp) {
    TestClass cls(Qor::String(L"MarkDoseInTrazelView"), Qor::String(L"Tirova"),
                  Qor::String(L"Mark Dose In Trazel View"));
    TestDeclarationSink sink;
    // The class reads the sink's context, passes it with its own name to the builder's Begin, and
    // writes the builder's result to the sink. The 5 has to arrive unchanged as the second
    // argument of Write.
    EXPECT_EQ(cls.WriteDeclaration(0, &sink, 5), S_OK);
    EXPECT_EQ(sink.builder.calls, std::vector<std::wstring>{L"begin Ctx MarkDoseInTrazelView"});
    EXPECT_EQ(sink.written, std::vector<std::wstring>{L"DECLARED"});
    EXPECT_EQ(sink.lastX, 5u);
    // A null sink is an error here, whereas WriteHelp at the end of this test answers S_OK for
    // one.
    EXPECT_EQ(cls.WriteMessageDeclaration(0, nullptr, nullptr, 0), E_FAIL);

    TestDeclarationSink noContext;
    noContext.context.clear();
    cls.WriteMessageDeclaration(0, nullptr, &noContext, 0);
    EXPECT_TRUE(noContext.written.empty()) << "nothing without the sink's context";

    // The last constructor argument is a ready declaration: it is written as it stands and the
    // builder is not used.
    TestClass fixed(Qor::String(L"Fixed"), Qor::String(), Qor::String(), 0, 0, Qor::String(L"As given"));
    TestDeclarationSink other;
    fixed.WriteDeclaration(0, &other, 0);
    EXPECT_EQ(other.written, std::vector<std::wstring>{L"As given"});
    EXPECT_TRUE(other.builder.calls.empty());

    TestHelpSink help;
    cls.WriteHelp(0, &help, 0);
    // The blanks after the labels belong to the output; both texts start after 13 characters.
    EXPECT_EQ(help.lines, (std::vector<std::wstring>{L"Name:        MarkDoseInTrazelView",
                                                     L"Description: Mark Dose In Trazel View"}));
    TestHelpSink terse;
    // An empty description drops its whole line instead of leaving a label with nothing after it.
    TestClass plain(Qor::String(L"Plain"), Qor::String(), Qor::String());
    plain.WriteHelp(0, &terse, 0);
    EXPECT_EQ(terse.lines, std::vector<std::wstring>{L"Name:        Plain"});
    EXPECT_EQ(plain.WriteHelp(0, nullptr, 0), S_OK);
}

} // namespace
