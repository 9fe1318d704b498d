// Text recordings: the format the host imports (channels with units, records with their sampling interval,
// samples, comments by time), its errors with their line, and the text the host writes back.
#include "velmora_fixture.h"

#include <cmath>
#include <cstdlib>

namespace {

std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

TEST(TextRecordings, ChannelsRecordsSamplesAndComments) {
    const char text[] = "# two channels, two records\n"
                        "title: Bath 2\n"
                        "channel: Tension [mN]\n"
                        "CHANNEL: Stimulus\n"
                        "\n"
                        "record: 0.01\n"
                        "1.5 -2\n"
                        "2.5,\t-3e-1\n"
                        "3.5 4\n"
                        "comment: 0.02 all QZ: <1e-06M> <Run 1>\n"
                        "comment: 0.005 2 tap\n"
                        "record: 1\n"
                        "9 8\n"
                        "comment: 0 1 second record\n";
    VelmoraTest::RecordingDesc d;
    std::wstring error;
    ASSERT_TRUE(VelmoraTest::ParseTextRecording(text, d, error)) << Narrow(error);
    EXPECT_EQ(d.title, L"Bath 2");
    ASSERT_EQ(d.channels.size(), 2u);
    EXPECT_EQ(d.channels[0].title, L"Tension");
    EXPECT_EQ(d.channels[0].units, L"mN");
    EXPECT_EQ(d.channels[1].title, L"Stimulus");
    EXPECT_EQ(d.channels[1].units, L"");
    ASSERT_EQ(d.records.size(), 2u);
    EXPECT_EQ(d.records[0].sampleInterval, 0.01);
    EXPECT_EQ(d.records[0].samples[0], (std::vector<float>{1.5f, 2.5f, 3.5f}));
    EXPECT_EQ(d.records[0].samples[1], (std::vector<float>{-2.f, -0.3f, 4.f}));
    EXPECT_EQ(d.records[1].samples[0], std::vector<float>{9.f});
    ASSERT_EQ(d.comments.size(), 3u);
    EXPECT_EQ(d.comments[0].sample, 2);
    EXPECT_EQ(d.comments[0].channel, TRAZEL_ALL_CHANNELS);
    EXPECT_EQ(d.comments[0].text, L"QZ: <1e-06M> <Run 1>");
    EXPECT_EQ(d.comments[1].sample, 1) << "the sample nearest to the time (0.5 rounds up)";
    EXPECT_EQ(d.comments[1].channel, 1);
    EXPECT_EQ(d.comments[2].record, 1);
}

TEST(TextRecordings, ErrorsNameTheirLine) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"record: 0.1\n", "line 1: a record before any channel"},
        {"channel: A\nrecord: 0\n1\n", "line 2: the sampling interval must be a positive number of seconds"},
        {"channel: A\nrecord: 0.1\n1 2\n", "line 3: a sample row needs 1 numbers, one a channel"},
        {"channel: A\nrecord: 0.1\n1,x\n", "line 3: a sample row holds only numbers"},
        {"channel: A\n1\n", "line 2: samples before any record"},
        {"channel: A\nrecord: 0.1\n1\ncomment: 0 3 x\n", "line 4: a comment's channel is a channel number"},
        {"channel: A\nrecord: 0.1\n1\n2\ncomment: 5 all late\n", "line 5: the comment lies past the end"},
        {"channel: A\nrecord: 0.1\n1\nvoltage: 3\n", "line 4: unknown statement \"voltage:\""},
        {"channel: A\nrecord: 0.1\nrecord: 0.1\n1\n", "line 3: the previous record has no samples"},
        {"channel: A\nrecord: 0.1\n1\nchannel: B\n", "line 4: channels must come before the first record"},
        {"channel:\n", "line 1: a channel needs a title"},
        {"title: nothing\n", "the recording has no record"},
        {"channel: A\nrecord: 0.1\n", "record 1 has no samples"},
        {"channel: A\nrecord: inf\n1\n", "line 2: the sampling interval must be a positive number of seconds"},
        {"channel: A\nrecord: 0.1\n1\ncomment: nan all x\n", "line 4: a comment needs its time in seconds"},
    };
    for (const Case& c : cases) {
        VelmoraTest::RecordingDesc d;
        d.title = L"untouched";
        std::wstring error;
        EXPECT_FALSE(VelmoraTest::ParseTextRecording(c.text, d, error)) << c.text;
        EXPECT_EQ(Narrow(error).rfind(c.error, 0), 0u) << Narrow(error);
        EXPECT_EQ(d.title, L"untouched") << "a failed import leaves the record as it was";
    }
}

TEST(TextRecordings, WrittenTextReadsBackTheSame) {
    VelmoraTest::RecordingDesc sample = VelmoraTest::SampleRecording();
    // A short stretch keeps the text small; every sample and comment must survive exactly.
    for (auto& channel : sample.records[0].samples)
        channel.resize(10000); // 100 s: the first two doses
    sample.comments.resize(2);
    sample.title = L"Br\u00fccke";
    std::string text = VelmoraTest::FormatTextRecording(sample);
    VelmoraTest::RecordingDesc back;
    std::wstring error;
    ASSERT_TRUE(VelmoraTest::ParseTextRecording(text, back, error)) << Narrow(error);
    EXPECT_EQ(back.title, sample.title);
    ASSERT_EQ(back.channels.size(), sample.channels.size());
    EXPECT_EQ(back.channels[2].units, L"mN");
    EXPECT_EQ(back.records[0].samples, sample.records[0].samples);
    ASSERT_EQ(back.comments.size(), 2u);
    EXPECT_EQ(back.comments[1].sample, sample.comments[1].sample);
    EXPECT_EQ(back.comments[1].text, sample.comments[1].text);
}

TEST(TextRecordings, CommentsFarPastTheirRecordAreRefusedWithoutOverflow) {
    // Times whose sample index fits no integer: judged before they become one.
    for (const char* time : {"1e300", "inf", "3e9"}) {
        const std::string text = std::string("channel: A\nrecord: 0.1\n1\ncomment: ") + time + " all far\n";
        VelmoraTest::RecordingDesc d;
        std::wstring error;
        EXPECT_FALSE(VelmoraTest::ParseTextRecording(text, d, error)) << time;
        EXPECT_EQ(Narrow(error).rfind("line 4: the comment lies past the end", 0), 0u) << Narrow(error);
    }
}

TEST(TextRecordings, ATitleEndingInBracketsKeepsThemWhenWrittenBack) {
    VelmoraTest::RecordingDesc d;
    std::wstring error;
    ASSERT_TRUE(VelmoraTest::ParseTextRecording("channel: Flow [ml] []\nrecord: 1\n1\n", d, error)) << Narrow(error);
    ASSERT_EQ(d.channels.size(), 1u);
    EXPECT_EQ(d.channels[0].title, L"Flow [ml]");
    EXPECT_EQ(d.channels[0].units, L"");
    VelmoraTest::RecordingDesc back;
    ASSERT_TRUE(VelmoraTest::ParseTextRecording(VelmoraTest::FormatTextRecording(d), back, error)) << Narrow(error);
    EXPECT_EQ(back.channels[0].title, L"Flow [ml]");
    EXPECT_EQ(back.channels[0].units, L"");
}

TEST(TextRecordings, HelpDescribesEveryStatement) {
    std::string help = VelmoraTest::TextRecordingFormatHelp();
    for (const char* statement : {"title:", "channel:", "record:", "comment:"})
        EXPECT_NE(help.find(statement), std::string::npos) << statement;
}

TEST(TextRecordings, SampleNumbersAndRowsReadAsTheCLocaleReadsThem) {
    // Each field as C's strtod reads it in the "C" locale, stored as a float.
    for (const char* field : {"1", "-0", "0.1", ".5", "5.", "1e-3", "-2.5E+2", "3.4028235e38", "1e-45", "inf", "-INF",
                              "nan", "0.30000000000000004", "16777217", "1.00000005960464477539", "7e-46"}) {
        const std::string text = std::string("channel: A\nrecord: 1\n") + field + "\n";
        VelmoraTest::RecordingDesc d;
        std::wstring error;
        ASSERT_TRUE(VelmoraTest::ParseTextRecording(text, d, error)) << field << ": " << Narrow(error);
        const float expected = float(std::strtod(field, nullptr));
        const float got = d.records[0].samples[0][0];
        EXPECT_TRUE(got == expected || (std::isnan(got) && std::isnan(expected))) << field << " read as " << got;
    }
    // Fields a number reader might take but the format does not: the row is refused.
    for (const char* field : {"+1", "0x10", "1e", "1.5e400", "1..2", "--1", "1;2"}) {
        const std::string text = std::string("channel: A\nrecord: 1\n") + field + "\n";
        VelmoraTest::RecordingDesc d;
        std::wstring error;
        EXPECT_FALSE(VelmoraTest::ParseTextRecording(text, d, error)) << field;
        EXPECT_EQ(Narrow(error), "line 3: a sample row holds only numbers") << field;
    }
    // Separators: blanks, tabs and commas in any number, a carriage return before the line's end, a last line
    // without its line end.
    for (const char* rows : {"1 2\n3 4\n", "1,2\r\n3,4\r\n", " \t1 ,\t2 \n3,,4", "1\r2\n3\t,4\n"}) {
        VelmoraTest::RecordingDesc d;
        std::wstring error;
        ASSERT_TRUE(
            VelmoraTest::ParseTextRecording(std::string("channel: A\nchannel: B\nrecord: 1\n") + rows, d, error))
            << rows << ": " << Narrow(error);
        EXPECT_EQ(d.records[0].samples[0], (std::vector<float>{1.f, 3.f})) << rows;
        EXPECT_EQ(d.records[0].samples[1], (std::vector<float>{2.f, 4.f})) << rows;
    }
}

TEST(TextRecordings, RecordsOfManySamplesKeepTheirOwn) {
    // Each record's channel vectors are sized ahead from the lines up to the next record statement.
    std::string text = "channel: A\nrecord: 1\n";
    for (int i = 0; i < 1000; ++i)
        text += std::to_string(i) + "\n";
    text += "  Record : 2\n# a note\n5\ncomment: 0 all x\n6\n";
    VelmoraTest::RecordingDesc d;
    std::wstring error;
    ASSERT_TRUE(VelmoraTest::ParseTextRecording(text, d, error)) << Narrow(error);
    ASSERT_EQ(d.records.size(), 2u);
    EXPECT_EQ(d.records[0].samples[0].size(), 1000u);
    EXPECT_EQ(d.records[0].samples[0][999], 999.f);
    EXPECT_EQ(d.records[1].samples[0], (std::vector<float>{5.f, 6.f}));
    EXPECT_EQ(d.records[1].sampleInterval, 2.0);
    EXPECT_LE(d.records[1].samples[0].capacity(), 4u) << "room for the second record's lines only";
}

} // namespace
