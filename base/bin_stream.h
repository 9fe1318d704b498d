// The library's versioned little-endian binary streams over a narrow stream buffer, and their COM-style faces.
//
// Stored form: a header word 0x5514AAAA (bytes AA AA vv 55, vv the format version; this library writes 20), then
// primitives in the writer's order. Strings are a marker 0x80000001, the count n of UTF-16 code units with the
// terminator, the check -n, then 2n bytes UTF-16LE; before version 10 a count and n ANSI bytes.
#pragma once

#include <cstddef>
#include <cstring>
#include <optional>
#include <streambuf>
#include <vector>

#include <windows.h>

#include "base/iqor_string.h"
#include "base/qor_string.h"

// Two 32-bit words stored first word first.
struct QorWordPair {
    ULONG first;
    ULONG second;
};

// Results: E_FAIL when the stream's error state is not 0 after the operation, else S_OK. The streams are handed
// around as plain pointers: QueryInterface answers E_NOTIMPL, AddRef and Release count nothing.
struct IBinOutStream : IUnknown {
    STDMETHOD(GetStatus)() = 0;
    STDMETHOD(Tell)(ULONG* position) = 0;
    STDMETHOD(Seek)(ULONG position) = 0;
    STDMETHOD(NotImplemented7)() = 0;
    STDMETHOD(WriteByte)(BYTE value) = 0;
    STDMETHOD(WriteUInt16)(ULONG value) = 0; // written modulo 65536
    STDMETHOD(WriteULong)(ULONG value) = 0;
    STDMETHOD(WriteLong)(LONG value) = 0;
    STDMETHOD(WriteDouble)(double value) = 0;
    STDMETHOD(WriteRaw)(const void* data, ULONG count) = 0;
    STDMETHOD(NotImplemented14)(ULONG) = 0;
    STDMETHOD(NotImplemented15)(ULONG) = 0;
    STDMETHOD(NotImplemented16)(ULONG) = 0;
    STDMETHOD(NotImplemented17)(ULONG) = 0;
    STDMETHOD(NotImplemented18)(ULONG) = 0;
    STDMETHOD(NotImplemented19)(ULONG) = 0;
    STDMETHOD(WriteIQorString)(IQorString* text) = 0;
    STDMETHOD(WritePair)(ULONG first, ULONG second) = 0;
    STDMETHOD(Flush)() = 0;
    STDMETHOD(Reset)() = 0;

protected:
    ~IBinOutStream() = default;
};

struct IBinInStream : IUnknown {
    STDMETHOD(GetStatus)() = 0;
    STDMETHOD(Tell)(ULONG* position) = 0;
    STDMETHOD(NotImplemented6)() = 0;
    STDMETHOD(ReadByte)(BYTE* value) = 0;
    STDMETHOD(ReadUInt16)(WORD* value) = 0;
    STDMETHOD(ReadLong)(LONG* value) = 0;
    STDMETHOD(ReadULong)(ULONG* value) = 0;
    STDMETHOD(ReadPair)(QorWordPair* value) = 0;
    STDMETHOD(ReadRaw)(void* data, ULONG count) = 0;
    STDMETHOD(NotImplemented13)(ULONG) = 0;
    STDMETHOD(NotImplemented14)(ULONG) = 0;
    STDMETHOD(NotImplemented15)(ULONG) = 0;
    STDMETHOD(NotImplemented16)(ULONG, ULONG) = 0;
    STDMETHOD(NotImplemented17)(ULONG) = 0;
    STDMETHOD(NotImplemented18)(ULONG, ULONG) = 0;
    // A string read as ReadString does, handed out with one reference (the empty string on a bad stream).
    STDMETHOD(ReadIQorString)(IQorString** text) = 0;
    STDMETHOD(GetVersion)(ULONG* version) = 0; // always S_OK
    STDMETHOD(ReadUInt16Slot21)(WORD* value) = 0;
    STDMETHOD(ReadLongSlot22)(LONG* value) = 0;
    STDMETHOD(ReadDoubleSlot)(double* value) = 0;
    STDMETHOD(ReadDoubleSlot24)(double* value) = 0;

protected:
    ~IBinInStream() = default;
};

namespace Qor {

// A stream buffer whose get and put areas a binary stream may use directly: the words and doubles of a record
// then cost a copy, not a call per byte.
class InlineStreamBuf : public std::streambuf {
public:
    // The next count bytes when the get area holds them all; false, with nothing taken, otherwise.
    bool TakeInline(void* data, std::size_t count) {
        if (egptr() - gptr() < std::ptrdiff_t(count))
            return false;
        std::memcpy(data, gptr(), count);
        gbump(int(count));
        return true;
    }
    // Puts count bytes when the put area has room for them all; false, with nothing put, otherwise.
    bool PutInline(const void* data, std::size_t count) {
        if (epptr() - pptr() < std::ptrdiff_t(count))
            return false;
        std::memcpy(pptr(), data, count);
        pbump(int(count));
        return true;
    }
};

class BinStream {
public:
    // Error states: reads and writes do nothing once the state is not good.
    static constexpr ULONG kGood = 0;
    static constexpr ULONG kShort = 2;      // a read, write or seek came short or failed
    static constexpr ULONG kOpenFailed = 4; // the buffer could not be opened or flushed

    // The header word this library writes; readers accept any AA AA vv 55.
    static constexpr ULONG kHeader = 0x5514AAAA;
    static constexpr ULONG kFormatVersion = 20;
    // Strings take the counted UTF-16 form from this version on.
    static constexpr ULONG kFirstCountedStringVersion = 10;
    // Longest string of the old form.
    static constexpr ULONG kMaxOldStringBytes = 64000;
    static constexpr ULONG kStringMarker = 0x80000001;

    explicit BinStream(std::streambuf* buffer = nullptr, bool ownsBuffer = false)
        : m_buffer(buffer), m_inline(dynamic_cast<InlineStreamBuf*>(buffer)), m_state(kGood), m_ownsBuffer(ownsBuffer) {
    }
    BinStream(const BinStream&) = delete;
    BinStream& operator=(const BinStream&) = delete;
    virtual ~BinStream();

    ULONG GetState() const { return m_state; }
    bool IsGood() const { return m_state == kGood; }
    // Keeps the first failure: a later one does not replace it.
    void SetState(ULONG state) {
        if (m_state == kGood)
            m_state = state;
    }
    std::streambuf* GetBuffer() const { return m_buffer; }

protected:
    void SetBuffer(std::streambuf* buffer, bool owns) {
        m_buffer = buffer;
        m_inline = dynamic_cast<InlineStreamBuf*>(buffer);
        m_ownsBuffer = owns;
    }
    HRESULT Result() const { return m_state == kGood ? S_OK : E_FAIL; }

    std::streambuf* m_buffer;
    InlineStreamBuf* m_inline; // m_buffer when its areas may be used directly
    ULONG m_state;
    bool m_ownsBuffer;
};

class BinIStream : public IBinInStream, public BinStream {
public:
    // Reads the header from buffer when readHeader is set (a reading stream reads it once while constructed).
    explicit BinIStream(std::streambuf* buffer, bool readHeader = true, bool ownsBuffer = false);
    ~BinIStream() override;

    // Reads the header: AA AA vv 55 gives version vv; any other word means the headerless form of version 1, and
    // the reader steps back so the word is read again as data. A bad stream gives version 0; a header read that
    // fails gives version 1 without stepping back.
    void ReadHeader();

    // Four bytes as an unsigned value; a short read sets the state and gives what was read.
    unsigned ReadUInt32() {
        unsigned char b[4];
        if (m_state == kGood && m_inline && m_inline->TakeInline(b, 4))
            return LittleEndian32(b);
        return ReadUInt32Buffered();
    }
    // Raw bytes; a short read sets the state.
    void ReadBytes(char* data, unsigned count);
    // The next count bytes in one copy when the stream is good and its buffer's get area holds them all (the
    // fixed fields of a record); false, with nothing taken, otherwise: the caller then reads field by field.
    bool TakeInline(void* data, std::size_t count) {
        return m_state == kGood && m_inline && m_inline->TakeInline(data, count);
    }
    // Eight bytes into d; after a short read, or on a bad stream, d is unspecified.
    void ReadDouble(double& d) {
        unsigned char b[8];
        if (m_state == kGood && m_inline && m_inline->TakeInline(b, 8)) {
            const unsigned long long bits = (unsigned long long)LittleEndian32(b + 4) << 32 | LittleEndian32(b);
            std::memcpy(&d, &bits, sizeof d);
            return;
        }
        ReadDoubleBuffered(d);
    }
    double ReadDouble() {
        double d = 0;
        ReadDouble(d);
        return d;
    }
    // Four bytes, true when not 0; false on a bad stream.
    bool ReadBool32();
    // A string in the form of the stream's version. A count that fails its check, an old-form count above 64000,
    // or a count that cannot fit the rest of the stream throws XQor 0xA0048203; a bad stream or a short read of
    // the characters leaves the target empty.
    void ReadString(String& target);

    // A stored string taken from the stream but made into a string only when asked: a reader that replaces some
    // texts anyway spares their decoding. Short UTF-16 texts wait as their stored bytes; any other string is
    // read at once.
    class StoredText {
    public:
        StoredText() = default;
        StoredText(const StoredText&) = delete;
        StoredText& operator=(const StoredText&) = delete;
        // The text ReadString would have given the target when the string was read.
        void MakeString(String& target) const;

    private:
        friend class BinIStream;
        static constexpr unsigned kShortUnits = 256;
        unsigned m_units = 0; // stored code units waiting in m_bytes; 0 when m_read holds the text
        unsigned char m_bytes[2 * kShortUnits];
        std::optional<String> m_read; // the text of a string read at once; neither: the empty text
    };
    // Reads a string as ReadString does (the same bytes, the same refusals) into text, for MakeString later.
    void ReadString(StoredText& text);

    // Refuses with XQor 0xA0048203 a stored count of bytes that cannot fit the rest of the stream, for readers
    // that allocate by a count they read. Does nothing when the stream cannot tell how much it holds.
    void RequireBytesLeft(unsigned long long bytes);

    ULONG Version() const { return m_version; }
    void SetVersion(ULONG version) { m_version = version; }

    // IUnknown
    STDMETHOD(QueryInterface)(REFIID, void** object) override;
    STDMETHOD_(ULONG, AddRef)() override { return 1; }
    STDMETHOD_(ULONG, Release)() override { return 1; }
    // IBinInStream
    STDMETHOD(GetStatus)() override { return Result(); }
    STDMETHOD(Tell)(ULONG* position) override;
    STDMETHOD(NotImplemented6)() override { return E_NOTIMPL; }
    STDMETHOD(ReadByte)(BYTE* value) override;
    STDMETHOD(ReadUInt16)(WORD* value) override;
    STDMETHOD(ReadLong)(LONG* value) override;
    STDMETHOD(ReadULong)(ULONG* value) override;
    STDMETHOD(ReadPair)(QorWordPair* value) override;
    STDMETHOD(ReadRaw)(void* data, ULONG count) override;
    STDMETHOD(NotImplemented13)(ULONG) override { return E_NOTIMPL; }
    STDMETHOD(NotImplemented14)(ULONG) override { return E_NOTIMPL; }
    STDMETHOD(NotImplemented15)(ULONG) override { return E_NOTIMPL; }
    STDMETHOD(NotImplemented16)(ULONG, ULONG) override { return E_NOTIMPL; }
    STDMETHOD(NotImplemented17)(ULONG) override { return E_NOTIMPL; }
    STDMETHOD(NotImplemented18)(ULONG, ULONG) override { return E_NOTIMPL; }
    STDMETHOD(ReadIQorString)(IQorString** text) override;
    STDMETHOD(GetVersion)(ULONG* version) override;
    STDMETHOD(ReadUInt16Slot21)(WORD* value) override { return ReadUInt16(value); }
    STDMETHOD(ReadLongSlot22)(LONG* value) override { return ReadLong(value); }
    STDMETHOD(ReadDoubleSlot)(double* value) override;
    STDMETHOD(ReadDoubleSlot24)(double* value) override { return ReadDoubleSlot(value); }

protected:
    // For streams that attach their buffer first and read the header afterwards.
    BinIStream() : BinStream(nullptr, false), m_version(0) {}

    // The bytes from the read position to the end of the data; false when that cannot be told.
    virtual bool BytesLeft(unsigned long long& left);

    // Reads count bytes, setting the short state when fewer arrive; returns the bytes read.
    unsigned GetBytes(void* data, unsigned count);

    ULONG m_version;

private:
    // Written so that compilers make it one load.
    static unsigned LittleEndian32(const unsigned char* b) {
        return unsigned(b[0]) | unsigned(b[1]) << 8 | unsigned(b[2]) << 16 | unsigned(b[3]) << 24;
    }
    // ReadUInt32 and ReadDouble when the bytes are not all in the buffer's get area.
    unsigned ReadUInt32Buffered();
    void ReadDoubleBuffered(double& d);
    // Reads count bytes into bytes, which grows only as the data arrives; false on a short read.
    bool ReadGrowing(unsigned long long count, std::vector<unsigned char>& bytes);
    // Reads a string's header: its count and whether it is UTF-16; false on a bad stream. Refuses what
    // ReadString refuses.
    bool ReadStringHeader(unsigned& n, bool& utf16);
    // Reads n UTF-16 code units (terminator included) into the target.
    void ReadUtf16Text(String& target, unsigned n);
    // Reads n ANSI bytes (terminator included) into the target.
    void ReadAnsiText(String& target, unsigned n);
};

class BinOStream : public IBinOutStream, public BinStream {
public:
    // Writes the header word 0x5514AAAA to buffer when writeHeader is set.
    explicit BinOStream(std::streambuf* buffer, bool writeHeader = true, bool ownsBuffer = false);
    ~BinOStream() override;

    // Four bytes; a short write sets the state (the header is written with it).
    void WriteUInt32(unsigned value) {
        const unsigned char b[4] = {BYTE(value), BYTE(value >> 8), BYTE(value >> 16), BYTE(value >> 24)};
        if (m_state == kGood && m_inline && m_inline->PutInline(b, 4))
            return;
        WriteBytes(b, 4);
    }
    // Eight bytes, low word first (WriteDouble without the call through the interface).
    void WriteReal(double value) {
        unsigned long long bits;
        std::memcpy(&bits, &value, sizeof bits);
        // Spelled out so that compilers make it one store.
        const unsigned char b[8] = {BYTE(bits),       BYTE(bits >> 8),  BYTE(bits >> 16), BYTE(bits >> 24),
                                    BYTE(bits >> 32), BYTE(bits >> 40), BYTE(bits >> 48), BYTE(bits >> 56)};
        if (m_state == kGood && m_inline && m_inline->PutInline(b, 8))
            return;
        WriteBytes(b, 8);
    }
    // Marker 0x80000001, the count n of UTF-16 code units with the terminator, -n, then the 2n bytes.
    void WriteString(const String& text);
    void WriteBytes(const void* data, unsigned count);

    // IUnknown
    STDMETHOD(QueryInterface)(REFIID, void** object) override;
    STDMETHOD_(ULONG, AddRef)() override { return 1; }
    STDMETHOD_(ULONG, Release)() override { return 1; }
    // IBinOutStream
    STDMETHOD(GetStatus)() override { return Result(); }
    STDMETHOD(Tell)(ULONG* position) override;
    STDMETHOD(Seek)(ULONG position) override;
    STDMETHOD(NotImplemented7)() override { return E_NOTIMPL; }
    STDMETHOD(WriteByte)(BYTE value) override;
    STDMETHOD(WriteUInt16)(ULONG value) override;
    STDMETHOD(WriteULong)(ULONG value) override;
    STDMETHOD(WriteLong)(LONG value) override;
    STDMETHOD(WriteDouble)(double value) override;
    STDMETHOD(WriteRaw)(const void* data, ULONG count) override;
    STDMETHOD(NotImplemented14)(ULONG) override { return E_NOTIMPL; }
    STDMETHOD(NotImplemented15)(ULONG) override { return E_NOTIMPL; }
    STDMETHOD(NotImplemented16)(ULONG) override { return E_NOTIMPL; }
    STDMETHOD(NotImplemented17)(ULONG) override { return E_NOTIMPL; }
    STDMETHOD(NotImplemented18)(ULONG) override { return E_NOTIMPL; }
    STDMETHOD(NotImplemented19)(ULONG) override { return E_NOTIMPL; }
    STDMETHOD(WriteIQorString)(IQorString* text) override;
    STDMETHOD(WritePair)(ULONG first, ULONG second) override;
    // Synchronises the buffer; a failure sets state 4.
    STDMETHOD(Flush)() override;
    // When the state is good, moves the write position to offset 0.
    STDMETHOD(Reset)() override;

protected:
    // For streams that attach their buffer first and write the header afterwards.
    BinOStream() : BinStream(nullptr, false) {}
};

} // namespace Qor
