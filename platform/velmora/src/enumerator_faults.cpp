// The faulty variants of the combined enumerators, switched on by name from the test API.
#include "host_state.h"

namespace Velmora {
namespace {

struct FaultEntry {
    EnumFault fault;
    const char* name;
    const char* description;
};

const FaultEntry kFaults[] = {
    {EnumFault::FalseBeforeEnd, "false-before-end", "answers S_FALSE before the end of the record"},
    {EnumFault::ShortBuffer, "short-buffer",
     "hands out one item fewer than fit while more are left before the end tick"},
    {EnumFault::PastEndTick, "past-end-tick", "reports a next unexamined tick beyond the end tick"},
    {EnumFault::StuckAtLastTick, "stuck-at-last-tick",
     "answers the record's last tick with S_OK instead of the record-end offset"},
    {EnumFault::FalseAtLastTick, "false-at-last-tick",
     "answers the record's last tick with S_FALSE instead of the record-end offset"},
    {EnumFault::OkAtEnd, "ok-at-end", "answers the record-end offset with S_OK"},
    {EnumFault::Stalls, "stalls", "stays one tick short of the end of a finished record"},
    {EnumFault::FailingNext, "failing-next", "fails from the second Next on and leaves the count of the first"},
    {EnumFault::OnlineBeyondData, "online-beyond-data",
     "reports a next unexamined tick beyond the data of a growing record"},
    {EnumFault::OnlineLosesTail, "online-loses-tail",
     "loses the events of a growing record that only the record's end settles"},
    {EnumFault::OnlineValueOff, "online-value-off", "reports the values of a growing record 0.1% too high"},
    {EnumFault::RestartTickOff, "restart-tick-off", "after a restart past tick 0 reports every tick one too late"},
    {EnumFault::RestartOffsetOff, "restart-offset-off",
     "after a restart past tick 0 reports every offset 0.02 ticks too late"},
    {EnumFault::PositionOff, "position-off", "reports the start tick plus one as its position after a restart"},
    {EnumFault::LastMaxFinite, "last-max-finite", "gives EventMax's last, unclosed cycle a value"},
    {EnumFault::OffsetMirrored, "offset-mirrored", "gives PeakCyc's sub-tick offsets the wrong sign"},
    {EnumFault::UnconfirmedPeak, "unconfirmed-peak", "reports the peak that the end of the record interrupts"},
    {EnumFault::RejectsEvents, "rejects-events", "refuses every event expression"},
    {EnumFault::NoCalculationService, "no-calculation-service", "has no composite-calculation service"},
};

DWORD CalculationServiceId() { return DWORD(IndexOfGuid(GUID_CompositeCalcEnumType)) << 16; }

} // namespace

EnumFault CurrentEnumFault() {
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    return State().enumFault;
}

} // namespace Velmora

namespace VelmoraTest {

std::vector<EnumeratorFaultInfo> EnumeratorFaults() {
    std::vector<EnumeratorFaultInfo> out;
    for (const auto& f : Velmora::kFaults)
        out.push_back({f.name, f.description});
    return out;
}

bool SetEnumeratorFault(const std::string& name) {
    using Velmora::EnumFault;
    EnumFault fault = EnumFault::None;
    if (!name.empty() && name != "none") {
        const Velmora::FaultEntry* found = nullptr;
        for (const auto& f : Velmora::kFaults)
            if (name == f.name)
                found = &f;
        if (!found)
            return false;
        fault = found->fault;
    }
    std::lock_guard<std::recursive_mutex> guard(Velmora::State().lock);
    const EnumFault before = Velmora::State().enumFault;
    Velmora::State().enumFault = fault;
    // The missing service is the class registry's answer; the other variants are the enumerators' own.
    if (fault == EnumFault::NoCalculationService || before == EnumFault::NoCalculationService)
        Velmora::State().serviceOff[Velmora::CalculationServiceId()] = fault == EnumFault::NoCalculationService;
    return true;
}

std::string EnumeratorFault() {
    const Velmora::EnumFault fault = Velmora::CurrentEnumFault();
    for (const auto& f : Velmora::kFaults)
        if (f.fault == fault)
            return f.name;
    return "none";
}

} // namespace VelmoraTest
