#include "base/bin_stream.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/qor_string.h"
#include "base/utf16.h"
#include "base/xqor.h"

namespace Qor {

namespace {

const std::streambuf::pos_type kBadPos = std::streambuf::pos_type(std::streambuf::off_type(-1));

// Strings are read in pieces of this size when the stream cannot tell how much data it still holds, so a
// corrupt count costs no more memory than the data that really arrives.
constexpr unsigned long long kReadPiece = 1u << 16;

ULONG LoadLE32(const unsigned char* b) {
    return ULONG(b[0]) | ULONG(b[1]) << 8 | ULONG(b[2]) << 16 | ULONG(b[3]) << 24;
}

void StoreLE32(unsigned char* b, ULONG v) {
    b[0] = BYTE(v);
    b[1] = BYTE(v >> 8);
    b[2] = BYTE(v >> 16);
    b[3] = BYTE(v >> 24);
}

// Leaves target on the shared empty text; one that is already there (every new table cell) is left alone, which
// spares the counting of a temporary.
void MakeEmpty(String& target) {
    if (target.GetIQorString() != String::EmptyRep())
        target = String();
}

// Texts of at most this many stored code units are decoded on the stack.
constexpr unsigned kShortTextUnits = 256;

// The text of n stored UTF-16LE code units (terminator included), n <= kShortTextUnits, into target.
void DecodeShortText(const unsigned char* bytes, unsigned n, String& target) {
    // Most stored texts of a table are empty: the terminator alone.
    if (n == 0 || (n == 1 && bytes[0] == 0 && bytes[1] == 0)) {
        MakeEmpty(target);
        return;
    }
    char16_t units[kShortTextUnits];
    for (unsigned i = 0; i < n; ++i)
        units[i] = Utf16LEUnit(bytes, i);
    const std::size_t textUnits = (n > 0 && units[n - 1] == 0) ? n - 1 : n;
    wchar_t text[kShortTextUnits];
    // The text ends at its first 0, as a string made from characters does.
    const std::size_t decoded = FromUtf16(units, textUnits, text);
    const std::size_t length = std::find(text, text + decoded, L'\0') - text;
    // The new text's representation goes straight into the target: no temporary string to count.
    if (length == 0)
        MakeEmpty(target);
    else
        target.AdoptRep(QorString::StringRep::Create(text, uint32_t(length)));
}

} // namespace

BinStream::~BinStream() {
    if (m_ownsBuffer)
        delete m_buffer;
}

// ---- BinIStream ------------------------------------------------------------------------------------------------

BinIStream::BinIStream(std::streambuf* buffer, bool readHeader, bool ownsBuffer)
    : BinStream(buffer, ownsBuffer), m_version(0) {
    if (!buffer)
        m_state = kOpenFailed;
    if (readHeader)
        ReadHeader();
}

BinIStream::~BinIStream() = default;

unsigned BinIStream::GetBytes(void* data, unsigned count) {
    if (!IsGood() || count == 0)
        return 0;
    if (m_inline && m_inline->TakeInline(data, count))
        return count;
    // Words and doubles through the buffer's inline path (see WriteBytes).
    if (count <= 8) {
        char* bytes = static_cast<char*>(data);
        for (unsigned i = 0; i < count; ++i) {
            const std::streambuf::int_type c = m_buffer->sbumpc();
            if (std::streambuf::traits_type::eq_int_type(c, std::streambuf::traits_type::eof())) {
                SetState(kShort);
                return i;
            }
            bytes[i] = std::streambuf::traits_type::to_char_type(c);
        }
        return count;
    }
    const std::streamsize got = m_buffer->sgetn(static_cast<char*>(data), std::streamsize(count));
    if (got < std::streamsize(count))
        SetState(kShort);
    return unsigned(std::max<std::streamsize>(got, 0));
}

void BinIStream::ReadHeader() {
    if (!IsGood()) {
        m_version = 0;
        return;
    }
    unsigned char b[4] = {};
    if (GetBytes(b, 4) < 4) {
        m_version = 1;
        return;
    }
    const ULONG word = LoadLE32(b);
    if ((word & 0xFF00FFFFu) == 0x5500AAAAu) {
        m_version = (word >> 16) & 0xFF;
        return;
    }
    // The old headerless form: the word is data.
    m_version = 1;
    if (m_buffer->pubseekoff(-4, std::ios_base::cur, std::ios_base::in) == kBadPos)
        SetState(kShort);
}

unsigned BinIStream::ReadUInt32Buffered() {
    unsigned char b[4] = {};
    GetBytes(b, 4);
    return LoadLE32(b);
}

void BinIStream::ReadBytes(char* data, unsigned count) { GetBytes(data, count); }

void BinIStream::ReadDoubleBuffered(double& d) {
    if (!IsGood())
        return;
    unsigned char b[8] = {};
    GetBytes(b, 8);
    const unsigned long long bits = (unsigned long long)LoadLE32(b + 4) << 32 | LoadLE32(b);
    std::memcpy(&d, &bits, sizeof d);
}

bool BinIStream::ReadBool32() {
    if (!IsGood())
        return false;
    return ReadUInt32() != 0;
}

bool BinIStream::BytesLeft(unsigned long long& left) {
    const auto cur = m_buffer->pubseekoff(0, std::ios_base::cur, std::ios_base::in);
    if (cur == kBadPos)
        return false;
    const auto end = m_buffer->pubseekoff(0, std::ios_base::end, std::ios_base::in);
    if (end == kBadPos)
        return false;
    if (m_buffer->pubseekpos(cur, std::ios_base::in) == kBadPos) {
        SetState(kShort);
        return false;
    }
    left = end > cur ? (unsigned long long)(end - cur) : 0;
    return true;
}

void BinIStream::RequireBytesLeft(unsigned long long bytes) {
    if (!IsGood() || !m_buffer || bytes == 0)
        return;
    const std::streamsize buffered = m_buffer->in_avail();
    if (buffered >= 0 && bytes <= (unsigned long long)buffered)
        return;
    unsigned long long left = 0;
    if (buffered == -1 || BytesLeft(left)) {
        if (bytes > left)
            ThrowXQor(QOR_E_CORRUPT_DATA);
    }
    // When the stream cannot tell, ReadGrowing keeps the allocation to what arrives.
}

bool BinIStream::ReadGrowing(unsigned long long count, std::vector<unsigned char>& bytes) {
    bytes.clear();
    while (bytes.size() < count) {
        const std::size_t old = bytes.size();
        const unsigned piece = unsigned(std::min(count - old, kReadPiece));
        bytes.resize(old + piece);
        if (GetBytes(bytes.data() + old, piece) < piece) {
            bytes.clear();
            return false;
        }
    }
    return true;
}

void BinIStream::ReadUtf16Text(String& target, unsigned n) {
    RequireBytesLeft(2ull * n);
    // Short texts (nearly every stored one) are decoded on the stack: only the string itself is allocated.
    if (n <= kShortTextUnits) {
        unsigned char shortBytes[2 * kShortTextUnits];
        if (n && GetBytes(shortBytes, 2 * n) < 2 * n) {
            MakeEmpty(target);
            return;
        }
        DecodeShortText(shortBytes, n, target);
        return;
    }
    std::vector<unsigned char> bytes;
    if (!ReadGrowing(2ull * n, bytes)) {
        target = String();
        return;
    }
    std::u16string units(n, u'\0');
    for (unsigned i = 0; i < n; ++i)
        units[i] = Utf16LEUnit(bytes.data(), i);
    // The stored terminator is not text; a count without one still gives a terminated string.
    const std::size_t textUnits = (n > 0 && units[n - 1] == 0) ? n - 1 : n;
    std::wstring text(WideLengthOfUtf16(units.data(), textUnits), L'\0');
    FromUtf16(units.data(), textUnits, text.data());
    target = String(text);
}

void BinIStream::ReadAnsiText(String& target, unsigned n) {
    RequireBytesLeft(n);
    std::vector<unsigned char> bytes;
    if (!ReadGrowing(n, bytes)) {
        target = String();
        return;
    }
    bytes.push_back(0);
    target = String(reinterpret_cast<const char*>(bytes.data()));
}

bool BinIStream::ReadStringHeader(unsigned& n, bool& utf16) {
    n = 0;
    utf16 = false;
    if (m_version < kFirstCountedStringVersion) {
        n = ReadUInt32();
        if (n > kMaxOldStringBytes)
            ThrowXQor(QOR_E_CORRUPT_DATA);
    } else {
        unsigned marker, check;
        unsigned char header[12];
        if (TakeInline(header, sizeof header)) {
            marker = LoadLE32(header);
            n = LoadLE32(header + 4);
            check = LoadLE32(header + 8);
        } else {
            marker = ReadUInt32();
            n = ReadUInt32();
            check = ReadUInt32();
        }
        if (unsigned(n + check) != 0)
            ThrowXQor(QOR_E_CORRUPT_DATA);
        utf16 = (marker & 0x80000000u) != 0;
    }
    if (!IsGood())
        return false;
    // Room for n + 1 characters would wrap.
    if (n == 0xFFFFFFFFu)
        ThrowXQor(QOR_E_CORRUPT_DATA);
    return true;
}

void BinIStream::ReadString(String& target) {
    unsigned n = 0;
    bool utf16 = false;
    if (!ReadStringHeader(n, utf16)) {
        target = String();
        return;
    }
    if (utf16)
        ReadUtf16Text(target, n);
    else
        ReadAnsiText(target, n);
}

void BinIStream::StoredText::MakeString(String& target) const {
    if (m_units)
        DecodeShortText(m_bytes, m_units, target);
    else if (m_read)
        target = *m_read;
    else
        MakeEmpty(target);
}

void BinIStream::ReadString(StoredText& text) {
    text.m_units = 0;
    text.m_read.reset();
    unsigned n = 0;
    bool utf16 = false;
    if (!ReadStringHeader(n, utf16))
        return; // the empty text
    if (!utf16 || n == 0 || n > StoredText::kShortUnits) {
        String& read = text.m_read.emplace();
        if (utf16)
            ReadUtf16Text(read, n);
        else
            ReadAnsiText(read, n);
        return;
    }
    static_assert(StoredText::kShortUnits <= kShortTextUnits, "a waiting text must fit the short decoder");
    RequireBytesLeft(2ull * n);
    if (GetBytes(text.m_bytes, 2 * n) < 2 * n)
        return; // the empty text
    text.m_units = n;
}

HRESULT BinIStream::QueryInterface(REFIID, void** object) {
    if (object)
        *object = nullptr;
    return E_NOTIMPL;
}

HRESULT BinIStream::Tell(ULONG* position) {
    if (!position)
        return E_POINTER;
    *position =
        m_buffer ? ULONG(std::streamoff(m_buffer->pubseekoff(0, std::ios_base::cur, std::ios_base::in))) : ULONG(-1);
    return Result();
}

HRESULT BinIStream::ReadByte(BYTE* value) {
    unsigned char b = 0;
    if (GetBytes(&b, 1) == 1 && value)
        *value = b;
    return Result();
}

HRESULT BinIStream::ReadUInt16(WORD* value) {
    if (IsGood()) {
        unsigned char b[2] = {};
        GetBytes(b, 2);
        if (value)
            *value = WORD(b[0] | b[1] << 8);
    }
    return Result();
}

HRESULT BinIStream::ReadLong(LONG* value) {
    if (IsGood()) {
        const unsigned v = ReadUInt32();
        if (value)
            *value = LONG(v);
    }
    return Result();
}

HRESULT BinIStream::ReadULong(ULONG* value) {
    if (IsGood()) {
        const unsigned v = ReadUInt32();
        if (value)
            *value = v;
    }
    return Result();
}

HRESULT BinIStream::ReadPair(QorWordPair* value) {
    if (IsGood()) {
        unsigned char b[8] = {};
        GetBytes(b, 8);
        if (value) {
            value->first = LoadLE32(b);
            value->second = LoadLE32(b + 4);
        }
    }
    return Result();
}

HRESULT BinIStream::ReadRaw(void* data, ULONG count) {
    if (count && data)
        GetBytes(data, count);
    return Result();
}

HRESULT BinIStream::ReadIQorString(IQorString** text) {
    if (!text)
        return E_POINTER;
    String s;
    ReadString(s);
    *text = s.CopyIQorString();
    return Result();
}

HRESULT BinIStream::GetVersion(ULONG* version) {
    if (version)
        *version = m_version;
    return S_OK;
}

HRESULT BinIStream::ReadDoubleSlot(double* value) {
    if (value)
        ReadDouble(*value);
    return Result();
}

// ---- BinOStream ------------------------------------------------------------------------------------------------

BinOStream::BinOStream(std::streambuf* buffer, bool writeHeader, bool ownsBuffer) : BinStream(buffer, ownsBuffer) {
    if (!buffer)
        m_state = kOpenFailed;
    if (writeHeader)
        WriteUInt32(kHeader);
}

BinOStream::~BinOStream() = default;

void BinOStream::WriteBytes(const void* data, unsigned count) {
    if (!IsGood() || count == 0)
        return;
    if (m_inline && m_inline->PutInline(data, count))
        return;
    // The words and doubles of a record a byte at a time through the buffer's inline path: a call through the
    // buffer's virtual bulk write costs more than the few bytes it moves.
    if (count <= 8) {
        const char* bytes = static_cast<const char*>(data);
        for (unsigned i = 0; i < count; ++i)
            if (std::streambuf::traits_type::eq_int_type(m_buffer->sputc(bytes[i]),
                                                         std::streambuf::traits_type::eof())) {
                SetState(kShort);
                return;
            }
        return;
    }
    if (m_buffer->sputn(static_cast<const char*>(data), std::streamsize(count)) < std::streamsize(count))
        SetState(kShort);
}

void BinOStream::WriteString(const String& text) {
    const std::size_t chars = text.Length();
    const unsigned long long units = Utf16Length(text.c_str(), chars) + 1;
    if (units > 0x7FFFFFFFu) { // cannot be stored in the counted form
        SetState(kShort);
        return;
    }
    const unsigned n = unsigned(units);
    WriteUInt32(kStringMarker);
    WriteUInt32(n);
    WriteUInt32(0u - n);
    if (!IsGood())
        return;
    // Short texts are encoded on the stack.
    constexpr unsigned kShortUnits = 256;
    if (n <= kShortUnits) {
        unsigned char shortBytes[2 * kShortUnits];
        // Only what the text leaves (the terminator) needs clearing.
        const std::size_t written = std::min<std::size_t>(ToUtf16LE(text.c_str(), chars, shortBytes), 2 * n);
        std::memset(shortBytes + written, 0, 2 * n - written);
        WriteBytes(shortBytes, 2 * n);
        return;
    }
    std::vector<unsigned char> bytes(2 * std::size_t(n), 0);
    ToUtf16LE(text.c_str(), chars, bytes.data());
    WriteBytes(bytes.data(), unsigned(bytes.size()));
}

HRESULT BinOStream::QueryInterface(REFIID, void** object) {
    if (object)
        *object = nullptr;
    return E_NOTIMPL;
}

HRESULT BinOStream::Tell(ULONG* position) {
    if (!position)
        return E_POINTER;
    *position =
        m_buffer ? ULONG(std::streamoff(m_buffer->pubseekoff(0, std::ios_base::cur, std::ios_base::out))) : ULONG(-1);
    return Result();
}

HRESULT BinOStream::Seek(ULONG position) {
    if (IsGood() && m_buffer->pubseekpos(std::streampos(position), std::ios_base::out) == kBadPos)
        SetState(kShort);
    return Result();
}

HRESULT BinOStream::WriteByte(BYTE value) {
    WriteBytes(&value, 1);
    return Result();
}

HRESULT BinOStream::WriteUInt16(ULONG value) {
    const unsigned char b[2] = {BYTE(value), BYTE(value >> 8)};
    WriteBytes(b, 2);
    return Result();
}

HRESULT BinOStream::WriteULong(ULONG value) {
    WriteUInt32(value);
    return Result();
}

HRESULT BinOStream::WriteLong(LONG value) {
    WriteUInt32(unsigned(value));
    return Result();
}

HRESULT BinOStream::WriteDouble(double value) {
    WriteReal(value);
    return Result();
}

HRESULT BinOStream::WriteRaw(const void* data, ULONG count) {
    if (count && data)
        WriteBytes(data, count);
    return Result();
}

HRESULT BinOStream::WriteIQorString(IQorString* text) {
    String s;
    if (text && text->GetTypeCode() == IQorString::kOwnTypeCode) {
        text->AddRef();
        s.AdoptRep(static_cast<QorString::StringRep*>(text));
    } else if (text) {
        s.Assign(text);
    }
    WriteString(s);
    return Result();
}

HRESULT BinOStream::WritePair(ULONG first, ULONG second) {
    unsigned char b[8];
    StoreLE32(b, first);
    StoreLE32(b + 4, second);
    WriteBytes(b, 8);
    return Result();
}

HRESULT BinOStream::Flush() {
    if (!m_buffer || m_buffer->pubsync() == -1)
        SetState(kOpenFailed);
    return Result();
}

HRESULT BinOStream::Reset() {
    if (IsGood() && m_buffer->pubseekpos(0, std::ios_base::out) == kBadPos)
        SetState(kShort);
    return Result();
}

} // namespace Qor
