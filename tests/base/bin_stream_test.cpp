// The binary stream format, byte for byte, over plain memory buffers; and the refusal of corrupt counts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "base/bin_stream.h"
#include "base/qor_string.h"
#include "base/xqor.h"

#include "thrown_code.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes Le32(unsigned v) { return {BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)}; }

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

const Bytes kHeader20 = {0xAA, 0xAA, 0x14, 0x55};

// Collects what a BinOStream writes.
struct Writer {
    std::stringbuf buf{std::ios_base::out | std::ios_base::in};
    Qor::BinOStream out{&buf};
    Bytes Written() const {
        const std::string s = buf.str();
        return Bytes(s.begin(), s.end());
    }
    // What follows the header.
    Bytes Body() const {
        Bytes all = Written();
        return Bytes(all.begin() + 4, all.end());
    }
};

// A seekable memory source.
struct Reader {
    explicit Reader(const Bytes& data) : buf(std::string(data.begin(), data.end()), std::ios_base::in), in(&buf) {}
    std::stringbuf buf;
    Qor::BinIStream in;
};

// A source that hands its bytes out a few at a time and cannot seek, like a pipe: it cannot tell how much it
// still holds.
class TrickleBuf : public std::streambuf {
public:
    explicit TrickleBuf(Bytes data) : m_data(std::move(data)) {}

protected:
    int_type underflow() override {
        if (m_next >= m_data.size())
            return traits_type::eof();
        const std::size_t n = std::min<std::size_t>(4, m_data.size() - m_next);
        std::memcpy(m_piece, m_data.data() + m_next, n);
        m_next += n;
        setg(m_piece, m_piece, m_piece + n);
        return traits_type::to_int_type(m_piece[0]);
    }

private:
    Bytes m_data;
    std::size_t m_next = 0;
    char m_piece[4];
};

Bytes CountedString(unsigned marker, unsigned n, unsigned check, const Bytes& chars) {
    return Cat({Le32(marker), Le32(n), Le32(check), chars});
}

} // namespace

TEST(BinStreamFormat, WriterStartsWithHeaderWord) {
    Writer w;
    EXPECT_EQ(w.Written(), kHeader20);
    EXPECT_EQ(w.out.GetStatus(), S_OK);
}

TEST(BinStreamFormat, ReaderAcceptsEveryHeaderVariantAndFallsBackToHeaderless) {
    struct Case {
        Bytes header;
        ULONG version;
        unsigned firstWord; // the next u32 read after the header
    } cases[] = {
        {{0xAA, 0xAA, 0x14, 0x55}, 20, 7},
        {{0xAA, 0xAA, 0x09, 0x55}, 9, 7},
        {{0xAA, 0xAA, 0x00, 0x55}, 0, 7},
        {{0xAA, 0xAA, 0xFF, 0x55}, 255, 7},
        // Anything else is the old headerless form: version 1, the word read again as data.
        {{0xAB, 0xAA, 0x14, 0x55}, 1, 0x5514AAAB},
        {{0xAA, 0xAA, 0x14, 0x56}, 1, 0x5614AAAA},
        {{0x07, 0x00, 0x00, 0x00}, 1, 7},
    };
    for (const Case& c : cases) {
        const bool headerless = c.version == 1;
        Reader r(headerless ? Cat({c.header, Le32(9)}) : Cat({c.header, Le32(7)}));
        EXPECT_EQ(r.in.Version(), c.version);
        EXPECT_EQ(r.in.ReadUInt32(), c.firstWord);
        EXPECT_TRUE(r.in.IsGood());
        ULONG v = 99;
        EXPECT_EQ(r.in.GetVersion(&v), S_OK);
        EXPECT_EQ(v, c.version);
    }
}

TEST(BinStreamFormat, ShortHeaderGivesVersionOneAndABadStream) {
    Reader r({0xAA, 0xAA});
    EXPECT_EQ(r.in.Version(), 1u);
    EXPECT_EQ(r.in.GetStatus(), E_FAIL);
    ULONG v = 0;
    EXPECT_EQ(r.in.GetVersion(&v), S_OK); // always S_OK
}

TEST(BinStreamFormat, StringsInTheCurrentForm) {
    struct Case {
        const wchar_t* text;
        Bytes stored;
    } cases[] = {
        {L"", CountedString(0x80000001, 1, 0xFFFFFFFF, {0, 0})},
        {L"abc", CountedString(0x80000001, 4, 0xFFFFFFFC, {'a', 0, 'b', 0, 'c', 0, 0, 0})},
        // A character above U+FFFF is a surrogate pair; the count is in UTF-16 units.
        {L"a\U0001F600", CountedString(0x80000001, 4, 0xFFFFFFFC, {'a', 0, 0x3D, 0xD8, 0x00, 0xDE, 0, 0})},
        {L"\u00E9\u20AC", CountedString(0x80000001, 3, 0xFFFFFFFD, {0xE9, 0, 0xAC, 0x20, 0, 0})},
    };
    for (const Case& c : cases) {
        Writer w;
        w.out.WriteString(Qor::String(c.text));
        EXPECT_EQ(w.Body(), c.stored) << "writing " << Qor::String(c.text).NarrowStr();

        Reader r(Cat({kHeader20, c.stored, Le32(0x1234)}));
        Qor::String back(L"previous");
        r.in.ReadString(back);
        EXPECT_EQ(back.wstr(), std::wstring(c.text));
        EXPECT_EQ(r.in.ReadUInt32(), 0x1234u); // exactly the stored bytes were consumed
        EXPECT_TRUE(r.in.IsGood());
    }
}

TEST(BinStreamFormat, CurrentFormWithoutTerminatorOrWithAnsiMarker) {
    // No stored terminator: the text still ends properly.
    Reader noTerminator(Cat({kHeader20, CountedString(0x80000001, 2, 0xFFFFFFFE, {'h', 0, 'i', 0})}));
    Qor::String s;
    noTerminator.in.ReadString(s);
    EXPECT_EQ(s.wstr(), L"hi");

    // Top bit of the marker clear: n bytes of ANSI (1252) text.
    Reader ansi(Cat({kHeader20, CountedString(0x00000001, 3, 0xFFFFFFFD, {'a', 0x80, 0})}));
    ansi.in.ReadString(s);
    EXPECT_EQ(s.wstr(), L"a\u20AC");
    EXPECT_TRUE(ansi.in.IsGood());
}

TEST(BinStreamFormat, AZeroInsideAStoredTextEndsIt) {
    // The text is what a C string of the units shows; the units behind the 0 are read and dropped.
    Reader r(Cat({kHeader20, CountedString(0x80000001, 5, 0xFFFFFFFB, {'a', 0, 'b', 0, 0, 0, 'c', 0, 0, 0}),
                  CountedString(0x80000001, 3, 0xFFFFFFFD, {0, 0, 'c', 0, 0, 0}), Le32(0x1234)}));
    Qor::String s(L"previous");
    r.in.ReadString(s);
    EXPECT_EQ(s.Length(), 2u);
    EXPECT_EQ(s.wstr(), L"ab");
    r.in.ReadString(s);
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_EQ(s.GetIQorString(), Qor::String().GetIQorString()); // the shared empty text
    EXPECT_EQ(r.in.ReadUInt32(), 0x1234u);
}

TEST(BinStreamFormat, OldFormStringsBeforeVersionTen) {
    // Headerless (version 1): count and ANSI bytes.
    Reader headerless(Cat({Le32(3), {'a', 'b', 0x80}, Le32(0)}));
    ASSERT_EQ(headerless.in.Version(), 1u);
    Qor::String s;
    headerless.in.ReadString(s);
    EXPECT_EQ(s.wstr(), L"ab\u20AC");
    headerless.in.ReadString(s);
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_TRUE(headerless.in.IsGood());

    // Version 9 header, old form; 64000 bytes is the longest allowed, 64001 is corrupt.
    Bytes longest = Cat({{0xAA, 0xAA, 0x09, 0x55}, Le32(64000)});
    longest.resize(longest.size() + 64000, 'x');
    Reader ok(longest);
    ok.in.ReadString(s);
    EXPECT_EQ(s.Length(), 64000u);

    Bytes tooLong = Cat({{0xAA, 0xAA, 0x09, 0x55}, Le32(64001)});
    tooLong.resize(tooLong.size() + 64001, 'x');
    Reader bad(tooLong);
    s = L"kept";
    EXPECT_EQ(ThrownCode([&] { bad.in.ReadString(s); }), QOR_E_CORRUPT_DATA);
    EXPECT_EQ(s.wstr(), L"kept");
    EXPECT_TRUE(bad.in.IsGood()); // the throw leaves the state alone
}

TEST(BinStreamFormat, NumbersBoolsAndRawBytes) {
    Writer w;
    w.out.WriteUInt16(0x12345);
    w.out.WriteLong(-2);
    w.out.WriteULong(0x01020304);
    w.out.WriteByte(0x7F);
    w.out.WriteDouble(1.5);
    w.out.WritePair(1, 2);
    w.out.WriteRaw("xy", 2);
    w.out.WriteRaw(nullptr, 0);
    EXPECT_EQ(w.Body(), Cat({{0x45, 0x23},
                             {0xFE, 0xFF, 0xFF, 0xFF},
                             {0x04, 0x03, 0x02, 0x01},
                             {0x7F},
                             {0, 0, 0, 0, 0, 0, 0xF8, 0x3F},
                             Le32(1),
                             Le32(2),
                             {'x', 'y'}}));
    EXPECT_EQ(w.out.GetStatus(), S_OK);

    // Read back through the interface, slot by slot.
    Reader r(w.Written());
    IBinInStream* in = &r.in;
    WORD u16 = 0;
    LONG l = 0;
    ULONG ul = 0;
    BYTE b = 0;
    double d = 0;
    QorWordPair pair{};
    char raw[2] = {};
    EXPECT_EQ(in->ReadUInt16(&u16), S_OK);
    EXPECT_EQ(in->ReadLong(&l), S_OK);
    EXPECT_EQ(in->ReadULong(&ul), S_OK);
    EXPECT_EQ(in->ReadByte(&b), S_OK);
    EXPECT_EQ(in->ReadDoubleSlot(&d), S_OK);
    EXPECT_EQ(in->ReadPair(&pair), S_OK);
    EXPECT_EQ(in->ReadRaw(raw, 2), S_OK);
    EXPECT_EQ(u16, 0x2345);
    EXPECT_EQ(l, -2);
    EXPECT_EQ(ul, 0x01020304u);
    EXPECT_EQ(b, 0x7F);
    EXPECT_EQ(d, 1.5);
    EXPECT_EQ(pair.first, 1u);
    EXPECT_EQ(pair.second, 2u);
    EXPECT_EQ(std::string(raw, 2), "xy");
    // At the end of the data a byte read fails and stays failed.
    EXPECT_EQ(in->ReadByte(&b), E_FAIL);
    EXPECT_EQ(in->GetStatus(), E_FAIL);
}

TEST(BinStreamFormat, MissingResultNaNAndBoolsRoundTrip) {
    double missing;
    const unsigned long long bits = 0x7FF8600000000000ull;
    std::memcpy(&missing, &bits, sizeof missing);
    Writer w;
    w.out.WriteDouble(missing);
    w.out.WriteDouble(-0.0);
    w.out.WriteUInt32(0);
    w.out.WriteUInt32(1);
    w.out.WriteUInt32(0x100);
    EXPECT_EQ(w.Body(),
              Cat({{0, 0, 0, 0, 0, 0x60, 0xF8, 0x7F}, {0, 0, 0, 0, 0, 0, 0, 0x80}, Le32(0), Le32(1), Le32(0x100)}));

    Reader r(w.Written());
    double a = 0, z = 1;
    r.in.ReadDouble(a);
    r.in.ReadDouble(z);
    unsigned long long aBits;
    std::memcpy(&aBits, &a, sizeof a);
    EXPECT_EQ(aBits, bits);
    EXPECT_TRUE(std::signbit(z));
    EXPECT_FALSE(r.in.ReadBool32());
    EXPECT_TRUE(r.in.ReadBool32());
    EXPECT_TRUE(r.in.ReadBool32());
    EXPECT_FALSE(r.in.ReadBool32()); // past the end: short read ...
    EXPECT_FALSE(r.in.IsGood());
    EXPECT_FALSE(r.in.ReadBool32()); // ... and a bad stream gives false
}

TEST(BinStreamFormat, InterfaceStringsAndNullWriteTheSameForm) {
    Writer w;
    IBinOutStream* out = &w.out;
    Qor::String text(L"q\U00010348");
    EXPECT_EQ(out->WriteIQorString(text.GetIQorString()), S_OK);
    EXPECT_EQ(out->WriteIQorString(nullptr), S_OK);
    EXPECT_EQ(w.Body(), Cat({CountedString(0x80000001, 4, 0xFFFFFFFC, {'q', 0, 0x00, 0xD8, 0x48, 0xDF, 0, 0}),
                             CountedString(0x80000001, 1, 0xFFFFFFFF, {0, 0})}));

    Reader r(w.Written());
    IBinInStream* in = &r.in;
    IQorString* rep = nullptr;
    ASSERT_EQ(in->ReadIQorString(&rep), S_OK);
    ASSERT_NE(rep, nullptr);
    Qor::String back;
    back.Attach(rep);
    EXPECT_EQ(back, text);
}

TEST(BinStreamFormat, UnqueriedPlainInterfaces) {
    Writer w;
    IBinOutStream* out = &w.out;
    void* p = &w;
    EXPECT_EQ(out->QueryInterface(IID_IUnknown, &p), E_NOTIMPL);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(out->AddRef(), 1u);
    EXPECT_EQ(out->Release(), 1u);
    EXPECT_EQ(out->NotImplemented7(), E_NOTIMPL);
}

TEST(BinStreamFormat, SeekAndTellPatchAnEarlierField) {
    Writer w;
    IBinOutStream* out = &w.out;
    ULONG at = 0;
    ASSERT_EQ(out->Tell(&at), S_OK);
    EXPECT_EQ(at, 4u);
    out->WriteULong(0); // placeholder
    out->WriteULong(0xBBBBBBBB);
    ULONG end = 0;
    out->Tell(&end);
    ASSERT_EQ(out->Seek(at), S_OK);
    out->WriteULong(0xAAAAAAAA);
    ASSERT_EQ(out->Seek(end), S_OK);
    out->WriteULong(0xCCCCCCCC);
    EXPECT_EQ(w.Body(), Cat({Le32(0xAAAAAAAA), Le32(0xBBBBBBBB), Le32(0xCCCCCCCC)}));
}

TEST(BinStreamFailures, WrongCheckWordsAreCorruptData) {
    struct Case {
        const char* what;
        Bytes stored;
    } cases[] = {
        {"count 5 with check 0", CountedString(0x80000001, 5, 0, {})},
        {"count with check off by one", CountedString(0x80000001, 3, 0xFFFFFFFC, {'a', 0, 'b', 0, 0, 0})},
        // Passes its check, but n + 1 code units cannot be counted.
        {"count 0xFFFFFFFF with check 1", CountedString(0x80000001, 0xFFFFFFFF, 1, {'a', 0})},
        {"ANSI count 0xFFFFFFFF with check 1", CountedString(0x00000001, 0xFFFFFFFF, 1, {'a', 0})},
        // Passes its check, but 2 GiB of characters do not follow in a stream this short.
        {"count 0x40000000 over a short stream", CountedString(0x80000001, 0x40000000, 0xC0000000, {'a', 0, 0, 0})},
        {"ANSI count 0x40000000 over a short stream", CountedString(0x00000001, 0x40000000, 0xC0000000, {'a', 0})},
        {"count one past the data", CountedString(0x80000001, 3, 0xFFFFFFFD, {'a', 0, 0, 0})},
    };
    for (const Case& c : cases) {
        Reader r(Cat({kHeader20, c.stored}));
        Qor::String target(L"kept");
        EXPECT_EQ(ThrownCode([&] { r.in.ReadString(target); }), QOR_E_CORRUPT_DATA) << c.what;
        EXPECT_EQ(target.wstr(), L"kept") << c.what;
    }
}

TEST(BinStreamFailures, CountBeyondAStreamThatCannotTellEndsAsAShortRead) {
    // The source cannot say how much it holds: the reader takes what arrives (no allocation by the stored
    // count), reports the short read and leaves no partial text behind.
    TrickleBuf buf(Cat({kHeader20, CountedString(0x80000001, 0x40000000, 0xC0000000, {'a', 0, 'b', 0, 'c', 0})}));
    Qor::BinIStream in(&buf);
    ASSERT_EQ(in.Version(), 20u);
    Qor::String target(L"kept");
    in.ReadString(target);
    EXPECT_TRUE(target.IsEmpty());
    EXPECT_EQ(in.GetStatus(), E_FAIL);

    // A short read of a small string over the same kind of source: empty, never half-filled.
    TrickleBuf small(Cat({kHeader20, CountedString(0x80000001, 5, 0xFFFFFFFB, {'a', 0, 'b', 0, 'c', 0})}));
    Qor::BinIStream in2(&small);
    Qor::String t2(L"kept");
    in2.ReadString(t2);
    EXPECT_TRUE(t2.IsEmpty());
    EXPECT_EQ(in2.GetStatus(), E_FAIL);
}

TEST(BinStreamFailures, StringAcrossTricklingSourceReadsWhole) {
    // Well-formed data arriving in small pieces reads in full.
    Writer w;
    w.out.WriteString(Qor::String(L"several pieces of text"));
    TrickleBuf buf(w.Written());
    Qor::BinIStream in(&buf);
    Qor::String s;
    in.ReadString(s);
    EXPECT_EQ(s.wstr(), L"several pieces of text");
    EXPECT_TRUE(in.IsGood());
}

TEST(BinStreamFailures, BadStateIsStickyAndReadsGiveNothing) {
    Reader r(Cat({kHeader20, {0x01, 0x02}}));
    EXPECT_EQ(r.in.ReadUInt32(), 0x0201u); // what was read
    EXPECT_EQ(r.in.GetState(), Qor::BinStream::kShort);
    EXPECT_EQ(r.in.ReadUInt32(), 0u);
    LONG l = 42;
    EXPECT_EQ(r.in.ReadLong(&l), E_FAIL);
    EXPECT_EQ(l, 42); // unchanged
    Qor::String s(L"previous");
    r.in.ReadString(s);
    EXPECT_TRUE(s.IsEmpty());
    IQorString* rep = nullptr;
    EXPECT_EQ(r.in.ReadIQorString(&rep), E_FAIL);
    ASSERT_NE(rep, nullptr); // the empty string, with a reference for the caller
    EXPECT_EQ(rep->Length(), 0u);
    rep->Release();
}

TEST(BinStreamFailures, ShortWritesSetTheStateAndLaterPartsAreSkipped) {
    // An output buffer with room for 10 bytes.
    class FixedBuf : public std::streambuf {
    public:
        FixedBuf() { setp(m_bytes, m_bytes + sizeof m_bytes); }
        std::size_t Used() const { return std::size_t(pptr() - pbase()); }

    private:
        char m_bytes[10];
    } buf;
    Qor::BinOStream out(&buf);
    EXPECT_EQ(out.GetStatus(), S_OK);
    out.WriteString(Qor::String(L"abcdef")); // header and marker fit, the count only in part
    EXPECT_EQ(out.GetStatus(), E_FAIL);
    EXPECT_EQ(out.WriteULong(1), E_FAIL);
    EXPECT_EQ(buf.Used(), 10u);
}
