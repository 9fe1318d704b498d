// The built-in sample experiment: cumulative doses of an agonist on three preparations recorded side by side,
// each responding along a logistic curve, with a dose comment at every dose.
#include "host_state.h"

#include <sstream>
#include <locale>
#include <cmath>
#include <cstdio>

namespace VelmoraTest {
namespace {

// A small deterministic generator, so the sample is the same on every run and every machine.
class Noise {
public:
    double Uniform() {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return double(state_ >> 11) / double(1ULL << 53);
    }
    // Sum of uniforms: close enough to a normal deviate for noise on a trace.
    double Normal() {
        double s = 0;
        for (int i = 0; i < 12; ++i)
            s += Uniform();
        return s - 6.0;
    }

private:
    uint64_t state_ = 0x9E3779B97F4A7C15ULL;
};

// "%gM" in the classic notation, whatever the run time's locale.
std::wstring DoseText(double dose) {
    std::wostringstream text;
    text.imbue(std::locale::classic());
    text << dose << L'M';
    return text.str();
}

} // namespace

RecordingDesc SampleRecording() {
    constexpr double interval = 0.01; // 100 samples per second
    constexpr double perDose = 60.0;  // seconds between doses
    constexpr double lead = 30.0;     // baseline before the first dose
    constexpr double tau = 6.0;       // time constant of the rise after a dose
    const double doses[] = {1e-9, 3e-9, 1e-8, 3e-8, 1e-7, 3e-7, 1e-6, 3e-6, 1e-5};
    struct Preparation {
        const wchar_t* title;
        double baseline; // mN
        double top;      // mN above baseline
        double logEC50;
        double hill;
        double noise;
    };
    const Preparation preparations[] = {
        {L"Tension 1", 2.0, 12.0, -7.2, 1.0, 0.08},
        {L"Tension 2", 1.5, 9.0, -6.8, 0.8, 0.10},
        {L"Tension 3", 2.5, 15.0, -7.6, 1.3, 0.06},
    };
    const size_t count = size_t((lead + perDose * std::size(doses)) / interval);

    RecordingDesc desc;
    desc.title = L"Sample experiment";
    RecordDesc record;
    record.sampleInterval = interval;
    Noise noise;
    for (const Preparation& p : preparations) {
        desc.channels.push_back({p.title, L"mN"});
        std::vector<float> samples(count);
        double level = 0.0; // response reached so far, in mN above baseline
        for (size_t i = 0; i < count; ++i) {
            double t = double(i) * interval;
            double target = 0.0;
            if (t >= lead) {
                size_t k = std::min(size_t((t - lead) / perDose), std::size(doses) - 1);
                double logDose = std::log10(doses[k]);
                target = p.top / (1.0 + std::pow(10.0, (p.logEC50 - logDose) * p.hill));
            }
            level += (target - level) * (interval / tau);
            samples[i] = float(p.baseline + level + p.noise * noise.Normal());
        }
        record.samples.push_back(std::move(samples));
    }
    desc.records.push_back(std::move(record));
    for (size_t k = 0; k < std::size(doses); ++k) {
        LONG sample = LONG((lead + perDose * double(k)) / interval);
        desc.comments.push_back({0, sample, -1, L"QZ: <" + DoseText(doses[k]) + L"> <Run 1>"});
    }
    return desc;
}

} // namespace VelmoraTest
