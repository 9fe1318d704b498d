// TRadioButton: an automatic radio button.
#pragma once

#include <owl/checkbox.h>

PLATFORM_VISIBLE_BEGIN
namespace owl {

class TRadioButton : public TCheckBox {
public:
    TRadioButton(TWindow* parent, int id, LPCWSTR title, int x, int y, int w, int h, TGroupBox* group = nullptr,
                 TModule* module = nullptr);
    TRadioButton(TWindow* parent, int resourceId, TGroupBox* group = nullptr, TModule* module = nullptr);
};

} // namespace owl
PLATFORM_VISIBLE_END
