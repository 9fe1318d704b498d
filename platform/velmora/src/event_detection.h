// The event functions of the calculation service, worked out tick by tick so that a growing record gives the
// same events as the finished one.
//   PeakCyc(x, h): a peak detector with hysteresis h. While armed it follows the largest value of x; a peak is
//     confirmed when x falls to (peak - h) or below, and the search re-arms once x rises to (lowest since + h)
//     or above. The event lies at the peak's tick, with the sub-tick offset of the parabola through the peak and
//     its two neighbours, and the peak value as its value. A peak that the end of the record leaves unconfirmed
//     is no event. The detector starts armed.
//   EventMax(x, E): for each event k of E, the largest value of x over the ticks from event k up to event k + 1,
//     at event k's position; the last event's cycle never closes, so its value is NaN.
#pragma once

#include <memory>
#include <vector>

#include "calc_expression.h"

namespace Velmora {

struct DetectedEvent {
    LONG tick;
    float offset;
    double value;
};

// One record's samples as far as they have been read: one vector per channel index (channels not read stay
// empty), each at least `ticks` long, and the seconds per tick.
struct RecordSamples {
    std::vector<std::vector<float>> channels;
    LONGLONG ticks = 0;
    double interval = 0.001;
};

// Deliberate mistakes of a faulty host, for checks of the detectors' users.
struct DetectionFaults {
    bool lastMaxFinite = false;   // EventMax gives the last cycle the largest value up to the end of the record
    bool offsetMirrored = false;  // peaks' sub-tick offsets have the wrong sign
    bool unconfirmedPeak = false; // the end of the record confirms the peak it interrupts
};

class EventDetector {
public:
    virtual ~EventDetector() = default;
    // Examines the ticks read since the last call; the events that they settle become final.
    virtual void Advance(const RecordSamples& data) = 0;
    // The record has ended: the events that waited for more data are settled or dropped.
    virtual void Finish(const RecordSamples& data) = 0;
    // No event still to come lies before this tick.
    virtual LONGLONG Settled() const = 0;
    // The final events, in tick order.
    const std::vector<DetectedEvent>& Events() const { return events_; }

protected:
    std::vector<DetectedEvent> events_;
};

// A detector for an event node (PeakCyc or EventMax); the node must outlive it.
std::unique_ptr<EventDetector> MakeEventDetector(const CalcNode& events, const DetectionFaults& faults);

// The value of a value node at a tick of the record (NaN where a channel has no sample).
double ValueAtTick(const CalcNode& value, const RecordSamples& data, LONGLONG tick);

} // namespace Velmora
