// Qor::String: sharing and copy-on-write, capacity rules, the IQorString face and interop with foreign
// implementations, BSTR hand-over and the out-parameter adapter.
#include <gtest/gtest.h>

#include <owl/except.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/qor_string.h"
#include "base/utf16.h"

using Qor::String;

namespace {

// A string whose representation is shared by nobody else and has a given capacity and text.
String Unique(const wchar_t* text) {
    // Meant for non-empty text. An empty one would land on the process-wide empty representation,
    // which has several holders, and the count of 1 below would fail.
    String s(text);
    EXPECT_EQ(1u, s.RefCount());
    return s;
}

// An IQorString of someone else's making: type code 7, UTF-16 (encoding 2) or ANSI bytes (encoding 0).
class ForeignString final : public IQorString {
public:
    // The argument type picks the encoding, and the text member of the other kind stays empty.
    // Wide() relies on that, since it joins both.
    ForeignString(std::u16string utf16) : m_encoding(2), m_utf16(std::move(utf16)) {}
    ForeignString(std::string ansi) : m_encoding(0), m_ansi(std::move(ansi)) {}

    // Starts at 1 for the test that declares the object. Tests read it afterwards to see whether a
    // call kept, consumed or leaked a reference.
    ULONG refs = 1;

    // Both known ids give the same pointer and cost the caller one Release. Any other id sets the
    // out pointer to null and leaves the count alone.
    HRESULT QueryInterface(REFIID riid, void** object) override {
        if (riid == IID_IUnknown || riid == IID_IQorString) {
            *object = this;
            ++refs;
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; } // lives on the test's stack
    HRESULT SetBSTR(BSTR) override { return E_NOTIMPL; }
    // Frees what the caller's variable already holds, so it must come in as null or as a valid
    // BSTR. An empty text goes out as null, not as a zero-length BSTR.
    HRESULT GetBSTR(BSTR* text) override {
        SysFreeString(*text);
        *text = nullptr;
        std::wstring wide = Wide();
        if (!wide.empty())
            *text = SysAllocStringLen(wide.data(), UINT(wide.size()));
        return S_OK;
    }
    HRESULT IsEmpty(VARIANT_BOOL* empty) override {
        *empty = Wide().empty() ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT GetLength(ULONG* length) override {
        *length = ULONG(Wide().size());
        return S_OK;
    }
    HRESULT IsEqual(IQorString*, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT IsShared(VARIANT_BOOL* shared) override {
        *shared = VARIANT_FALSE;
        return S_OK;
    }
    ULONG GetTypeCode() override { return 7; }
    // The size is in bytes and must include room for the terminator: two UTF-16 units need 2 * (2
    // + 1) = 6 bytes, two ANSI characters need 3. The call is counted before the size check, so
    // refused calls count as well.
    HRESULT CopyChars(ULONG byteSize, void* buffer) override {
        ++copyCalls;
        auto* bytes = static_cast<unsigned char*>(buffer);
        if (m_encoding == 2) {
            if (byteSize < 2 * (m_utf16.size() + 1))
                return E_FAIL;
            // Runs one step past the text to write the terminating zero, and puts the low byte
            // first whatever the byte order of the machine: 0x00E4 becomes E4 00.
            for (size_t i = 0; i <= m_utf16.size(); ++i) {
                const char16_t u = i < m_utf16.size() ? m_utf16[i] : 0;
                bytes[2 * i] = u & 0xFF;
                bytes[2 * i + 1] = u >> 8;
            }
        } else {
            if (byteSize < m_ansi.size() + 1)
                return E_FAIL;
            std::memcpy(bytes, m_ansi.c_str(), m_ansi.size() + 1);
        }
        return S_OK;
    }
    // The length is in units of the stored encoding, without the terminator. It can differ from
    // Length(), which counts wide characters: a surrogate pair is two units here but a single
    // character where wchar_t has 32 bits.
    HRESULT GetLengthAndEncoding(ULONG* length, ULONG* encoding) override {
        *length = ULONG(m_encoding == 2 ? m_utf16.size() : m_ansi.size());
        *encoding = m_encoding;
        return S_OK;
    }
    HRESULT GetCapacity(ULONG*) override { return E_NOTIMPL; }
    HRESULT CreateRep(ULONG, IQorString**) override { return E_NOTIMPL; }
    HRESULT GetVariant(VARIANT*) override { return E_NOTIMPL; }
    ULONG Length() override { return ULONG(Wide().size()); }
    void Destroy() override {}
    HRESULT Reserved() override { return S_OK; }
    wchar_t* Chars() override { return nullptr; }

    int copyCalls = 0;

private:
    // Only one of the two texts is filled, so appending both gives whichever exists. ANSI bytes
    // are widened by value, not through a code page: 0x80 becomes U+0080 and not the euro sign.
    // That is enough for lengths and emptiness, but not for comparing converted text.
    std::wstring Wide() const {
        std::wstring w(Qor::WideLengthOfUtf16(m_utf16.data(), m_utf16.size()), L'\0');
        Qor::FromUtf16(m_utf16.data(), m_utf16.size(), w.data());
        for (char c : m_ansi)
            w += wchar_t(static_cast<unsigned char>(c));
        return w;
    }
    ULONG m_encoding;
    std::u16string m_utf16;
    std::string m_ansi;
};

} // namespace

// Equal character pointers prove the sharing; equal text alone would also hold for four separate
// empty buffers. Null pointers and narrow text must end on the same representation.
TEST(QorStringTest, EmptyStringsShareTheProcessWideEmptyRepresentation) {
    String a, b(L""), c(static_cast<const wchar_t*>(nullptr)), d("");
    for (const String* s : {&a, &b, &c, &d}) {
        EXPECT_EQ(String::EmptyRep()->CharArray(), s->c_str());
        EXPECT_TRUE(s->IsEmpty());
        EXPECT_EQ(0u, s->Length());
    }
    EXPECT_EQ(9u, a.Capacity());
    // A lower bound, because any other empty String alive in the process adds to the same count,
    // such as the statics of the last test once it has run.
    EXPECT_GE(a.RefCount(), 5u); // four strings and the process's own reference
}

// Capacity() includes the terminator and is at least 8: 3 characters need 4 and get 8, 7 need
// exactly 8, and 8 need 9.
TEST(QorStringTest, ConstructionSizesTheRepresentation) {
    EXPECT_EQ(8u, String(L"abc").Capacity());
    EXPECT_EQ(8u, String(L"abcdefg").Capacity()); // 7 characters and the terminator
    EXPECT_EQ(9u, String(L"abcdefgh").Capacity());
    EXPECT_EQ(8u, String("abc").Capacity());
    EXPECT_EQ(L"caf\u00e9", String("caf\xe9").wstr()); // ANSI text is code page 1252
}

// The count is an upper limit. With 5 allowed, the zero at index 2 still ends the text after "ab",
// while a count of 3 cuts "abcdef" before any zero is met. A null pointer is accepted even with a
// positive count.
TEST(QorStringTest, CountedConstructionStopsAtZeroAndRejectsNegativeCounts) {
    const wchar_t text[] = {L'a', L'b', 0, L'd', L'e', 0};
    EXPECT_EQ(L"ab", String(text, 5).wstr());
    EXPECT_EQ(L"abc", String(L"abcdef", 3).wstr());
    EXPECT_TRUE(String(L"abc", 0).IsEmpty());
    EXPECT_TRUE(String(nullptr, 4).IsEmpty());
    try {
        String bad(L"abc", -1);
        FAIL() << "a negative count must throw";
    } catch (const owl::xmsg& e) {
        EXPECT_STREQ("Qor::String size too big", e.what());
    }
}

// Growth is computed from the characters after the append, without the terminator and rounded
// down: 9 * 3 / 2 = 13, 13 * 3 / 2 = 19, 10 * 3 / 2 = 15. It happens only when characters plus
// terminator exceed the capacity.
TEST(QorStringTest, AppendGrowsToOneAndAHalfTimesTheNewCharacterCount) {
    String s(L"12345678"); // 8 characters: length 9 with the terminator, capacity 9
    ASSERT_EQ(9u, s.Capacity());
    s += L'9';
    EXPECT_EQ(13u, s.Capacity());
    const wchar_t* chars = s.c_str();
    s += L"abc"; // 12 characters fit in 13
    EXPECT_EQ(chars, s.c_str()) << "an append within the capacity must not reallocate";
    EXPECT_EQ(13u, s.Capacity());
    s += L'd'; // 13 characters need 14
    EXPECT_EQ(19u, s.Capacity());
    EXPECT_EQ(L"123456789abcd", s.wstr());

    String t(L"12345678");
    t += L"90";
    EXPECT_EQ(15u, t.Capacity());
}

// Two different hazards. The first append needs 17 units where 9 exist, so the buffer is replaced
// while its old text is still the source. The second needs 6 of 8 and stays in place, so writing
// starts on the very zero that ends the source.
TEST(QorStringTest, AppendingAStringToItselfDoublesIt) {
    String s = Unique(L"abcdefgh");
    s += s;
    EXPECT_EQ(L"abcdefghabcdefgh", s.wstr());
    String t = Unique(L"xyz");
    t += t.c_str() + 1; // a pointer into its own characters
    EXPECT_EQ(L"xyzyz", t.wstr());
}

TEST(QorStringTest, CopiesShareUntilOneIsWritten) {
    String a(L"shared");
    String b(a);
    EXPECT_EQ(a.c_str(), b.c_str());
    EXPECT_EQ(2u, a.RefCount());
    // The same object stands on both sides, so the count has to come out at 2 again: neither a
    // reference too many nor one given up.
    String& alias = a;
    a = alias; // self-assignment
    EXPECT_EQ(2u, a.RefCount());
    EXPECT_EQ(L"shared", a.wstr());
    String c;
    c = b;
    EXPECT_EQ(3u, a.RefCount());
    EXPECT_TRUE(a == c);
}

// Every mutating operation, applied to a copy: the original keeps its text and loses one reference.
TEST(QorStringTest, EveryChangeOfACopyLeavesTheOriginalIntact) {
    struct Case {
        const char* name;
        std::function<void(String&)> change;
        std::wstring expected;
    };
    // Erase takes a position and a count, EraseRange a begin and an end that may lie past the
    // text. Reserve(40) gives up the text, while SetCapacity(64) keeps it. In the GetBuffer row
    // the temporary buffer object lives until the end of the statement, so wcscpy has finished
    // when the length is taken from it.
    const std::vector<Case> cases = {
        {"+= String", [](String& s) { s += String(L"!"); }, L"Hello World!"},
        {"+= text", [](String& s) { s += L"!"; }, L"Hello World!"},
        {"+= char", [](String& s) { s += L'!'; }, L"Hello World!"},
        {"Replace", [](String& s) { s.Replace(0, 5, String(L"Howdy")); }, L"Howdy World"},
        {"Replace at end", [](String& s) { s.Replace(11, 0, String(L"?")); }, L"Hello World?"},
        {"Erase", [](String& s) { s.Erase(5, 6); }, L"Hello"},
        {"EraseRange", [](String& s) { s.EraseRange(2, 100); }, L"He"},
        {"ReplaceChar", [](String& s) { s.ReplaceChar(L'o', L'0'); }, L"Hell0 W0rld"},
        {"MakeLower", [](String& s) { s.MakeLower(); }, L"hello world"},
        {"Clear", [](String& s) { s.Clear(); }, L""},
        {"= char", [](String& s) { s = L'x'; }, L"x"},
        {"= text", [](String& s) { s = L"other"; }, L"other"},
        {"GetBuffer", [](String& s) { wcscpy(s.GetBuffer(4), L"abcd"); }, L"abcd"},
        {"Reserve", [](String& s) { s.Reserve(40); }, L""},
        {"SetCapacity", [](String& s) { s.SetCapacity(64); }, L"Hello World"},
        {"MakeUnique", [](String& s) { s.MakeUnique(); }, L"Hello World"},
        {"Assign", [](String& s) { s.Assign(String(L"via IQorString").GetIQorString()); }, L"via IQorString"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        String original(L"Hello World");
        // Kept to show that the original stays in its buffer: the copy has to move away, not the
        // string it was made from.
        const wchar_t* chars = original.c_str();
        String copy(original);
        ASSERT_EQ(2u, original.RefCount());
        c.change(copy);
        EXPECT_EQ(c.expected, copy.wstr());
        EXPECT_EQ(L"Hello World", original.wstr());
        EXPECT_EQ(chars, original.c_str());
        EXPECT_EQ(1u, original.RefCount());
        EXPECT_NE(copy.c_str(), original.c_str());
    }
}

// The strings made by Mid and Trimmed are gone at the end of their statements, so the count is
// back at the two holders a and b. NarrowStr keeps a converted copy of the text, which must not
// split them either.
TEST(QorStringTest, ReadingOperationsKeepTheRepresentationShared) {
    String a(L"  Hello  ");
    String b(a);
    (void)a.Mid(2, 3);
    (void)a.Trimmed();
    (void)a.FindLastOneOf(L"l");
    (void)a.NarrowStr();
    EXPECT_TRUE(a == b);
    EXPECT_EQ(2u, a.RefCount());
    EXPECT_EQ(a.c_str(), b.c_str());
}

// Each call finds nothing to change: the old and new characters are the same, and the range from 2
// to 2 is empty because its end is exclusive. A copy made before checking this would separate b
// from a.
TEST(QorStringTest, NoOpChangesDoNotCopy) {
    String a(L"abc");
    String b(a);
    b.ReplaceChar(L'a', L'a');
    b.EraseRange(2, 2);
    EXPECT_EQ(a.c_str(), b.c_str());
}

// With a single holder no operation here may reallocate. Even Clear stays in the buffer instead of
// moving to the shared empty representation, so the capacity remains 11 + 1 = 12.
TEST(QorStringTest, UniqueStringsChangeInPlace) {
    String s = Unique(L"Hello World");
    const wchar_t* chars = s.c_str();
    s.ReplaceChar(L'o', L'0');
    s.Erase(0, 1);
    s.MakeLower();
    s.Clear();
    EXPECT_EQ(chars, s.c_str());
    EXPECT_EQ(12u, s.Capacity());
}

// As the run time's "C" locale: the letters A to Z and nothing around them ("@" and "[" border them).
TEST(QorStringTest, MakeLowerTakesExactlyTheLettersAToZ) {
    // The backquote and the brace border the small letters. The last two characters lie outside
    // ASCII: a conversion that knew them would turn U+00C4 into U+00E4.
    String s(L"AZaz@[`{\u00C4\u00E9");
    s.MakeLower();
    EXPECT_EQ(s.wstr(), L"azaz@[`{\u00C4\u00E9");
}

// Positions past the end are allowed: Mid gives the empty string and a search start of 100 is cut
// to the text. In "a.b,c.d" the separators sit at 1, 3 and 5. Searching back from 4 finds the
// comma at 3, or the point at 1 if only points count, and without a start it finds 5.
TEST(QorStringTest, SubstringsAndSearches) {
    const String s(L"abcdef");
    EXPECT_EQ(L"cde", s.Mid(2, 3).wstr());
    EXPECT_EQ(L"cdef", s.Mid(2).wstr());
    EXPECT_TRUE(s.Mid(6, 1).IsEmpty());
    EXPECT_TRUE(s.Mid(60).IsEmpty());
    EXPECT_EQ(3, String(L"a.b,c.d").FindLastOneOf(L".,", 4));
    EXPECT_EQ(1, String(L"a.b,c.d").FindLastOneOf(L".", 4));
    EXPECT_EQ(5, String(L"a.b,c.d").FindLastOneOf(L".,"));
    EXPECT_EQ(3, String(L"a.b,c.d").FindLastOneOf(L",", 100));
    EXPECT_EQ(-1, String(L"abc").FindLastOneOf(L"x"));
    EXPECT_EQ(-1, String().FindLastOneOf(L"x"));
    EXPECT_EQ(L"a b", String(L" \t a b \n").Trimmed().wstr());
    EXPECT_TRUE(String(L"   ").Trimmed().IsEmpty());
}

// Counts reaching past the end are cut there. Replacing 2 of 6 characters by 4 gives 8, so the
// capacity becomes 9 with no reserve, unlike an append. Replace(1, 0, s) inserts the string into
// itself, so the source has to survive the change of its own buffer.
TEST(QorStringTest, ReplaceAndEraseRanges) {
    String s(L"abcdef");
    s.EraseRange(2, 100);
    EXPECT_EQ(L"ab", s.wstr());
    s = L"abcdef";
    s.Replace(1, 2, String(L"XYZW"));
    EXPECT_EQ(L"aXYZWdef", s.wstr());
    EXPECT_EQ(9u, s.Capacity()) << "Replace grows to exactly the needed length";
    s.Replace(1, 100, String());
    EXPECT_EQ(L"a", s.wstr());
    s.Replace(1, 0, s);
    EXPECT_EQ(L"aa", s.wstr());
    s.Erase(0, 10);
    EXPECT_TRUE(s.IsEmpty());
}

TEST(QorStringTest, GetBufferTakesItsLengthFromTheFirstZero) {
    String s(L"previous text");
    {
        // The argument leaves out the terminator, so 20 characters need at least 21 units. The
        // string's length is settled when the buffer object is destroyed, hence the inner block
        // before the checks.
        auto buffer = s.GetBuffer(20);
        EXPECT_GE(buffer.capacity(), 21u);
        wcscpy(buffer, L"new");
    }
    EXPECT_EQ(L"new", s.wstr());
    EXPECT_EQ(3u, s.Length());

    String full;
    {
        // Asking for 3 characters still gives the smallest capacity of 8. All 8 units are filled,
        // the last one is then overwritten by the terminator, and 7 characters remain.
        auto buffer = full.GetBuffer(3);
        for (unsigned i = 0; i < buffer.capacity(); ++i)
            buffer.get()[i] = L'x'; // no terminator anywhere
    }
    EXPECT_EQ(7u, full.Length()) << "without a 0 the length is the capacity and the last unit becomes 0";

    // Unwinding destroys the buffer object too, so the string ends with a length that fits what
    // was written before the exception.
    String thrown;
    try {
        auto buffer = thrown.GetBuffer(10);
        wcscpy(buffer, L"partial");
        throw std::runtime_error("interrupted");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(L"partial", thrown.wstr());
}

TEST(QorStringTest, NarrowCopyFollowsTheText) {
    String s(L"K\u00f6ln");
    EXPECT_STREQ("K\xf6ln", s.NarrowStr());
    const char* first = s.NarrowStr();
    EXPECT_EQ(first, s.NarrowStr()) << "kept until the text changes";
    // The new text needs 4 + 2 + 1 = 7 of 8 units, so the wide buffer can stay where it is. The
    // narrow copy must therefore be renewed because the text changed, not because the pointer did.
    // The same goes for ReplaceChar below.
    s += L" \u20ac";
    EXPECT_STREQ("K\xf6ln \x80", s.NarrowStr());
    s.ReplaceChar(L'K', L'C');
    EXPECT_STREQ("C\xf6ln \x80", s.NarrowStr());
    EXPECT_STREQ("", String().NarrowStr());
}

TEST(QorStringTest, ComparisonIsByCharacters) {
    EXPECT_TRUE(String(L"abc") == String(L"abc"));
    EXPECT_TRUE(String(L"abc") != String(L"abd"));
    EXPECT_TRUE(String(L"abc") != String(L"ab"));
    EXPECT_TRUE(String() == String(L""));
    EXPECT_TRUE(String(L"abc") == L"abc");
}

TEST(QorStringTest, IQorStringSlotsOfOurRepresentation) {
    String s(L"Text");
    // A borrowed pointer: it adds no reference and is valid only while a string holds the
    // representation.
    IQorString* rep = s.GetIQorString();
    EXPECT_EQ(9u, rep->GetTypeCode());
    EXPECT_EQ(4u, rep->Length());
    EXPECT_EQ(s.c_str(), rep->Chars());

    IUnknown* unknown = nullptr;
    ASSERT_EQ(S_OK, rep->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)));
    EXPECT_EQ(static_cast<IUnknown*>(rep), unknown);
    void* other = &other;
    EXPECT_EQ(S_OK, rep->QueryInterface(IID_IAutoQorString, &other));
    EXPECT_EQ(E_NOINTERFACE, rep->QueryInterface(IID_IClassFactory, &other));
    EXPECT_EQ(nullptr, other);
    // The string's own reference plus one for each of the two successful queries. The refused
    // query added none, so two Release calls restore the count.
    EXPECT_EQ(3u, s.RefCount());
    rep->Release();
    rep->Release();

    ULONG n = 0, encoding = 0;
    EXPECT_EQ(S_OK, rep->GetLengthAndEncoding(&n, &encoding));
    EXPECT_EQ(4u, n);
    EXPECT_EQ(2u, encoding);
    // The interface reports the room for characters without the terminator, 7, where
    // String::Capacity() says 8 for the same text.
    EXPECT_EQ(S_OK, rep->GetCapacity(&n));
    EXPECT_EQ(7u, n);

    // Four units and the terminator take 5 * 2 = 10 bytes. One byte less is refused as a whole
    // rather than cut.
    unsigned char bytes[10];
    EXPECT_EQ(E_FAIL, rep->CopyChars(9, bytes));
    ASSERT_EQ(S_OK, rep->CopyChars(10, bytes));
    const unsigned char expected[10] = {'T', 0, 'e', 0, 'x', 0, 't', 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(expected, bytes, 10));

    VARIANT_BOOL flag = 0;
    rep->IsShared(&flag);
    EXPECT_EQ(VARIANT_FALSE, flag);
    String copy(s);
    rep->IsShared(&flag);
    EXPECT_EQ(VARIANT_TRUE, flag);
    // The temporary String lives until the end of the statement, which keeps its borrowed
    // representation valid during the call.
    rep->IsEqual(String(L"Text").GetIQorString(), &flag);
    EXPECT_EQ(VARIANT_TRUE, flag);
    rep->IsEqual(String(L"Texts").GetIQorString(), &flag);
    EXPECT_EQ(VARIANT_FALSE, flag);

    IQorString* made = nullptr;
    // The new representation is empty, independent of the one it is asked from, and carries one
    // reference owned by the caller. The final Release must therefore return 0.
    ASSERT_EQ(S_OK, rep->CreateRep(20, &made));
    made->GetCapacity(&n);
    EXPECT_EQ(20u, n);
    made->IsEmpty(&flag);
    EXPECT_EQ(VARIANT_TRUE, flag);
    EXPECT_EQ(0u, made->Release());
}

// U+1F600 less 0x10000 is 0xF600. Its upper ten bits give 0xD83D and the lower ten 0xDE00, so with
// the letter there are 3 units, and 8 bytes with the terminator. The interface counts these units
// even where wchar_t holds the character in one piece.
TEST(QorStringTest, CopyCharsCountsUtf16UnitsWithSurrogatePairs) {
    String s(L"a\U0001F600"); // one character beyond the BMP
    ULONG n = 0, encoding = 0;
    s.GetIQorString()->GetLengthAndEncoding(&n, &encoding);
    EXPECT_EQ(3u, n);
    unsigned char bytes[8];
    EXPECT_EQ(E_FAIL, s.GetIQorString()->CopyChars(7, bytes));
    ASSERT_EQ(S_OK, s.GetIQorString()->CopyChars(8, bytes));
    const unsigned char expected[8] = {'a', 0, 0x3D, 0xD8, 0x00, 0xDE, 0, 0};
    EXPECT_EQ(0, std::memcmp(expected, bytes, 8));

    String back;
    back.Assign(s.GetIQorString());
    EXPECT_EQ(s.wstr(), back.wstr());
    // The literal's own size gives the expected length on either kind of platform: 2 with a 32-bit
    // wchar_t, 3 with a 16-bit one.
    EXPECT_EQ(std::size(L"a\U0001F600") - 1, std::size_t(back.Length())) << "one wide character or two units";
}

TEST(QorStringTest, SetBSTRAndGetBSTR) {
    String s(L"0123456789");
    // SetBSTR writes into the existing buffer and never enlarges it, so s sees the change without
    // being told. It copies: the BSTR stays with the caller, which is why text is used again and
    // freed at the end.
    IQorString* rep = s.GetIQorString();
    BSTR text = SysAllocString(L"short");
    EXPECT_EQ(S_OK, rep->SetBSTR(text));
    EXPECT_EQ(L"short", s.wstr());
    BSTR tooLong = SysAllocString(L"0123456789AB"); // 12 units do not fit in capacity 11
    EXPECT_EQ(E_FAIL, rep->SetBSTR(tooLong));
    EXPECT_EQ(L"short", s.wstr());
    {
        // The second holder exists only inside this block. After it the count is 1 again and the
        // next SetBSTR may write.
        String copy(s);
        EXPECT_EQ(E_FAIL, rep->SetBSTR(text)) << "a shared text is never written";
    }
    EXPECT_EQ(S_OK, rep->SetBSTR(nullptr));
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_EQ(E_FAIL, String::EmptyRep()->SetBSTR(text)) << "the shared empty text is never written";

    // The variable must hold a valid BSTR or null, because GetBSTR frees the old value before it
    // stores the new one. The second call frees "abc" in the same way and leaves null for the
    // empty string.
    BSTR out = SysAllocString(L"to be freed");
    EXPECT_EQ(S_OK, String(L"abc").GetIQorString()->GetBSTR(&out));
    EXPECT_EQ(3u, SysStringLen(out));
    EXPECT_EQ(std::wstring(L"abc"), out);
    EXPECT_EQ(S_OK, String().GetIQorString()->GetBSTR(&out));
    EXPECT_EQ(nullptr, out);
    EXPECT_EQ(E_FAIL, String(L"x").GetIQorString()->GetBSTR(nullptr));

    VARIANT v;
    v.vt = VT_EMPTY;
    // The variant receives a BSTR of its own, independent of the temporary String, and the caller
    // has to free it.
    EXPECT_EQ(S_OK, String(L"var").GetIQorString()->GetVariant(&v));
    EXPECT_EQ(VT_BSTR, v.vt);
    EXPECT_EQ(std::wstring(L"var"), v.bstrVal);
    SysFreeString(v.bstrVal);
    SysFreeString(text);
    SysFreeString(tooLong);
}

// The text has 9 UTF-16 units, so a copy needs 20 bytes. One CopyChars call must do, since
// GetLengthAndEncoding gives the size beforehand.
TEST(QorStringTest, ForeignUtf16StringsAreCopied) {
    ForeignString foreign(std::u16string(u"Fremd \u00e4\U0001F600"));
    String s;
    s.Assign(&foreign);
    EXPECT_EQ(L"Fremd \u00e4\U0001F600", s.wstr());
    EXPECT_EQ(1, foreign.copyCalls);
    EXPECT_EQ(1u, foreign.refs) << "Assign keeps the caller's reference";

    // Gives Attach a reference to consume: the count goes from 1 to 2 and back to 1, with the text
    // copied in between.
    foreign.AddRef();
    String t;
    t.Attach(&foreign);
    EXPECT_EQ(s, t);
    EXPECT_EQ(1u, foreign.refs) << "Attach consumes the caller's reference";

    VARIANT_BOOL equal = 0;
    s.GetIQorString()->IsEqual(&foreign, &equal);
    EXPECT_EQ(VARIANT_TRUE, equal);
    String::EmptyRep()->IsEqual(&foreign, &equal);
    EXPECT_EQ(VARIANT_FALSE, equal);
}

TEST(QorStringTest, ForeignAnsiStringsAreConvertedFromTheAnsiCodePage) {
    ForeignString foreign(std::string("Gr\xfc\xdf \x80"));
    String s;
    s.Assign(&foreign);
    EXPECT_EQ(L"Gr\u00fc\u00df \u20ac", s.wstr());
    // Braces are needed here: with parentheses the line would declare a function instead of an
    // object.
    ForeignString empty{std::string()};
    s.Assign(&empty);
    EXPECT_TRUE(s.IsEmpty());
    s.Assign(nullptr);
    EXPECT_TRUE(s.IsEmpty());
}

TEST(QorStringTest, OutArgAdoptsOurRepresentationWithoutACopy) {
    String source(L"handed out");
    // The count is now 2, one for source and one for the pointer. The adapter passes the pointer's
    // reference on to target at the end of its block, so the count is still 2 afterwards. A 3
    // would mean a leak.
    IQorString* handedOut = source.CopyIQorString(); // what a callee gives: a new reference
    String target(L"old text");
    {
        Qor::IQorStringOutArg out(target);
        *static_cast<IQorString**>(out) = handedOut;
    }
    EXPECT_EQ(source.c_str(), target.c_str());
    EXPECT_EQ(2u, source.RefCount());
}

TEST(QorStringTest, OutArgCopiesForeignResultsAndEmptiesOnNull) {
    ForeignString foreign(std::u16string(u"foreign"));
    String target(L"old");
    {
        Qor::IQorStringOutArg out(target);
        // Plays the callee, which hands out a reference of its own. The adapter must give it back
        // after copying the text, or the count would stay at 2.
        foreign.AddRef();
        *static_cast<IQorString**>(out) = &foreign;
    }
    EXPECT_EQ(L"foreign", target.wstr());
    EXPECT_EQ(1u, foreign.refs);

    auto callee = [](IQorString** result) {
        *result = nullptr;
        return S_FALSE;
    };
    // The temporary adapter is destroyed at the end of this statement, after the callee has
    // returned, and only then does target take the result.
    callee(Qor::IQorStringOutArg(target));
    EXPECT_TRUE(target.IsEmpty());
}

// The order is fixed: OutArg gives the slot, the callee fills it, AttachBSTR moves the text into
// the string. Eight characters and the terminator give the capacity of 9. An untouched slot and a
// zero-length BSTR, which is not null, both end as the empty string.
TEST(QorStringTest, AttachBSTRTakesOverTheText) {
    String s(L"before");
    BSTR* slot = s.OutArg();
    *slot = SysAllocString(L"from COM");
    s.AttachBSTR();
    EXPECT_EQ(L"from COM", s.wstr());
    EXPECT_EQ(9u, s.Capacity());

    String none;
    none.OutArg();
    none.AttachBSTR();
    EXPECT_TRUE(none.IsEmpty());

    String zeroLength;
    *zeroLength.OutArg() = SysAllocStringLen(nullptr, 0);
    zeroLength.AttachBSTR();
    EXPECT_TRUE(zeroLength.IsEmpty());
}

TEST(QorStringTest, StaticStringsMayOutliveEverything) {
    // Destroyed after main returns; the empty representation must still be there then.
    static String late;
    // Statics are destroyed in reverse order, lateCopy before late, and each then gives back its
    // reference. A mistake would show as a crash at exit, not as a failed expectation.
    static String lateCopy(late);
    EXPECT_TRUE(lateCopy.IsEmpty());
}
