// Positional format streams, the string stream buffer's hand-out rules and the fixed-array stream.
#include <gtest/gtest.h>

#include <iomanip>
#include <string>
#include <vector>

#include "base/format_stream.h"
#include "base/ostrstream.h"
#include "base/string_stream.h"

using Qor::OFormatStringStream;
using Qor::String;

namespace {

std::wstring FormatWith(const wchar_t* format, const std::vector<std::wstring>& args) {
    OFormatStringStream stream{String(format)};
    for (const std::wstring& arg : args)
        stream << arg;
    return stream.str().wstr();
}

} // namespace

TEST(FormatStreamTest, PositionalPlaceholders) {
    struct Case {
        const wchar_t* format;
        std::vector<std::wstring> args;
        const wchar_t* expected;
    };
    const std::vector<Case> cases = {
        {L"%2 before %1", {L"a", L"b"}, L"b before a"},
        {L"100%% of %1", {L"x"}, L"100% of x"},
        {L"100%%", {}, L"100%%"}, // no places: written at once, unchanged
        {L"%1%1", {L"x"}, L"x"},  // the repeated number receives at its last place
        {L"[%1][%1]", {L"x"}, L"[][x]"},
        {L"%3", {L"a", L"b", L"c"}, L"c"}, // the first two are captured and dropped
        {L"%0 and %x", {}, L"%0 and %x"},  // no placeholder at all
        {L"only %21", {}, L"only %21"},    // beyond 20: no place, written at once
        {L"%1\\0", {L"7"}, L"70"},         // a backslash after the digits separates them
        {L"%1\\", {L"7"}, L"7"},
        {L"%1 %2", {L"a"}, L""},                  // too few arguments: nothing written
        {L"%1", {L"a", L"b"}, L"a"},              // extra arguments are ignored
        {L"%1 %21", {L"a"}, L""},                 // %21 raises the count; its argument never comes
        {L"50%% %x %1", {L"y"}, L"50% x y"},      // a stretch holding %% drops every % in it
        {L"%1 is 100%%", {L"it"}, L"it is 100%"}, // the tail stretch
        {L"% 1", {L"sp"}, L"sp"},                 // read as wcstol does: leading blanks allowed
        {L"%1%2%3%4%5%6%7%8%9%10%11%12%13%14%15%16%17%18%19%20",
         {L"a", L"b", L"c", L"d", L"e", L"f", L"g", L"h", L"i", L"j",
          L"k", L"l", L"m", L"n", L"o", L"p", L"q", L"r", L"s", L"t"},
         L"abcdefghijklmnopqrst"},
        {L"%20-%1",
         {L"1",  L"2",  L"3",  L"4",  L"5",  L"6",  L"7",  L"8",  L"9",  L"10",
          L"11", L"12", L"13", L"14", L"15", L"16", L"17", L"18", L"19", L"20"},
         L"20-1"},
        {L"", {}, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format \"" << std::string(c.format, c.format + wcslen(c.format)) << "\"");
        EXPECT_EQ(std::wstring(c.expected), FormatWith(c.format, c.args));
    }
}

TEST(FormatStreamTest, ArgumentsUseTheCaptureFormatting) {
    OFormatStringStream stream{String(L"%1 items at %2, code %3 (%4)")};
    stream << 12 << 2.5 << std::hex << 255 << String(L"ok");
    EXPECT_EQ(L"12 items at 2.5, code ff (ok)", stream.str().wstr());
    EXPECT_TRUE(stream.Written());
    EXPECT_EQ(4, stream.ArgumentsReceived());
}

// Manipulators with parameters change the capture's formatting as std::hex does: no argument either.
TEST(FormatStreamTest, ParameterisedManipulatorsAreNoArguments) {
    OFormatStringStream stream{String(L"%1 and %2")};
    stream << std::setprecision(3) << 3.14159 << std::setw(5) << std::setfill(L'0') << 42;
    EXPECT_EQ(2, stream.ArgumentsReceived());
    EXPECT_EQ(L"3.14 and 00042", stream.str().wstr());

    OFormatStringStream flags{String(L"<%1>")};
    flags << std::setiosflags(std::ios_base::uppercase) << std::resetiosflags(std::ios_base::dec) << std::setbase(16)
          << 255;
    EXPECT_EQ(L"<FF>", flags.str().wstr());
}

TEST(FormatStreamTest, StateFollowsTheArguments) {
    OFormatStringStream stream{String(L"%1/%2")};
    EXPECT_FALSE(stream.Written());
    stream << L"a";
    EXPECT_TRUE(stream.str().IsEmpty());
    stream << L"b";
    EXPECT_EQ(L"a/b", stream.str().wstr());
    stream << L"c"; // later insertions are ignored
    EXPECT_STREQ(L"a/b", stream.c_str());
}

TEST(FormatStreamTest, FormatHelperBuildsInOneCall) {
    EXPECT_EQ(L"QZ: <1.5> <A>", Qor::Format(String(L"QZ: <%1> <%2>"), 1.5, L"A").wstr());
}

TEST(StringStreamTest, HandOutSharesTheTextAndLaterWritesCopyIt) {
    Qor::OStringStream stream;
    stream << L"first";
    const String a = stream.str();
    EXPECT_EQ(L"first", a.wstr());
    EXPECT_EQ(2u, a.RefCount()) << "handed out without a copy";
    stream << L" second";
    const String b = stream.str();
    EXPECT_EQ(L"first", a.wstr()) << "the first result keeps its text";
    EXPECT_EQ(L"first second", b.wstr());
    EXPECT_NE(a.c_str(), b.c_str());
    EXPECT_STREQ(L"first second", stream.c_str());

    // A text that ends with a written 0 (std::ends) counts that 0 as its terminator; writing on must not
    // change the handed-out copy.
    Qor::OStringStream ended;
    ended << L"ab" << std::ends;
    const String c = ended.str();
    EXPECT_EQ(2u, c.Length());
    ended << L"cd";
    EXPECT_EQ(2u, c.Length());
    EXPECT_EQ(L"ab", c.wstr());
}

TEST(StringStreamTest, WriteAfterHandOutGrowsWhenFewFreeCharactersRemain) {
    Qor::StringStreamBuf buf;
    std::wostream out(&buf);
    out << L"123456"; // capacity 9 (the empty text's copy): 6 written, 2 free besides the terminator slot
    const String handed = buf.str();
    EXPECT_EQ(9u, handed.Capacity());
    out << L"7";
    const String again = buf.str();
    EXPECT_EQ(18u, again.Capacity());
    EXPECT_EQ(L"1234567", again.wstr());
    EXPECT_EQ(L"123456", handed.wstr());
}

TEST(StringStreamTest, LongTextsGrowTheBuffer) {
    Qor::OStringStream stream;
    std::wstring expected;
    for (int i = 0; i < 1000; ++i) {
        stream << i << L',';
        expected += std::to_wstring(i) + L",";
    }
    EXPECT_EQ(expected, stream.str().wstr());
    EXPECT_EQ(expected.size(), stream.str().Length());
}

TEST(StringStreamTest, NothingWrittenHandsOutTheEmptyText) {
    Qor::OStringStream stream;
    EXPECT_TRUE(stream.str().IsEmpty());
    EXPECT_STREQ(L"", stream.c_str());
    stream << L"x";
    EXPECT_EQ(L"x", stream.str().wstr());
}

TEST(StringStreamTest, ClearEmptiesAndKeepsTheCapacity) {
    Qor::StringStreamBuf buf;
    std::wostream out(&buf);
    out << L"some text to clear";
    const String before = buf.str();
    buf.Clear();
    out << L"new";
    EXPECT_EQ(L"new", buf.str().wstr());
    EXPECT_EQ(before.Capacity(), buf.str().Capacity());
    EXPECT_EQ(L"some text to clear", before.wstr());
}

TEST(StringStreamTest, SeekingStaysWithinTheWrittenCharacters) {
    Qor::OStringStream stream;
    stream << L"abcdef";
    EXPECT_EQ(6, stream.tellp());
    stream.seekp(2);
    stream << L"XY";
    stream.seekp(0, std::ios_base::end);
    EXPECT_EQ(6, stream.tellp()) << "the end is the furthest character written";
    stream.seekp(4);
    EXPECT_EQ(L"abXY", stream.str().wstr()) << "the length follows the put position";
    EXPECT_EQ(-1, stream.rdbuf()->pubseekpos(7, std::ios_base::out));
    EXPECT_EQ(-1, stream.rdbuf()->pubseekoff(-1, std::ios_base::beg, std::ios_base::out));
}

// The handed-out text ends at the put position: what stood behind it is no longer the stream's.
TEST(StringStreamTest, NoSeekPastTheTextThatWasHandedOut) {
    for (bool keepFirst : {true, false}) {
        Qor::OStringStream stream;
        stream << L"abcdefgh";
        stream.seekp(3);
        String first = stream.str();
        EXPECT_EQ(L"abc", first.wstr());
        if (!keepFirst)
            first = String();
        EXPECT_EQ(-1, stream.rdbuf()->pubseekpos(5, std::ios_base::out)) << "behind the handed-out text";
        EXPECT_EQ(-1, stream.rdbuf()->pubseekpos(8, std::ios_base::out));
        stream.seekp(0, std::ios_base::end);
        EXPECT_EQ(3, stream.tellp());
        stream << L"XY";
        EXPECT_EQ(L"abcXY", stream.str().wstr());
        EXPECT_EQ(keepFirst ? L"abc" : L"", first.wstr());
    }
}

TEST(StringStreamTest, ClassicStreamIgnoresTheGlobalLocale) {
    Qor::Automation::ClassicOStringStream stream;
    stream << 1234567.5;
    EXPECT_EQ(L"1.23457e+006", stream.str().wstr()) << "the module's number forms, with the classic point";
}

TEST(StringStreamTest, MakeEmptyWStringWritesNothing) {
    Qor::OStringStream stream;
    EXPECT_EQ(&stream, &MakeEmptyWString(stream));
    EXPECT_TRUE(stream.good());
    EXPECT_TRUE(stream.str().IsEmpty());
}

TEST(OstrstreamTest, FixedArrayNeverGrows) {
    wchar_t array[8] = {};
    Qor::wostrstream stream(array, 8);
    stream << L"1234567";
    EXPECT_TRUE(stream.good());
    stream << L"89";
    EXPECT_TRUE(stream.bad()) << "a write past the end of the caller's array fails";
    EXPECT_EQ(0, std::wmemcmp(array, L"12345678", 8));
    EXPECT_EQ(8, stream.pcount());
}

TEST(OstrstreamTest, AppendModeStartsAtTheTerminator) {
    wchar_t array[16] = L"abc";
    Qor::wostrstream stream(array, 16, std::ios_base::out | std::ios_base::app);
    stream << L"def" << wchar_t(0);
    EXPECT_STREQ(L"abcdef", array);
}

TEST(OstrstreamTest, DynamicBufferGrows) {
    Qor::wostrstream stream;
    for (int i = 0; i < 100; ++i)
        stream << L'x';
    stream << wchar_t(0);
    EXPECT_EQ(101, stream.pcount());
    const wchar_t* text = stream.str();
    EXPECT_EQ(100u, wcslen(text));
    stream.freeze(false); // hand the array back to the stream, which frees it
}

TEST(StringStreamTest, QorStringsGoIntoAnyWideStream) {
    Qor::OStringStream stream;
    stream << String(L"abc") << L'-' << String();
    EXPECT_EQ(L"abc-", stream.str().wstr());
    EXPECT_TRUE(String(L"abc") < String(L"abd"));
    EXPECT_FALSE(String(L"abc") < String(L"abc"));
}

TEST(StringStreamTest, NarrowCopyOfAHandedOutTextFollowsLaterWrites) {
    Qor::OStringStream stream;
    stream << L"abc";
    {
        const String first = stream.str();
        EXPECT_STREQ("abc", first.NarrowStr());
    } // the stream's text is unique again
    stream << L"def";
    EXPECT_STREQ("abcdef", stream.str().NarrowStr());
}
