// IQorString: the COM-style face of a shared string representation, so text crosses interfaces as a
// pointer without being copied.
#pragma once

#include <windows.h>

struct IQorString;

// The automation-friendly half of the string interface.
struct IAutoQorString : IUnknown {
    // Replaces the text of an unshared representation; E_FAIL when shared or when the text does not fit.
    STDMETHOD(SetBSTR)(BSTR text) = 0;
    // Frees what *text holds, then stores a new BSTR of the characters (null for the empty text).
    STDMETHOD(GetBSTR)(BSTR* text) = 0;
    STDMETHOD(IsEmpty)(VARIANT_BOOL* empty) = 0;
    // Character count (wchar_t units, terminator not counted).
    STDMETHOD(GetLength)(ULONG* length) = 0;
    STDMETHOD(IsEqual)(IQorString* other, VARIANT_BOOL* equal) = 0;
    STDMETHOD(IsShared)(VARIANT_BOOL* shared) = 0;
};

struct IQorString : IAutoQorString {
    // 9 marks a representation of this library (QorString::StringRep); anything else is foreign.
    static constexpr ULONG kOwnTypeCode = 9;
    // Encodings reported by GetLengthAndEncoding: 2 is UTF-16; any other value means ANSI bytes.
    static constexpr ULONG kEncodingUtf16 = 2;

    STDMETHOD_(ULONG, GetTypeCode)() = 0;
    // Copies the text and its terminator as UTF-16LE: needs byteSize >= 2 x (UTF-16 length + 1), else E_FAIL.
    // A foreign implementation with an ANSI encoding copies length + 1 bytes instead.
    STDMETHOD(CopyChars)(ULONG byteSize, void* buffer) = 0;
    // Length in the units of the encoding (UTF-16 code units for encoding 2) and the encoding.
    STDMETHOD(GetLengthAndEncoding)(ULONG* length, ULONG* encoding) = 0;
    // Capacity less the terminator, in characters.
    STDMETHOD(GetCapacity)(ULONG* capacity) = 0;
    // A new empty representation with room for count characters, handed out with one reference.
    STDMETHOD(CreateRep)(ULONG count, IQorString** rep) = 0;
    // Sets vt = VT_BSTR and a new BSTR of the characters (null for the empty text); the old content is not cleared.
    STDMETHOD(GetVariant)(VARIANT* variant) = 0;
    STDMETHOD_(ULONG, Length)() = 0;
    // Deletes the object; what a Qor::String calls when its release brings the count to 0.
    STDMETHOD_(void, Destroy)() = 0;
    STDMETHOD(Reserved)() = 0;
    STDMETHOD_(wchar_t*, Chars)() = 0;

protected:
    virtual ~IQorString() = default;
};

DECLARE_UUIDOF(IQorString, "{2D3B7EC5-BF24-11CF-97E6-00C0DF492697}");
DECLARE_UUIDOF(IAutoQorString, "{3904AA0E-3E8D-11D1-997F-00C0DF492697}");

#define IID_IQorString __uuidof(IQorString)
#define IID_IAutoQorString __uuidof(IAutoQorString)
