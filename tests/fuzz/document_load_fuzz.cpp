// The whole document stream (settings record, table data, column layout) over any bytes, loaded through the
// document's IPersistStream::Load as the host calls it, into the document on the sample experiment. Every input
// starts from the same document: the module's own save of it is loaded back first.
//
// Properties: Load answers S_OK, 0xA0048203 or 0xA0048205, or E_FAIL for a stream of version 1 (whose table the
// document makes anew, after telling the user); it never throws; a refused load leaves the document saving
// byte-identical to its save before the attempt; a successful load saves again to bytes that load back to an
// identical save; the host keeps one table of the document, not every table a load replaced.
// fuzz-link: fuzz_document qor_base tirova_core tirova_tableview velmora tirova_resources
#include "fuzz/fuzz_document.h"

namespace {

const FuzzBytes& Baseline() {
    static const FuzzBytes bytes = FuzzDocument::Save(FuzzDocument::SampleDocument().document);
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const FuzzDocument::Open& open = FuzzDocument::SampleDocument();
    IUnknown* document = open.document;
    FUZZ_REQUIRE(FuzzDocument::Load(document, Baseline()) == S_OK);
    const FuzzBytes before = FuzzDocument::Save(document);
    FUZZ_REQUIRE(before == Baseline());

    const unsigned tables = FuzzDocument::ChildDataCount(open);
    const FuzzBytes stream(data, data + size);
    const HRESULT hr = FuzzDocument::Load(document, stream);
    FuzzDocument::ClearLogs(open);
    // The host keeps the document's one table, whatever the load did with it.
    FUZZ_REQUIRE(FuzzDocument::ChildDataCount(open) == tables);
    if (hr == E_FAIL) {
        // Only the first version's stream: the document holds a new table, which saves and loads like any other.
        FUZZ_REQUIRE(FuzzDocument::StreamVersion(stream) == 1);
        const FuzzBytes fresh = FuzzDocument::Save(document);
        FUZZ_REQUIRE(FuzzDocument::Load(document, fresh) == S_OK);
        FUZZ_REQUIRE(FuzzDocument::Save(document) == fresh);
        return 0;
    }
    if (hr != S_OK) {
        FUZZ_REQUIRE(IsDocumentedRefusal(hr));
        FUZZ_REQUIRE(FuzzDocument::Save(document) == before);
        return 0;
    }
    const FuzzBytes first = FuzzDocument::Save(document);
    FUZZ_REQUIRE(FuzzDocument::Load(document, first) == S_OK);
    FUZZ_REQUIRE(FuzzDocument::Save(document) == first);
    return 0;
}

std::vector<FuzzSeed> MakeFuzzSeeds() {
    std::vector<FuzzSeed> seeds = FuzzDocument::SavedDocuments();
    const FuzzBytes saved = seeds.front().bytes;
    auto withVersion = [&](uint32_t version) {
        FuzzBytes b = saved;
        for (int i = 0; i < 4; ++i)
            b[4 + std::size_t(i)] = uint8_t(version >> (8 * i));
        return b;
    };
    seeds.push_back({"hand_version_1", withVersion(1)});
    seeds.push_back({"hand_version_10", withVersion(10)});
    seeds.push_back({"hand_version_0", withVersion(0)});
    seeds.push_back({"hand_cut_in_the_table", FuzzBytes(saved.begin(), saved.begin() + 400)});
    seeds.push_back({"hand_cut_in_the_layout", FuzzBytes(saved.begin(), saved.end() - 6)});
    seeds.push_back({"hand_empty", {}});
    seeds.push_back({"hand_header_only", {0xAA, 0xAA, 0x14, 0x55}});
    return seeds;
}
