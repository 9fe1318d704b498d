// The row-position map: one record of the table's data rows.
#include "table_fixture.h"
#include "tableview/record_pix_map.h"

namespace TableViewTest {
namespace {

class RowCount : public ITableStoredRowInfo {
public:
    explicit RowCount(ULONG rows) : rows_(rows) {}
    HRESULT QueryInterface(REFIID iid, void** out) override {
        *out = nullptr;
        if (iid != IID_IUnknown && iid != __uuidof(ITableStoredRowInfo))
            return E_NOINTERFACE;
        *out = this;
        return S_OK;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT GetStoredRowCount(ULONG flags, ULONG* count) override {
        lastFlags = flags;
        *count = rows_;
        return S_OK;
    }
    ULONG lastFlags = 0;

private:
    ULONG rows_;
};

struct PixMapDeleter {
    void operator()(TVF_PixMap* m) const { m->Release(); }
};
std::unique_ptr<TVF_PixMap, PixMapDeleter> MakeMap(IUnknown* rows, ULONG identity = 8) {
    auto* m = new TVF_PixMap(rows, 1, 1, identity);
    m->AddRef();
    return std::unique_ptr<TVF_PixMap, PixMapDeleter>(m);
}

TEST(RowPositionMap, OneRecordOfTheDataRows) {
    RowCount rows(11);
    auto map = MakeMap(&rows, 0x10);
    LONGLONG end = 0;
    ASSERT_EQ(map->GetEndPosition(&end), S_OK);
    EXPECT_EQ(end, 10);
    EXPECT_EQ(rows.lastFlags, 0x10u);
    ULONG records = 0;
    map->GetRecordCount(&records);
    EXPECT_EQ(records, 1u);

    RecordOffset found{};
    LONGLONG recordEnd = 0;
    EXPECT_EQ(map->FindRecord(9, &found, &recordEnd), S_OK);
    EXPECT_EQ(found.offset, 9);
    EXPECT_EQ(found.record, 0u);
    EXPECT_EQ(recordEnd, 10);
    EXPECT_EQ(map->FindRecord(10, &found, &recordEnd), S_FALSE);
    EXPECT_EQ(map->FindRecord(-3, &found, &recordEnd), S_FALSE);
    EXPECT_EQ(found.record, 0u);

    LONGLONG start = 0;
    EXPECT_EQ(map->GetRecordExtent(0, &start, &end), S_OK);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 10);
    EXPECT_EQ(map->GetRecordExtent(1, &start, &end), S_FALSE);
    EXPECT_EQ(start, LONGLONG(0x8000000000000000ULL));
    EXPECT_EQ(end, LONGLONG(0x8000000000000000ULL));
}

TEST(RowPositionMap, MarginsShiftTheRecordAndSnapping) {
    RowCount rows(11);
    auto map = MakeMap(&rows);
    EXPECT_EQ(map->SetMargin(3, 1), E_INVALIDARG);
    ASSERT_EQ(map->SetMargin(0, 4), S_OK);
    LONGLONG end = 0;
    map->GetEndPosition(&end);
    EXPECT_EQ(end, 14);
    RecordOffset found{};
    EXPECT_EQ(map->FindRecord(2, &found, nullptr), S_OK);
    EXPECT_EQ(found.offset, -2);

    // A position in the margin snaps to the record's start when it is nearer (mode 0), else stays on row 0.
    LONGLONG offset = 0;
    RecordRow at{};
    EXPECT_EQ(map->FindRecordSnapped(0, 3, &offset, &at), S_OK);
    EXPECT_EQ(at.row, 0u);
    EXPECT_EQ(map->FindRecordSnapped(1, 1, &offset, &at), S_OK);
    EXPECT_EQ(at.row, 0u);
    EXPECT_EQ(at.record, 0u);
    EXPECT_EQ(map->FindRecordSnapped(0, 9, &offset, &at), S_OK);
    EXPECT_EQ(at.row, 5u);
    LONGLONG start = 0;
    map->GetRecordExtent(0, &start, &end);
    EXPECT_EQ(start, -4);
}

TEST(RowPositionMap, WithoutRowInformationThereAreNoRows) {
    auto map = MakeMap(nullptr);
    LONGLONG end = 7;
    map->GetEndPosition(&end);
    EXPECT_EQ(end, 0);
    EXPECT_EQ(map->Op2(0, 0, 0, 0), E_NOTIMPL);
    EXPECT_EQ(map->Op30(), S_OK);
    EXPECT_EQ(map->Op39(), E_NOTIMPL);
    LONGLONG n = 0, d = 0;
    map->SetScale(3, 4);
    map->GetScale(&n, &d);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(d, 4);
}

} // namespace
} // namespace TableViewTest
