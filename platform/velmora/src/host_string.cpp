// The host's own IQorString: UTF-16 towards modules, wchar_t inside.
#include "host_com.h"

#include <vector>

namespace Velmora {
namespace {

// Values from 0x10000 up, which occur only where wchar_t is wider than 16 bits, become a surrogate
// pair; smaller ones pass unchanged. 0x1F600 less 0x10000 is 0xF600, which gives 0xD83D (0xD800 +
// 0x3D) and 0xDE00 (0xDC00 + 0x200).
std::vector<uint16_t> ToUtf16(const std::wstring& text) {
    std::vector<uint16_t> out;
    for (wchar_t ch : text) {
        uint32_t c = uint32_t(ch);
        if (c >= 0x10000) {
            c -= 0x10000;
            out.push_back(uint16_t(0xD800 + (c >> 10)));
            out.push_back(uint16_t(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(uint16_t(c));
        }
    }
    return out;
}

class HostString final : public IQorString, public HostRefCount {
public:
    explicit HostString(std::wstring text) : text_(std::move(text)) {}

    VELMORA_COM_IMPL(HostString, IQorString, IAutoQorString)

    HRESULT SetBSTR(BSTR text) override {
        // A string with more than one reference may not change, since its other holders would see
        // the new text too.
        if (refs_ > 1)
            return E_FAIL;
        // The length comes from SysStringLen and not from a terminator, so embedded nulls survive.
        text_ = text ? std::wstring(text, SysStringLen(text)) : std::wstring();
        return S_OK;
    }
    HRESULT GetBSTR(BSTR* text) override {
        if (!text)
            return E_POINTER;
        // The argument is in-out: it must hold null or a BSTR the caller owns, because the old
        // value is freed here. An empty text comes back as a null BSTR.
        if (*text)
            SysFreeString(*text);
        *text = MakeBstr(text_);
        return S_OK;
    }
    HRESULT IsEmpty(VARIANT_BOOL* empty) override {
        return ReturnValue(empty, text_.empty() ? VARIANT_TRUE : VARIANT_FALSE);
    }
    HRESULT GetLength(ULONG* length) override { return ReturnValue(length, ULONG(text_.size())); }
    // A null string equals an empty one, because TextOf reads both as empty text.
    HRESULT IsEqual(IQorString* other, VARIANT_BOOL* equal) override {
        if (!equal)
            return E_POINTER;
        *equal = TextOf(other) == text_ ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT IsShared(VARIANT_BOOL* shared) override {
        return ReturnValue(shared, refs_ > 1 ? VARIANT_TRUE : VARIANT_FALSE);
    }
    ULONG GetTypeCode() override { return 1; }
    HRESULT CopyChars(ULONG byteSize, void* buffer) override {
        std::vector<uint16_t> units = ToUtf16(text_);
        // The terminator counts towards the needed size: "ab" takes 3 units, so byteSize must be
        // at least 6. A smaller buffer is refused before anything is written.
        units.push_back(0);
        if (!buffer || byteSize < units.size() * 2)
            return E_FAIL;
        auto* bytes = static_cast<unsigned char*>(buffer);
        for (size_t i = 0; i < units.size(); ++i) {
            // Written byte by byte, low byte first, so the buffer needs no 16-bit alignment.
            bytes[2 * i] = uint8_t(units[i] & 0xFF);
            bytes[2 * i + 1] = uint8_t(units[i] >> 8);
        }
        return S_OK;
    }
    HRESULT GetLengthAndEncoding(ULONG* length, ULONG* encoding) override {
        // Counts UTF-16 units without the terminator, which can be more than Length() where one
        // wchar_t holds a whole code point.
        if (length)
            *length = ULONG(ToUtf16(text_).size());
        if (encoding)
            *encoding = kEncodingUtf16;
        return S_OK;
    }
    HRESULT GetCapacity(ULONG* capacity) override { return ReturnValue(capacity, ULONG(text_.capacity())); }
    HRESULT CreateRep(ULONG, IQorString** rep) override {
        if (!rep)
            return E_POINTER;
        *rep = new HostString(std::wstring());
        return S_OK;
    }
    HRESULT GetVariant(VARIANT* variant) override {
        if (!variant)
            return E_POINTER;
        variant->vt = VT_BSTR;
        variant->bstrVal = MakeBstr(text_);
        return S_OK;
    }
    ULONG Length() override { return ULONG(text_.size()); }
    void Destroy() override { delete this; }
    HRESULT Reserved() override { return S_OK; }
    // Points into text_, so it goes stale when SetBSTR replaces the text or the string is
    // destroyed.
    wchar_t* Chars() override { return text_.data(); }

private:
    std::wstring text_;
};

} // namespace

IQorString* MakeHostString(const std::wstring& text) { return new HostString(text); }

std::wstring TextOf(IQorString* text) {
    if (!text)
        return std::wstring();
    // Must start as null, because GetBSTR frees a value that is already there.
    BSTR b = nullptr;
    if (FAILED(text->GetBSTR(&b)) || !b)
        return std::wstring();
    std::wstring out(b, SysStringLen(b));
    SysFreeString(b);
    return out;
}

HRESULT ReturnString(const std::wstring& text, IQorString** out) {
    if (!out)
        return E_POINTER;
    *out = MakeHostString(text);
    return S_OK;
}

// Empty text becomes a null BSTR, which by COM convention means an empty string; TextOf and
// SetBSTR read it back that way.
BSTR MakeBstr(const std::wstring& text) {
    return text.empty() ? nullptr : SysAllocStringLen(text.data(), UINT(text.size()));
}

} // namespace Velmora
