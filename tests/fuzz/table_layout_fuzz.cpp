// The Table View grid's column layout (the table-view manager's part of the document stream) over any bytes: the
// first byte says whether the manager has a data source of three columns (its reset layout), the rest is the
// stream.
//
// Properties: a refusal throws only 0xA0048205 and leaves the layout as it was; the order read stays a
// permutation of its own positions whatever the load answers, and a failed load that cannot keep it falls back to
// the reset layout; a count reads no more entries than the bytes hold; an accepted layout saves to bytes that load
// back and save to the same bytes.
// fuzz-link: qor_base tirova_tableview tirova_core velmora tirova_resources
#include <vector>

#include "base/bin_stream.h"
#include "base/xqor.h"
#include "core/table_view_data.h"
#include "fuzz/fuzz_support.h"
#include "tableview/table_view_mgr.h"

namespace {

struct Layout {
    std::vector<ULONG> order, widths;
    bool operator==(const Layout&) const = default;
};

Layout LayoutOf(const TVF_TableViewMgr& m) { return {m.columnOrder, m.columnWidths}; }

bool IsPermutation(const std::vector<ULONG>& order) {
    std::vector<bool> seen(order.size(), false);
    for (ULONG column : order) {
        if (column >= order.size() || seen[column])
            return false;
        seen[column] = true;
    }
    return true;
}

FuzzBytes Saved(TVF_TableViewMgr& m) {
    return WrittenBytes([&](Qor::BinOStream& out) { FUZZ_REQUIRE(m.SaveLayout(0, &out) == S_OK); });
}

HRESULT Load(TVF_TableViewMgr& m, const FuzzBytes& bytes) {
    FuzzMemoryBuf buf(bytes);
    Qor::BinIStream in(&buf);
    HRESULT hr = E_UNEXPECTED;
    const HRESULT refusal = RefusalOf([&] { hr = m.LoadLayout(0, &in); });
    return refusal != S_OK ? refusal : hr;
}

// A manager as the document makes it, with a layout of its own already there.
struct Manager {
    explicit Manager(bool withData) : matrix(nullptr), data(&matrix) {
        if (withData)
            m.data = &data;
        m.columnOrder = {1, 0};
        m.columnWidths = {120, 80};
    }
    Tirova::TableViewMatrix matrix; // three columns
    Tirova::TableViewData data;
    TVF_TableViewMgr m;
};

Layout ResetLayout(bool withData) { return withData ? Layout{{0, 1, 2}, {100, 100, 100}} : Layout{}; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const bool withData = input.Byte() & 1;
    const FuzzBytes stream = input.Rest();

    Manager manager(withData);
    TVF_TableViewMgr& m = manager.m;
    const Layout before = LayoutOf(m);
    const HRESULT hr = Load(m, stream);
    const Layout after = LayoutOf(m);
    if (hr == QOR_E_NEWER_VERSION) {
        FUZZ_REQUIRE(after == before);
        return 0;
    }
    FUZZ_REQUIRE(hr == S_OK || hr == E_FAIL);
    FUZZ_REQUIRE(IsPermutation(after.order));
    FUZZ_REQUIRE(after.widths.size() == after.order.size() || after.widths.empty());
    // Anything but the reset layout was read from the stream, entry by entry.
    if (after != ResetLayout(withData))
        FUZZ_REQUIRE((after.order.size() + after.widths.size()) * 4 <= stream.size());
    if (hr != S_OK)
        return 0;
    const FuzzBytes first = Saved(m);
    Manager again(withData);
    FUZZ_REQUIRE(Load(again.m, first) == S_OK);
    FUZZ_REQUIRE(Saved(again.m) == first);
    return 0;
}

std::vector<FuzzSeed> MakeFuzzSeeds() {
    Manager fresh(true);
    fresh.m.ResetColumns();
    Manager moved(true);
    moved.m.columnOrder = {3, 0, 2, 1};
    moved.m.columnWidths = {110, 100, 250, 90};
    auto words = [](std::initializer_list<uint32_t> list) {
        FuzzBytes b{0xAA, 0xAA, 0x14, 0x55};
        for (uint32_t w : list)
            AppendLE32(b, w);
        return b;
    };
    return {
        {"written_reset", Concat({{1}, Saved(fresh.m)})},
        {"written_moved", Concat({{0}, Saved(moved.m)})},
        {"hand_version_1", Concat({{1}, words({1, 3, 2, 0, 1, 1337})})},
        {"hand_version_0", Concat({{0}, words({0, 2, 1, 0, 1337})})},
        {"hand_version_3", Concat({{1}, words({3, 1, 0, 100, 1337})})},
        {"hand_repeated_column", Concat({{1}, words({2, 2, 1, 1, 100, 100, 1337})})},
        {"hand_column_out_of_range", Concat({{1}, words({2, 2, 0, 7, 100, 100, 1337})})},
        {"hand_wrong_trailer", Concat({{1}, words({2, 2, 1, 0, 100, 100, 1338})})},
        {"hand_huge_count", Concat({{1}, words({2, 0x40000000, 0, 1})})},
        {"hand_empty", Concat({{0}, words({2, 0, 1337})})},
    };
}
