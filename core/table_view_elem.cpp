// Tirova::TableViewElem: the cell, its stored record and its baseline records.
#include "core/table_view_elem.h"

namespace Tirova {

namespace {

// Positions are stored record word first.
void WritePosition(Qor::BinOStream& out, const RecordPosition& p) {
    out.WriteUInt32(unsigned(p.record));
    out.WriteUInt32(unsigned(p.sample));
}

void ReadPosition(Qor::BinIStream& in, RecordPosition& p) {
    const unsigned record = in.ReadUInt32();
    const unsigned sample = in.ReadUInt32();
    if (in.IsGood())
        p = RecordPosition(LONG(sample), LONG(record));
}

void ReadUInt(Qor::BinIStream& in, unsigned& target) {
    const unsigned v = in.ReadUInt32();
    if (in.IsGood())
        target = v;
}

void ReadReal(Qor::BinIStream& in, double& target) {
    double v = 0.0;
    in.ReadDouble(v);
    if (in.IsGood())
        target = v;
}

} // namespace

TableViewElem::TableViewElem() { doseBaseline.set = 1; }

BaselineLine TableViewElem::GetEffectiveBaseline() const {
    return explicitBaseline.set ? explicitBaseline : doseBaseline;
}

RecordPosition TableViewElem::AnalysisOrigin() const {
    return doseMark.record == windowStart.record ? doseMark : windowStart;
}

void WriteBaselineRecord(Qor::BinOStream& out, const BaselineLine& line) {
    out.WriteUInt32(1);
    out.WriteReal(line.level);
    out.WriteReal(line.slope);
    out.WriteReal(line.set ? 1.0 : 0.0);
}

void ReadBaselineRecord(Qor::BinIStream& in, BaselineLine& line) {
    in.ReadUInt32(); // the record's version: there is only one
    double level = line.level, slope = line.slope, set = line.set ? 1.0 : 0.0;
    ReadReal(in, level);
    ReadReal(in, slope);
    ReadReal(in, set);
    if (!in.IsGood())
        return;
    line.level = level;
    line.slope = slope;
    line.set = set > 0.5 ? 1 : 0;
}

void TableViewElem::Write(Qor::BinOStream& out) const {
    out.WriteString(doseText);
    out.WriteReal(value);
    out.WriteUInt32(unsigned(channel));
    WritePosition(out, windowStart);
    WritePosition(out, windowEnd);
    WritePosition(out, doseMark);
    out.WriteString(text);
    out.WriteReal(result);
    out.WriteUInt32(attribute);
    out.WriteUInt32(marked ? 1 : 0);
    out.WriteUInt32(hasResponse ? 1 : 0);
    WriteBaselineRecord(out, doseBaseline);
    WriteBaselineRecord(out, explicitBaseline);
}

void TableViewElem::Read(Qor::BinIStream& in, unsigned version) {
    in.ReadString(doseText);
    ReadReal(in, value);
    unsigned word = unsigned(channel);
    ReadUInt(in, word);
    channel = LONG(word);
    ReadPosition(in, windowStart);
    ReadPosition(in, windowEnd);
    ReadPosition(in, doseMark);
    in.ReadString(text);
    ReadReal(in, result);
    word = attribute;
    ReadUInt(in, word);
    attribute = word;
    word = marked;
    ReadUInt(in, word);
    marked = word ? 1 : 0;
    word = hasResponse;
    ReadUInt(in, word);
    hasResponse = word ? 1 : 0;
    if (version == 2) {
        // Three values of an older baseline form, read and discarded.
        double discarded = 0.0;
        in.ReadDouble(discarded);
        if (in.ReadUInt32() != 0)
            in.ReadDouble(discarded);
    } else if (version >= 3) {
        ReadBaselineRecord(in, doseBaseline);
        ReadBaselineRecord(in, explicitBaseline);
    }
}

} // namespace Tirova
