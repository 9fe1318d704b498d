// The framework's record-position interface: positions along a scrolled axis mapped to records and offsets in
// them. Operations stand in their interface order; those without a name here take plain words.
#pragma once

#include "velmora.h"

PLATFORM_VISIBLE_BEGIN

struct RecordOffset {
    LONGLONG offset;
    ULONG record;
};

struct RecordRow {
    ULONG row;
    ULONG record;
};

struct IRecordDataPixMap : IUnknown {
    STDMETHOD(SetSource)(ULONG value) = 0;
    STDMETHOD(Op2)(ULONG_PTR a1, ULONG_PTR a2, ULONG_PTR a3, ULONG_PTR a4) = 0;
    STDMETHOD(Op3)(ULONG_PTR a1, ULONG_PTR a2) = 0;
    // Margin 0 before the first record, 1 before each later record, 2 stored only.
    STDMETHOD(SetMargin)(ULONG index, LONG value) = 0;
    STDMETHOD(Op5)(ULONG_PTR a1, ULONG_PTR a2) = 0;
    STDMETHOD(SetScale)(LONGLONG numerator, LONGLONG denominator) = 0;
    STDMETHOD(GetScale)(LONGLONG* numerator, LONGLONG* denominator) = 0;
    STDMETHOD(Op8)(ULONG_PTR a1, ULONG_PTR a2, ULONG_PTR a3, ULONG_PTR a4) = 0;
    STDMETHOD(Op9)(ULONG_PTR a1, ULONG_PTR a2) = 0;
    STDMETHOD(Rebuild)(ULONG ignored) = 0;
    STDMETHOD(BeginRecords)
    (ULONG_PTR a1, ULONG_PTR a2, ULONG_PTR a3, ULONG_PTR a4, ULONG_PTR a5, ULONG_PTR a6, ULONG_PTR a7, ULONG_PTR a8,
     ULONG_PTR a9, ULONG_PTR a10, ULONG_PTR a11) = 0;
    STDMETHOD(Op12)(ULONG_PTR a1, ULONG_PTR a2, ULONG_PTR a3) = 0;
    STDMETHOD(EndRecords)(ULONG ignored) = 0;
    STDMETHOD(GetCurrentPosition)(ULONG ignored, LONGLONG* position) = 0;
    STDMETHOD(Op15)(ULONG_PTR a1) = 0;
    STDMETHOD(GetEndPosition)(LONGLONG* position) = 0;
    STDMETHOD(GetRecordCount)(ULONG* count) = 0;
    STDMETHOD(Op18)(ULONG_PTR a1, ULONG_PTR a2, ULONG_PTR a3) = 0;
    STDMETHOD(FindRecord)(LONGLONG position, RecordOffset* found, LONGLONG* recordEnd) = 0;
    STDMETHOD(Op20)(ULONG_PTR a1, ULONG_PTR a2) = 0;
    STDMETHOD(GetRecordExtent)(ULONG record, LONGLONG* start, LONGLONG* end) = 0;
    STDMETHOD(FindRecordSnapped)(ULONG mode, LONGLONG position, LONGLONG* offset, RecordRow* found) = 0;
    // Operations 23 to 39.
    STDMETHOD(Op23)() = 0;
    STDMETHOD(Op24)() = 0;
    STDMETHOD(Op25)() = 0;
    STDMETHOD(Op26)() = 0;
    STDMETHOD(Op27)() = 0;
    STDMETHOD(Op28)() = 0;
    STDMETHOD(Op29)() = 0;
    STDMETHOD(Op30)() = 0;
    STDMETHOD(Op31)() = 0;
    STDMETHOD(Op32)() = 0;
    STDMETHOD(Op33)() = 0;
    STDMETHOD(Op34)() = 0;
    STDMETHOD(Op35)() = 0;
    STDMETHOD(Op36)() = 0;
    STDMETHOD(Op37)() = 0;
    STDMETHOD(Op38)() = 0;
    STDMETHOD(Op39)() = 0;
};
DECLARE_UUIDOF(IRecordDataPixMap, "{49896434-BD68-40F9-AB75-7892BDE78CF3}");

PLATFORM_VISIBLE_END
