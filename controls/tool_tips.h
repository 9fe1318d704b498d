// Qor::ToolTip, a thin OWL tooltip, and Qor::PopupToolTip, a tooltip that stays up from TTM_POPUP until it is
// told TTM_POP.
#pragma once

#include <owl/tooltip.h>

#include "controls/owned_base.h"

namespace Qor {

class ToolTip : public owl::TTooltip {
public:
    explicit ToolTip(owl::TWindow* parent);
};

class PopupToolTip : public ToolTip, public OwnedBase {
public:
    explicit PopupToolTip(owl::TWindow* parent);

    void SetupWindow() override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // The timer messages still let through after TTM_POP.
    static constexpr UINT PassesAfterPop = 50;

private:
    UINT TimerPasses = 0;
};

} // namespace Qor
