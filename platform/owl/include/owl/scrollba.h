// TScrollBar: a scroll-bar control; scroll messages that reach its parent are handed to its SB* operations.
#pragma once

#include <owl/control.h>

PLATFORM_VISIBLE_BEGIN
namespace owl {

class TScrollBar : public TControl {
public:
    TScrollBar(TWindow* parent, int id, int x, int y, int w, int h, bool isHScrollBar, TModule* module = nullptr);
    TScrollBar(TWindow* parent, int resourceId, TModule* module = nullptr);

    LPCWSTR GetClassName() override;
    void SetupWindow() override;

    int GetPosition() const;
    void SetPosition(int thumbPos, bool redraw = true);
    void GetRange(int& low, int& high) const;
    void SetRange(int low, int high, bool redraw = true);
    int GetPageSize() const;
    void SetPageSize(int pageSize, bool redraw = true);
    int GetTrackPosition() const;
    bool GetScrollInfo(SCROLLINFO* info) const;
    int SetScrollInfo(SCROLLINFO* info, bool redraw = true);
    int DeltaPos(int delta);

    // The scroll codes, as OWL hands them to a scroll bar.
    virtual void SBLineUp();
    virtual void SBLineDown();
    virtual void SBPageUp();
    virtual void SBPageDown();
    virtual void SBThumbPosition(int thumbPos);
    virtual void SBThumbTrack(int thumbPos);
    virtual void SBTop();
    virtual void SBBottom();
    virtual void SBEndScroll();
    void DispatchScroll(UINT scrollCode, UINT thumbPos);

    int LineMagnitude = 1;
    int PageMagnitude = 10;

protected:
    bool IsHorizontal() const;
};

} // namespace owl
PLATFORM_VISIBLE_END
