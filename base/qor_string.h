// Qor::String: the shared, reference-counted, copy-on-write text of the whole module, and its
// representation QorString::StringRep, which is at the same time an IQorString.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <string_view>

#include <windows.h>

#include "base/iqor_string.h"

namespace QorString {

// Implements IQorString over the header fields that every representation has.
class StringRepBase : public IQorString {
public:
    // IUnknown
    STDMETHOD(QueryInterface)(REFIID riid, void** object) override;
    STDMETHOD_(ULONG, AddRef)() override;
    STDMETHOD_(ULONG, Release)() override;
    // IAutoQorString
    STDMETHOD(SetBSTR)(BSTR text) override;
    STDMETHOD(GetBSTR)(BSTR* text) override;
    STDMETHOD(IsEmpty)(VARIANT_BOOL* empty) override;
    STDMETHOD(GetLength)(ULONG* length) override;
    STDMETHOD(IsEqual)(IQorString* other, VARIANT_BOOL* equal) override;
    STDMETHOD(IsShared)(VARIANT_BOOL* shared) override;
    // IQorString
    STDMETHOD_(ULONG, GetTypeCode)() override;
    STDMETHOD(CopyChars)(ULONG byteSize, void* buffer) override;
    STDMETHOD(GetLengthAndEncoding)(ULONG* length, ULONG* encoding) override;
    STDMETHOD(GetCapacity)(ULONG* capacity) override;
    STDMETHOD(CreateRep)(ULONG count, IQorString** rep) override;
    STDMETHOD(GetVariant)(VARIANT* variant) override;
    STDMETHOD_(ULONG, Length)() override;
    STDMETHOD_(void, Destroy)() override;
    STDMETHOD(Reserved)() override;
    STDMETHOD_(wchar_t*, Chars)() override;

protected:
    StringRepBase(uint32_t capacity, uint32_t length) : m_capacity(capacity), m_length(length) {}
    ~StringRepBase() override;

public:
    // Header fields, in this order; the characters follow the header in the same heap block.
    char* m_narrow = nullptr;   // the text in the thread's ANSI code page, or null
    uint32_t m_narrowValid = 0; // 1 while m_narrow matches the text
    std::atomic<uint32_t> m_refs{1};
    uint32_t m_capacity; // characters the array holds, terminator included
    uint32_t m_length;   // characters in use, terminator included (the empty text has 1)
};

// One heap block: the header, then m_capacity wide characters.
class StringRep final : public StringRepBase {
public:
    // Every representation holds at least this many characters.
    static constexpr uint32_t kMinCapacity = 8;

    // A new empty representation (count 1, length 1) of capacity max(8, capacity).
    static StringRep* Create(uint32_t capacity);
    // A new representation of capacity max(8, capacity, count + 1) holding count characters of text.
    static StringRep* Create(const wchar_t* text, uint32_t count, uint32_t capacity = 0);

    wchar_t* CharArray() { return reinterpret_cast<wchar_t*>(this + 1); }
    const wchar_t* CharArray() const { return reinterpret_cast<const wchar_t*>(this + 1); }
    static StringRep* FromChars(wchar_t* chars) { return reinterpret_cast<StringRep*>(chars) - 1; }
    static const StringRep* FromChars(const wchar_t* chars) { return reinterpret_cast<const StringRep*>(chars) - 1; }

    // Converts text into the narrow copy (thread ANSI code page) and marks it valid.
    void SetNarrow(const wchar_t* text);
    // Frees the narrow copy and marks it invalid.
    void DropNarrow();

    static void* operator new(std::size_t header, uint32_t capacity);
    static void operator delete(void* block);
    static void operator delete(void* block, uint32_t capacity);

private:
    friend class StringRepBase; // Release and Destroy delete the whole block
    explicit StringRep(uint32_t capacity) : StringRepBase(capacity, 1) {}
    ~StringRep() override = default;
};

static_assert(sizeof(StringRep) % alignof(wchar_t) == 0, "characters follow the header directly");

} // namespace QorString

namespace Qor {

class String {
public:
    // Write handle of GetBuffer: the caller writes through it; when it ends (also by an exception) the
    // string's length is set from the first 0 written, cut to the capacity.
    class WriteBuffer {
    public:
        WriteBuffer(const WriteBuffer&) = delete;
        WriteBuffer& operator=(const WriteBuffer&) = delete;
        ~WriteBuffer();
        wchar_t* get() const { return m_chars; }
        operator wchar_t*() const { return m_chars; }
        // Characters the handle may write, terminator included.
        unsigned capacity() const;

    private:
        friend class String;
        explicit WriteBuffer(String& target) : m_target(target), m_chars(target.m_chars) {}
        String& m_target;
        wchar_t* m_chars;
    };

    String();
    String(const String& other);
    String(String&& other) noexcept;
    String(const wchar_t* text);
    // At most count characters, stopping early at a 0; a negative count throws owl::xmsg.
    String(const wchar_t* text, int count);
    explicit String(const std::wstring& text);
    // ANSI text (CP_ACP).
    explicit String(const char* text);
    // Entry id of module's string table (null module: the host executable), in the user-interface language
    // first; brand tokens replaced when replaceTokens is set. Id 0 or a missing entry gives the empty string.
    String(HINSTANCE module, UINT id, bool replaceTokens);
    // The message text of an HRESULT.
    explicit String(HRESULT hr);
    ~String();

    String& operator=(const String& other);
    String& operator=(String&& other) noexcept;
    String& operator=(const wchar_t* text);
    String& operator=(wchar_t c);

    // BSTR out-parameter: releases the text and lends the pointer slot to a COM call; AttachBSTR must follow.
    BSTR* OutArg();
    // Takes over the BSTR that a COM call wrote into the slot lent by OutArg (and frees it).
    void AttachBSTR();
    // Copies the text of any IQorString (null gives the empty string).
    void Assign(IQorString* source);
    // Assign, then releases the interface.
    void Attach(IQorString* source);

    // Reading.
    const wchar_t* c_str() const { return m_chars; }
    const wchar_t* Chars() const { return m_chars; }
    wchar_t operator[](unsigned i) const { return m_chars[i]; }
    unsigned Length() const { return Rep()->m_length - 1; }
    bool IsEmpty() const { return Rep()->m_length <= 1; }
    unsigned Capacity() const { return Rep()->m_capacity; }
    unsigned RefCount() const { return Rep()->m_refs.load(); }
    bool IsShared() const { return RefCount() > 1; }
    std::wstring wstr() const { return std::wstring(m_chars, Length()); }

    bool operator==(const String& other) const;
    bool operator!=(const String& other) const { return !(*this == other); }
    bool operator==(const wchar_t* other) const;
    bool operator!=(const wchar_t* other) const { return !(*this == other); }
    // Code-unit order, for ordered containers.
    bool operator<(const String& other) const;

    // The text in the thread's ANSI code page, made on demand and kept until the text changes.
    const char* NarrowStr() const;
    // At most count characters from pos (count -1: to the end); pos at or past the end gives the empty string.
    String Mid(unsigned pos, unsigned count = unsigned(-1)) const;
    // Index of the last character at or before pos (clamped to the last) that is one of set; -1 when none.
    int FindLastOneOf(const wchar_t* set, unsigned pos = unsigned(-1)) const;
    // Copy without leading and trailing white space (iswspace).
    String Trimmed() const;

    // Changing: each first makes the string unique.
    String& operator+=(const String& other);
    String& operator+=(const wchar_t* text);
    String& operator+=(wchar_t c);
    void Replace(unsigned pos, unsigned count, const String& text);
    void Erase(unsigned pos, unsigned count);
    void EraseRange(unsigned from, unsigned to);
    void ReplaceChar(wchar_t from, wchar_t to);
    void MakeLower();
    void Clear();
    // Discards the text and guarantees room for n characters plus terminator.
    WriteBuffer GetBuffer(unsigned n);
    // A new empty representation of capacity max(8, n).
    void Reserve(unsigned n);
    // Reallocates to capacity max(8, n), keeping the text (used to grow).
    void SetCapacity(int n);
    void MakeUnique();

    // The representation as an interface, without a new reference.
    IQorString* GetIQorString() const { return const_cast<QorString::StringRep*>(Rep()); }
    // The representation as an interface with a new reference, for an out-parameter that hands out a reference.
    IQorString* CopyIQorString() const;
    // Adopts a representation of this library, taking over the caller's reference.
    void AdoptRep(QorString::StringRep* rep);

    // The process-wide shared empty representation: made on first use, never freed, so that it outlives
    // every static string.
    static QorString::StringRep* EmptyRep();

private:
    friend class WriteBuffer;
    friend class IQorStringOutArg;
    QorString::StringRep* Rep() { return QorString::StringRep::FromChars(m_chars); }
    const QorString::StringRep* Rep() const { return QorString::StringRep::FromChars(m_chars); }
    void SetRep(QorString::StringRep* rep); // takes over a reference; releases the old one
    void Append(const wchar_t* text, unsigned count);
    void PrepareChange(); // MakeUnique, or invalidates the narrow copy of an unshared text

    wchar_t* m_chars;
};

String operator+(const String& a, const String& b);
String operator+(const String& a, const wchar_t* b);

// Lends a call an IQorString** out-parameter for target; when the adapter ends, the returned text goes into
// target: a representation of this library is adopted as it is, any other is copied and released; nothing
// returned leaves the target empty. Use as a temporary: obj->GetName(Qor::IQorStringOutArg(name)).
class IQorStringOutArg {
public:
    explicit IQorStringOutArg(String& target) : m_target(&target) {}
    IQorStringOutArg(const IQorStringOutArg&) = delete;
    IQorStringOutArg& operator=(const IQorStringOutArg&) = delete;
    ~IQorStringOutArg();
    operator IQorString**() { return &m_returned; }
    IQorString** operator&() { return &m_returned; }

private:
    String* m_target;
    IQorString* m_returned = nullptr;
};

} // namespace Qor

// Hashing by characters, for unordered containers.
template <> struct std::hash<Qor::String> {
    std::size_t operator()(const Qor::String& s) const noexcept {
        return std::hash<std::wstring_view>()(std::wstring_view(s.c_str(), s.Length()));
    }
};
