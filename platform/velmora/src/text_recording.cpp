// Recordings as plain text: the host imports a recording from a text file of channels, records of samples and
// comments (the format of TextRecordingFormatHelp), and can write one back.
#include "file_bytes.h"
#include "host_state.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string_view>

namespace VelmoraTest {

using Velmora::ReadFileBytes;
using Velmora::WideFromUtf8;

namespace {

// Describes the grammar that ParseTextRecording accepts and FormatTextRecording writes; a change
// to a statement there needs the same change in this text.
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

// The first call measures, the second converts. The length is passed explicitly, so no terminator
// is counted: a micro sign followed by V gives n = 3. Empty text gives n = 0 and skips the second
// call.
std::string ToUtf8(const std::wstring& text) {
    int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

// Carriage returns count as blanks, which lets files with CRLF line ends through. Both ends are
// inclusive, hence the + 1: two blanks, "ab" and a blank give a = 2, b = 3 and a length of 2.
std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos)
        return std::string();
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// Changes ASCII letters alone, so the bytes of other UTF-8 characters pass unharmed and the locale
// plays no part.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

// A whole number as text; false when the text is anything else.
template <class T> bool Number(const std::string& text, T& value) {
    const char* end = text.data() + text.size();
    // from_chars skips no leading blanks and stops at the first character it cannot use, so p ==
    // end is what refuses "12abc". It does accept "inf" and "nan" for a double, which callers have
    // to rule out themselves.
    auto [p, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && p == end;
}

bool IsFieldSeparator(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\r'; }

// One sample row, read in place: every field must be a number (read as a double and stored as a float, as the
// text's numbers always were, and whatever the C library's locale); the first `keep` values go to `values`.
// False when a field is not a number; `count` is the number of fields.
bool ParseSampleRow(std::string_view line, float* values, size_t keep, size_t& count) {
    // Counts every field but stores no more than `keep`. For "1 2 3" with keep = 2 it stores 1 and
    // 2 and reports 3, so the caller can see the mismatch without a write past the end of its
    // buffer.
    count = 0;
    const char* p = line.data();
    const char* const end = p + line.size();
    while (true) {
        // Skips a whole run of separators, so "1, 2" and "1,,2" both have two fields.
        while (p < end && IsFieldSeparator(*p))
            ++p;
        if (p == end)
            return true;
        const char* fieldEnd = p;
        while (fieldEnd < end && !IsFieldSeparator(*fieldEnd))
            ++fieldEnd;
        double v = 0;
        auto [stop, ec] = std::from_chars(p, fieldEnd, v);
        // The second test refuses a field that merely begins with a number, such as "1.5mV".
        if (ec != std::errc() || stop != fieldEnd)
            return false;
        if (count < keep)
            values[count] = float(v);
        ++count;
        p = fieldEnd;
    }
}

// Same rule as Trim but without a copy: the result points into the caller's text and is good only
// while that text lives. For a line of blanks the first loop brings a up to b, and the view is
// empty.
std::string_view TrimView(std::string_view s) {
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r'))
        ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r'))
        --b;
    return s.substr(a, b - a);
}

// A line that starts a record ("record:", in any case, with blanks allowed before the colon).
bool StartsRecord(std::string_view line) {
    line = TrimView(line);
    // Seven characters is the shortest possible match: the six letters of the word and the colon.
    if (line.size() < 7)
        return false;
    static const char kWord[] = "record";
    // Setting bit 0x20 folds an ASCII capital to lower case: 'R' is 0x52 and becomes 0x72, 'r'.
    for (size_t i = 0; i < 6; ++i)
        if ((line[i] | 0x20) != kWord[i])
            return false;
    // What follows the word must be the colon, blanks aside: "Record : 0.01" matches, while
    // "records: 1" leaves "s: 1" and does not.
    const std::string_view rest = TrimView(line.substr(6));
    return !rest.empty() && rest[0] == ':';
}

// The lines from `from` to the next record's statement: room for the record's samples, so that its channel
// vectors are allocated once.
size_t LinesOfRecord(std::string_view text, size_t from) {
    // Counts blank lines, comments and other statements as well, so the result may exceed the
    // number of samples but does not fall short of it. Three sample rows, a blank line and a
    // comment give 5.
    size_t lines = 0;
    while (from < text.size()) {
        const size_t next = text.find('\n', from);
        const size_t end = next == std::string_view::npos ? text.size() : next;
        if (StartsRecord(text.substr(from, end - from)))
            break;
        ++lines;
        from = end + 1;
    }
    return lines;
}

std::string Shortest(double v) {
    char buf[32];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, p) : std::string("0");
}
// Not left to the double version: widened to double, 0.1f would be written as 0.10000000149011612,
// where this writes 0.1. Either way the digits read back as the same value.
std::string Shortest(float v) {
    char buf[32];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, p) : std::string("0");
}

} // namespace

const char* TextRecordingFormatHelp() { return kFormatHelp; }

// Builds the recording in `out` and moves it to `desc` at the very end, so a failure leaves the
// caller's recording untouched. Comments wait in a list of their own until all lines are read,
// because a record's length is not known before that.
bool ParseTextRecording(const std::string& text, RecordingDesc& desc, std::wstring& error) {
    RecordingDesc out;
    const std::string_view all(text);
    size_t next = 0;
    int lineNumber = 0;
    // One slot per channel, sized by the record statement and reused for each sample row.
    std::vector<float> row;
    struct PendingComment {
        int line;
        double time;
        LONG channel;
        std::wstring text;
    };
    // Runs parallel to out.records: the record statement adds to both, so comments[r] belongs to
    // out.records[r].
    std::vector<std::vector<PendingComment>> comments; // per record
    // Errors name their line; lineNumber 0 means the file as a whole.
    auto fail = [&](const std::string& why) {
        error = (lineNumber ? L"line " + std::to_wstring(lineNumber) + L": " : std::wstring()) + WideFromUtf8(why);
        return false;
    };
    // Each line is read in place; only statements (not sample rows) are copied out.
    while (next < all.size()) {
        const size_t newline = all.find('\n', next);
        const size_t lineEnd = newline == std::string_view::npos ? all.size() : newline;
        const std::string_view view = TrimView(all.substr(next, lineEnd - next));
        // Also ends the loop after a last line without a newline: lineEnd is then the size, and
        // next lies beyond it.
        next = lineEnd + 1;
        ++lineNumber;
        if (view.empty() || view[0] == '#')
            continue;
        const size_t viewColon = view.find(':');
        if (viewColon == std::string_view::npos) {
            // The common line: one sample of every channel.
            if (out.records.empty())
                return fail("samples before any record");
            RecordDesc& record = out.records.back();
            size_t count = 0;
            if (!ParseSampleRow(view, row.data(), row.size(), count))
                return fail("a sample row holds only numbers");
            // Checked before anything is stored, so a bad row adds to no channel and all channels
            // of a record keep the same length. Later checks rely on that and look at samples[0]
            // alone.
            if (count != out.channels.size())
                return fail("a sample row needs " + std::to_string(out.channels.size()) + " numbers, one a channel");
            for (size_t c = 0; c < count; ++c)
                record.samples[c].push_back(row[c]);
            continue;
        }
        std::string line(view);
        size_t colon = viewColon;
        // Split at the first colon, so later ones stay in the text: "title: Dose: 3" gives the
        // keyword "title" and the rest "Dose: 3".
        std::string keyword = colon == std::string::npos ? std::string() : Lower(Trim(line.substr(0, colon)));
        std::string rest = colon == std::string::npos ? std::string() : Trim(line.substr(colon + 1));
        if (keyword == "title") {
            out.title = WideFromUtf8(rest);
        } else if (keyword == "channel") {
            // Each record's sample vectors and the row buffer are sized by the channel count, so
            // it may not change once a record exists.
            if (!out.records.empty())
                return fail("channels must come before the first record");
            ChannelDesc channel;
            // The last bracket is taken, so "Force [left] [mN]" keeps "Force [left]" as its title.
            // For "Force [mN]" open is 6 and the size 10, which leaves 10 - 6 - 2 = 2 characters
            // of units.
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
            // The number parser lets "inf" and "nan" through, so the finite test is needed besides
            // the sign; comment times are later divided by this value.
            if (!Number(rest, record.sampleInterval) || !std::isfinite(record.sampleInterval) ||
                !(record.sampleInterval > 0))
                return fail("the sampling interval must be a positive number of seconds");
            record.samples.resize(out.channels.size());
            // `next` already points behind the record statement, so the count starts at the first
            // line of the record's own content.
            const size_t room = LinesOfRecord(all, next);
            for (auto& channel : record.samples)
                channel.reserve(room);
            row.assign(out.channels.size(), 0.0f);
            out.records.push_back(std::move(record));
            comments.emplace_back();
        } else if (keyword == "comment") {
            if (out.records.empty())
                return fail("a comment before any record");
            // The first two words are the time and the channel, and the remainder of the line is
            // the text with its inner blanks kept. "comment: 12.5 all drug added" gives "12.5",
            // "all" and "drug added"; the text may be empty.
            std::istringstream fields(rest);
            std::string time, channel;
            fields >> time >> channel;
            std::string commentText;
            std::getline(fields, commentText);
            PendingComment c{lineNumber, 0, 0, WideFromUtf8(Trim(commentText))};
            // Written as a negated comparison so that "nan" is refused too. An infinite time
            // passes here and is caught by the range check after the last line.
            if (!Number(time, c.time) || !(c.time >= 0))
                return fail("a comment needs its time in seconds from the record's start");
            if (Lower(channel) == "all") {
                c.channel = TRAZEL_ALL_CHANNELS;
            } else if (!Number(channel, c.channel) || c.channel < 1 || size_t(c.channel) > out.channels.size()) {
                return fail("a comment's channel is a channel number from 1 or \"all\"");
            } else {
                // The file counts channels from 1, the recording from 0: "2" is stored as 1.
                c.channel -= 1;
            }
            comments.back().push_back(c);
        } else if (!keyword.empty() && keyword.find_first_not_of("abcdefghijklmnopqrstuvwxyz ") == std::string::npos) {
            // A keyword of letters and blanks is taken for a mistyped statement and named in the
            // error, in lower case.
            return fail("unknown statement \"" + keyword + ":\"");
        } else {
            // Reached when the part before the colon holds something other than letters and
            // blanks: "12:30" gets the sample row's message and not that of an unknown statement.
            if (out.records.empty())
                return fail("samples before any record");
            size_t count = 0;
            if (!ParseSampleRow(view, row.data(), row.size(), count))
                return fail("a sample row holds only numbers");
            if (count != out.channels.size())
                return fail("a sample row needs " + std::to_string(out.channels.size()) + " numbers, one a channel");
            for (size_t c = 0; c < count; ++c)
                out.records.back().samples[c].push_back(row[c]);
        }
    }
    lineNumber = 0;
    if (out.records.empty())
        return fail("the recording has no record");
    for (size_t r = 0; r < out.records.size(); ++r) {
        const RecordDesc& record = out.records[r];
        // Catches an empty last record; the earlier ones were checked when the next record
        // statement came.
        LONG count = LONG(record.samples[0].size());
        if (count == 0)
            return fail("record " + std::to_string(r + 1) + " has no samples");
        for (const PendingComment& c : comments[r]) {
            // Judged before it becomes a sample index: a far time does not fit one.
            const double nearest = std::floor(c.time / record.sampleInterval + 0.5);
            // Valid indices run from 0 to count - 1. With 100 samples at 0.01 s, a time of 0.99
            // gives 99 and passes, while 0.996 rounds to 100 and is refused. The negated form
            // stops infinity as well.
            if (!(nearest < double(count))) {
                // Puts back the line the comment stood on, as reading is over and the number was
                // reset to 0.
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

// Writes statements in the order the parser demands: channels before the first record, and each
// record's samples and comments directly after its own statement.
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
        // The first channel sets the number of rows, so the record's other channels must hold at
        // least as many samples.
        size_t count = record.samples.empty() ? 0 : record.samples[0].size();
        for (size_t i = 0; i < count; ++i) {
            for (size_t c = 0; c < record.samples.size(); ++c)
                out << (c ? " " : "") << Shortest(record.samples[c][i]);
            out << "\n";
        }
        // Goes through all comments for each record, which keeps their order and needs no sorting;
        // a comment whose record index matches no record is not written.
        for (const auto& comment : desc.comments) {
            if (comment.record != LONG(r))
                continue;
            // Turns the sample index into seconds, and the parser's rounding to the nearest sample
            // undoes it: index 50 at 0.01 s is written as 0.5 and read as 50. A negative channel
            // becomes "all", and the others are counted from 1 again.
            out << "comment: " << Shortest(double(comment.sample) * record.sampleInterval) << " "
                << (comment.channel < 0 ? std::string("all") : std::to_string(comment.channel + 1)) << " "
                << ToUtf8(comment.text) << "\n";
        }
    }
    return out.str();
}

} // namespace VelmoraTest
