// Recordings as plain text: the host imports a recording from a text file of channels, records of samples and
// comments (the format of TextRecordingFormatHelp), and can write one back.
#include "file_bytes.h"
#include "host_state.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

namespace VelmoraTest {

using Velmora::ReadFileBytes;
using Velmora::WideFromUtf8;

namespace {

const char kFormatHelp[] =
    "Text recordings (UTF-8; one statement a line):\n"
    "  # ...                      a comment line; blank lines are ignored too\n"
    "  title: TEXT                the recording's title\n"
    "  channel: TITLE [UNITS]     one line per channel, in channel order; the units in square brackets\n"
    "  record: INTERVAL           starts a record sampled every INTERVAL seconds; its samples follow\n"
    "  V1 V2 ... Vn               one sample: one number per channel, separated by blanks, tabs or commas\n"
    "  comment: TIME CHANNEL TEXT a comment of the current record at TIME seconds from its start (the sample\n"
    "                             nearest to it); CHANNEL is a channel number from 1, or \"all\"\n"
    "Keywords are not case-sensitive. Numbers use '.' as the decimal point. Every record needs at least one\n"
    "sample, and every sample row one number per channel.\n";

std::string ToUtf8(const std::wstring& text) {
    int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos)
        return std::string();
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

// A whole number as text; false when the text is anything else.
template <class T> bool Number(const std::string& text, T& value) {
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && p == end;
}

bool ParseSampleRow(const std::string& line, std::vector<float>& values) {
    values.clear();
    std::string field;
    for (size_t i = 0; i <= line.size(); ++i) {
        char c = i < line.size() ? line[i] : ' ';
        if (c == ' ' || c == '\t' || c == ',' || c == '\r') {
            if (!field.empty()) {
                double v = 0;
                if (!Number(field, v))
                    return false;
                values.push_back(float(v));
                field.clear();
            }
        } else {
            field += c;
        }
    }
    return true;
}

std::string Shortest(double v) {
    char buf[32];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, p) : std::string("0");
}
std::string Shortest(float v) {
    char buf[32];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, p) : std::string("0");
}

} // namespace

const char* TextRecordingFormatHelp() { return kFormatHelp; }

bool ParseTextRecording(const std::string& text, RecordingDesc& desc, std::wstring& error) {
    RecordingDesc out;
    std::istringstream in(text);
    std::string raw;
    int lineNumber = 0;
    struct PendingComment {
        int line;
        double time;
        LONG channel;
        std::wstring text;
    };
    std::vector<std::vector<PendingComment>> comments; // per record
    // Errors name their line; lineNumber 0 means the file as a whole.
    auto fail = [&](const std::string& why) {
        error = (lineNumber ? L"line " + std::to_wstring(lineNumber) + L": " : std::wstring()) + WideFromUtf8(why);
        return false;
    };
    while (std::getline(in, raw)) {
        ++lineNumber;
        std::string line = Trim(raw);
        if (line.empty() || line[0] == '#')
            continue;
        size_t colon = line.find(':');
        std::string keyword = colon == std::string::npos ? std::string() : Lower(Trim(line.substr(0, colon)));
        std::string rest = colon == std::string::npos ? std::string() : Trim(line.substr(colon + 1));
        if (keyword == "title") {
            out.title = WideFromUtf8(rest);
        } else if (keyword == "channel") {
            if (!out.records.empty())
                return fail("channels must come before the first record");
            ChannelDesc channel;
            size_t open = rest.rfind('[');
            if (!rest.empty() && rest.back() == ']' && open != std::string::npos) {
                channel.units = WideFromUtf8(rest.substr(open + 1, rest.size() - open - 2));
                rest = Trim(rest.substr(0, open));
            }
            if (rest.empty())
                return fail("a channel needs a title");
            channel.title = WideFromUtf8(rest);
            out.channels.push_back(channel);
        } else if (keyword == "record") {
            if (out.channels.empty())
                return fail("a record before any channel");
            if (!out.records.empty() && out.records.back().samples[0].empty())
                return fail("the previous record has no samples");
            RecordDesc record;
            if (!Number(rest, record.sampleInterval) || !std::isfinite(record.sampleInterval) ||
                !(record.sampleInterval > 0))
                return fail("the sampling interval must be a positive number of seconds");
            record.samples.resize(out.channels.size());
            out.records.push_back(std::move(record));
            comments.emplace_back();
        } else if (keyword == "comment") {
            if (out.records.empty())
                return fail("a comment before any record");
            std::istringstream fields(rest);
            std::string time, channel;
            fields >> time >> channel;
            std::string commentText;
            std::getline(fields, commentText);
            PendingComment c{lineNumber, 0, 0, WideFromUtf8(Trim(commentText))};
            if (!Number(time, c.time) || !(c.time >= 0))
                return fail("a comment needs its time in seconds from the record's start");
            if (Lower(channel) == "all") {
                c.channel = TRAZEL_ALL_CHANNELS;
            } else if (!Number(channel, c.channel) || c.channel < 1 || size_t(c.channel) > out.channels.size()) {
                return fail("a comment's channel is a channel number from 1 or \"all\"");
            } else {
                c.channel -= 1;
            }
            comments.back().push_back(c);
        } else if (!keyword.empty() && keyword.find_first_not_of("abcdefghijklmnopqrstuvwxyz ") == std::string::npos) {
            return fail("unknown statement \"" + keyword + ":\"");
        } else {
            if (out.records.empty())
                return fail("samples before any record");
            std::vector<float> values;
            if (!ParseSampleRow(line, values))
                return fail("a sample row holds only numbers");
            if (values.size() != out.channels.size())
                return fail("a sample row needs " + std::to_string(out.channels.size()) + " numbers, one a channel");
            for (size_t c = 0; c < values.size(); ++c)
                out.records.back().samples[c].push_back(values[c]);
        }
    }
    lineNumber = 0;
    if (out.records.empty())
        return fail("the recording has no record");
    for (size_t r = 0; r < out.records.size(); ++r) {
        const RecordDesc& record = out.records[r];
        LONG count = LONG(record.samples[0].size());
        if (count == 0)
            return fail("record " + std::to_string(r + 1) + " has no samples");
        for (const PendingComment& c : comments[r]) {
            // Judged before it becomes a sample index: a far time does not fit one.
            const double nearest = std::floor(c.time / record.sampleInterval + 0.5);
            if (!(nearest < double(count))) {
                lineNumber = c.line;
                return fail("the comment lies past the end of its record");
            }
            out.comments.push_back({LONG(r), LONG(nearest), c.channel, c.text});
        }
    }
    desc = std::move(out);
    return true;
}

bool ReadTextRecording(const std::string& path, RecordingDesc& desc, std::wstring& error) {
    std::string text;
    if (!ReadFileBytes(path, text)) {
        error = L"cannot open " + WideFromUtf8(path);
        return false;
    }
    if (!ParseTextRecording(text, desc, error)) {
        error = WideFromUtf8(path) + L": " + error;
        return false;
    }
    return true;
}

std::string FormatTextRecording(const RecordingDesc& desc) {
    std::ostringstream out;
    out << "# Velmora text recording\n";
    if (!desc.title.empty())
        out << "title: " << ToUtf8(desc.title) << "\n";
    for (const auto& c : desc.channels) {
        out << "channel: " << ToUtf8(c.title);
        // A title that ends in brackets of its own needs the (empty) units after it, or they would be read as its
        // units.
        if (!c.units.empty() || (!c.title.empty() && c.title.back() == L']'))
            out << " [" << ToUtf8(c.units) << "]";
        out << "\n";
    }
    for (size_t r = 0; r < desc.records.size(); ++r) {
        const RecordDesc& record = desc.records[r];
        out << "record: " << Shortest(record.sampleInterval) << "\n";
        size_t count = record.samples.empty() ? 0 : record.samples[0].size();
        for (size_t i = 0; i < count; ++i) {
            for (size_t c = 0; c < record.samples.size(); ++c)
                out << (c ? " " : "") << Shortest(record.samples[c][i]);
            out << "\n";
        }
        for (const auto& comment : desc.comments) {
            if (comment.record != LONG(r))
                continue;
            out << "comment: " << Shortest(double(comment.sample) * record.sampleInterval) << " "
                << (comment.channel < 0 ? std::string("all") : std::to_string(comment.channel + 1)) << " "
                << ToUtf8(comment.text) << "\n";
        }
    }
    return out.str();
}

} // namespace VelmoraTest
