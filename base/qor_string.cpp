#include "base/qor_string.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <new>
#include <vector>

#include <owl/except.h>

#include "base/utf16.h"

using QorString::StringRep;
using QorString::StringRepBase;

// ---- QorString::StringRep --------------------------------------------------------------------------------

namespace QorString {

namespace {
// Marks a representation whose last reference has gone, for anyone who still looks at it.
constexpr uint32_t kDestroyedMark = 0xC0000001u;

StringRep* Self(StringRepBase* base) { return static_cast<StringRep*>(base); }
} // namespace

void* StringRep::operator new(std::size_t header, uint32_t capacity) {
    return ::operator new(header + std::size_t(capacity) * sizeof(wchar_t));
}

void StringRep::operator delete(void* block) { ::operator delete(block); }

void StringRep::operator delete(void* block, uint32_t) { ::operator delete(block); }

StringRep* StringRep::Create(uint32_t capacity) {
    capacity = std::max(capacity, kMinCapacity);
    StringRep* rep = new (capacity) StringRep(capacity);
    rep->CharArray()[0] = 0;
    return rep;
}

StringRep* StringRep::Create(const wchar_t* text, uint32_t count, uint32_t capacity) {
    if (count >= UINT32_MAX)
        throw std::bad_alloc();
    StringRep* rep = Create(std::max(capacity, count + 1));
    wchar_t* chars = rep->CharArray();
    if (count)
        std::wmemcpy(chars, text, count);
    chars[count] = 0;
    rep->m_length = count + 1;
    return rep;
}

void StringRep::SetNarrow(const wchar_t* text) {
    const int size = WideCharToMultiByte(CP_THREAD_ACP, 0, text ? text : L"", -1, nullptr, 0, nullptr, nullptr);
    char* narrow = new char[std::max(size, 1)];
    narrow[0] = 0;
    if (size > 0)
        WideCharToMultiByte(CP_THREAD_ACP, 0, text ? text : L"", -1, narrow, size, nullptr, nullptr);
    delete[] m_narrow;
    m_narrow = narrow;
    m_narrowValid = 1;
}

void StringRep::DropNarrow() {
    delete[] m_narrow;
    m_narrow = nullptr;
    m_narrowValid = 0;
}

StringRepBase::~StringRepBase() { delete[] m_narrow; }

HRESULT StringRepBase::QueryInterface(REFIID riid, void** object) {
    if (!object)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IQorString || riid == IID_IAutoQorString) {
        *object = static_cast<IQorString*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG StringRepBase::AddRef() { return ++m_refs; }

ULONG StringRepBase::Release() {
    const ULONG refs = --m_refs;
    if (refs == 0) {
        m_refs = kDestroyedMark;
        delete Self(this);
    }
    return refs;
}

HRESULT StringRepBase::SetBSTR(BSTR text) {
    // The process-wide empty text is never written, whatever its count says.
    if (m_refs > 1 || Self(this) == Qor::String::EmptyRep())
        return E_FAIL;
    wchar_t* chars = Self(this)->CharArray();
    if (!text) {
        chars[0] = 0;
        m_length = 1;
        m_narrowValid = 0;
        return S_OK;
    }
    const UINT len = SysStringLen(text);
    if (len >= m_capacity)
        return E_FAIL;
    std::wmemcpy(chars, text, len);
    chars[len] = 0;
    m_length = len + 1;
    m_narrowValid = 0;
    return S_OK;
}

HRESULT StringRepBase::GetBSTR(BSTR* text) {
    if (!text)
        return E_FAIL;
    SysFreeString(*text);
    *text = nullptr;
    if (m_length > 1)
        *text = SysAllocStringLen(Self(this)->CharArray(), m_length - 1);
    return S_OK;
}

HRESULT StringRepBase::IsEmpty(VARIANT_BOOL* empty) {
    if (!empty)
        return E_POINTER;
    *empty = m_length <= 1 ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT StringRepBase::GetLength(ULONG* length) {
    if (!length)
        return E_POINTER;
    *length = m_length - 1;
    return S_OK;
}

HRESULT StringRepBase::IsEqual(IQorString* other, VARIANT_BOOL* equal) {
    if (!equal)
        return E_POINTER;
    const wchar_t* chars = Self(this)->CharArray();
    bool same;
    if (other == static_cast<IQorString*>(this)) {
        same = true;
    } else if (!other) {
        same = m_length <= 1;
    } else if (other->GetTypeCode() == kOwnTypeCode) {
        same = std::wcscmp(chars, other->Chars()) == 0;
    } else {
        BSTR theirs = nullptr;
        other->GetBSTR(&theirs);
        if (m_length <= 1) {
            same = theirs == nullptr;
        } else {
            const UINT mine = m_length - 1;
            const UINT len = theirs ? SysStringLen(theirs) : 0;
            same = len == mine && std::wmemcmp(chars, theirs, mine) == 0;
        }
        SysFreeString(theirs);
    }
    *equal = same ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT StringRepBase::IsShared(VARIANT_BOOL* shared) {
    if (!shared)
        return E_POINTER;
    *shared = m_refs > 1 ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

ULONG StringRepBase::GetTypeCode() { return kOwnTypeCode; }

HRESULT StringRepBase::CopyChars(ULONG byteSize, void* buffer) {
    // Bytes leave the process as UTF-16LE: the count is 2 x the UTF-16 length with the terminator.
    const wchar_t* chars = Self(this)->CharArray();
    const std::size_t units = Qor::Utf16Length(chars, m_length - 1) + 1;
    if (!buffer || std::size_t(byteSize) < 2 * units)
        return E_FAIL;
    Qor::ToUtf16LE(chars, m_length, static_cast<unsigned char*>(buffer));
    return S_OK;
}

HRESULT StringRepBase::GetLengthAndEncoding(ULONG* length, ULONG* encoding) {
    if (!length || !encoding)
        return E_POINTER;
    *length = ULONG(Qor::Utf16Length(Self(this)->CharArray(), m_length - 1));
    *encoding = kEncodingUtf16;
    return S_OK;
}

HRESULT StringRepBase::GetCapacity(ULONG* capacity) {
    if (!capacity)
        return E_POINTER;
    *capacity = m_capacity - 1;
    return S_OK;
}

HRESULT StringRepBase::CreateRep(ULONG count, IQorString** rep) {
    if (!rep)
        return E_POINTER;
    if (count >= UINT32_MAX) {
        *rep = nullptr;
        return E_OUTOFMEMORY;
    }
    *rep = StringRep::Create(count + 1);
    return S_OK;
}

HRESULT StringRepBase::GetVariant(VARIANT* variant) {
    if (!variant)
        return E_POINTER;
    variant->vt = VT_BSTR;
    variant->bstrVal = m_length > 1 ? SysAllocStringLen(Self(this)->CharArray(), m_length - 1) : nullptr;
    return S_OK;
}

ULONG StringRepBase::Length() { return m_length - 1; }

void StringRepBase::Destroy() {
    m_refs = kDestroyedMark;
    delete Self(this);
}

HRESULT StringRepBase::Reserved() { return S_OK; }

wchar_t* StringRepBase::Chars() { return Self(this)->CharArray(); }

} // namespace QorString

// ---- Qor::String ------------------------------------------------------------------------------------------

namespace Qor {

namespace {

wchar_t* EmptyChars() {
    StringRep* rep = String::EmptyRep();
    ++rep->m_refs;
    return rep->CharArray();
}

void ReleaseChars(wchar_t* chars) {
    if (!chars)
        return;
    StringRep* rep = StringRep::FromChars(chars);
    if (--rep->m_refs == 0)
        rep->Destroy();
}

// Wide character count of an ANSI (CP_ACP) text, terminator included; 0 on failure.
int AnsiWideLength(const char* text) { return MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0); }

StringRep* RepFromAnsi(const char* text) {
    const int len = AnsiWideLength(text);
    if (len <= 1)
        return nullptr;
    StringRep* rep = StringRep::Create(uint32_t(len));
    const int written = MultiByteToWideChar(CP_ACP, 0, text, -1, rep->CharArray(), len);
    wchar_t* chars = rep->CharArray();
    const uint32_t used = written > 0 ? uint32_t(written) : 1;
    chars[used - 1] = 0;
    rep->m_length = used;
    return rep;
}

// Capacity after an append that no longer fits: 1.5 times the new character count, truncated toward zero (an
// 8-character text that grows by one gets 13, by two 15), never less than the new length needs.
int GrowthCapacity(uint32_t newLength) {
    const double grown = double(newLength - 1) * 1.5;
    if (grown >= double(INT_MAX))
        return INT_MAX;
    return std::max(int(grown), int(newLength));
}

} // namespace

StringRep* String::EmptyRep() {
    // Never freed: static strings of every unit hold it until the very end of the process.
    static StringRep* const empty = [] {
        StringRep* rep = StringRep::Create(9);
        std::wmemset(rep->CharArray(), 0, 9);
        return rep;
    }();
    return empty;
}

String::String() : m_chars(EmptyChars()) {}

String::String(const String& other) : m_chars(other.m_chars) { ++Rep()->m_refs; }

String::String(String&& other) noexcept : m_chars(other.m_chars) { other.m_chars = EmptyChars(); }

String::String(const wchar_t* text) {
    if (!text || !*text) {
        m_chars = EmptyChars();
        return;
    }
    m_chars = StringRep::Create(text, uint32_t(std::wcslen(text)))->CharArray();
}

String::String(const wchar_t* text, int count) {
    if (count < 0)
        throw owl::xmsg("Qor::String size too big");
    int n = 0;
    if (text)
        while (n < count && text[n])
            ++n;
    m_chars = n ? StringRep::Create(text, uint32_t(n))->CharArray() : EmptyChars();
}

String::String(const std::wstring& text) {
    // The text up to its first 0, as from a C string.
    const std::size_t n = std::wcslen(text.c_str());
    m_chars = n ? StringRep::Create(text.c_str(), uint32_t(n))->CharArray() : EmptyChars();
}

String::String(const char* text) {
    StringRep* rep = text && *text ? RepFromAnsi(text) : nullptr;
    m_chars = rep ? rep->CharArray() : EmptyChars();
}

String::~String() { ReleaseChars(m_chars); }

void String::SetRep(StringRep* rep) {
    wchar_t* old = m_chars;
    m_chars = rep->CharArray();
    ReleaseChars(old);
}

void String::AdoptRep(StringRep* rep) {
    if (rep)
        SetRep(rep);
    else
        SetRep(StringRep::FromChars(EmptyChars()));
}

String& String::operator=(const String& other) {
    ++StringRep::FromChars(other.m_chars)->m_refs; // first, so that self-assignment is safe
    wchar_t* old = m_chars;
    m_chars = other.m_chars;
    ReleaseChars(old);
    return *this;
}

String& String::operator=(String&& other) noexcept {
    if (this != &other) {
        wchar_t* old = m_chars;
        m_chars = other.m_chars;
        other.m_chars = EmptyChars();
        ReleaseChars(old);
    }
    return *this;
}

String& String::operator=(const wchar_t* text) { return *this = String(text); }

String& String::operator=(wchar_t c) {
    if (IsShared())
        SetRep(StringRep::Create(StringRep::kMinCapacity));
    StringRep* rep = Rep();
    rep->m_narrowValid = 0;
    rep->CharArray()[0] = c;
    rep->CharArray()[1] = 0;
    rep->m_length = 2;
    return *this;
}

BSTR* String::OutArg() {
    ReleaseChars(m_chars);
    m_chars = nullptr;
    return &m_chars;
}

void String::AttachBSTR() {
    BSTR bstr = m_chars;
    m_chars = nullptr;
    if (!bstr) {
        m_chars = EmptyChars();
        return;
    }
    const UINT len = SysStringLen(bstr);
    const uint32_t length = (len == 0 || bstr[len - 1] != 0) ? len + 1 : len;
    StringRep* rep = StringRep::Create(length);
    wchar_t* chars = rep->CharArray();
    std::wmemcpy(chars, bstr, std::min<uint32_t>(len, length));
    chars[length - 1] = 0;
    rep->m_length = length;
    m_chars = chars;
    SysFreeString(bstr);
}

void String::Assign(IQorString* source) {
    if (!source) {
        SetRep(StringRep::FromChars(EmptyChars()));
        return;
    }
    ULONG n = 0, encoding = 0;
    StringRep* rep = nullptr;
    if (SUCCEEDED(source->GetLengthAndEncoding(&n, &encoding)) && n < 0x7FFFFFFFu) {
        if (encoding == IQorString::kEncodingUtf16) {
            std::vector<unsigned char> bytes(2 * (std::size_t(n) + 1));
            if (SUCCEEDED(source->CopyChars(ULONG(bytes.size()), bytes.data()))) {
                std::vector<char16_t> units(n);
                for (ULONG i = 0; i < n; ++i)
                    units[i] = Utf16LEUnit(bytes.data(), i);
                const std::size_t wide = WideLengthOfUtf16(units.data(), n);
                rep = StringRep::Create(uint32_t(wide + 1));
                FromUtf16(units.data(), n, rep->CharArray());
                rep->CharArray()[wide] = 0;
                rep->m_length = uint32_t(wide + 1);
            }
        } else {
            std::vector<char> bytes(std::size_t(n) + 1, 0);
            if (SUCCEEDED(source->CopyChars(ULONG(bytes.size()), bytes.data()))) {
                bytes[n] = 0;
                rep = RepFromAnsi(bytes.data());
                if (!rep)
                    rep = StringRep::Create(StringRep::kMinCapacity);
            }
        }
    }
    SetRep(rep ? rep : StringRep::FromChars(EmptyChars()));
}

void String::Attach(IQorString* source) {
    Assign(source);
    if (source)
        source->Release();
}

bool String::operator==(const String& other) const {
    return m_chars == other.m_chars || std::wcscmp(m_chars, other.m_chars) == 0;
}

bool String::operator<(const String& other) const {
    return m_chars != other.m_chars && std::wcscmp(m_chars, other.m_chars) < 0;
}

bool String::operator==(const wchar_t* other) const { return std::wcscmp(m_chars, other ? other : L"") == 0; }

const char* String::NarrowStr() const {
    StringRep* rep = const_cast<StringRep*>(Rep());
    if (!rep->m_narrowValid)
        rep->SetNarrow(m_chars);
    return rep->m_narrow;
}

String String::Mid(unsigned pos, unsigned count) const {
    const unsigned chars = Length();
    String result;
    if (pos >= chars)
        return result;
    const unsigned n = std::min(count, chars - pos);
    if (n)
        result.SetRep(StringRep::Create(m_chars + pos, n));
    return result;
}

int String::FindLastOneOf(const wchar_t* set, unsigned pos) const {
    const unsigned chars = Length();
    if (chars == 0 || !set)
        return -1;
    if (pos > chars - 1)
        pos = chars - 1;
    for (unsigned i = pos + 1; i-- > 0;)
        if (m_chars[i] && std::wcschr(set, m_chars[i]))
            return int(i);
    return -1;
}

String String::Trimmed() const {
    unsigned first = 0, end = Length();
    while (first < end && std::iswspace(wint_t(m_chars[first])))
        ++first;
    while (end > first && std::iswspace(wint_t(m_chars[end - 1])))
        --end;
    if (first == 0 && end == Length())
        return *this;
    return Mid(first, end - first);
}

IQorString* String::CopyIQorString() const {
    IQorString* rep = GetIQorString();
    rep->AddRef();
    return rep;
}

void String::MakeUnique() {
    StringRep* rep = Rep();
    if (rep->m_refs == 1) {
        rep->m_narrowValid = 0; // the text is about to change
        return;
    }
    const uint32_t length = std::min(rep->m_length, rep->m_capacity);
    StringRep* copy = StringRep::Create(rep->m_capacity);
    std::wmemcpy(copy->CharArray(), m_chars, length);
    copy->m_length = length;
    SetRep(copy);
}

void String::SetCapacity(int n) {
    StringRep* rep = Rep();
    if (rep->m_refs == 1 && n >= 0 && rep->m_capacity == uint32_t(n))
        return;
    const uint32_t capacity = std::max<uint32_t>(n < 0 ? 0 : uint32_t(n), StringRep::kMinCapacity);
    StringRep* grown = StringRep::Create(capacity);
    const uint32_t length = std::min(rep->m_length, capacity);
    std::wmemcpy(grown->CharArray(), m_chars, length);
    grown->CharArray()[length - 1] = 0;
    grown->m_length = length;
    SetRep(grown);
}

void String::Append(const wchar_t* text, unsigned count) {
    // A text inside our own array would move with a reallocation: take it out first.
    std::wstring own;
    if (count && text >= m_chars && text < m_chars + Capacity()) {
        own.assign(text, count);
        text = own.c_str();
    }
    MakeUnique();
    const uint64_t newLength = uint64_t(Rep()->m_length) + count;
    if (newLength >= UINT32_MAX)
        throw std::bad_alloc();
    if (newLength > Rep()->m_capacity)
        SetCapacity(GrowthCapacity(uint32_t(newLength)));
    StringRep* rep = Rep();
    wchar_t* end = m_chars + rep->m_length - 1;
    if (count)
        std::wmemcpy(end, text, count);
    end[count] = 0;
    rep->m_length = uint32_t(newLength);
}

String& String::operator+=(const String& other) {
    if (&other == this) {
        const String keep(other);
        Append(keep.m_chars, keep.Length());
    } else {
        Append(other.m_chars, other.Length());
    }
    return *this;
}

String& String::operator+=(const wchar_t* text) {
    Append(text ? text : L"", text ? unsigned(std::wcslen(text)) : 0);
    return *this;
}

String& String::operator+=(wchar_t c) {
    Append(&c, 1);
    return *this;
}

void String::Replace(unsigned pos, unsigned count, const String& text) {
    if (&text == this) {
        const String keep(text);
        Replace(pos, count, keep);
        return;
    }
    const unsigned chars = Length();
    if (pos >= chars) { // at (or, out of range, past) the end: an append
        *this += text;
        return;
    }
    const unsigned removed = std::min(count, chars - pos);
    const unsigned inserted = text.Length();
    MakeUnique();
    const uint32_t oldLength = Rep()->m_length;
    const uint64_t newLength = uint64_t(oldLength) - removed + inserted;
    if (newLength >= UINT32_MAX)
        throw std::bad_alloc();
    if (inserted && newLength > Rep()->m_capacity)
        SetCapacity(int(std::min<uint64_t>(newLength, INT_MAX)));
    wchar_t* chars_ = m_chars;
    // Tail (terminator included) moves to its new place, then the insertion fills the gap.
    std::wmemmove(chars_ + pos + inserted, chars_ + pos + removed, oldLength - pos - removed);
    if (inserted)
        std::wmemcpy(chars_ + pos, text.m_chars, inserted);
    Rep()->m_length = uint32_t(newLength);
}

void String::Erase(unsigned pos, unsigned count) { Replace(pos, count, String()); }

void String::EraseRange(unsigned from, unsigned to) {
    if (to <= from || from >= Length())
        return;
    if (to >= Length()) {
        MakeUnique();
        m_chars[from] = 0;
        Rep()->m_length = from + 1;
        return;
    }
    Erase(from, to - from);
}

void String::ReplaceChar(wchar_t from, wchar_t to) {
    if (from == to)
        return;
    MakeUnique();
    const unsigned chars = Length();
    for (unsigned i = 0; i < chars; ++i)
        if (m_chars[i] == from)
            m_chars[i] = to;
}

void String::MakeLower() {
    // As the run time's lower-casing in its "C" locale: the letters A to Z.
    MakeUnique();
    const unsigned chars = Length();
    for (unsigned i = 0; i < chars; ++i)
        if (m_chars[i] >= L'A' && m_chars[i] <= L'Z')
            m_chars[i] = wchar_t(m_chars[i] + (L'a' - L'A'));
}

void String::Clear() {
    StringRep* rep = Rep();
    if (rep->m_refs == 1) {
        rep->DropNarrow();
        m_chars[0] = 0;
        rep->m_length = 1;
        return;
    }
    SetRep(StringRep::Create(rep->m_capacity));
}

String::WriteBuffer String::GetBuffer(unsigned n) {
    const uint64_t needed = uint64_t(n) + 1;
    if (needed >= UINT32_MAX)
        throw std::bad_alloc();
    StringRep* rep = Rep();
    if (rep->m_refs == 1 && rep->m_capacity >= needed && rep != EmptyRep()) {
        rep->DropNarrow();
    } else {
        SetRep(StringRep::Create(uint32_t(needed)));
        rep = Rep();
    }
    rep->m_length = 1;
    m_chars[0] = 0;
    m_chars[n] = 0;
    return WriteBuffer(*this);
}

unsigned String::WriteBuffer::capacity() const { return StringRep::FromChars(m_chars)->m_capacity; }

String::WriteBuffer::~WriteBuffer() {
    StringRep* rep = StringRep::FromChars(m_chars);
    const uint32_t capacity = rep->m_capacity;
    uint32_t i = 0;
    while (i < capacity && m_chars[i])
        ++i;
    if (i < capacity) {
        rep->m_length = i + 1;
    } else {
        rep->m_length = capacity;
        m_chars[capacity - 1] = 0;
    }
    rep->m_narrowValid = 0;
}

void String::Reserve(unsigned n) { SetRep(StringRep::Create(n)); }

String operator+(const String& a, const String& b) {
    String result(a);
    result += b;
    return result;
}

String operator+(const String& a, const wchar_t* b) {
    String result(a);
    result += b;
    return result;
}

// ---- Qor::IQorStringOutArg ----------------------------------------------------------------------------------

IQorStringOutArg::~IQorStringOutArg() {
    if (m_returned && m_returned->GetTypeCode() == IQorString::kOwnTypeCode) {
        // One of ours: take over the reference the callee handed out, without a copy.
        m_target->SetRep(StringRep::FromChars(m_returned->Chars()));
    } else {
        m_target->Attach(m_returned);
    }
}

} // namespace Qor
