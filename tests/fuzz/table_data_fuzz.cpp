// The Table View data of the document stream over any bytes, in every version it accepts (0 to 4): the first
// byte picks how the cells are loaded (a reduced load, the number format responses are shown in), the rest is the
// stream (its header picks the string form).
//
// Properties: a refusal throws only 0xA0048203 or 0xA0048205; counts the stream cannot hold are refused before
// anything is allocated for them; an accepted table is rectangular with the stored counts; it saves to bytes that
// load back and save to the same bytes (a reduced load saves as reduced cells); a failed load (E_FAIL) keeps only
// the cells read so far.
// fuzz-link: qor_base tirova_core velmora tirova_resources
#include <algorithm>

#include "base/bin_stream.h"
#include "base/xqor.h"
#include "core/table_view_data.h"
#include "fuzz/fuzz_support.h"

using Tirova::TableViewData;
using Tirova::TableViewElem;
using Tirova::TableViewMatrix;

namespace {

// A stored cell record takes at least this many bytes (version 1, strings of the old form at their shortest).
constexpr unsigned long long kLeastRecordBytes = 64;

struct LoadOptions {
    bool reduced = false;
    int significantFigures = 4;
    bool scientific = false;
};

LoadOptions OptionsOf(uint8_t flags) { return {(flags & 1) != 0, 1 + (flags >> 2) % 10, (flags & 2) != 0}; }

uint8_t FlagsOf(const LoadOptions& o) {
    return uint8_t((o.reduced ? 1 : 0) | (o.scientific ? 2 : 0) | (o.significantFigures - 1) << 2);
}

FuzzBytes Saved(const TableViewData& data) {
    return WrittenBytes([&](Qor::BinOStream& out) { FUZZ_REQUIRE(data.SaveTableData(out, false) == S_OK); });
}

// Loads bytes into a new matrix: the load's result, or the code it was refused with.
HRESULT Load(TableViewMatrix& matrix, const FuzzBytes& bytes, const LoadOptions& o) {
    FuzzMemoryBuf buf(bytes);
    Qor::BinIStream in(&buf);
    TableViewData data(&matrix);
    HRESULT hr = E_UNEXPECTED;
    const HRESULT refusal =
        RefusalOf([&] { hr = data.LoadTableData(in, o.reduced, o.significantFigures, o.scientific); });
    return refusal != S_OK ? refusal : hr;
}

bool Rectangular(const TableViewMatrix& matrix) {
    const unsigned rows = matrix.GetRowCount();
    for (unsigned c = 0; c < matrix.GetColumnCount(); ++c)
        if (matrix.columns[c].GetCount() != rows)
            return false;
    return true;
}

uint32_t WordAt(const FuzzBytes& b, std::size_t at) {
    uint32_t v = 0;
    for (std::size_t i = 0; i < 4 && at + i < b.size(); ++i)
        v |= uint32_t(b[at + i]) << (8 * i);
    return v;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const LoadOptions options = OptionsOf(input.Byte());
    const FuzzBytes stream = input.Rest();

    TableViewMatrix matrix(nullptr);
    const HRESULT hr = Load(matrix, stream, options);
    if (hr == QOR_E_CORRUPT_DATA || hr == QOR_E_NEWER_VERSION)
        return 0;
    FUZZ_REQUIRE(hr == S_OK || hr == E_FAIL);
    // No more cells than the bytes could hold (the last one may be cut short).
    unsigned long long cells = 0;
    for (unsigned c = 0; c < matrix.GetColumnCount(); ++c)
        cells += matrix.columns[c].GetCount();
    FUZZ_REQUIRE(cells <= stream.size() / kLeastRecordBytes + 1);
    if (hr != S_OK)
        return 0;
    // Accepted: whole columns of the stored length.
    FUZZ_REQUIRE(Rectangular(matrix));

    // The stored counts (behind the version word) describe the table.
    const bool header = stream.size() >= 4 && stream[0] == 0xAA && stream[1] == 0xAA && stream[3] == 0x55;
    const std::size_t counts = header ? 8 : 4;
    FUZZ_REQUIRE(matrix.GetColumnCount() == WordAt(stream, counts));
    FUZZ_REQUIRE(matrix.GetColumnCount() == 0 || matrix.GetRowCount() == WordAt(stream, counts + 4));

    const TableViewData loaded(&matrix);
    const FuzzBytes first = Saved(loaded);
    TableViewMatrix again(nullptr);
    FUZZ_REQUIRE(Load(again, first, {false, options.significantFigures, options.scientific}) == S_OK);
    FUZZ_REQUIRE(Saved(TableViewData(&again)) == first);
    return 0;
}

std::vector<FuzzSeed> MakeFuzzSeeds() {
    // The module's own saves: a new table, and one with doses, a run, a response and baselines.
    TableViewMatrix fresh(nullptr);
    TableViewMatrix filled(nullptr);
    TableViewData data(&filled);
    data.AppendColumn();
    filled.AppendRow();
    filled.GetCell(4, 1)->text = L"0,5";
    filled.GetCell(4, 1)->attribute = Tirova::kAttrDoseEntered;
    filled.GetCell(5, 1)->text = L"1e-3";
    filled.GetCell(5, 1)->attribute = Tirova::kAttrDoseEntered;
    filled.GetCell(1, 2)->text = L"Agonist \u00b5";
    filled.GetCell(3, 2)->text = L"0";
    TableViewElem& cell = *filled.GetCell(4, 2);
    cell.hasResponse = 1;
    cell.marked = 1;
    cell.result = 0.123456789;
    cell.doseMark = RecordPosition(100, 1);
    cell.windowStart = RecordPosition(120, 1);
    cell.windowEnd = RecordPosition(400, 1);
    cell.explicitBaseline = Tirova::BaselineLine{1, 0.25, -0.5};
    filled.GetCell(5, 3)->hasResponse = 1;
    filled.GetCell(5, 3)->result = -2.5e-7;
    const FuzzBytes newTable = Saved(TableViewData(&fresh));
    const FuzzBytes filledTable = Saved(data);

    // Older versions by hand: version, 1 column of 1 row, the record, the end marker.
    auto table = [](uint32_t version, const FuzzBytes& record, uint32_t columns = 1, uint32_t rows = 1) {
        FuzzBytes b{0xAA, 0xAA, 0x14, 0x55};
        for (uint32_t v : {version, columns, rows})
            AppendLE32(b, v);
        b.insert(b.end(), record.begin(), record.end());
        AppendLE32(b, TableViewData::kEndMarker);
        return b;
    };
    const FuzzBytes common = WrittenBytes(
        [](Qor::BinOStream& out) {
            out.WriteString(Qor::String(L"0.5"));
            out.WriteDouble(0.5);
            for (unsigned v : {0u, 1u, 2u, 1u, 3u, 1u, 2u})
                out.WriteUInt32(v);
            out.WriteString(Qor::String(L"x"));
            out.WriteDouble(1.5);
            for (unsigned v : {0x805u, 1u, 1u})
                out.WriteUInt32(v);
        },
        false);
    auto withTail = [&](std::initializer_list<uint32_t> words, std::initializer_list<double> reals) {
        return WrittenBytes(
            [&](Qor::BinOStream& out) {
                out.WriteRaw(common.data(), ULONG(common.size()));
                for (double d : reals)
                    out.WriteDouble(d);
                for (uint32_t w : words)
                    out.WriteUInt32(w);
            },
            false);
    };
    const FuzzBytes v2NoFlag = Concat({withTail({}, {7.0}), FuzzBytes{0, 0, 0, 0}});
    FuzzBytes v2Flag = withTail({}, {7.0});
    AppendLE32(v2Flag, 1);
    v2Flag = Concat({v2Flag, WrittenBytes([](Qor::BinOStream& out) { out.WriteDouble(8.0); }, false)});

    const LoadOptions plain, reduced{true, 4, false}, scientific{false, 10, true};
    auto seed = [](const LoadOptions& o, const FuzzBytes& b) { return Concat({{FlagsOf(o)}, b}); };
    FuzzBytes oldStrings = table(1, common);
    oldStrings[2] = 9; // strings of the old ANSI form
    return {
        {"written_new", seed(plain, newTable)},
        {"written_filled", seed(plain, filledTable)},
        {"written_filled_reduced", seed(reduced, filledTable)},
        {"written_filled_scientific", seed(scientific, filledTable)},
        {"hand_version_0", seed(plain, table(0, common))},
        {"hand_version_1", seed(plain, table(1, common))},
        {"hand_version_2_no_flag", seed(plain, table(2, v2NoFlag))},
        {"hand_version_2_flag", seed(plain, table(2, v2Flag))},
        {"hand_version_3", seed(plain, table(3, Concat({common, FuzzBytes(56, 0)})))},
        {"hand_version_5", seed(plain, table(5, common))},
        {"hand_no_columns", seed(plain, table(4, {}, 0, 7))},
        {"hand_huge_counts", seed(plain, table(4, common, 0x10000, 0x10000))},
        {"hand_no_end_marker", seed(plain, FuzzBytes(newTable.begin(), newTable.end() - 4))},
        {"hand_old_strings", seed(plain, oldStrings)},
    };
}
