// The host's axis strip (drag-scale control): state, transform, ticks and observers; its window, drawing and
// gestures live beside it (drag_scale_window.cpp, drag_scale_draw.cpp).
#pragma once

#include <oleidl.h>

#include <cfloat>

#include <string>
#include <vector>

#include "host_com.h"

namespace Velmora {

class DragScaleControl final : public IDragScaleControl, public IAxisTicks, public IOleWindow, public HostRefCount {
public:
    DragScaleControl(HWND parent, LONG first, LONG second, DWORD options, LONG id, bool windowed);
    ~DragScaleControl() override;

    HRESULT QueryInterface(REFIID iid, void** out) override;
    VELMORA_REFCOUNT_IMPL

    // IDragScaleControl
    HRESULT SetScalingAndUnits(const DragScaleMap* scaling, IQorString* units) override;
    HRESULT GetScalingAndUnits(DragScaleMap* scaling, IQorString** units) override;
    HRESULT SetView(const DragScaleRange* view) override;
    HRESULT GetView(DragScaleRange* view) override;
    HRESULT SetRect(const RECT* rect) override;
    HRESULT GetTransform(LONG* reserved, DragScaleMap* transform) override;
    HRESULT Measure(LONG code, HDC dc, LONG reserved, LONG* size) override;
    HRESULT GetTickSpacing(double* first, double* reserved, double* step) override;
    HRESULT SetTitle(IQorString* title) override;
    HRESULT SetFlag(VARIANT_BOOL flag) override;
    HRESULT Draw(HDC dc, HDC attributeDc, VARIANT_BOOL screen) override;
    HRESULT SetDataExtents(const DragScaleRange* extents) override;
    HRESULT Advise(IDragScaleObserver* observer) override;
    HRESULT Unadvise(IDragScaleObserver* observer) override;
    HRESULT SetLimits(double high, double low) override;
    HRESULT SetMinSpan(double span, double reserved) override;
    HRESULT GetOptions(DWORD* options) override;
    HRESULT SetOptions(DWORD options) override;
    HRESULT GetTickSnapshot(LONG reserved, IUnknown** snapshot) override;

    // IAxisTicks
    HRESULT GetTickCount(LONG* count) override;
    HRESULT GetTicks(LONG count, AxisTick* ticks, LONG* filled) override;
    HRESULT GetExtent(RECT* extent) override;

    // IOleWindow (on-screen strips only)
    HRESULT GetWindow(HWND* window) override;
    HRESULT ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

    // What the stand-in's tests and the window see.
    LONG Id() const { return id_; }
    DWORD Options() const { return options_; }
    LONG First() const { return first_; }
    LONG Second() const { return second_; }
    bool Windowed() const { return windowed_; }
    HWND Window() const { return window_; }
    bool Horizontal() const { return (options_ & 0x3) != 0; }
    const std::vector<std::string>& Calls() const { return calls_; }
    void ClearCalls() { calls_.clear(); }
    size_t ObserverCount() const { return observers_.size(); }
    double ViewLow() const { return low_; }
    double ViewHigh() const { return high_; }

    // The user's gestures: a drag that begins, moves the view and ends, and a request for autoscale.
    void UserBeginDrag();
    void UserMoveView(double low, double high);
    void UserEndDrag();
    void UserAutoScale();
    bool UserDragging() const { return userDragging_; }

    // Mouse handling of the strip's own window (drag_scale_window.cpp).
    LRESULT HandleWindowMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
    // The strip drawn into a paint or picture DC whose origin is the window's top-left.
    void PaintStrip(HDC dc);
    void WindowGone() { window_ = nullptr; }

private:
    struct TickLayout {
        std::vector<AxisTick> ticks;
        std::vector<double> values; // the value of each tick
        double step = 0.0;          // in data units
        double stepPixels = 0.0;
    };
    TickLayout ComputeTicks() const;
    void UpdateTransform();
    void Changed(); // repaints the window
    void Log(const std::string& call);
    int Extent() const;
    // A gesture's view bounded by the limits and the minimum span.
    void Bound(double& low, double& high, double centre) const;
    void ReportScaling();
    // drag_scale_draw.cpp
    std::wstring Caption() const;
    std::wstring LabelText(double value, double step) const;

    LONG id_;
    DWORD options_;
    LONG first_;
    LONG second_;
    bool windowed_;
    HWND window_ = nullptr;

    double low_ = 0.0;
    double high_ = 1.0;
    double limitLow_ = -DBL_MAX;
    double limitHigh_ = DBL_MAX;
    double extentLow_ = 0.0;
    double extentHigh_ = 1.0;
    double minSpan_ = 0.0;
    DragScaleMap scaling_{1.0, 0.0};
    DragScaleMap transform_{1.0, 0.0};
    std::wstring units_;
    std::wstring title_;
    bool flag_ = false;
    RECT rect_{0, 0, 0, 0};
    int dpi_ = 96; // of the last context measured: tick spacing follows it
    std::vector<Ref<IDragScaleObserver>> observers_;
    std::vector<std::string> calls_;

    // A drag of the strip's own window.
    bool pressed_ = false;
    bool zoom_ = false;
    int pressPixel_ = 0;
    double pressLow_ = 0.0;
    double pressHigh_ = 1.0;
    DragScaleMap pressTransform_{1.0, 0.0};
    bool userDragging_ = false;
};

// Makes the strip's child window (drag_scale_window.cpp).
HWND CreateDragScaleWindow(HWND parent, LONG id, DragScaleControl* control);
void DestroyDragScaleWindow(HWND window);

} // namespace Velmora
