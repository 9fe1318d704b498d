// BSTR and VARIANT.
#include <gtest/gtest.h>

#include "windows.h"

namespace {

// Counts its references, for the interface cases of VARIANT.
struct CountedObject : IUnknown {
    // Starts at 1 for the test's own hold. Release just counts down and deletes nothing, so the
    // object can live on the stack and its count can still be read after the last VARIANT lets go.
    LONG refs = 1;
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return ULONG(++refs); }
    ULONG Release() override { return ULONG(--refs); }
};

TEST(BstrTest, LengthPrefixAndTerminator) {
    BSTR s = SysAllocString(L"abc");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(SysStringLen(s), 3u);
    EXPECT_EQ(SysStringByteLen(s), 3u * sizeof(OLECHAR));
    EXPECT_EQ(s[3], L'\0');
    DWORD prefix;
    // The four bytes before the first character hold the length in bytes, without the terminator.
    // The BSTR pointer itself points past them, at the text.
    std::memcpy(&prefix, reinterpret_cast<char*>(s) - sizeof prefix, sizeof prefix);
    EXPECT_EQ(prefix, 3u * sizeof(OLECHAR));

    // Embedded NULs count; a null source gives a zeroed string of that length.
    BSTR embedded = SysAllocStringLen(L"a\0b", 3);
    EXPECT_EQ(SysStringLen(embedded), 3u);
    BSTR blank = SysAllocStringLen(nullptr, 4);
    EXPECT_EQ(SysStringLen(blank), 4u);
    EXPECT_EQ(blank[0], L'\0');

    // Reallocating from a part of the string itself.
    EXPECT_TRUE(SysReAllocStringLen(&s, s + 1, 2));
    // The source "bc" lies inside the block being replaced, so it must be copied before the old
    // block is freed. The block may move, which is why the call takes the address of s.
    EXPECT_STREQ(s, L"bc");
    EXPECT_TRUE(SysReAllocString(&s, L"longer text"));
    EXPECT_EQ(SysStringLen(s), 11u);

    // A null BSTR counts as an empty string: its length is 0 and freeing it does nothing.
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    SysFreeString(nullptr);
    SysFreeString(s);
    SysFreeString(embedded);
    SysFreeString(blank);
}

TEST(VariantTest, CopyAndClearOwnWhatTheyHold) {
    VARIANT a, b;
    VariantInit(&a);
    VariantInit(&b);
    EXPECT_EQ(V_VT(&a), VT_EMPTY);
    a.vt = VT_BSTR;
    a.bstrVal = SysAllocString(L"text");
    // VariantCopy clears its destination first, so b must have been initialised. The text is
    // duplicated, which lets a be cleared while b keeps its own string.
    ASSERT_EQ(VariantCopy(&b, &a), S_OK);
    EXPECT_EQ(b.vt, VT_BSTR);
    EXPECT_NE(b.bstrVal, a.bstrVal);
    EXPECT_STREQ(V_BSTR(&b), L"text");
    EXPECT_EQ(VariantClear(&a), S_OK);
    EXPECT_EQ(a.vt, VT_EMPTY);

    CountedObject object;
    a.vt = VT_UNKNOWN;
    a.punkVal = &object;
    object.AddRef();
    ASSERT_EQ(VariantCopy(&b, &a), S_OK); // clears the BSTR held by b first
    // One for the test, one added by hand for a, and one taken by the copy in b. Each VariantClear
    // then gives one back, ending at 1.
    EXPECT_EQ(object.refs, 3);
    VariantClear(&b);
    VariantClear(&a);
    EXPECT_EQ(object.refs, 1);

    a.vt = 0x0FF0;
    // A type value that VARIANT does not define is refused rather than treated as empty.
    EXPECT_EQ(VariantClear(&a), DISP_E_BADVARTYPE);
}

TEST(VariantTest, ChangeTypeBetweenNumbersBoolsAndText) {
    VARIANT src, dst;
    VariantInit(&src);
    VariantInit(&dst);
    src.vt = VT_I4;
    src.lVal = -42;
    ASSERT_EQ(VariantChangeTypeEx(&dst, &src, 1033, 0, VT_BSTR), S_OK);
    EXPECT_STREQ(dst.bstrVal, L"-42");
    VariantClear(&dst);

    src.vt = VT_R8;
    src.dblVal = 1.5;
    ASSERT_EQ(VariantChangeTypeEx(&dst, &src, 0x0407, 0, VT_BSTR), S_OK);
    // The locale argument decides the decimal separator, here a comma.
    EXPECT_STREQ(dst.bstrVal, L"1,5");
    VariantClear(&dst);
    // Automation rounds half to even.
    src.dblVal = 2.5;
    ASSERT_EQ(VariantChangeType(&dst, &src, 0, VT_I4), S_OK);
    // Rounding half up would give 3 here.
    EXPECT_EQ(dst.lVal, 2);
    src.dblVal = 1e12;
    // 1e12 is beyond the 32-bit maximum of 2147483647, and the conversion reports that instead of
    // cutting the value down.
    EXPECT_EQ(VariantChangeType(&dst, &src, 0, VT_I4), DISP_E_OVERFLOW);

    src.vt = VT_BOOL;
    src.boolVal = VARIANT_TRUE;
    ASSERT_EQ(VariantChangeType(&dst, &src, 0, VT_BSTR), S_OK);
    // VARIANT_TRUE is stored as -1, and that number is what the text shows unless
    // VARIANT_ALPHABOOL asks for the word.
    EXPECT_STREQ(dst.bstrVal, L"-1");
    VariantClear(&dst);
    ASSERT_EQ(VariantChangeType(&dst, &src, VARIANT_ALPHABOOL, VT_BSTR), S_OK);
    EXPECT_STREQ(dst.bstrVal, L"True");

    // In place, from text.
    SysReAllocString(&dst.bstrVal, L" 17 ");
    // Source and destination are the same variant, so the text must be read before its BSTR is
    // replaced by the number. The blanks around 17 are ignored.
    ASSERT_EQ(VariantChangeType(&dst, &dst, 0, VT_I2), S_OK);
    EXPECT_EQ(dst.vt, VT_I2);
    EXPECT_EQ(dst.iVal, 17);
    VARIANT text;
    text.vt = VT_BSTR;
    text.bstrVal = SysAllocString(L"12abc");
    // The whole text has to be a number; leading digits alone are not enough.
    EXPECT_EQ(VariantChangeType(&dst, &text, 0, VT_I4), DISP_E_TYPEMISMATCH);
    VariantClear(&text);
}

} // namespace
