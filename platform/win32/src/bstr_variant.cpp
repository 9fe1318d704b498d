// BSTR and VARIANT of OLE Automation.
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>

#include "oleauto.h"
#include "winnls.h"

namespace {

// Layout: [DWORD byte length][characters][terminator]; the BSTR points at the characters.
constexpr size_t kPrefix = sizeof(DWORD);

// The size is rounded up to whole characters and one more is added for the terminator. If OLECHAR
// is 2 bytes, a 5-byte string takes 3 characters plus the terminator, 8 bytes after the prefix.
BSTR AllocateBytes(const void* source, UINT bytes) {
    size_t chars = (size_t(bytes) + sizeof(OLECHAR) - 1) / sizeof(OLECHAR);
    auto* base = static_cast<char*>(std::malloc(kPrefix + (chars + 1) * sizeof(OLECHAR)));
    if (!base)
        return nullptr;
    // The prefix stores the exact byte count, not the rounded one, so SysStringByteLen gives back
    // an odd length unchanged.
    std::memcpy(base, &bytes, kPrefix);
    auto* text = reinterpret_cast<BSTR>(base + kPrefix);
    // Zeroing the whole area supplies the terminator, pads an odd last byte, and gives defined
    // contents when source is null.
    std::memset(text, 0, (chars + 1) * sizeof(OLECHAR));
    if (source)
        std::memcpy(text, source, bytes);
    return text;
}

char* BaseOf(BSTR s) { return reinterpret_cast<char*>(s) - kPrefix; }

// VT_BYREF and VT_ARRAY are masked off and pass this test, so callers must deal with those flags
// themselves. Type 15, between VT_DECIMAL (14) and VT_I1 (16), is refused.
bool IsKnownType(VARTYPE vt) {
    VARTYPE base = vt & VT_TYPEMASK;
    if (vt & VT_VECTOR)
        return false;
    return base <= VT_DECIMAL || (base >= VT_I1 && base <= VT_UINT) || base == VT_HRESULT || base == VT_RECORD ||
           base == VT_INT_PTR || base == VT_UINT_PTR;
}

// ---- VariantChangeType helpers ----

bool IsNumeric(VARTYPE vt) {
    switch (vt) {
    case VT_I1:
    case VT_I2:
    case VT_I4:
    case VT_I8:
    case VT_INT:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_UI8:
    case VT_UINT:
    case VT_R4:
    case VT_R8:
    case VT_BOOL:
    // Counted as numeric because ReadNumber turns an empty variant into integer 0.
    case VT_EMPTY:
        return true;
    default:
        return false;
    }
}

// The value of a numeric variant as double and, for integers, exactly.
struct Number {
    // Says which member is exact: u when isUnsigned is set, otherwise i when integral is set,
    // otherwise d. Code that reads a Number has to test isUnsigned first, since integral is true
    // for unsigned values as well.
    bool integral;
    long long i;
    unsigned long long u;
    bool isUnsigned;
    double d;
};

Number ReadNumber(const VARIANT& v) {
    Number n{true, 0, 0, false, 0};
    switch (v.vt) {
    case VT_I1:
        n.i = v.cVal;
        break;
    case VT_I2:
        n.i = v.iVal;
        break;
    case VT_I4:
        n.i = v.lVal;
        break;
    case VT_INT:
        n.i = v.intVal;
        break;
    case VT_I8:
        n.i = v.llVal;
        break;
    case VT_BOOL:
        // Any nonzero boolVal is normalised to -1, the numeric value of VARIANT_TRUE, so a true
        // value converted to VT_I4 gives -1 and not 1.
        n.i = v.boolVal ? -1 : 0;
        break;
    case VT_UI1:
        n.i = v.bVal;
        break;
    case VT_UI2:
        n.i = v.uiVal;
        break;
    case VT_UI4:
        n.i = v.ulVal;
        break;
    case VT_UINT:
        n.i = v.uintVal;
        break;
    // Only this type needs u: its upper half does not fit in long long, while the narrower
    // unsigned types do and travel through i.
    case VT_UI8:
        n.isUnsigned = true;
        n.u = v.ullVal;
        n.d = double(n.u);
        return n;
    case VT_R4:
        n.integral = false;
        n.d = v.fltVal;
        return n;
    case VT_R8:
        n.integral = false;
        n.d = v.dblVal;
        return n;
    default:
        break; // VT_EMPTY is 0
    }
    n.d = double(n.i);
    return n;
}

std::wstring DecimalSeparator(LCID lcid, USHORT flags) {
    wchar_t sep[8] = L".";
    LCTYPE type = LOCALE_SDECIMAL | ((flags & VARIANT_NOUSEROVERRIDE) ? LOCALE_NOUSEROVERRIDE : 0);
    if (!GetLocaleInfoW(lcid, type, sep, 8))
        wcscpy(sep, L".");
    return sep;
}

// The digits argument counts significant digits, and trailing zeros are dropped. std::to_chars
// ignores the locale and writes '.' and 'e', which are replaced here: with "," as separator and 15
// digits, 1.5 becomes "1,5" and 1e20 becomes "1E+20".
std::wstring FormatDouble(double value, int digits, const std::wstring& decimal) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
    std::wstring text;
    for (char* p = buffer; p != result.ptr; ++p) {
        if (*p == '.')
            text += decimal;
        else
            text += wchar_t(*p == 'e' ? 'E' : *p);
    }
    return text;
}

// Text to a number in the locale's notation (leading and trailing blanks allowed); false when it is none.
bool ParseNumber(const wchar_t* text, const std::wstring& decimal, Number& n) {
    std::string ascii;
    const wchar_t* p = text ? text : L"";
    while (*p == L' ' || *p == L'\t')
        ++p;
    for (; *p; ++p) {
        // The separator is tested before the plain ASCII case, because a "," copied as it stands
        // would stop std::from_chars. The loop's own ++p accounts for the last character of the
        // separator, hence size() - 1.
        if (!decimal.empty() && wcsncmp(p, decimal.c_str(), decimal.size()) == 0) {
            ascii += '.';
            p += decimal.size() - 1;
        } else if (*p < 0x80) {
            ascii += char(*p);
        } else {
            return false;
        }
    }
    while (!ascii.empty() && (ascii.back() == ' ' || ascii.back() == '\t'))
        ascii.pop_back();
    // std::from_chars accepts a leading minus but not a plus.
    if (!ascii.empty() && ascii[0] == '+')
        ascii.erase(0, 1);
    if (ascii.empty())
        return false;
    const char* end = ascii.data() + ascii.size();
    long long i;
    // Integers are tried first so that values beyond 2^53 stay exact. Text such as "12.5" stops at
    // the point, and one too large for long long reports a range error; both then go on to the
    // double parse. Checking r.ptr against end is what rejects trailing characters.
    auto r = std::from_chars(ascii.data(), end, i);
    if (r.ec == std::errc() && r.ptr == end) {
        n = Number{true, i, 0, false, double(i)};
        return true;
    }
    double d;
    auto rd = std::from_chars(ascii.data(), end, d);
    if (rd.ec != std::errc() || rd.ptr != end)
        return false;
    n = Number{false, 0, 0, false, d};
    return true;
}

// Range-checks before narrowing and leaves out untouched on failure. A double is rounded first and
// checked afterwards: 2.5 gives 2 and 3.5 gives 4, while 255.5 rounds to 256 and is refused for an
// 8-bit unsigned target.
template <class T> bool FitInteger(const Number& n, T& out) {
    if (n.isUnsigned) {
        if (n.u > static_cast<unsigned long long>(std::numeric_limits<T>::max()))
            return false;
        out = T(n.u);
        return true;
    }
    long long value = n.i;
    if (!n.integral) {
        // Automation rounds half to even.
        double r = std::nearbyint(n.d);
        // Casting an out-of-range double to long long is undefined, so the test comes first. Its
        // negated form also refuses NaN, and the upper bound is exclusive because 2^63 itself does
        // not fit.
        if (!(r >= -9.2233720368547758e18 && r < 9.2233720368547758e18))
            return false;
        value = (long long)r;
    }
    if constexpr (std::is_unsigned_v<T>) {
        // The sign is tested before the cast, which would otherwise turn -1 into a huge positive
        // value.
        if (value < 0 || static_cast<unsigned long long>(value) > std::numeric_limits<T>::max())
            return false;
    } else {
        if (value < std::numeric_limits<T>::min() || value > std::numeric_limits<T>::max())
            return false;
    }
    out = T(value);
    return true;
}

// Expects out to be initialised by VariantInit. The type is set before the value is known to fit,
// so after a failure the caller must discard out.
HRESULT StoreNumber(const Number& n, VARTYPE vt, VARIANT& out) {
    out.vt = vt;
    bool ok = true;
    switch (vt) {
    case VT_I1:
        ok = FitInteger(n, out.cVal);
        break;
    case VT_I2:
        ok = FitInteger(n, out.iVal);
        break;
    case VT_I4:
        ok = FitInteger(n, out.lVal);
        break;
    case VT_INT:
        ok = FitInteger(n, out.intVal);
        break;
    case VT_I8:
        ok = FitInteger(n, out.llVal);
        break;
    case VT_UI1:
        ok = FitInteger(n, out.bVal);
        break;
    case VT_UI2:
        ok = FitInteger(n, out.uiVal);
        break;
    case VT_UI4:
        ok = FitInteger(n, out.ulVal);
        break;
    case VT_UINT:
        ok = FitInteger(n, out.uintVal);
        break;
    case VT_UI8:
        ok = FitInteger(n, out.ullVal);
        break;
    case VT_R8:
        out.dblVal = n.isUnsigned ? double(n.u) : n.integral ? double(n.i) : n.d;
        break;
    case VT_R4: {
        double d = n.isUnsigned ? double(n.u) : n.integral ? double(n.i) : n.d;
        // Only finite values can overflow: 1e39 is refused, while infinity and NaN carry over to
        // float.
        if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max())
            ok = false;
        out.fltVal = float(d);
        break;
    }
    case VT_BOOL:
        out.boolVal = (n.isUnsigned ? n.u != 0 : n.integral ? n.i != 0 : n.d != 0) ? VARIANT_TRUE : VARIANT_FALSE;
        break;
    default:
        // By now out.vt may name a pointer type such as VT_DISPATCH. The caller's VariantInit left
        // the pointer null, so its VariantClear has nothing to release.
        return DISP_E_TYPEMISMATCH;
    }
    return ok ? S_OK : DISP_E_OVERFLOW;
}

} // namespace

BSTR SysAllocString(const OLECHAR* psz) { return psz ? SysAllocStringLen(psz, UINT(wcslen(psz))) : nullptr; }

BSTR SysAllocStringLen(const OLECHAR* strIn, UINT ui) {
    // Keeps the byte count from wrapping in UINT, with some room left for the prefix and
    // terminator.
    if (ui > (std::numeric_limits<UINT>::max() - 64) / sizeof(OLECHAR))
        return nullptr;
    return AllocateBytes(strIn, UINT(ui * sizeof(OLECHAR)));
}

BSTR SysAllocStringByteLen(LPCSTR psz, UINT len) {
    if (len > std::numeric_limits<UINT>::max() - 64)
        return nullptr;
    return AllocateBytes(psz, len);
}

// A null psz yields an allocated string of length 0, unlike SysAllocString, which returns null for
// it.
INT SysReAllocString(BSTR* pbstr, const OLECHAR* psz) {
    return SysReAllocStringLen(pbstr, psz, psz ? UINT(wcslen(psz)) : 0);
}

INT SysReAllocStringLen(BSTR* pbstr, const OLECHAR* psz, UINT len) {
    if (!pbstr)
        return FALSE;
    // The source may lie inside the old string: copy before freeing it.
    BSTR fresh = SysAllocStringLen(psz, len);
    // On failure the old string stays in place and still belongs to the caller.
    if (!fresh)
        return FALSE;
    SysFreeString(*pbstr);
    *pbstr = fresh;
    return TRUE;
}

// The allocation starts at the prefix, so s must come from the Sys allocation functions; a string
// literal or a pointer into a BSTR must not be passed.
void SysFreeString(BSTR s) {
    if (s)
        std::free(BaseOf(s));
}

// The length is read from the prefix, so embedded null characters count towards it.
UINT SysStringByteLen(BSTR s) {
    if (!s)
        return 0;
    DWORD bytes;
    std::memcpy(&bytes, BaseOf(s), kPrefix);
    return bytes;
}

UINT SysStringLen(BSTR s) { return SysStringByteLen(s) / sizeof(OLECHAR); }

// Overwrites without releasing anything, so a variant that already owns a string or interface must
// go through VariantClear instead.
void VariantInit(VARIANTARG* v) {
    std::memset(v, 0, sizeof *v);
    v->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANTARG* v) {
    if (!v)
        return E_INVALIDARG;
    if (!IsKnownType(v->vt))
        return DISP_E_BADVARTYPE;
    // A by-reference variant does not own what it points to, so it is only reset.
    if (!(v->vt & VT_BYREF)) {
        if (v->vt & VT_ARRAY)
            return DISP_E_BADVARTYPE; // safe arrays are not implemented
        switch (v->vt) {
        case VT_BSTR:
            SysFreeString(v->bstrVal);
            break;
        case VT_UNKNOWN:
        case VT_DISPATCH:
            if (v->punkVal)
                v->punkVal->Release();
            break;
        default:
            break;
        }
    }
    VariantInit(v);
    return S_OK;
}

HRESULT VariantCopy(VARIANTARG* dest, const VARIANTARG* src) {
    if (!dest || !src)
        return E_INVALIDARG;
    if (!IsKnownType(src->vt) || ((src->vt & VT_ARRAY) && !(src->vt & VT_BYREF)))
        return DISP_E_BADVARTYPE;
    // The new value is completed, with its own string or reference, before dest is cleared. That
    // keeps dest == src working, and keeps an object alive when dest holds its last reference.
    VARIANT copy = *src;
    if (!(src->vt & VT_BYREF)) {
        if (src->vt == VT_BSTR && src->bstrVal) {
            // Copying by byte length preserves embedded nulls and odd lengths.
            copy.bstrVal =
                SysAllocStringByteLen(reinterpret_cast<LPCSTR>(src->bstrVal), SysStringByteLen(src->bstrVal));
            if (!copy.bstrVal)
                return E_OUTOFMEMORY;
        } else if ((src->vt == VT_UNKNOWN || src->vt == VT_DISPATCH) && src->punkVal) {
            src->punkVal->AddRef();
        }
    }
    HRESULT hr = VariantClear(dest);
    if (FAILED(hr)) {
        // Frees the duplicated string or gives back the reference added above.
        VariantClear(&copy);
        return hr;
    }
    *dest = copy;
    return S_OK;
}

HRESULT VariantChangeType(VARIANTARG* dest, const VARIANTARG* src, USHORT flags, VARTYPE vt) {
    return VariantChangeTypeEx(dest, src, LOCALE_USER_DEFAULT, flags, vt);
}

HRESULT VariantChangeTypeEx(VARIANTARG* dest, const VARIANTARG* src, LCID lcid, USHORT flags, VARTYPE vt) {
    if (!dest || !src)
        return E_INVALIDARG;
    if (src->vt & (VT_BYREF | VT_ARRAY))
        return DISP_E_TYPEMISMATCH;
    if (src->vt == vt) {
        if (dest == src)
            return S_OK;
        return VariantCopy(dest, src);
    }
    // The conversion is built here, so dest keeps its old value if it fails.
    VARIANT result;
    VariantInit(&result);
    HRESULT hr;
    if (vt == VT_EMPTY) {
        hr = S_OK;
    } else if (vt == VT_BSTR) {
        std::wstring text;
        hr = S_OK;
        if (src->vt == VT_EMPTY) {
        } else if (src->vt == VT_BOOL) {
            text = (flags & VARIANT_ALPHABOOL) ? (src->boolVal ? L"True" : L"False") : (src->boolVal ? L"-1" : L"0");
        } else if (src->vt == VT_R8 || src->vt == VT_R4) {
            // Seven digits hide float noise: 0.1f widened to double is 0.10000000149..., yet
            // prints as 0.1.
            text = FormatDouble(src->vt == VT_R8 ? src->dblVal : double(src->fltVal), src->vt == VT_R8 ? 15 : 7,
                                DecimalSeparator(lcid, flags));
        } else if (IsNumeric(src->vt)) {
            Number n = ReadNumber(*src);
            text = n.isUnsigned ? std::to_wstring(n.u) : std::to_wstring(n.i);
        } else {
            hr = DISP_E_TYPEMISMATCH;
        }
        if (SUCCEEDED(hr)) {
            result.vt = VT_BSTR;
            result.bstrVal = SysAllocStringLen(text.data(), UINT(text.size()));
            if (!result.bstrVal)
                hr = E_OUTOFMEMORY;
        }
    } else if (src->vt == VT_BSTR) {
        Number n;
        const wchar_t* text = src->bstrVal ? src->bstrVal : L"";
        // These two spellings match case-sensitively and need no flag. Other text must parse as a
        // number, so "2" becomes VARIANT_TRUE and "true" is a type mismatch.
        if (vt == VT_BOOL && (wcscmp(text, L"True") == 0 || wcscmp(text, L"False") == 0)) {
            result.vt = VT_BOOL;
            result.boolVal = text[0] == L'T' ? VARIANT_TRUE : VARIANT_FALSE;
            hr = S_OK;
        } else if (!ParseNumber(text, DecimalSeparator(lcid, flags), n)) {
            hr = DISP_E_TYPEMISMATCH;
        } else {
            hr = StoreNumber(n, vt, result);
        }
    } else if (IsNumeric(src->vt)) {
        hr = StoreNumber(ReadNumber(*src), vt, result);
    } else {
        hr = DISP_E_TYPEMISMATCH;
    }
    if (FAILED(hr)) {
        VariantClear(&result);
        return hr;
    }
    // The result is independent of the source, so dest may be src.
    hr = VariantClear(dest);
    if (FAILED(hr)) {
        VariantClear(&result);
        return hr;
    }
    *dest = result;
    return S_OK;
}
