// A text summary of a recording, read through the host's own data interfaces.
#pragma once

#include <ostream>

#include "velmora_test.h"

// Channels, records, comments, and for each dose comment the mean of every channel over the last part of the
// interval that follows it, less the baseline before the first comment.
void PrintRecordingSummary(VelmoraTest::Recording& recording, std::ostream& out);
