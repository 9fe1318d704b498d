// Tirova::TableViewElem: the cell, its stored record and its baseline records.
#include "core/table_view_elem.h"

#include <cstdint>
#include <cstring>

namespace Tirova {

namespace {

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

// A record's fixed fields taken in one copy, decoded as the field-by-field reads above decode them.
inline uint32_t WordAt(const unsigned char* b) {
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

inline double RealAt(const unsigned char* b) {
    const uint64_t bits = uint64_t(WordAt(b + 4)) << 32 | WordAt(b);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

inline RecordPosition PositionAt(const unsigned char* b) {
    return RecordPosition(LONG(WordAt(b + 4)), LONG(WordAt(b)));
}

constexpr std::size_t kBaselineRecordBytes = 4 + 3 * 8;

inline void BaselineAt(const unsigned char* b, BaselineLine& line) {
    line.level = RealAt(b + 4);
    line.slope = RealAt(b + 12);
    line.set = RealAt(b + 20) > 0.5 ? 1 : 0;
}

inline void PutWord(unsigned char* b, uint32_t v) {
    b[0] = static_cast<unsigned char>(v);
    b[1] = static_cast<unsigned char>(v >> 8);
    b[2] = static_cast<unsigned char>(v >> 16);
    b[3] = static_cast<unsigned char>(v >> 24);
}

inline void PutReal(unsigned char* b, double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    PutWord(b, uint32_t(bits));
    PutWord(b + 4, uint32_t(bits >> 32));
}

// Positions are stored record word first.
inline void PutPosition(unsigned char* b, const RecordPosition& p) {
    PutWord(b, uint32_t(p.record));
    PutWord(b + 4, uint32_t(p.sample));
}

// As WriteBaselineRecord writes it.
inline void PutBaseline(unsigned char* b, const BaselineLine& line) {
    PutWord(b, 1);
    PutReal(b + 4, line.level);
    PutReal(b + 12, line.slope);
    PutReal(b + 20, line.set ? 1.0 : 0.0);
}

// The fields between the two texts: value, channel and the three positions.
constexpr std::size_t kFieldsBetweenTexts = 8 + 4 + 3 * 8;
// The fields behind the text in records of versions 3 and 4: result, attribute, marked, hasResponse and the two
// baseline records.
constexpr std::size_t kFieldsBehindText = 8 + 3 * 4 + 2 * kBaselineRecordBytes;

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
    // The fixed fields go out in one copy each side of the text, in the order and form of the field-by-field
    // writes (a failed stream takes nothing more either way).
    unsigned char fields[kFieldsBehindText];
    out.WriteString(doseText);
    PutReal(fields, value);
    PutWord(fields + 8, uint32_t(channel));
    PutPosition(fields + 12, windowStart);
    PutPosition(fields + 20, windowEnd);
    PutPosition(fields + 28, doseMark);
    out.WriteBytes(fields, kFieldsBetweenTexts);
    out.WriteString(text);
    PutReal(fields, result);
    PutWord(fields + 8, attribute);
    PutWord(fields + 12, marked ? 1 : 0);
    PutWord(fields + 16, hasResponse ? 1 : 0);
    PutBaseline(fields + 20, doseBaseline);
    PutBaseline(fields + 20 + kBaselineRecordBytes, explicitBaseline);
    out.WriteBytes(fields, kFieldsBehindText);
}

void TableViewElem::Read(Qor::BinIStream& in, unsigned version, bool resultTextReplaced) {
    if (!resultTextReplaced) {
        ReadRecord(in, version, nullptr);
        return;
    }
    Qor::BinIStream::StoredText stored;
    ReadRecord(in, version, &stored);
    if (!(hasResponse && !(result == 0.0)))
        stored.MakeString(text);
}

void TableViewElem::ReadRecord(Qor::BinIStream& in, unsigned version, Qor::BinIStream::StoredText* storedText) {
    in.ReadString(doseText);
    // The fixed fields come in one copy when the stream's buffer holds them (nearly every record), else one by
    // one, each kept only when it could be read.
    unsigned char fields[kFieldsBehindText];
    if (in.TakeInline(fields, kFieldsBetweenTexts)) {
        value = RealAt(fields);
        channel = LONG(WordAt(fields + 8));
        windowStart = PositionAt(fields + 12);
        windowEnd = PositionAt(fields + 20);
        doseMark = PositionAt(fields + 28);
    } else {
        ReadReal(in, value);
        unsigned word = unsigned(channel);
        ReadUInt(in, word);
        channel = LONG(word);
        ReadPosition(in, windowStart);
        ReadPosition(in, windowEnd);
        ReadPosition(in, doseMark);
    }
    if (storedText)
        in.ReadString(*storedText);
    else
        in.ReadString(text);
    if (version >= 3 && in.TakeInline(fields, kFieldsBehindText)) {
        result = RealAt(fields);
        attribute = WordAt(fields + 8);
        marked = WordAt(fields + 12) ? 1 : 0;
        hasResponse = WordAt(fields + 16) ? 1 : 0;
        BaselineAt(fields + 20, doseBaseline);
        BaselineAt(fields + 20 + kBaselineRecordBytes, explicitBaseline);
        return;
    }
    ReadReal(in, result);
    unsigned word = attribute;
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
