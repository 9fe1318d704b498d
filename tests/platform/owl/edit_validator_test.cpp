// Validators and TEdit: OWL's character-set syntax, the typed-character filter, whole-text validation with its
// report, the leave-field check and the validator's data transfer.
#include "owl_fixture.h"

#include <owl/edit.h>

namespace {

TEST(CharSet, SingleCharactersAndRanges) {
    owl::TCharSet set(L"-+eE0-9");
    for (wchar_t ch : std::wstring(L"-+eE0123456789"))
        EXPECT_TRUE(set.Has(ch)) << char(ch);
    for (wchar_t ch : std::wstring(L"aA.,/ :"))
        EXPECT_FALSE(set.Has(ch)) << char(ch);
    owl::TCharSet trailingDash(L"a-");
    EXPECT_TRUE(trailingDash.Has(L'a'));
    EXPECT_TRUE(trailingDash.Has(L'-'));
    EXPECT_FALSE(trailingDash.Has(L'b'));
    EXPECT_FALSE(set.Has(L'\x2212')); // beyond 8 bits
}

class CountingValidator : public owl::TFilterValidator {
public:
    CountingValidator(bool& deleted, int& errors)
        : TFilterValidator(owl::TCharSet(L"0-9.")), Deleted(deleted), Errors(errors) {}
    ~CountingValidator() override { Deleted = true; }
    void Error(owl::TWindow*) override { ++Errors; }
    // A whole text must hold at least one digit.
    bool IsValid(LPCWSTR input) override {
        return TFilterValidator::IsValid(input) &&
               std::wstring(input).find_first_of(L"0123456789") != std::wstring::npos;
    }
    UINT Transfer(LPWSTR text, void* buffer, owl::TTransferDirection direction) override {
        if (!HasOption(owl::voTransfer))
            return 0;
        if (direction == owl::tdGetData)
            *static_cast<double*>(buffer) = std::wcstod(text, nullptr);
        else if (direction == owl::tdSetData)
            std::swprintf(text, 64, L"%g", *static_cast<double*>(buffer));
        return sizeof(double);
    }
    bool& Deleted;
    int& Errors;
};

class Edits : public OwlTestBase {
protected:
    void SetUp() override {
        OwlTestBase::SetUp();
        frame.reset(MakeFrame());
        edit = new owl::TEdit(frame.get(), 10, L"", 5, 5, 100, 20);
        other = new owl::TEdit(frame.get(), 11, L"", 5, 30, 100, 20);
        edit->Create();
        other->Create();
    }
    void TearDown() override {
        frame.reset();
        OwlTestBase::TearDown();
    }
    std::unique_ptr<owl::TWindow> frame;
    owl::TEdit* edit = nullptr;
    owl::TEdit* other = nullptr;
    bool deleted = false;
    int errors = 0;
};

TEST_F(Edits, FilterRejectsCharactersOutsideTheSet) {
    edit->SetValidator(new CountingValidator(deleted, errors));
    edit->SetFocus();
    Win32Test::TypeText(L"1a2.b5");
    EXPECT_EQ(edit->GetText(), L"12.5");
    // Without a validator everything is typed.
    other->SetFocus();
    Win32Test::TypeText(L"x1");
    EXPECT_EQ(other->GetText(), L"x1");
    EXPECT_EQ(errors, 0);
}

TEST_F(Edits, ValidityAndItsReport) {
    EXPECT_TRUE(edit->IsValid(true)); // no validator
    edit->SetValidator(new CountingValidator(deleted, errors));
    edit->SetText(L"..");
    EXPECT_FALSE(edit->IsValid(false));
    EXPECT_EQ(errors, 0);
    EXPECT_FALSE(edit->IsValid(true));
    EXPECT_EQ(errors, 1);
    edit->SetText(L"3.5");
    EXPECT_TRUE(edit->IsValid(true));
    EXPECT_EQ(errors, 1);
    EXPECT_FALSE(deleted);
    edit->SetValidator(nullptr); // the edit owns its validator
    EXPECT_TRUE(deleted);
}

TEST_F(Edits, LeavingAnInvalidFieldReportsAndTakesTheFocusBack) {
    edit->SetValidator(new CountingValidator(deleted, errors));
    edit->SetText(L".");
    edit->SetFocus();
    other->SetFocus();
    Win32Test::PumpUntilIdle();
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(::GetFocus(), edit->GetHandle());
    // A valid field lets the focus go.
    edit->SetText(L"7");
    other->SetFocus();
    Win32Test::PumpUntilIdle();
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(::GetFocus(), other->GetHandle());
}

TEST_F(Edits, TransferGoesThroughTheValidatorOnlyWithItsOption) {
    auto* validator = new CountingValidator(deleted, errors);
    edit->SetValidator(validator);
    edit->SetText(L"12.25");
    double value = 0;
    EXPECT_EQ(edit->Transfer(&value, owl::tdGetData), 0u); // no transfer option, no text limit
    validator->SetOption(owl::voTransfer);
    EXPECT_EQ(edit->Transfer(&value, owl::tdGetData), sizeof(double));
    EXPECT_DOUBLE_EQ(value, 12.25);
    value = 1234.5;
    edit->Transfer(&value, owl::tdSetData);
    EXPECT_EQ(edit->GetText(), L"1234.5");
}

TEST_F(Edits, CanCloseChecksTheValidator) {
    edit->SetValidator(new CountingValidator(deleted, errors));
    edit->SetText(L"");
    EXPECT_FALSE(frame->CanClose());
    EXPECT_EQ(errors, 1);
    edit->SetText(L"1");
    EXPECT_TRUE(frame->CanClose());
}

} // namespace
