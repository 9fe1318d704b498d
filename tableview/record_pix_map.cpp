#include "tableview/record_pix_map.h"

#include <algorithm>

namespace {
constexpr LONGLONG kNoPosition = LONGLONG(0x8000000000000000ULL);
}

TVF_PixMap::TVF_PixMap(IUnknown* rowSource, LONG rowBase, LONG colBase, ULONG identity)
    : rowBase_(rowBase), colBase_(colBase), identity_(identity) {
    if (rowSource && FAILED(rowSource->QueryInterface(__uuidof(ITableStoredRowInfo), (void**)&rowInfo_)))
        rowInfo_ = nullptr;
}

TVF_PixMap::~TVF_PixMap() {
    if (rowInfo_)
        rowInfo_->Release();
}

LONGLONG TVF_PixMap::Rows() const {
    ULONG stored = 0;
    if (!rowInfo_ || FAILED(rowInfo_->GetStoredRowCount(identity_, &stored)))
        return 0;
    return LONGLONG(stored) - rowBase_;
}

void TVF_PixMap::RebuildIfDirty() {
    if (dirty_)
        Rebuild(0);
}

LONGLONG TVF_PixMap::RecordEnd(size_t record) const {
    if (record + 1 < recordStarts_.size())
        return recordStarts_[record + 1];
    return Margin(record) + recordStarts_[record] + Rows();
}

size_t TVF_PixMap::RecordAt(LONGLONG position) const {
    if (position < 0 || recordStarts_.empty())
        return 0;
    auto it = std::upper_bound(recordStarts_.begin(), recordStarts_.end(), position);
    return it == recordStarts_.begin() ? 0 : size_t(it - recordStarts_.begin()) - 1;
}

HRESULT TVF_PixMap::SetSource(ULONG value) {
    storedValue_ = value;
    dirty_ = true;
    return S_OK;
}

HRESULT TVF_PixMap::Op2(ULONG_PTR, ULONG_PTR, ULONG_PTR, ULONG_PTR) {
    dirty_ = true;
    return E_NOTIMPL;
}

HRESULT TVF_PixMap::SetMargin(ULONG index, LONG value) {
    if (index > 2)
        return E_INVALIDARG;
    margins_[index] = value;
    dirty_ = true;
    return S_OK;
}

HRESULT TVF_PixMap::SetScale(LONGLONG numerator, LONGLONG denominator) {
    scaleNumerator_ = numerator;
    scaleDenominator_ = denominator;
    scaleRatio_ = denominator ? double(numerator) / double(denominator) : 0.0;
    dirty_ = true;
    return S_OK;
}

HRESULT TVF_PixMap::GetScale(LONGLONG* numerator, LONGLONG* denominator) {
    if (numerator)
        *numerator = scaleNumerator_;
    if (denominator)
        *denominator = scaleDenominator_;
    return S_OK;
}

HRESULT TVF_PixMap::Op8(ULONG_PTR, ULONG_PTR, ULONG_PTR, ULONG_PTR) {
    dirty_ = true;
    return E_NOTIMPL;
}

HRESULT TVF_PixMap::Op9(ULONG_PTR, ULONG_PTR) {
    dirty_ = true;
    return E_NOTIMPL;
}

HRESULT TVF_PixMap::Rebuild(ULONG) {
    recordStarts_.assign(1, 0);
    dirty_ = false;
    return S_OK;
}

HRESULT TVF_PixMap::BeginRecords(ULONG_PTR, ULONG_PTR, ULONG_PTR, ULONG_PTR, ULONG_PTR, ULONG_PTR, ULONG_PTR, ULONG_PTR,
                                 ULONG_PTR, ULONG_PTR, ULONG_PTR) {
    RebuildIfDirty();
    adding_ = true;
    currentRecord_ = 0;
    if (recordStarts_.empty())
        recordStarts_.push_back(0);
    return S_OK;
}

HRESULT TVF_PixMap::EndRecords(ULONG) {
    adding_ = false;
    return S_OK;
}

HRESULT TVF_PixMap::GetCurrentPosition(ULONG, LONGLONG* position) {
    if (!position)
        return E_POINTER;
    if (adding_ && currentRecord_ < recordStarts_.size()) {
        *position = recordStarts_[currentRecord_] + Margin(currentRecord_);
        return S_OK;
    }
    *position = recordStarts_.empty() ? 0 : RecordEnd(recordStarts_.size() - 1) + Margin(recordStarts_.size() - 1);
    return S_FALSE;
}

HRESULT TVF_PixMap::GetEndPosition(LONGLONG* position) {
    if (!position)
        return E_POINTER;
    RebuildIfDirty();
    *position = recordStarts_.empty() ? 0 : RecordEnd(recordStarts_.size() - 1);
    return S_OK;
}

HRESULT TVF_PixMap::GetRecordCount(ULONG* count) {
    if (!count)
        return E_POINTER;
    RebuildIfDirty();
    *count = ULONG(recordStarts_.size());
    return S_OK;
}

HRESULT TVF_PixMap::FindRecord(LONGLONG position, RecordOffset* found, LONGLONG* recordEnd) {
    RebuildIfDirty();
    const size_t record = RecordAt(position);
    const LONGLONG end = RecordEnd(record);
    if (found) {
        found->record = ULONG(record);
        found->offset = position - recordStarts_[record] - Margin(record);
    }
    if (recordEnd)
        *recordEnd = end;
    return position >= 0 && position < end ? S_OK : S_FALSE;
}

HRESULT TVF_PixMap::GetRecordExtent(ULONG record, LONGLONG* start, LONGLONG* end) {
    RebuildIfDirty();
    if (record >= recordStarts_.size()) {
        if (start)
            *start = kNoPosition;
        if (end)
            *end = kNoPosition;
        return S_FALSE;
    }
    if (start)
        *start = -LONGLONG(Margin(record));
    if (end)
        *end = RecordEnd(record);
    return S_OK;
}

HRESULT TVF_PixMap::FindRecordSnapped(ULONG mode, LONGLONG position, LONGLONG* offset, RecordRow* found) {
    RecordOffset at{};
    FindRecord(position, &at, nullptr);
    if (offset)
        *offset = at.offset;
    RecordRow result{0, at.record};
    if (at.offset >= 0) {
        result.row = ULONG(at.offset);
    } else if (mode == 0 || mode == 1) {
        // In the margin before a record: to the record's start, or to the previous record's last row.
        const bool toStart = mode == 0 && at.offset + Margin(at.record) / 2 >= 0;
        if (!toStart && at.record > 0) {
            ULONG stored = 0;
            if (rowInfo_)
                rowInfo_->GetStoredRowCount(identity_, &stored);
            result.record = at.record - 1;
            result.row = stored - 1;
        }
    }
    if (found)
        *found = result;
    (void)colBase_;
    (void)scaleRatio_;
    return S_OK;
}
