// The calculation service's language: formulas of t as float enumerators, and the event functions PeakCyc and
// EventMax as event enumerators over finished and growing records, restarted anywhere.
#include "velmora_fixture.h"

#include <clocale>
#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr DWORD kOnline = 0xC0000000;

IVynCombinedEnumerator* MakeCalculation(IUnknown* dataObject, const std::wstring& text, HRESULT* setText = nullptr,
                                        DWORD* result = nullptr) {
    IVynEnumeratorFactory* factory = nullptr;
    FrameworkObject<IVynClassRegistry>()->GetService(VelmoraTest::IdOf(GUID_CompositeCalcEnumType, 0),
                                                     __uuidof(IVynEnumeratorFactory), (void**)&factory);
    ITrazelEnumSource* source = nullptr;
    if (dataObject)
        dataObject->QueryInterface(__uuidof(ITrazelEnumSource), (void**)&source);
    IVynCombinedEnumerator* calc = nullptr;
    factory->CreateEnumerator(source, &calc);
    factory->Release();
    if (source)
        source->Release();
    IQorString* expression = HostText(text);
    DWORD word = 99;
    HRESULT hr = calc->SetText(expression, &word);
    expression->Release();
    if (setText)
        *setText = hr;
    if (result)
        *result = word;
    return calc;
}

// The event face of an expression over a record of the data object, from a start sample.
IVynEnumeratorEx* OpenEvents(IUnknown* dataObject, const std::wstring& text, LONG record = 0, LONG start = 0,
                             DWORD flags = 0) {
    IVynCombinedEnumerator* calc = MakeCalculation(dataObject, text);
    calc->Start(record, 0, nullptr, nullptr, -1.0, flags);
    calc->StartSample(start);
    IVynEnumeratorEx* ex = nullptr;
    calc->QueryInterface(__uuidof(IVynEnumeratorEx), (void**)&ex);
    calc->Release();
    return ex;
}

struct Answer {
    HRESULT hr;
    LONG nut;
    std::vector<QorEventBase> events;
};
Answer NextOf(IVynEnumeratorEx* ex, DWORD room = 1000, LONG endTick = kRecordEndOffset) {
    std::vector<QorEventBase> buffer(room);
    DWORD count = 0;
    Answer a{};
    a.hr = ex->Next(room * DWORD(sizeof(QorEventBase)), endTick, buffer.data(), &count, &a.nut);
    a.events.assign(buffer.begin(), buffer.begin() + std::min(count, room));
    return a;
}
// Every event from the enumerator's position to the end.
std::vector<QorEventBase> AllEvents(IVynEnumeratorEx* ex) {
    std::vector<QorEventBase> all;
    for (int calls = 0; calls < 1000; ++calls) {
        Answer a = NextOf(ex, 7);
        all.insert(all.end(), a.events.begin(), a.events.end());
        if (a.hr != S_OK)
            break;
    }
    return all;
}

std::vector<float> EdgeFixture() {
    std::vector<float> v(11, 0.0f);
    v[1] = 1.0f;
    v[3] = 1.0f;
    v[5] = 0.999f;
    v[7] = 1.0f;
    v[8] = 1.001f;
    return v;
}

std::vector<float> Sine(size_t n) {
    std::vector<float> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = float(1.5 * std::sin(10.0 * double(i) * 0.001));
    return v;
}

VelmoraTest::RecordingDesc OneChannel(std::vector<std::vector<float>> channels) {
    VelmoraTest::RecordingDesc d;
    for (size_t i = 0; i < channels.size(); ++i)
        d.channels.push_back({L"C" + std::to_wstring(i + 1), L"V"});
    d.records.push_back({0.001, std::move(channels)});
    return d;
}

class Calculation : public VelmoraTestBase {};

TEST_F(Calculation, FormulasOfTimeAreFloatEnumerators) {
    struct Case {
        const wchar_t* formula;
        double (*value)(double t);
    } cases[] = {
        {L"1.5*sin(10*t)", [](double t) { return 1.5 * std::sin(10 * t); }},
        {L"2^3+t", [](double t) { return 8 + t; }},
        {L"-(t) - -1", [](double t) { return -t + 1; }},
        {L"sqrt(4)*abs(-t)/2", [](double t) { return t; }},
        {L"EXP(0)+log(1)+cos(0)+tan(0)", [](double) { return 2.0; }},
        {L"1", [](double) { return 1.0; }},
    };
    for (const Case& c : cases) {
        IVynCombinedEnumerator* calc = MakeCalculation(nullptr, c.formula);
        calc->Start(0, 0, nullptr, nullptr, 0.002, 0); // two milliseconds a sample
        calc->StartSample(0);
        IEnumFloatEx* floats = nullptr;
        ASSERT_EQ(calc->QueryInterface(__uuidof(IEnumFloatEx), (void**)&floats), S_OK) << c.formula;
        float out[4] = {};
        LONG got = 0;
        EXPECT_EQ(floats->Next(4, out, &got), S_OK);
        ASSERT_EQ(got, 4);
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(out[i], float(c.value(0.002 * i))) << c.formula << " at " << i;
        floats->Release();
        calc->Release();
    }

    IVynCombinedEnumerator* calc = MakeCalculation(nullptr, L"t");
    calc->Start(0, 0, nullptr, nullptr, 0.5, 0);
    calc->StartSample(0);
    IEnumFloatEx* floats = nullptr;
    calc->QueryInterface(__uuidof(IEnumFloatEx), (void**)&floats);
    LONG moved = 0;
    floats->Skip(3, &moved);
    EXPECT_EQ(moved, 3);
    floats->Skip(-10, &moved);
    EXPECT_EQ(moved, -3) << "not before the first sample";
    EXPECT_EQ(floats->HasMore(0), 1);
    TrazelEnumRatio ratio{};
    floats->GetRatio(&ratio);
    EXPECT_EQ(ratio.numerator, 1);
    float out = 0;
    LONG got = 0;
    floats->Skip(2, &moved);
    IEnumExBase* clone = nullptr;
    ASSERT_EQ(floats->Clone(&clone), S_OK);
    IEnumFloatEx* cloned = nullptr;
    clone->QueryInterface(__uuidof(IEnumFloatEx), (void**)&cloned);
    cloned->Next(1, &out, &got);
    EXPECT_EQ(out, 0.0f) << "a clone starts at the first sample";
    floats->Next(1, &out, &got);
    EXPECT_EQ(out, 1.0f) << "t of sample 2 at half a second a sample";
    cloned->Release();
    clone->Release();
    floats->Release();
    calc->Release();
}

// The module may set the C library's numeric locale to one with a decimal comma; formulas are read the same.
TEST_F(Calculation, FormulasReadTheirNumbersWhateverTheRunTimesLocale) {
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "the locale de_DE.UTF-8 is not installed (scripts/setup.sh generates it)";
    const wchar_t* const formulas[] = {L"1.5*t", L"t*1.5", L".5*t+t"};
    for (const wchar_t* formula : formulas) {
        IVynCombinedEnumerator* calc = MakeCalculation(nullptr, formula);
        calc->Start(0, 0, nullptr, nullptr, 0.5, 0);
        calc->StartSample(0);
        IEnumFloatEx* floats = nullptr;
        ASSERT_EQ(calc->QueryInterface(__uuidof(IEnumFloatEx), (void**)&floats), S_OK) << formula;
        float out[3] = {};
        LONG got = 0;
        floats->Next(3, out, &got);
        ASSERT_EQ(got, 3) << formula;
        EXPECT_FLOAT_EQ(out[2], 1.5f) << formula << " at t = 1";
        floats->Release();
        calc->Release();
    }
    std::setlocale(LC_NUMERIC, "C");
}

TEST_F(Calculation, TextsThatAreRefusedOrGiveNoFloats) {
    struct Case {
        const wchar_t* text;
        HRESULT setText;
        bool floats;
    } cases[] = {
        {L"PeakCyc(ch1,1,0,300)", S_OK, false},
        {L"EventMax(ch1,PeakCyc(ch1,1.0,0,300))", S_OK, false},
        {L"eventmax( ch2 , peakcyc( 2*ch1 , 0.5 ) )", S_OK, false},
        {L"PeakCyc(ch1", E_INVALIDARG, false},
        {L"PeakCyc(ch1,x)", E_INVALIDARG, false},
        {L"PeakCyc(ch1,-1)", E_INVALIDARG, false},
        {L"EventMax(ch1,2)", E_INVALIDARG, false},
        {L"1+PeakCyc(ch1,1)", E_INVALIDARG, false},
        {L"ch1+1", S_OK, false}, // a value of channels: no formula of t
        {L"ch2 rch1 ch3", S_OK, false},
        {L"", S_OK, false},
        {L"10*sin(10*t)", S_OK, true},
    };
    for (const Case& c : cases) {
        HRESULT hr = S_OK;
        DWORD result = 99;
        IVynCombinedEnumerator* calc = MakeCalculation(nullptr, c.text, &hr, &result);
        EXPECT_EQ(hr, c.setText) << c.text;
        EXPECT_EQ(result, c.setText == S_OK ? 0u : 1u) << c.text;
        IEnumFloatEx* floats = nullptr;
        EXPECT_EQ(calc->QueryInterface(__uuidof(IEnumFloatEx), (void**)&floats) == S_OK, c.floats) << c.text;
        if (floats)
            floats->Release();
        calc->Release();
    }
}

struct Expected {
    LONG tick;
    float offset;
    double value; // NaN: none
};
void ExpectEvents(const std::vector<QorEventBase>& got, const std::vector<Expected>& want, const wchar_t* what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].mPosition.mTickPosition, want[i].tick) << what << " #" << i;
        EXPECT_NEAR(got[i].mPosition.mTickOffset, want[i].offset, 1e-5) << what << " #" << i;
        if (std::isnan(want[i].value)) {
            EXPECT_TRUE(std::isnan(got[i].mValue)) << what << " #" << i;
        } else {
            EXPECT_DOUBLE_EQ(got[i].mValue, want[i].value) << what << " #" << i;
        }
    }
}

TEST_F(Calculation, PeaksWithHysteresisAndTheLargestValueOfEachCycle) {
    std::vector<float> ramp(11);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = 10.0f * float(i);
    VelmoraTest::Recording* rec = VelmoraTest::OpenRecording(OneChannel({EdgeFixture(), ramp}));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double top = double(1.001f);
    const float late = float(0.5 * (1.0 - 0.0) / (1.0 - 2.0 * top + 0.0)); // the parabola through ticks 7 to 9
    struct Case {
        const wchar_t* text;
        std::vector<Expected> events;
    } cases[] = {
        // A peak counts once the signal has fallen by the hysteresis; 0.999 does not re-arm after 0 with 1.
        {L"PeakCyc(ch1,1,0,300)", {{1, 0, 1.0}, {3, 0, 1.0}, {8, late, top}}},
        {L"PeakCyc(ch1,0.5)", {{1, 0, 1.0}, {3, 0, 1.0}, {5, 0, double(0.999f)}, {8, late, top}}},
        {L"PeakCyc(2*ch1,2)", {{1, 0, 2.0}, {3, 0, 2.0}, {8, late, 2 * top}}},
        {L"EventMax(ch1,PeakCyc(ch1,1,0,300))", {{1, 0, 1.0}, {3, 0, 1.0}, {8, late, nan}}},
        {L"EventMax(ch2,PeakCyc(ch1,1))", {{1, 0, 20.0}, {3, 0, 70.0}, {8, late, nan}}},
        {L"EventMax(ch1,EventMax(ch2,PeakCyc(ch1,1)))", {{1, 0, 1.0}, {3, 0, 1.0}, {8, late, nan}}},
    };
    for (const Case& c : cases) {
        IVynEnumeratorEx* ex = OpenEvents(rec->DataObject(), c.text);
        ExpectEvents(AllEvents(ex), c.events, c.text);
        ex->Release();
    }
    EXPECT_NEAR(late, -0.5, 0.001);
    VelmoraTest::CloseRecording(rec);
}

TEST_F(Calculation, ARestartAnywhereHandsOutTheSameEventsFromThere) {
    VelmoraTest::Recording* rec = VelmoraTest::OpenRecording(OneChannel({Sine(2000)}));
    const wchar_t* text = L"EventMax(ch1,PeakCyc(ch1,1,0,300))";
    IVynEnumeratorEx* ex = OpenEvents(rec->DataObject(), text);
    const std::vector<QorEventBase> all = AllEvents(ex);
    ex->Release();
    ASSERT_EQ(all.size(), 3u) << "maxima at ticks 157, 785 and 1414";
    EXPECT_EQ(all[0].mPosition.mTickPosition, 157);
    EXPECT_EQ(all[2].mPosition.mTickPosition, 1414);
    for (LONG start : {-1L, 0L, 156L, 157L, 158L, 785L, 1000L, 1414L, 1415L, 1999L, 2000L, 5000L}) {
        ex = OpenEvents(rec->DataObject(), text, 0, start);
        LONG position = -5;
        ex->GetPosition(&position);
        EXPECT_EQ(position, start) << "the start sample before the first Next";
        std::vector<QorEventBase> expected;
        for (const QorEventBase& e : all)
            if (double(e.mPosition.mTickPosition) + e.mPosition.mTickOffset >= double(start))
                expected.push_back(e);
        std::vector<QorEventBase> got = AllEvents(ex);
        ASSERT_EQ(got.size(), expected.size()) << start;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].mPosition.mTickPosition, expected[i].mPosition.mTickPosition) << start;
            EXPECT_EQ(got[i].mPosition.mTickOffset, expected[i].mPosition.mTickOffset) << start;
        }
        ex->Release();
    }
    VelmoraTest::CloseRecording(rec);
}

// An online enumeration hands out only what the data so far settle, says where it will look next, and hands
// out the rest once the record has ended: the same events as the finished record.
TEST_F(Calculation, OnlineEnumerationsFollowAGrowingRecord) {
    VelmoraTest::RecordingDesc desc;
    desc.channels = {{L"Sine", L"V"}};
    VelmoraTest::Recording* rec = VelmoraTest::OpenRecording(desc);
    const wchar_t* text = L"EventMax(ch1,PeakCyc(ch1,1,0,300))";
    const std::vector<float> sine = Sine(3000);
    rec->StartSampling();
    rec->AppendSamples({std::vector<float>(sine.begin(), sine.begin() + 5)});
    IVynEnumeratorEx* online = OpenEvents(rec->DataObject(), text, 0, 0, kOnline);
    std::vector<QorEventBase> handed;
    size_t present = 5;
    while (present < sine.size()) {
        const size_t next = std::min(sine.size(), present + 37);
        rec->AppendSamples({std::vector<float>(sine.begin() + ptrdiff_t(present), sine.begin() + ptrdiff_t(next))});
        present = next;
        Answer a = NextOf(online, 2);
        EXPECT_EQ(a.hr, S_OK) << present;
        EXPECT_LE(a.nut, LONG(present)) << "not beyond the data";
        for (const QorEventBase& e : a.events) {
            EXPECT_LT(e.mPosition.mTickPosition, a.nut);
            EXPECT_FALSE(std::isnan(e.mValue)) << "only settled values while the record grows";
        }
        handed.insert(handed.end(), a.events.begin(), a.events.end());
    }
    Answer a = NextOf(online);
    EXPECT_EQ(a.hr, S_OK) << "the last cycle is still open";
    EXPECT_TRUE(a.events.empty());
    EXPECT_EQ(a.nut, 2670) << "the cycle of the last maximum is still open";
    rec->StopSampling();
    a = NextOf(online);
    EXPECT_EQ(a.hr, S_FALSE);
    EXPECT_EQ(a.nut, kRecordEndOffset);
    handed.insert(handed.end(), a.events.begin(), a.events.end());
    online->Release();

    IVynEnumeratorEx* offline = OpenEvents(rec->DataObject(), text);
    const std::vector<QorEventBase> finished = AllEvents(offline);
    offline->Release();
    ASSERT_EQ(handed.size(), finished.size());
    ASSERT_EQ(finished.size(), 5u);
    EXPECT_TRUE(std::isnan(finished.back().mValue));
    for (size_t i = 0; i < finished.size(); ++i) {
        EXPECT_EQ(handed[i].mPosition.mTickPosition, finished[i].mPosition.mTickPosition);
        EXPECT_EQ(std::isnan(handed[i].mValue), std::isnan(finished[i].mValue));
        if (!std::isnan(finished[i].mValue)) {
            EXPECT_EQ(handed[i].mValue, finished[i].mValue);
        }
    }
    VelmoraTest::CloseRecording(rec);
}

TEST_F(Calculation, AnOfflineEnumerationTakesAGrowingRecordAsItIs) {
    VelmoraTest::RecordingDesc desc;
    desc.channels = {{L"Sine", L"V"}};
    VelmoraTest::Recording* rec = VelmoraTest::OpenRecording(desc);
    const std::vector<float> sine = Sine(1000);
    rec->StartSampling();
    rec->AppendSamples({sine});
    IVynEnumeratorEx* ex = OpenEvents(rec->DataObject(), L"PeakCyc(ch1,1)");
    Answer a = NextOf(ex);
    EXPECT_EQ(a.hr, S_FALSE);
    EXPECT_EQ(a.events.size(), 2u) << "the maxima at 157 and 785";
    ex->Release();
    rec->StopSampling();
    VelmoraTest::CloseRecording(rec);
}

TEST_F(Calculation, EventsNeedTheDataObject) {
    IVynEnumeratorEx* ex = OpenEvents(nullptr, L"PeakCyc(ch1,1)");
    EXPECT_EQ(NextOf(ex).hr, E_UNEXPECTED);
    ex->Release();
}

} // namespace
