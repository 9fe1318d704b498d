// Input validators of edit controls: TValidator and the character-filter TFilterValidator.
#pragma once

#include <owl/window.h>

#include <bitset>

PLATFORM_VISIBLE_BEGIN
namespace owl {

// A set of 8-bit characters in OWL's syntax: single characters and ranges such as "0-9"; a '-' at either end is
// taken literally.
class TCharSet {
public:
    TCharSet() = default;
    explicit TCharSet(const tstring& chars);
    bool Has(wchar_t ch) const { return ch < 256 && Bits.test(static_cast<size_t>(ch)); }
    void Enable(wchar_t ch) {
        if (ch < 256)
            Bits.set(static_cast<size_t>(ch));
    }
    void Disable(wchar_t ch) {
        if (ch < 256)
            Bits.reset(static_cast<size_t>(ch));
    }
    bool IsEmpty() const { return Bits.none(); }
    TCharSet& operator|=(const TCharSet& other) {
        Bits |= other.Bits;
        return *this;
    }

private:
    std::bitset<256> Bits;
};

enum TValidatorOptions : unsigned {
    voFill = 0x0001,
    voTransfer = 0x0002,
    voOnAppend = 0x0004,
    voReserved = 0x00F8,
};

class TValidator {
public:
    TValidator() = default;
    virtual ~TValidator() = default;

    // Reports a failed validation (OWL shows a message box).
    virtual void Error(TWindow* owner);
    // Whether a text typed so far may be kept (checked on every character).
    virtual bool IsValidInput(LPWSTR input, bool suppressFill);
    // Whether a complete text is acceptable.
    virtual bool IsValid(LPCWSTR input);
    // Moves data between the text and a transfer buffer; 0 means nothing was transferred.
    virtual UINT Transfer(LPWSTR text, void* buffer, TTransferDirection direction);
    // IsValid, and Error when it fails.
    bool Valid(LPCWSTR input, TWindow* owner = nullptr);

    bool HasOption(unsigned option) const { return (Options & option) != 0; }
    void SetOption(unsigned option) { Options |= option; }
    void UnsetOption(unsigned option) { Options &= ~option; }
    unsigned GetOptions() const { return Options; }

protected:
    unsigned Options = 0;
};

class TFilterValidator : public TValidator {
public:
    explicit TFilterValidator(const TCharSet& validChars) : ValidChars(validChars) {}
    void Error(TWindow* owner) override;
    bool IsValidInput(LPWSTR input, bool suppressFill) override;
    bool IsValid(LPCWSTR input) override;

    const TCharSet& GetValidChars() const { return ValidChars; }
    void SetValidChars(const TCharSet& validChars) { ValidChars = validChars; }

protected:
    TCharSet ValidChars;
};

} // namespace owl
PLATFORM_VISIBLE_END
