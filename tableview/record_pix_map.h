// The row-position map of a grid: one record holding the table's data rows, so a position is a data-row offset.
#pragma once

#include <vector>

#include "base/simple_unknown.h"
#include "record_data_pixmap.h"
#include "tableview/table_view_interfaces.h"

class TVF_PixMap : public SimpleUnknownImp1<IRecordDataPixMap> {
public:
    // rowSource is asked for ITableStoredRowInfo; without it the map has no rows.
    TVF_PixMap(IUnknown* rowSource, LONG rowBase, LONG colBase, ULONG identity);
    ~TVF_PixMap() override;

    HRESULT SetSource(ULONG value) override;
    HRESULT Op2(ULONG_PTR, ULONG_PTR, ULONG_PTR, ULONG_PTR) override;
    HRESULT Op3(ULONG_PTR, ULONG_PTR) override { return E_NOTIMPL; }
    HRESULT SetMargin(ULONG index, LONG value) override;
    HRESULT Op5(ULONG_PTR, ULONG_PTR) override { return E_NOTIMPL; }
    HRESULT SetScale(LONGLONG numerator, LONGLONG denominator) override;
    HRESULT GetScale(LONGLONG* numerator, LONGLONG* denominator) override;
    HRESULT Op8(ULONG_PTR, ULONG_PTR, ULONG_PTR, ULONG_PTR) override;
    HRESULT Op9(ULONG_PTR, ULONG_PTR) override;
    HRESULT Rebuild(ULONG) override;
    HRESULT BeginRecords(ULONG_PTR, ULONG_PTR, ULONG_PTR, ULONG_PTR, ULONG_PTR, ULONG_PTR, ULONG_PTR, ULONG_PTR,
                         ULONG_PTR, ULONG_PTR, ULONG_PTR) override;
    HRESULT Op12(ULONG_PTR, ULONG_PTR, ULONG_PTR) override { return E_NOTIMPL; }
    HRESULT EndRecords(ULONG) override;
    HRESULT GetCurrentPosition(ULONG, LONGLONG* position) override;
    HRESULT Op15(ULONG_PTR) override { return E_NOTIMPL; }
    HRESULT GetEndPosition(LONGLONG* position) override;
    HRESULT GetRecordCount(ULONG* count) override;
    HRESULT Op18(ULONG_PTR, ULONG_PTR, ULONG_PTR) override { return E_NOTIMPL; }
    HRESULT FindRecord(LONGLONG position, RecordOffset* found, LONGLONG* recordEnd) override;
    HRESULT Op20(ULONG_PTR, ULONG_PTR) override { return E_NOTIMPL; }
    HRESULT GetRecordExtent(ULONG record, LONGLONG* start, LONGLONG* end) override;
    HRESULT FindRecordSnapped(ULONG mode, LONGLONG position, LONGLONG* offset, RecordRow* found) override;
    HRESULT Op23() override { return E_NOTIMPL; }
    HRESULT Op24() override { return E_NOTIMPL; }
    HRESULT Op25() override { return E_NOTIMPL; }
    HRESULT Op26() override { return E_NOTIMPL; }
    HRESULT Op27() override { return E_NOTIMPL; }
    HRESULT Op28() override { return E_NOTIMPL; }
    HRESULT Op29() override { return E_NOTIMPL; }
    HRESULT Op30() override { return S_OK; }
    HRESULT Op31() override { return S_OK; }
    HRESULT Op32() override { return S_OK; }
    HRESULT Op33() override { return E_NOTIMPL; }
    HRESULT Op34() override { return E_NOTIMPL; }
    HRESULT Op35() override { return E_NOTIMPL; }
    HRESULT Op36() override { return E_NOTIMPL; }
    HRESULT Op37() override { return E_NOTIMPL; }
    HRESULT Op38() override { return E_NOTIMPL; }
    HRESULT Op39() override { return E_NOTIMPL; }

private:
    LONGLONG Rows() const;
    LONG Margin(size_t record) const { return record == 0 ? margins_[0] : margins_[1]; }
    // The end of a record: the next record's start, or for the last its margin, start and rows.
    LONGLONG RecordEnd(size_t record) const;
    size_t RecordAt(LONGLONG position) const;
    void RebuildIfDirty();

    ITableStoredRowInfo* rowInfo_ = nullptr;
    double scaleRatio_ = 1.0;
    LONGLONG scaleNumerator_ = 1;
    LONGLONG scaleDenominator_ = 1;
    std::vector<LONGLONG> recordStarts_;
    LONG margins_[3] = {0, 0, 0};
    ULONG currentRecord_ = 0;
    ULONG storedValue_ = 0;
    bool adding_ = false;
    bool dirty_ = true;
    LONG rowBase_;
    LONG colBase_;
    ULONG identity_;
};
