// The controls of the module's dialogs while they are the plain stand-in dialogs of placeholder_dialogs.h: what a
// session script fills in to answer them.
#pragma once

namespace Tirova {

enum PlaceholderDialogControl : int {
    // Auto-Analyze Selection: the channel (a number from 1, or all), the window's start and stop in seconds.
    IDC_AA_CHANNEL = 1001,
    IDC_AA_START = 1002,
    IDC_AA_STOP = 1003,
    IDC_AA_COLUMN = 1004, // the column the comments go to (shown)
    // Convert Comments: the search channel (a number from 1, or all), the output channel (from 1), one run label
    // for all, and a dose for each comment offered, in their order ("-" leaves a comment as it is).
    IDC_CC_SEARCH = 1101,
    IDC_CC_OUTPUT = 1102,
    IDC_CC_RUN_LABEL = 1103,
    IDC_CC_DOSES = 1104,
    IDC_CC_COMMENTS = 1105, // the comments offered (shown)
    // Settings: the calculation (average, maximum, minimum, max-min or integral), significant figures and the
    // switches.
    IDC_ST_METHOD = 1201,
    IDC_ST_FIGURES = 1202,
    IDC_ST_SCIENTIFIC = 1203,
    IDC_ST_PER_DOSE_BASELINE = 1204,
    IDC_ST_FIX_HILL_SLOPE = 1205,
    IDC_ST_ADVANCE = 1206,
    IDC_ST_NORMALIZE = 1207,
    IDC_ST_BOTTOM_TO_ZERO = 1208,
};

} // namespace Tirova
