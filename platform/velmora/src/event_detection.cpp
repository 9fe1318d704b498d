// PeakCyc and EventMax detectors.
#include "event_detection.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Velmora {

double ValueAtTick(const CalcNode& value, const RecordSamples& data, LONGLONG tick) {
    return EvaluateValue(value, double(tick) * data.interval, [&](LONG channel) {
        if (channel < 0 || size_t(channel) >= data.channels.size() || tick < 0 ||
            size_t(tick) >= data.channels[size_t(channel)].size())
            return std::numeric_limits<double>::quiet_NaN();
        return double(data.channels[size_t(channel)][size_t(tick)]);
    });
}

namespace {

constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();

class PeakCycDetector final : public EventDetector {
public:
    PeakCycDetector(const CalcNode& node, const DetectionFaults& faults)
        : value_(*node.args[0]), hysteresis_(node.number), faults_(faults) {}

    void Advance(const RecordSamples& data) override {
        for (; next_ < data.ticks; ++next_) {
            const double y = ValueAtTick(value_, data, next_);
            if (armed_) {
                if (!candidate_ || y > peak_) {
                    candidate_ = true;
                    peakTick_ = next_;
                    peak_ = y;
                } else if (y <= peak_ - hysteresis_) {
                    Emit(data);
                    armed_ = false;
                    candidate_ = false;
                    low_ = y;
                }
            } else {
                low_ = std::min(low_, y);
                if (y >= low_ + hysteresis_) {
                    armed_ = true;
                    candidate_ = true;
                    peakTick_ = next_;
                    peak_ = y;
                }
            }
        }
    }
    void Finish(const RecordSamples& data) override {
        Advance(data);
        if (faults_.unconfirmedPeak && armed_ && candidate_)
            Emit(data);
        candidate_ = false;
        armed_ = false;
        finished_ = true;
    }
    LONGLONG Settled() const override {
        if (finished_)
            return next_;
        return armed_ && candidate_ ? peakTick_ : next_;
    }

private:
    void Emit(const RecordSamples& data) {
        // The vertex of the parabola through the peak and its neighbours, in ticks from the peak.
        const double y1 = peak_;
        const double y0 = peakTick_ > 0 ? ValueAtTick(value_, data, peakTick_ - 1) : y1;
        const double y2 = peakTick_ + 1 < data.ticks ? ValueAtTick(value_, data, peakTick_ + 1) : y1;
        const double curvature = y0 - 2.0 * y1 + y2;
        double offset = curvature != 0.0 && std::isfinite(curvature) ? 0.5 * (y0 - y2) / curvature : 0.0;
        if (!std::isfinite(offset))
            offset = 0.0;
        if (faults_.offsetMirrored)
            offset = -offset;
        events_.push_back({LONG(peakTick_), float(offset), peak_});
    }

    const CalcNode& value_;
    double hysteresis_;
    DetectionFaults faults_;
    LONGLONG next_ = 0; // the first tick not examined
    bool armed_ = true;
    bool candidate_ = false;
    LONGLONG peakTick_ = 0;
    double peak_ = 0;
    double low_ = 0;
    bool finished_ = false;
};

class EventMaxDetector final : public EventDetector {
public:
    EventMaxDetector(const CalcNode& node, const DetectionFaults& faults)
        : value_(*node.args[0]), inner_(MakeEventDetector(*node.args[1], faults)), faults_(faults) {}

    void Advance(const RecordSamples& data) override {
        inner_->Advance(data);
        CloseCycles(data);
    }
    void Finish(const RecordSamples& data) override {
        inner_->Finish(data);
        CloseCycles(data);
        const auto& cycles = inner_->Events();
        if (taken_ < cycles.size()) {
            const DetectedEvent& last = cycles[taken_];
            const double value = faults_.lastMaxFinite ? MaxOver(data, last.tick, data.ticks) : kNoValue;
            events_.push_back({last.tick, last.offset, value});
            ++taken_;
        }
    }
    LONGLONG Settled() const override {
        const auto& cycles = inner_->Events();
        LONGLONG settled = inner_->Settled();
        if (taken_ < cycles.size())
            settled = std::min<LONGLONG>(settled, cycles[taken_].tick);
        return settled;
    }

private:
    // Every cycle whose next event is known gets its value.
    void CloseCycles(const RecordSamples& data) {
        const auto& cycles = inner_->Events();
        for (; taken_ + 1 < cycles.size(); ++taken_) {
            const DetectedEvent& event = cycles[taken_];
            events_.push_back({event.tick, event.offset, MaxOver(data, event.tick, cycles[taken_ + 1].tick)});
        }
    }
    double MaxOver(const RecordSamples& data, LONGLONG from, LONGLONG to) const {
        double best = kNoValue;
        for (LONGLONG i = std::max<LONGLONG>(from, 0); i < to && i < data.ticks; ++i) {
            const double y = ValueAtTick(value_, data, i);
            if (!std::isnan(y) && (std::isnan(best) || y > best))
                best = y;
        }
        return best;
    }

    const CalcNode& value_;
    std::unique_ptr<EventDetector> inner_;
    DetectionFaults faults_;
    size_t taken_ = 0; // the inner events that have their value
};

} // namespace

std::unique_ptr<EventDetector> MakeEventDetector(const CalcNode& events, const DetectionFaults& faults) {
    if (events.kind == CalcNode::EventMax)
        return std::make_unique<EventMaxDetector>(events, faults);
    return std::make_unique<PeakCycDetector>(events, faults);
}

} // namespace Velmora
