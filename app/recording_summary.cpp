// The summary of a recording that `velmora demo` and the summary command print: its channels, records and
// comments. Responses are the module's to compute; the summary computes none of its own.
#include "recording_summary.h"

#include "base/iqor_string.h"

#include <iomanip>
#include <locale>
#include <sstream>
#include <string>

namespace {

// Works on one wchar_t at a time, so a character stored as a surrogate pair comes out as two
// question marks. The output has as many characters as the input.
std::string Narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text)
        out += c < 0x80 ? char(c) : '?';
    return out;
}

} // namespace

void PrintRecordingSummary(VelmoraTest::Recording& rec, std::ostream& out) {
    std::ostringstream text;
    // The classic locale keeps the decimal point and leaves out digit grouping whatever the global
    // locale is. Formatting in a stream of its own also leaves the caller's flags and precision
    // alone.
    text.imbue(std::locale::classic());
    text << std::fixed;
    LONG channels = rec.ChannelCount();

    IQorString* title = nullptr;
    ITrazelDataObject* data = nullptr;
    // The reference gained here is held for the whole channel loop and given back by the Release
    // after the record loop.
    rec.DataObject()->QueryInterface(__uuidof(ITrazelDataObject), (void**)&data);
    text << "Recording: " << rec.RecordCount() << " record(s), " << channels << " channel(s)\n";
    for (LONG c = 0; c < channels; ++c) {
        data->GetChannelTitle(0xC0000000, c, 0xC0000000, &title);
        BSTR b = nullptr;
        title->GetBSTR(&b);
        text << "  channel " << c + 1 << ": " << Narrow(b ? std::wstring(b, SysStringLen(b)) : L"") << "\n";
        // SysFreeString accepts null, so a title without text needs no test of its own.
        SysFreeString(b);
        title->Release();
    }
    for (LONG r = 0; r < rec.RecordCount(); ++r) {
        // The first channel's sample count stands for the record. With 1000 samples at an interval
        // of 0.01 s the line reads 100 Hz and 10.0 s.
        size_t n = rec.Samples(r, 0).size();
        double dt = rec.SampleInterval(r);
        text << "  record " << r + 1 << ": " << n << " samples at " << std::setprecision(0) << 1.0 / dt << " Hz, "
             << std::setprecision(1) << double(n) * dt << " s\n";
    }
    data->Release();

    auto comments = rec.Comments();
    text << "Comments: " << comments.size() << "\n";
    for (const auto& c : comments)
        text << "  " << std::setprecision(2) << std::setw(8) << c.sample * rec.SampleInterval(c.record) << " s  "
             << (c.channel < 0 ? std::string("all") : "ch" + std::to_string(c.channel + 1)) << "  " << Narrow(c.text)
             << "\n";

    out << text.str();
}
