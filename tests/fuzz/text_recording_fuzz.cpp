// The stand-in host's import of recordings from text files over any bytes (the file's contents).
//
// Properties: a refused text leaves the recording it was to fill as it was and says why; an accepted one has a
// channel, records of one sample count per channel with at least one sample, comments inside their records on a
// channel that exists (or all), and no more samples than the text has numbers; written back as text it reads
// back to the same recording (samples bit for bit, NaN as NaN) and writes the same text.
// fuzz-link: qor_base velmora
#include <cmath>
#include <cstring>
#include <string>

#include "fuzz/fuzz_support.h"
#include "velmora_test.h"

using VelmoraTest::RecordingDesc;

namespace {

bool SameSample(float a, float b) {
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b) && std::signbit(a) == std::signbit(b);
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool SameRecording(const RecordingDesc& a, const RecordingDesc& b) {
    if (a.title != b.title || a.channels.size() != b.channels.size() || a.records.size() != b.records.size() ||
        a.comments.size() != b.comments.size())
        return false;
    for (std::size_t c = 0; c < a.channels.size(); ++c)
        if (a.channels[c].title != b.channels[c].title || a.channels[c].units != b.channels[c].units)
            return false;
    for (std::size_t r = 0; r < a.records.size(); ++r) {
        const auto &x = a.records[r], &y = b.records[r];
        if (x.sampleInterval != y.sampleInterval || x.samples.size() != y.samples.size())
            return false;
        for (std::size_t c = 0; c < x.samples.size(); ++c) {
            if (x.samples[c].size() != y.samples[c].size())
                return false;
            for (std::size_t i = 0; i < x.samples[c].size(); ++i)
                if (!SameSample(x.samples[c][i], y.samples[c][i]))
                    return false;
        }
    }
    for (std::size_t i = 0; i < a.comments.size(); ++i) {
        const auto &x = a.comments[i], &y = b.comments[i];
        if (x.record != y.record || x.sample != y.sample || x.channel != y.channel || x.text != y.text)
            return false;
    }
    return true;
}

void CheckShape(const RecordingDesc& d, std::size_t textSize) {
    FUZZ_REQUIRE(!d.channels.empty() && !d.records.empty());
    std::size_t samples = 0;
    for (const auto& record : d.records) {
        FUZZ_REQUIRE(std::isfinite(record.sampleInterval) && record.sampleInterval > 0);
        FUZZ_REQUIRE(record.samples.size() == d.channels.size());
        FUZZ_REQUIRE(!record.samples[0].empty());
        for (const auto& channel : record.samples) {
            FUZZ_REQUIRE(channel.size() == record.samples[0].size());
            samples += channel.size();
        }
    }
    FUZZ_REQUIRE(samples <= textSize);
    for (const auto& c : d.comments) {
        FUZZ_REQUIRE(c.record >= 0 && std::size_t(c.record) < d.records.size());
        FUZZ_REQUIRE(c.sample >= 0 && std::size_t(c.sample) < d.records[std::size_t(c.record)].samples[0].size());
        FUZZ_REQUIRE(c.channel == -1 || (c.channel >= 0 && std::size_t(c.channel) < d.channels.size()));
    }
}

RecordingDesc Sentinel() {
    RecordingDesc d;
    d.title = L"untouched";
    d.channels.push_back({L"kept", L"V"});
    return d;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    RecordingDesc desc = Sentinel();
    std::wstring error;
    if (!VelmoraTest::ParseTextRecording(text, desc, error)) {
        FUZZ_REQUIRE(!error.empty());
        FUZZ_REQUIRE(SameRecording(desc, Sentinel()));
        return 0;
    }
    CheckShape(desc, size);
    const std::string written = VelmoraTest::FormatTextRecording(desc);
    RecordingDesc again = Sentinel();
    FUZZ_REQUIRE(VelmoraTest::ParseTextRecording(written, again, error));
    FUZZ_REQUIRE(SameRecording(again, desc));
    FUZZ_REQUIRE(VelmoraTest::FormatTextRecording(again) == written);
    return 0;
}

std::vector<FuzzSeed> MakeFuzzSeeds() {
    auto seed = [](const std::string& name, const std::string& text) {
        return FuzzSeed{name, FuzzBytes(text.begin(), text.end())};
    };
    // The host's own writing of recordings: the sample experiment (its first seconds) and a small one.
    RecordingDesc sample = VelmoraTest::SampleRecording();
    for (auto& record : sample.records)
        for (auto& channel : record.samples)
            channel.resize(std::min<std::size_t>(channel.size(), 40));
    std::erase_if(sample.comments, [](const VelmoraTest::CommentDesc& c) { return c.sample >= 40; });
    RecordingDesc small;
    small.title = L"Ileum \u00b5";
    small.channels = {{L"Tension", L"mN"}, {L"Flow [ml]", L""}};
    small.records.push_back({0.01, {{1.5f, -0.0f, 3e-39f}, {2, 4, 1e30f}}});
    small.records.push_back({1e-4, {{7}, {8}}});
    small.comments = {{0, 2, -1, L"QZ: <0.5> <A>"}, {1, 0, 1, L"all"}};
    return {
        seed("written_sample", VelmoraTest::FormatTextRecording(sample)),
        seed("written_small", VelmoraTest::FormatTextRecording(small)),
        seed("hand_no_record", "channel: a\n"),
        seed("hand_samples_first", "1 2\nchannel: a\n"),
        seed("hand_wrong_count", "channel: a\nchannel: b\nrecord: 1\n1\n"),
        seed("hand_empty_record", "channel: a\nrecord: 1\nrecord: 2\n1\n"),
        seed("hand_comment_past_end", "channel: a\nrecord: 0.5\n1\n2\ncomment: 1.5 1 late\n"),
        seed("hand_comment_far", "channel: a\nrecord: 0.5\n1\ncomment: 1e300 all far\n"),
        seed("hand_comment_nan", "channel: a\nrecord: 0.5\n1\ncomment: nan 1 x\n"),
        seed("hand_huge_sample", "channel: a\nrecord: 1\n1e300\n"),
        seed("hand_special_numbers", "channel: a [V]\nrecord: 1e-300\ninf\n-nan\n-0\n"),
        seed("hand_units_in_title", "channel: a [b] []\nrecord: 1\n1\n"),
        seed("hand_interval_inf", "channel: a\nrecord: inf\n1\n"),
        seed("hand_crlf", "Title: x\r\nCHANNEL: a\r\nRecord: 1\r\n1,2\r\n"),
        seed("hand_unknown_keyword", "channel: a\nrate: 5\n"),
    };
}
