// The response drivers: the samples of a cell's window are pulled from the host's reader in blocks of at most
// 512 floats into one fixed buffer and handed to the method's accumulator.
#include <algorithm>

#include "core/com_query.h"
#include "core/response_plugins.h"
#include "host/enum_getter_base.h"

namespace Tirova {

namespace {

constexpr LONG kBlock = 512;

// The host's data object of the document, with a reference.
IUnknown* DataObjectOf(ITrazelDocument* doc) {
    IUnknown* data = nullptr;
    if (!doc || FAILED(doc->GetDataObject(0, &data)))
        return nullptr;
    return data;
}

// Reads and drops up to n samples.
void Skip(ITrazelReader* reader, LONG n, float* buffer) {
    while (n > 0) {
        DWORD got = 0;
        if (FAILED(reader->Read(DWORD(std::min(n, kBlock)), buffer, &got)) || got == 0)
            return;
        n -= LONG(got);
    }
}

} // namespace

Plugin::Plugin(const TableViewElem& c, ITrazelDocument* doc)
    : cell(c), document(doc), start(c.windowStart.sample), end(c.windowEnd.sample) {}

double Plugin::SampleInterval() const {
    IUnknown* data = DataObjectOf(document);
    if (!data)
        return 1.0;
    double interval = 1.0;
    if (ITrazelDataObject* object = QueryFace<ITrazelDataObject>(data)) {
        const TrazelPosition at = cell.windowStart;
        LONG record = 0;
        double seconds = 0.0;
        if (SUCCEEDED(object->GetRecordOfPosition(&at, &record)) &&
            SUCCEEDED(object->GetSampleInterval(record, &seconds)))
            interval = seconds;
        object->Release();
    }
    data->Release();
    return interval;
}

bool TableViewElem::RunDriver(ITrazelDocument* doc, Plugin& accumulator, bool subtract) {
    IUnknown* data = DataObjectOf(doc);
    ITrazelDataAccess* access = QueryFace<ITrazelDataAccess>(data);
    if (data)
        data->Release();

    // The index origin and the dose-mark sample are taken in the window's own record only.
    const RecordPosition origin = AnalysisOrigin();
    const LONG dose = origin.sample;
    const LONG start = windowStart.sample;
    const LONG end = windowEnd.sample;
    const bool doseBeforeWindow = dose < start;

    IUnknown* enumerator = nullptr;
    ITrazelReader* reader = nullptr;
    if (access && ExtLib::EnumGetterBase::OpenEnumerator(access, channel, TRAZEL_KIND_SAMPLES,
                                                         doseBeforeWindow ? origin : windowStart, &enumerator)) {
        reader = QueryFace<ITrazelReader>(enumerator);
        enumerator->Release();
    }
    if (access)
        access->Release();
    if (!reader) {
        result = MissingResult();
        return false;
    }

    LONG remaining = end > 0 ? end - start : -1;
    // The dose baseline is found while reading; a read that finds no level leaves the old baseline in place.
    const BaselineLine previous = doseBaseline;
    doseBaseline = BaselineLine{1, DBL_MAX, 0.0};
    float buffer[kBlock];

    if (doseBeforeWindow) {
        DWORD got = 0;
        if (FAILED(reader->Read(1, buffer, &got)) || got != 1) {
            reader->Release();
            doseBaseline = previous;
            result = MissingResult();
            return false;
        }
        doseBaseline.level = buffer[0];
        Skip(reader, start - dose - 1, buffer);
    }

    accumulator.dt = accumulator.SampleInterval();
    bool firstBlock = true;
    while (remaining > 0) {
        const LONG n = std::min(remaining, kBlock);
        TrazelPosition p{0, 0};
        reader->GetPosition(&p);
        DWORD got = 0;
        if (FAILED(reader->Read(DWORD(n), buffer, &got)))
            got = 0;
        got = std::min<DWORD>(got, DWORD(n));
        if (firstBlock && got > 0)
            doseBaseline.level = std::min(doseBaseline.level, double(buffer[0]));
        firstBlock = false;
        if (got == 0)
            break;
        accumulator.AddBlock(int(p.sample - dose), buffer, got, subtract);
        remaining -= LONG(got);
    }
    reader->Release();

    if (doseBaseline.level == DBL_MAX)
        doseBaseline = previous;
    result = accumulator.Result();
    return true;
}

bool TableViewElem::CalculateAverage(ITrazelDocument* doc, bool subtract) {
    AveragePlugin accumulator(*this, doc);
    return RunDriver(doc, accumulator, subtract);
}

bool TableViewElem::CalculateMaximum(ITrazelDocument* doc, bool subtract) {
    MaxPlugin accumulator(*this, doc);
    return RunDriver(doc, accumulator, subtract);
}

bool TableViewElem::CalculateMinimum(ITrazelDocument* doc, bool subtract) {
    MinPlugin accumulator(*this, doc);
    return RunDriver(doc, accumulator, subtract);
}

bool TableViewElem::CalculateMaxMin(ITrazelDocument* doc, bool) {
    MaxMinPlugin accumulator(*this, doc);
    return RunDriver(doc, accumulator, false);
}

bool TableViewElem::CalculateIntegral(ITrazelDocument* doc, bool subtract) {
    IntegralPlugin accumulator(*this, doc);
    return RunDriver(doc, accumulator, subtract);
}

} // namespace Tirova
