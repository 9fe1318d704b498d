// The summary that `velmora demo` prints.
#include "recording_summary.h"

#include "base/iqor_string.h"

#include <iomanip>
#include <locale>
#include <sstream>
#include <string>

namespace {

std::string Narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text)
        out += c < 0x80 ? char(c) : '?';
    return out;
}

double Mean(const std::vector<float>& samples, size_t from, size_t to) {
    double sum = 0;
    size_t n = 0;
    for (size_t i = from; i < to && i < samples.size(); ++i, ++n)
        sum += samples[i];
    return n ? sum / double(n) : 0.0;
}

} // namespace

void PrintRecordingSummary(VelmoraTest::Recording& rec, std::ostream& out) {
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << std::fixed;
    LONG channels = rec.ChannelCount();

    IQorString* title = nullptr;
    ITrazelDataObject* data = nullptr;
    rec.DataObject()->QueryInterface(uuidof<ITrazelDataObject>(), (void**)&data);
    text << "Recording: " << rec.RecordCount() << " record(s), " << channels << " channel(s)\n";
    for (LONG c = 0; c < channels; ++c) {
        data->GetChannelTitle(0xC0000000, c, 0xC0000000, &title);
        BSTR b = nullptr;
        title->GetBSTR(&b);
        text << "  channel " << c + 1 << ": " << Narrow(b ? std::wstring(b, SysStringLen(b)) : L"") << "\n";
        SysFreeString(b);
        title->Release();
    }
    for (LONG r = 0; r < rec.RecordCount(); ++r) {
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

    // Responses: the last 10 s before the next comment (or the end), less the 10 s before the first comment.
    if (!comments.empty() && rec.RecordCount() > 0) {
        text << "Responses (mean of the last 10 s of each dose, less the baseline):\n";
        const double dt = rec.SampleInterval(0);
        const size_t window = size_t(10.0 / dt);
        const size_t first = size_t(comments.front().sample);
        text << "  dose              ";
        for (LONG c = 0; c < channels; ++c)
            text << std::setw(10) << ("ch" + std::to_string(c + 1));
        text << "\n";
        for (size_t k = 0; k < comments.size(); ++k) {
            size_t end = k + 1 < comments.size() ? size_t(comments[k + 1].sample) : rec.Samples(0, 0).size();
            // The dose is the first field of a dose comment, "QZ: <dose> <run>".
            std::wstring dose = comments[k].text;
            size_t open = dose.find(L'<'), close = dose.find(L'>');
            if (open != std::wstring::npos && close != std::wstring::npos && close > open)
                dose = dose.substr(open + 1, close - open - 1);
            text << "  " << std::left << std::setw(18) << Narrow(dose.substr(0, 17)) << std::right;
            for (LONG c = 0; c < channels; ++c) {
                const auto& s = rec.Samples(0, c);
                double baseline = Mean(s, first > window ? first - window : 0, first);
                text << std::setw(10) << std::setprecision(3)
                     << Mean(s, end > window ? end - window : 0, end) - baseline;
            }
            text << "\n";
        }
    }
    out << text.str();
}
