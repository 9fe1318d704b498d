// The five response calculations with their baselines, against values computed here from the same samples:
// windows within and across the reader's blocks and clamped to the record, records of 1 ms, 0.1 ms and 1/3 ms.
#include "core_fixture.h"

#include <cfloat>
#include <cmath>

#include "core/missing_result.h"
#include "core/response_plugins.h"
#include "platform/velmora/host_test_objects.h"

using namespace Tirova;

namespace {

// Every record has this many samples, so a window may span several 512-sample blocks, and an end
// beyond 3000 has to be clamped.
constexpr size_t kRecordLength = 3000;
// In seconds, indexed by record number: the fixture builds its records in this order and the tests
// look up kIntervals[w.record].
const double kIntervals[] = {0.001, 0.0001, 1.0 / 3000.0};

// The tests and the recording both take their samples from this function, so an expected value can
// be recomputed without reading anything back. The record number shifts the phase of the sine,
// which makes a read from the wrong record show up as a different value.
float Sample(int record, int channel, size_t i) {
    // Hits samples 3, 100, 197 and so on. As 97 is odd these indexes alternate between odd and
    // even, so infinities and NaNs take turns.
    if (channel == 1 && (i % 97 == 3))
        return i % 2 ? std::numeric_limits<float>::infinity() : std::numeric_limits<float>::quiet_NaN();
    if (channel == 2)
        return std::numeric_limits<float>::quiet_NaN();
    return float(10.0 * std::sin(0.0137 * double(i) + record) + 0.002 * double(i) - 1.5);
}

// Positions are sample indexes within one record. The start is included and the end is not, so 200
// to 712 holds 512 samples; an end of 0 means that no end was set.
struct Window {
    int record;
    LONG dose, start, end;
    const char* what;
};

// perDose is the document's setting, and explicitLine counts only while that setting is on. Left
// as {}, the line is unset and the level is derived from the samples.
struct Baseline {
    bool perDose;
    BaselineLine explicitLine;
};

// The method's value over the window, computed from the samples as the calculation is defined.
double Expected(int method, int record, int channel, const Window& w, const Baseline& b, double dt) {
    std::vector<float> s;
    for (size_t i = 0; i < kRecordLength; ++i)
        s.push_back(Sample(record, channel, i));
    const LONG n = LONG(s.size());
    // An end of 3600 becomes 3000, which leaves 100 samples from a start of 2900. With an end of 0
    // last equals the start, and the loop below does not run.
    const LONG last = w.end > 0 ? std::min(w.end, n) : w.start;
    double level = DBL_MAX;
    // The sample at the mark takes part only if the mark lies before the window. A mark at or
    // after the start leaves the first window sample as the sole candidate.
    if (w.dose < w.start)
        level = s[size_t(w.dose)];
    if (last > w.start)
        level = std::min(level, double(s[size_t(w.start)]));
    // An explicit line replaces the derived one completely; the derived line is flat, with slope
    // 0.
    const BaselineLine line = b.explicitLine.set ? b.explicitLine : BaselineLine{1, level, 0.0};
    double sum = 0, count = 0, maximum = -double(FLT_MAX), minimum = double(FLT_MAX);
    // The raw extremes are tracked in float beside the double ones, because the max-min result is
    // a float difference of the samples themselves, with no baseline subtracted.
    float fmax = -FLT_MAX, fmin = FLT_MAX;
    for (LONG i = w.start; i < last; ++i) {
        const float x = s[size_t(i)];
        if (!std::isfinite(x))
            continue;
        fmax = std::max(fmax, x);
        fmin = std::min(fmin, x);
        // The baseline is a line through the dose mark, with its slope per second. For level 0.5,
        // slope 2.0, a 1 ms interval and a mark at 200, sample 700 has 0.5 + 500 * 0.002 = 1.5
        // subtracted. For samples before the mark the offset is negative.
        const double v = b.perDose ? double(x) - (line.level + (i - w.dose) * (dt * line.slope)) : double(x);
        sum += v;
        count += 1;
        maximum = std::max(maximum, v);
        minimum = std::min(minimum, v);
    }
    const double nan = std::nan("");
    switch (method) {
    case CalcAverage:
        // Without a finite sample there is no value, so each method gives NaN here instead of 0 or
        // the start values of the extremes.
        return count ? sum / count : nan;
    case CalcMaximum:
        return count ? maximum : nan;
    case CalcMinimum:
        return count ? minimum : nan;
    case CalcMaxMin:
        return count ? double(float(fmax - fmin)) : nan;
    // The integral is the sum times the sample interval, so skipped samples add nothing to it. It
    // sits in the default branch, so this function must be called with known methods only.
    default:
        return count ? sum * dt : nan;
    }
}

class Responses : public CoreTest::DocumentTest {
protected:
    void SetUp() override {
        // The base fixture is set up first, then the recording is opened in its document.
        DocumentTest::SetUp();
        std::vector<std::pair<double, size_t>> records;
        for (double dt : kIntervals)
            records.push_back({dt, kRecordLength});
        Open(CoreTest::MakeRecording(3, records, Sample));
    }
    // Puts a response window into cell (4, 2) and calculates it with the method and baseline given.
    bool Calculate(int method, const Window& w, const Baseline& b, int channel = 0) {
        TableViewElem& cell = Cell(4, 2);
        cell.channel = channel;
        cell.doseMark = RecordPosition(w.dose, w.record);
        cell.windowStart = RecordPosition(w.start, w.record);
        cell.windowEnd = RecordPosition(w.end, w.record);
        cell.hasResponse = 1;
        cell.explicitBaseline = b.explicitLine;
        doc->settings->record.method = method;
        doc->settings->record.perDoseBaseline = b.perDose;
        return doc->CalculateResponse(4, 2);
    }
};

// NaN matches only NaN, so a missing result cannot pass for a number. Otherwise the tolerance is
// absolute up to an expected size of 1 and relative above it: 1e-12 for 0.5, 2.5e-10 for 250.
bool SameResult(double a, double b) {
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    return std::fabs(a - b) <= 1e-12 * std::max(1.0, std::fabs(b));
}

} // namespace

TEST_F(Responses, EveryMethodWithEveryBaselineMatchesTheSamples) {
    // The first two windows lie on either side of the 512-sample block limit. The third has 1100
    // samples, which makes blocks of 512, 512 and 76.
    const Window windows[] = {
        {0, 200, 200, 712, "512 samples, one block"},
        {0, 200, 200, 713, "513 samples, two blocks"},
        {0, 50, 300, 1400, "dose mark before the window, three blocks"},
        {1, 400, 300, 900, "dose mark inside the window"},
        {1, 0, 0, 3000, "the whole record"},
        {2, 2800, 2900, 3600, "window clamped to the record's end"},
        {2, 1000, 1200, 1201, "one sample"},
        {2, 10, 20, 0, "no window end"},
    };
    // Covers the setting off and on, each with and without an explicit line, so that both the
    // derived level and the precedence of the explicit one are checked.
    const Baseline baselines[] = {
        {false, {}},
        {true, {}},
        {true, BaselineLine{1, 0.5, 2.0}},
        {false, BaselineLine{1, 0.5, 2.0}}, // without the setting not even an explicit baseline is subtracted
    };
    for (const Window& w : windows)
        for (const Baseline& b : baselines)
            for (int method = CalcAverage; method <= CalcIntegral; ++method) {
                // True means that the reading worked, not that there is a value: the window
                // without an end returns true as well, with NaN as its result.
                ASSERT_TRUE(Calculate(method, w, b)) << w.what;
                const double expected = Expected(method, w.record, 0, w, b, kIntervals[w.record]);
                EXPECT_TRUE(SameResult(Cell(4, 2).result, expected))
                    << w.what << ", method " << method << ", per-dose " << b.perDose << ", explicit "
                    << int(b.explicitLine.set) << ": " << Cell(4, 2).result << " against " << expected;
            }
}

TEST_F(Responses, TheDoseBaselineIsTheSmallerOfTheMarkAndTheFirstWindowSample) {
    const Window w{0, 50, 300, 1400, ""};
    ASSERT_TRUE(Calculate(CalcAverage, w, {true, {}}));
    // The samples are about 4.9 at the mark and -9.1 at the window start, so the level is the
    // latter. Exact comparison works because widening a float to double loses nothing.
    EXPECT_EQ(Cell(4, 2).doseBaseline.level, std::min<double>(Sample(0, 0, 50), Sample(0, 0, 300)));
    EXPECT_EQ(Cell(4, 2).doseBaseline.slope, 0.0);
    // The mark at 400 is now behind the window start at 300, so its sample is no longer a
    // candidate for the level.
    const Window inside{0, 400, 300, 1400, ""};
    ASSERT_TRUE(Calculate(CalcAverage, inside, {true, {}}));
    EXPECT_EQ(Cell(4, 2).doseBaseline.level, double(Sample(0, 0, 300)));
}

// On channel 1 the window holds 11 samples that are not finite, at 3, 100 and on to 973, so 989 of
// 1000 count. One of them let into the sum would spoil the average and the integral.
TEST_F(Responses, SamplesThatAreNotFiniteCountForNothing) {
    const Window w{0, 0, 0, 1000, ""};
    for (int method = CalcAverage; method <= CalcIntegral; ++method) {
        ASSERT_TRUE(Calculate(method, w, {true, {}}, 1));
        EXPECT_TRUE(SameResult(Cell(4, 2).result, Expected(method, 0, 1, w, {true, {}}, 0.001))) << method;
        EXPECT_TRUE(std::isfinite(Cell(4, 2).result));
        ASSERT_TRUE(Calculate(method, w, {true, {}}, 2)) << "a window of NaN samples still reads";
        EXPECT_TRUE(std::isnan(Cell(4, 2).result)) << method;
    }
}

TEST_F(Responses, AWindowWithoutSamplesKeepsTheBaselineItHad) {
    // Set before the call because Calculate does not write this field; 3.0 can only survive if the
    // calculation leaves it alone.
    Cell(4, 2).doseBaseline = BaselineLine{1, 3.0, 0.0};
    ASSERT_TRUE(Calculate(CalcAverage, {0, 30, 20, 0, ""}, {true, {}})); // no mark before the window, no samples
    EXPECT_TRUE(std::isnan(Cell(4, 2).result));
    EXPECT_EQ(Cell(4, 2).doseBaseline.level, 3.0) << "no level of DBL_MAX is stored";
}

TEST_F(Responses, AnUnknownMethodGivesNoResultAndLeavesTheResultsPlotAlone) {
    AttachViews(false, true, false);
    // One value above and one below the range of methods that the other tests loop over.
    for (int method : {7, -1}) {
        // Cleared on each pass, so the check for an empty log covers this one calculation.
        CoreTest::ViewLog().clear();
        EXPECT_FALSE(Calculate(method, {0, 0, 0, 100, ""}, {false, {}}));
        EXPECT_TRUE(std::isnan(Cell(4, 2).result)) << "never 0.0 for a response nobody computed";
        EXPECT_TRUE(CoreTest::ViewLog().empty());
    }
    // A known method refreshes the plot exactly once, which shows that the log does record and
    // that its emptiness above means something.
    ASSERT_TRUE(Calculate(CalcMaximum, {0, 0, 0, 100, ""}, {false, {}}));
    EXPECT_EQ(CoreTest::ViewLog(), (std::vector<std::string>{"plot:Refresh"}));
    EXPECT_EQ(results->plot.passCounter, 3);
}

TEST_F(Responses, AMarkInAnotherRecordNeverMixesTheSamplesOfTwoRecords) {
    // Marked in record 0, the window in record 1: the response is the window's own, with the window start as
    // the origin of the baseline.
    TableViewElem& cell = Cell(4, 2);
    const Baseline b{true, BaselineLine{1, 0.5, 2.0}};
    for (int method = CalcAverage; method <= CalcIntegral; ++method) {
        cell.channel = 0;
        // The positions are written by hand because Calculate puts the mark and the window into
        // the same record.
        cell.doseMark = RecordPosition(100, 0);
        cell.windowStart = RecordPosition(200, 1);
        cell.windowEnd = RecordPosition(700, 1);
        cell.hasResponse = 1;
        cell.explicitBaseline = b.explicitLine;
        doc->settings->record.method = method;
        doc->settings->record.perDoseBaseline = true;
        ASSERT_TRUE(doc->CalculateResponse(4, 2));
        // The expected value uses a mark equal to the window start, 200. The line is then 0.5 at
        // sample 200 and 0.5 + 499 * 0.0002 = 0.5998 at sample 699; the mark's own index of 100
        // plays no part.
        EXPECT_TRUE(SameResult(cell.result, Expected(method, 1, 0, {1, 200, 200, 700, ""}, b, kIntervals[1])))
            << method;
    }
}

TEST_F(Responses, TheExtremesOfACellLeaveTheCellAsItIs) {
    const Window w{0, 50, 300, 1400, ""};
    ASSERT_TRUE(Calculate(CalcAverage, w, {true, {}}));
    const double average = Cell(4, 2).result;
    // The per-dose setting is still on from the calculation above, yet the extremes are expected
    // without a baseline: they are those of the raw samples.
    EXPECT_TRUE(SameResult(doc->GetCellMaximum(4, 2), Expected(CalcMaximum, 0, 0, w, {false, {}}, 0.001)));
    EXPECT_TRUE(SameResult(doc->GetCellMinimum(4, 2), Expected(CalcMinimum, 0, 0, w, {false, {}}, 0.001)));
    // Compared exactly, since the stored average must not have been recomputed or replaced by an
    // extreme.
    EXPECT_EQ(Cell(4, 2).result, average);
}

// ---- A host whose reader delivers nothing at the dose mark ---------------------------------------------------------

namespace {

class SilentReader : public TestOwnedFaces<ITrazelReader> {
public:
    HRESULT GetPosition(TrazelPosition* p) override {
        *p = {0, 0};
        return S_OK;
    }
    // S_FALSE is a success code in COM, so a caller that tests for failure alone would take the
    // read as good. The count of 0 is what tells it that no sample arrived.
    HRESULT Read(DWORD, float*, DWORD* read) override {
        *read = 0;
        return S_FALSE;
    }
};

class SilentData : public ITrazelDataObject, public ITrazelDataAccess {
public:
    HRESULT QueryInterface(REFIID iid, void** out) override {
        // Both bases derive from IUnknown, so a request for IUnknown has to go through one of
        // them. It is the same one each time, as COM requires for an object's identity.
        if (iid == __uuidof(ITrazelDataAccess))
            *out = static_cast<ITrazelDataAccess*>(this);
        else if (iid == __uuidof(ITrazelDataObject) || iid == __uuidof(IUnknown))
            *out = static_cast<ITrazelDataObject*>(this);
        else
            return E_NOINTERFACE;
        return S_OK;
    }
    // The counts are fixed because the object is a member of the document below and lives as long
    // as that does; no Release may delete it.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT GetDataEnd(DWORD, LONG*) override { return E_NOTIMPL; }
    HRESULT GetRecordCount(DWORD, LONG*) override { return E_NOTIMPL; }
    HRESULT GetRecordOfPosition(const TrazelPosition*, LONG* r) override {
        *r = 0;
        return S_OK;
    }
    HRESULT GetSampleInterval(LONG, double* dt) override {
        *dt = 0.001;
        return S_OK;
    }
    HRESULT GetChannelTitle(DWORD, LONG, DWORD, IQorString**) override { return E_NOTIMPL; }
    HRESULT GetChildDataList(ITrazelChildDataList**) override { return E_NOTIMPL; }
    HRESULT ToHostPosition(const TrazelPosition*, TrazelCommentPos*) override { return E_NOTIMPL; }
    HRESULT FromHostPosition(TrazelCommentPos, TrazelPosition*) override { return E_NOTIMPL; }
    HRESULT GetDataSpan(DWORD, TrazelPosition*, TrazelPosition*) override { return E_NOTIMPL; }
    // Opening succeeds whatever range is asked for, so the failure shows up only at the read. The
    // reader belongs to this object and must not be used after it.
    HRESULT OpenReader(DWORD, LONG, LONG, LONG, LONG, LONG, ITrazelReader** reader) override {
        *reader = &silent;
        return S_OK;
    }
    HRESULT GetChannelReader(DWORD, LONG, LONG, IUnknown**) override { return E_NOTIMPL; }
    HRESULT GetRecordEnd(DWORD, LONG, double*) override { return E_NOTIMPL; }
    HRESULT AdjustEnd(DWORD, LONG, LONG, double*) override { return E_NOTIMPL; }
    HRESULT GetSampleCount(DWORD, LONG, LONG*) override { return E_NOTIMPL; }
    HRESULT HasData(DWORD, LONG, LONG, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT GetUnitsText(DWORD, LONG, LONG, IQorString**) override { return E_NOTIMPL; }
    SilentReader silent;
};

class SilentDocument : public TestOwnedFaces<ITrazelDocument> {
public:
    // The parameter hides the member of the same name, hence this->data. The cast picks one of the
    // two IUnknown bases.
    HRESULT GetDataObject(DWORD, IUnknown** data) override {
        *data = static_cast<ITrazelDataObject*>(&this->data);
        return S_OK;
    }
    HRESULT GetSelectionObject(IUnknown**) override { return E_NOTIMPL; }
    HRESULT GetDisplayObject(IUnknown**) override { return E_NOTIMPL; }
    HRESULT GetEventObject(IUnknown**) override { return E_NOTIMPL; }
    HRESULT GetChannelListMaker(IUnknown**) override { return E_NOTIMPL; }
    HRESULT GetRecordingObject(IUnknown**) override { return E_NOTIMPL; }
    HRESULT GetViewObject(IUnknown**) override { return E_NOTIMPL; }
    HRESULT GetChannelCount(DWORD, LONG*) override { return E_NOTIMPL; }
    HRESULT AddComment(DWORD, LONG, TrazelCommentPos, IQorString*, DWORD, DWORD) override { return E_NOTIMPL; }
    HRESULT DeleteComments(DWORD, ITrazelComment**) override { return E_NOTIMPL; }
    HRESULT SetCommentText(DWORD, ITrazelComment*, IQorString*) override { return E_NOTIMPL; }
    HRESULT GetAttachedObject(DWORD, DWORD, IUnknown**) override { return E_NOTIMPL; }
    HRESULT IsCommentAddingLocked(DWORD, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT IsCommentEditingLocked(DWORD, VARIANT_BOOL*) override { return E_NOTIMPL; }
    SilentData data;
};

} // namespace

// The mark at 10 lies before the window at 50, so with the per-dose baseline its sample is needed.
// The old level 2.0 and result 1.5 are there to tell apart what is kept and what is cleared.
TEST(ResponseDrivers, AFailedReadAtTheDoseMarkStoresNoBaselineAndNoResult) {
    SilentDocument host;
    TableViewElem cell;
    cell.channel = 0;
    cell.doseMark = RecordPosition(10, 0);
    cell.windowStart = RecordPosition(50, 0);
    cell.windowEnd = RecordPosition(90, 0);
    cell.doseBaseline = BaselineLine{1, 2.0, 0.0};
    cell.result = 1.5;
    EXPECT_FALSE(cell.CalculateAverage(&host, true));
    EXPECT_EQ(cell.doseBaseline.level, 2.0) << "the baseline it had, not DBL_MAX";
    EXPECT_TRUE(std::isnan(cell.result)) << "the old result is not shown as this window's";
}

TEST(ResponseDrivers, WithoutAReaderThereIsNoResult) {
    TableViewElem cell;
    cell.result = 4.0;
    EXPECT_FALSE(cell.CalculateMaximum(nullptr, false));
    // Compared by bits, since a NaN is not equal even to itself and std::isnan would accept a NaN
    // with any other payload.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(cell.result), 0x7FF8600000000000ull) << "the missing result";
}

TEST(ResponseDrivers, ASampleIsFiniteExactlyWhenItsExponentIsNotAllOnes) {
    const float values[] = {0.0f,
                            -0.0f,
                            std::numeric_limits<float>::denorm_min(),
                            FLT_MAX,
                            -FLT_MAX,
                            FLT_MIN,
                            1.5f,
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::signaling_NaN()};
    for (float v : values) {
        // The mask selects the eight exponent bits. FLT_MAX is 0x7F7FFFFF and leaves 0x7F000000,
        // so it is finite; infinity leaves the whole mask, and so does a NaN.
        const bool bits = (std::bit_cast<std::uint32_t>(v) & 0x7F800000u) != 0x7F800000u;
        EXPECT_EQ(IsFiniteValue(v), bits) << v;
        // Widening keeps finite values finite and the others not finite, so the float's bits
        // decide for the double overload too.
        EXPECT_EQ(IsFiniteValue(double(v)), bits) << v;
    }
}
