#include "tableview/grid_cell_data.h"

#include <string>

namespace TVF_Grid {

void CellUint32Data::SetValue(ULONG n) {
    value_ = n;
    text_ = Qor::String(std::to_wstring(LONG(n)));
}

} // namespace TVF_Grid
