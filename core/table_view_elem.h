// Tirova::TableViewElem: one cell of the doses-by-channels table (its texts, number, channel, response window,
// dose mark, result and baselines), its stored record, and the five response drivers that fill its result from
// the recorded samples.
#pragma once

#include "base/bin_stream.h"
#include "base/qor_string.h"
#include "core/record_position.h"

namespace Tirova {

class Plugin;

// A straight baseline: its value at sample index 0 (counted from the dose mark) and its change per second.
struct BaselineLine {
    BYTE set = 0;
    double level = 0.0;
    double slope = 0.0;
};

class TableViewElem {
public:
    // The reset state: empty texts, channel -1, positions {0, 0}, the dose baseline set at level 0, attribute 1.
    TableViewElem();

    Qor::String GetText() const { return text; }
    void SetText(const Qor::String& t) { text = t; }
    void SetDoseText(const Qor::String& t) { doseText = t; }
    // The explicit baseline when it is set, else the dose baseline.
    BaselineLine GetEffectiveBaseline() const;
    // The position whose sample the calculations count as index 0: the dose mark when it lies in the record of
    // the window, else the window start (a mark in another record says nothing about this window's samples).
    RecordPosition AnalysisOrigin() const;

    // The stored cell record (table data version 4).
    void Write(Qor::BinOStream& out) const;
    // A stored record of table data version `version` (1 to 4): records before version 2 end after hasResponse,
    // version 2 carries three discarded values there, versions 3 and 4 the two baseline records.
    // With resultTextReplaced the caller replaces text whenever hasResponse is set and result is not 0.0 after the
    // read: such a stored text is read past without being decoded (any other text is read as usual).
    void Read(Qor::BinIStream& in, unsigned version, bool resultTextReplaced = false);

    // The response drivers: each reads the cell's channel over its window through the host and stores the
    // method's result; false when no reader could be opened or the dose-mark sample could not be read.
    bool CalculateAverage(ITrazelDocument* doc, bool subtract);
    bool CalculateMaximum(ITrazelDocument* doc, bool subtract);
    bool CalculateMinimum(ITrazelDocument* doc, bool subtract);
    bool CalculateMaxMin(ITrazelDocument* doc, bool subtract);
    bool CalculateIntegral(ITrazelDocument* doc, bool subtract);

    Qor::String doseText;
    double value = 0.0;
    LONG channel = -1;
    RecordPosition windowStart;
    RecordPosition windowEnd;
    RecordPosition doseMark;
    Qor::String text;
    double result = 0.0;
    BaselineLine doseBaseline;
    BaselineLine explicitBaseline;
    DWORD attribute = 1;
    BYTE marked = 0;
    BYTE hasResponse = 0;

private:
    // The record's fields in order; the text goes into storedText when one is given.
    void ReadRecord(Qor::BinIStream& in, unsigned version, Qor::BinIStream::StoredText* storedText);
    bool RunDriver(ITrazelDocument* doc, Plugin& accumulator, bool subtract);
};

// The stored baseline record: u32 version 1, level, slope, then the set flag as 1.0 or 0.0.
void WriteBaselineRecord(Qor::BinOStream& out, const BaselineLine& line);
// Reads one; set when the third value exceeds 0.5. A failed stream leaves the line as the caller prepared it.
void ReadBaselineRecord(Qor::BinIStream& in, BaselineLine& line);

} // namespace Tirova
