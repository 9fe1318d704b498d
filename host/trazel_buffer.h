// Reading recorded samples of one channel into a float vector.
#pragma once

#include <vector>

#include "velmora.h"

class TrazelBuffer {
public:
    // dataObject is the host data object (not owned); kind is the data kind word of the reads.
    TrazelBuffer(IUnknown* dataObject, LONG channel, DWORD kind = TRAZEL_KIND_SAMPLES);
    TrazelBuffer(const TrazelBuffer&) = delete;
    TrazelBuffer& operator=(const TrazelBuffer&) = delete;
    virtual ~TrazelBuffer();

    // Fills out (its size is the number of samples wanted) from [startSample, startSample + size) of the channel
    // in record: zeros before sample 0 and past the end of the data. When the host has no data there, out is
    // emptied and the result is false.
    bool Read(std::vector<float>& out, int startSample, int record);

    IUnknown* data;
    ITrazelReader* reader = nullptr;
    DWORD kind;
    LONG channel;
};
