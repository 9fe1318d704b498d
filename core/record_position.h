// A place in the recording as the module keeps it: a sample offset within a record, then the record index, both
// signed 32-bit. Positions are compared record first. The host's own form of the same pair is TrazelPosition.
#pragma once

#include "trazel_document.h"

struct RecordPosition {
    LONG sample = 0;
    LONG record = 0;

    constexpr RecordPosition() = default;
    constexpr RecordPosition(LONG s, LONG r) : sample(s), record(r) {}
    constexpr RecordPosition(const TrazelPosition& p) : sample(p.sample), record(p.record) {}
    constexpr operator TrazelPosition() const { return TrazelPosition{sample, record}; }

    // 0x7FFFFFFF in both words: no position.
    static constexpr RecordPosition None() { return RecordPosition(0x7FFFFFFF, 0x7FFFFFFF); }
};

constexpr bool operator==(const RecordPosition& a, const RecordPosition& b) {
    return a.sample == b.sample && a.record == b.record;
}
constexpr bool operator!=(const RecordPosition& a, const RecordPosition& b) { return !(a == b); }
constexpr bool operator<(const RecordPosition& a, const RecordPosition& b) {
    return a.record != b.record ? a.record < b.record : a.sample < b.sample;
}
constexpr bool operator>(const RecordPosition& a, const RecordPosition& b) { return b < a; }
constexpr bool operator<=(const RecordPosition& a, const RecordPosition& b) { return !(b < a); }
constexpr bool operator>=(const RecordPosition& a, const RecordPosition& b) { return !(a < b); }
