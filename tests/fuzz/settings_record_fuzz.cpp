// The document's settings record over any bytes: the bytes are the record (its version word first), which the
// target puts between the stream header and the table data and column layout of the document's own save, and
// loads through IPersistStream::Load into the document on the sample experiment. Every input starts from the same
// document, whose settings all differ from the defaults.
//
// Properties: Load answers S_OK, 0xA0048203, 0xA0048205, or E_FAIL for version 1 only; a refused load leaves the
// document saving byte-identical to its save before; an accepted record holds a method and a number of figures
// the module can apply, keeps every field its version does not carry (the axis ranges count as loaded from
// version 9 on only), and saves again to bytes that load back to an identical save.
// fuzz-link: fuzz_document qor_base tirova_core tirova_tableview velmora tirova_resources
#include "base/bin_stream.h"
#include "fuzz/fuzz_document.h"

using Tirova::DocSettings;
using Tirova::PersistStreamSettings;

namespace {

// A record of an older version, as that version stored it: the fields in the order Load reads them.
FuzzBytes RecordOfVersion(const PersistStreamSettings& s, const RecordPosition* selection, unsigned v) {
    const DocSettings& r = s.record;
    return WrittenBytes(
        [&](Qor::BinOStream& out) {
            auto word = [&](long long value) { out.WriteUInt32(unsigned(value)); };
            word(v);
            for (bool flag : {s.markingBlocked, s.optionA, s.optionB, s.saveCheck})
                word(flag);
            word(r.autoAnalyzeChannel);
            word(r.autoAnalyzeIndex);
            out.WriteString(r.text);
            out.WriteDouble(r.autoAnalyzeStart);
            out.WriteDouble(r.autoAnalyzeStop);
            word(r.method);
            out.WriteString(r.methodName);
            if (v >= 2) {
                word(r.gridStyleFlag);
                word(r.scientific);
            }
            word(r.perDoseBaseline);
            word(r.significantFigures);
            if (v >= 3)
                word(r.convertSearchChannel);
            if (v >= 4) {
                word(r.convertOutputChannel);
                if (v >= 7)
                    r.shownRuns.Write(out);
                else
                    word(r.shownRuns.GetWord(0));
                for (bool flag : {r.bottomToZero, r.normalize, r.fixHillSlope, r.showLegend})
                    word(flag);
            }
            if (v >= 5) {
                word(r.currentRow);
                word(r.currentColumn);
            }
            if (v >= 6)
                for (int i = 0; i < 2; ++i) {
                    word(selection[i].record);
                    word(selection[i].sample);
                }
            if (v >= 8)
                word(r.advanceAfterAdd);
            if (v >= 9)
                for (double range : r.axisRanges)
                    out.WriteDouble(range);
        },
        false);
}

struct Baseline {
    FuzzBytes bytes;    // the document's save
    FuzzBytes tail;     // its table data and column layout, behind the record
    DocSettings record; // its settings as loaded back
    RecordPosition savedSelection[2];
};

// Settings that all differ from the defaults, so that a field an older record keeps shows.
void SetUnusualSettings(Tirova::Document* doc) {
    DocSettings& r = doc->settings->record;
    r.gridStyleFlag = true;
    r.scientific = true;
    r.convertSearchChannel = 3;
    r.convertOutputChannel = 2;
    r.shownRuns.Set(5);
    r.shownRuns.Set(70);
    r.bottomToZero = true;
    r.normalize = true;
    r.fixHillSlope = true;
    r.showLegend = false;
    r.currentRow = 4;
    r.currentColumn = 2;
    r.advanceAfterAdd = false;
    for (int i = 0; i < 8; ++i)
        r.axisRanges[i] = 0.5 * i - 7;
    doc->savedSelection[0] = RecordPosition(11, 0);
    doc->savedSelection[1] = RecordPosition(22, 0);
}

const Baseline& TheBaseline() {
    static const Baseline baseline = [] {
        const FuzzDocument::Open& open = FuzzDocument::SampleDocument();
        SetUnusualSettings(open.doc);
        Baseline b;
        b.bytes = FuzzDocument::Save(open.document);
        FUZZ_REQUIRE(FuzzDocument::Load(open.document, b.bytes) == S_OK);
        FUZZ_REQUIRE(FuzzDocument::Save(open.document) == b.bytes);
        b.record = open.doc->settings->record;
        b.savedSelection[0] = open.doc->savedSelection[0];
        b.savedSelection[1] = open.doc->savedSelection[1];
        // The save came after the host's check, which the record carries.
        open.doc->settings->saveCheck = true;
        const FuzzBytes record = RecordOfVersion(*open.doc->settings, open.doc->selection, 9);
        open.doc->settings->saveCheck = false;
        FUZZ_REQUIRE(b.bytes.size() > 4 + record.size());
        FUZZ_REQUIRE(FuzzBytes(b.bytes.begin() + 4, b.bytes.begin() + 4 + std::ptrdiff_t(record.size())) == record);
        b.tail.assign(b.bytes.begin() + 4 + std::ptrdiff_t(record.size()), b.bytes.end());
        return b;
    }();
    return baseline;
}

// The fields a record of version v does not carry keep the values the document had.
void CheckVersionGates(const DocSettings& got, const Baseline& b, const Tirova::Document* doc, unsigned v) {
    const DocSettings& was = b.record;
    if (v < 2)
        FUZZ_REQUIRE(got.gridStyleFlag == was.gridStyleFlag && got.scientific == was.scientific);
    if (v < 3)
        FUZZ_REQUIRE(got.convertSearchChannel == was.convertSearchChannel);
    if (v < 4)
        FUZZ_REQUIRE(got.convertOutputChannel == was.convertOutputChannel && got.shownRuns == was.shownRuns &&
                     got.bottomToZero == was.bottomToZero && got.normalize == was.normalize &&
                     got.fixHillSlope == was.fixHillSlope && got.showLegend == was.showLegend);
    if (v >= 4 && v < 7) {
        // One stored word: the first 32 runs, no others.
        FUZZ_REQUIRE(got.shownRuns.GetFill() == 0);
        for (unsigned k = 1; k < got.shownRuns.GetWordCount(); ++k)
            FUZZ_REQUIRE(got.shownRuns.GetWord(k) == 0);
    }
    if (v < 5)
        FUZZ_REQUIRE(got.currentRow == was.currentRow && got.currentColumn == was.currentColumn);
    if (v < 6)
        FUZZ_REQUIRE(doc->savedSelection[0] == b.savedSelection[0] && doc->savedSelection[1] == b.savedSelection[1]);
    if (v < 8)
        FUZZ_REQUIRE(got.advanceAfterAdd == was.advanceAfterAdd);
    FUZZ_REQUIRE(got.axisRangesLoaded == (v >= 9));
    if (v < 9)
        for (int i = 0; i < 8; ++i)
            FUZZ_REQUIRE(got.axisRanges[i] == was.axisRanges[i]);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const Baseline& b = TheBaseline();
    const FuzzDocument::Open& open = FuzzDocument::SampleDocument();
    IUnknown* document = open.document;
    FUZZ_REQUIRE(FuzzDocument::Load(document, b.bytes) == S_OK);

    const FuzzBytes record(data, data + size);
    const FuzzBytes stream = Concat({{0xAA, 0xAA, 0x14, 0x55}, record, b.tail});
    const unsigned version = FuzzDocument::StreamVersion(stream);
    const HRESULT hr = FuzzDocument::Load(document, stream);
    FuzzDocument::ClearLogs(open);
    if (hr == E_FAIL) {
        FUZZ_REQUIRE(version == 1);
        return 0;
    }
    if (hr != S_OK) {
        FUZZ_REQUIRE(IsDocumentedRefusal(hr));
        FUZZ_REQUIRE(FuzzDocument::Save(document) == b.bytes);
        return 0;
    }
    const DocSettings& got = open.doc->settings->record;
    FUZZ_REQUIRE(version >= 2 && version <= PersistStreamSettings::kVersion);
    FUZZ_REQUIRE(got.method >= 0 && got.method <= 4);
    FUZZ_REQUIRE(got.significantFigures >= 1 && got.significantFigures <= 10);
    CheckVersionGates(got, b, open.doc, version);

    const FuzzBytes first = FuzzDocument::Save(document);
    FUZZ_REQUIRE(FuzzDocument::Load(document, first) == S_OK);
    FUZZ_REQUIRE(FuzzDocument::Save(document) == first);
    return 0;
}

std::vector<FuzzSeed> MakeFuzzSeeds() {
    // Records the module writes, from a new document's settings, in every version it has stored.
    const FuzzDocument::Open& open = FuzzDocument::SampleDocument();
    PersistStreamSettings defaults(nullptr);
    const RecordPosition selection[2] = {RecordPosition(100, 0), RecordPosition(2000, 0)};
    std::vector<FuzzSeed> seeds;
    for (unsigned v = 2; v <= PersistStreamSettings::kVersion; ++v)
        seeds.push_back({"written_version_" + std::to_string(v), RecordOfVersion(defaults, selection, v)});
    SetUnusualSettings(open.doc);
    seeds.push_back({"written_unusual", RecordOfVersion(*open.doc->settings, open.doc->selection, 9)});

    auto changed = [&](auto change) {
        PersistStreamSettings s(nullptr);
        change(s.record);
        return RecordOfVersion(s, selection, 9);
    };
    FuzzBytes v10 = RecordOfVersion(defaults, selection, 9);
    v10[0] = 10;
    seeds.push_back({"hand_version_1", {1, 0, 0, 0}});
    seeds.push_back({"hand_version_10", v10});
    seeds.push_back({"hand_method_5", changed([](DocSettings& r) { r.method = 5; })});
    seeds.push_back({"hand_figures_0", changed([](DocSettings& r) { r.significantFigures = 0; })});
    seeds.push_back({"hand_figures_11", changed([](DocSettings& r) { r.significantFigures = 11; })});
    seeds.push_back({"hand_long_text", changed([](DocSettings& r) { r.text = Qor::String(std::wstring(300, L'x')); })});
    seeds.push_back({"hand_wide_runs", changed([](DocSettings& r) { r.shownRuns.SetFill(~0u); })});
    seeds.push_back({"hand_cut_short", FuzzBytes(v10.begin(), v10.begin() + 40)});
    return seeds;
}
