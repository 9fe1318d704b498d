#include "views/trazel_selection.h"

#include "core/document.h"
#include "host/enum_getter_base.h"

namespace Tirova {

int SingleSelectedChannel(Document& document) {
    int found = -1, count = 0;
    const int channels = GetChannelTitleCount(document.trazelDocument);
    for (int c = 0; c < channels; ++c) {
        VARIANT_BOOL covers = VARIANT_FALSE;
        if (document.viewSelection)
            document.viewSelection->IsChannelUsable(c, &covers);
        if (covers != VARIANT_FALSE) {
            found = c;
            ++count;
        }
    }
    return count == 1 ? found : -1;
}

} // namespace Tirova
