// The dose-comment finder and parsers over any comment text: the first byte picks the user's locale (en-US,
// de-DE, fr-FR), the rest are the text's characters (Latin-1; byte 1 stands for U+202F, byte 2 for U+00B5).
//
// Properties: a comment the parser accepts has a dose that reads as a number above 0 and a label that is not part
// of the finder; the comment the module writes for that dose and label is found by the finder and parses back to
// the same dose and label, and so does the comment it writes for what the bracket split gives; the bracket split
// of the module's own comment gives back what it was written with.
// fuzz-link: qor_base tirova_core velmora tirova_resources
#include "base/number_text.h"
#include "core/analysis_window.h"
#include "core/document.h"
#include "core/module_texts.h"
#include "core/text_helpers.h"
#include "fuzz/fuzz_support.h"

using Tirova::Document;

namespace {

std::wstring TextOf(const FuzzBytes& bytes) {
    std::wstring text;
    for (uint8_t b : bytes)
        text += b == 1 ? wchar_t(0x202F) : b == 2 ? wchar_t(0xB5) : wchar_t(b);
    return text;
}

const Qor::String& LowerFinder() {
    static const Qor::String finder = Tirova::Lowered(Tirova::ModuleText(IDS_DOSE_COMMENT_FINDER));
    return finder;
}

// The module's own comment for a dose and label: found, and parsed back to both.
void CheckWrittenComment(const Qor::String& dose, const Qor::String& label) {
    const Qor::String written = Document::DoseCommentText(dose, label);
    FUZZ_REQUIRE(Tirova::ContainsLowered(written, LowerFinder()));
    Qor::String splitDose, splitLabel;
    FUZZ_REQUIRE(Tirova::SplitDoseComment(written, splitDose, splitLabel));
    FUZZ_REQUIRE(splitDose == dose && splitLabel == label);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    FuzzUseLocale(kFuzzLocales[input.Byte() % 3]);
    const Qor::String text(TextOf(input.Rest()));

    Qor::String dose(L"unset"), label(L"unset");
    if (Document::ParseDoseComment(text, dose, label)) {
        double value = 0;
        FUZZ_REQUIRE(ParseLocaleDouble(dose, value) && value > 0);
        FUZZ_REQUIRE(!label.IsEmpty());
        FUZZ_REQUIRE(LowerFinder().wstr().find(Tirova::Lowered(label).wstr()) == std::wstring::npos);
        CheckWrittenComment(dose, label);
        Qor::String dose2, label2;
        FUZZ_REQUIRE(Document::ParseDoseComment(Document::DoseCommentText(dose, label), dose2, label2));
        FUZZ_REQUIRE(dose2 == dose && label2 == label);
    } else {
        FUZZ_REQUIRE(dose.IsEmpty() || label.IsEmpty());
    }

    Qor::String splitDose, splitLabel;
    if (Tirova::SplitDoseComment(text, splitDose, splitLabel))
        CheckWrittenComment(splitDose, splitLabel);
    else
        FUZZ_REQUIRE(splitDose.IsEmpty() && splitLabel.IsEmpty());
    return 0;
}

std::vector<FuzzSeed> MakeFuzzSeeds() {
    std::vector<FuzzSeed> seeds;
    auto add = [&](const std::string& name, uint8_t locale, const std::wstring& text) {
        FuzzBytes b{locale};
        for (wchar_t c : text)
            b.push_back(c == 0x202F ? 1 : c == 0xB5 ? 2 : uint8_t(c));
        seeds.push_back({name, b});
    };
    // The module's own comments, in each locale.
    for (uint8_t l = 0; l < 3; ++l) {
        FuzzUseLocale(kFuzzLocales[l]);
        add("written_" + std::to_string(l) + "_plain", l, Document::DoseCommentText(L"0.5", L"Agonist").wstr());
        add("written_" + std::to_string(l) + "_shown", l,
            Document::DoseCommentText(Qor::String(DoubleToWString(1.25e-7, 4, false)), L"Run 1 \u00b5").wstr());
        add("written_" + std::to_string(l) + "_scientific", l,
            Document::DoseCommentText(Qor::String(DoubleToWString(3e-9, 4, true)), L"A_b;c").wstr());
    }
    // By hand: what users and other programs leave in comments.
    const wchar_t* typed[] = {L"QZ: <A> <0.5>",
                              L"QZ: <2> <0.5>",
                              L"<Run 1>",
                              L"qz: <0,5> <B>",
                              L"QZ: <1,000> <x>",
                              L"QZ: <-1> <x> <3>",
                              L"QZ:  <0.5>  <>",
                              L"QZ: <0.5",
                              L"QZ: >0.5< <x>",
                              L"<<>>",
                              L"QZ: <e> <1e5e2>",
                              L"QZ: <qz> <0.1>",
                              L"QZ: <1\u202F234,5> <y>",
                              L"_;<>",
                              L"QZ: <0.5> <A> trailing <B>"};
    for (std::size_t h = 0; h < std::size(typed); ++h)
        add("hand_" + std::to_string(h), uint8_t(h % 3), typed[h]);
    return seeds;
}
