// DoseCommentRef: one host comment as the module sees it (trimmed text, position as a RecordPosition, channel),
// and the modes of the comment scans.
#pragma once

#include "base/qor_string.h"
#include "core/record_position.h"

struct DoseCommentRef {
    Qor::String text;
    RecordPosition position = RecordPosition::None();
    LONG channel = -1; // -1: the comment belongs to every channel
};

namespace Tirova {

enum ScanMode { ScanFind = 0, ScanDelete = 1, ScanReplace = 2 };

} // namespace Tirova
