// The host's axis strips: their factory service, their state, transform and ticks, and the test controls over
// the strips made so far.
#include "drag_scale_control.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <sstream>

#include "velmora_test.h"

namespace Velmora {
namespace {

struct DragScaleRegistry {
    std::mutex lock;
    std::vector<DragScaleControl*> live; // in creation order
    bool creationFails = false;
};

DragScaleRegistry& Registry() {
    static auto* registry = new DragScaleRegistry;
    return *registry;
}

std::string Num(double v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

// Frozen tick positions, as a drag began.
class TickSnapshot final : public IAxisTicks, public HostRefCount {
public:
    TickSnapshot(std::vector<AxisTick> ticks, RECT extent) : ticks_(std::move(ticks)), extent_(extent) {}
    VELMORA_COM_IMPL(TickSnapshot, IAxisTicks)
    HRESULT GetTickCount(LONG* count) override { return ReturnValue(count, LONG(ticks_.size())); }
    HRESULT GetTicks(LONG count, AxisTick* ticks, LONG* filled) override {
        if (!ticks || count < 0)
            return E_POINTER;
        LONG n = std::min<LONG>(count, LONG(ticks_.size()));
        std::copy(ticks_.begin(), ticks_.begin() + n, ticks);
        if (filled)
            *filled = n;
        return S_OK;
    }
    HRESULT GetExtent(RECT* extent) override { return ReturnValue(extent, extent_); }

private:
    std::vector<AxisTick> ticks_;
    RECT extent_;
};

class DragScaleFactory final : public IDragScaleFactory, public HostRefCount {
public:
    VELMORA_COM_IMPL(DragScaleFactory, IDragScaleFactory)
    HRESULT CreateWindowControl(HWND parent, LONG first, LONG second, DWORD options, LONG id,
                                IDragScaleControl** control) override {
        return Make(parent, first, second, options, id, true, control);
    }
    HRESULT CreateControl(DWORD, LONG value, DWORD options, IDragScaleControl** control) override {
        return Make(nullptr, value, -1, options, 0, false, control);
    }

private:
    static HRESULT Make(HWND parent, LONG first, LONG second, DWORD options, LONG id, bool windowed,
                        IDragScaleControl** control) {
        if (!control)
            return E_POINTER;
        *control = nullptr;
        {
            std::lock_guard<std::mutex> guard(Registry().lock);
            if (Registry().creationFails)
                return E_FAIL;
        }
        if (windowed && !::IsWindow(parent))
            return E_INVALIDARG;
        *control = new DragScaleControl(parent, first, second, options, id, windowed);
        return S_OK;
    }
};

} // namespace

IUnknown* DragScaleFactoryService() {
    static auto* factory = new DragScaleFactory;
    return factory;
}

DragScaleControl::DragScaleControl(HWND parent, LONG first, LONG second, DWORD options, LONG id, bool windowed)
    : id_(id), options_(options), first_(first), second_(second), windowed_(windowed) {
    if (windowed_)
        window_ = CreateDragScaleWindow(parent, id, this);
    UpdateTransform();
    std::lock_guard<std::mutex> guard(Registry().lock);
    Registry().live.push_back(this);
}

DragScaleControl::~DragScaleControl() {
    if (window_)
        DestroyDragScaleWindow(window_);
    std::lock_guard<std::mutex> guard(Registry().lock);
    auto& live = Registry().live;
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

HRESULT DragScaleControl::QueryInterface(REFIID iid, void** out) {
    if (iid == __uuidof(IOleWindow) && !windowed_) {
        if (out)
            *out = nullptr;
        return E_NOINTERFACE;
    }
    return QueryFaces<DragScaleControl, IDragScaleControl, IAxisTicks, IOleWindow>(this, iid, out);
}

void DragScaleControl::Log(const std::string& call) { calls_.push_back(call); }

int DragScaleControl::Extent() const {
    return Horizontal() ? int(rect_.right - rect_.left) : int(rect_.bottom - rect_.top);
}

void DragScaleControl::UpdateTransform() {
    const double span = high_ - low_;
    const int extent = Extent();
    if (!(span > 0.0) || !std::isfinite(span) || extent < 1)
        return;
    const double pixels = extent > 1 ? extent - 1 : 1;
    if (Horizontal())
        transform_ = {pixels / span, -low_};
    else
        transform_ = {-pixels / span, -high_};
}

void DragScaleControl::Changed() {
    if (window_)
        ::InvalidateRect(window_, nullptr, TRUE);
}

void DragScaleControl::ReportScaling() {
    std::vector<Ref<IDragScaleObserver>> observers = observers_; // an observer may leave while told
    DragScaleMap transform = transform_;
    for (auto& o : observers)
        o->ScalingChanged(id_, 0, &transform);
}

DragScaleControl::TickLayout DragScaleControl::ComputeTicks() const {
    TickLayout layout;
    const double span = high_ - low_;
    const int extent = Extent();
    if (extent < 2 || !(span > 0.0) || !std::isfinite(span) || !std::isfinite(transform_.scale))
        return layout;
    // Numbered ticks at least this far apart.
    const double minPixels = (Horizontal() ? 80.0 : 40.0) * dpi_ / 96.0;
    const double raw = span * minPixels / (extent - 1);
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    double step = 10.0 * magnitude;
    for (double m : {1.0, 2.0, 5.0})
        if (m * magnitude >= raw) {
            step = m * magnitude;
            break;
        }
    if (!(step > 0.0) || !std::isfinite(step))
        return layout;
    layout.step = step;
    layout.stepPixels = step * std::fabs(transform_.scale);
    const double start = std::ceil(low_ / step - 1e-9);
    for (int k = 0; k < 1000; ++k) {
        double v = (start + k) * step;
        if (v > high_ + step * 1e-9)
            break;
        if (std::fabs(v) < step * 1e-9)
            v = 0.0;
        const double pixel = std::floor((v + transform_.offset) * transform_.scale + 0.5);
        if (pixel < 0 || pixel > extent - 1)
            continue;
        layout.ticks.push_back(AxisTick{LONG(pixel), 1});
        layout.values.push_back(v);
    }
    return layout;
}

HRESULT DragScaleControl::SetScalingAndUnits(const DragScaleMap* scaling, IQorString* units) {
    Log("SetScalingAndUnits " + (scaling ? Num(scaling->scale) + "," + Num(scaling->offset) : std::string("-")) + " " +
        (units ? "text" : "-"));
    // A plot sets its units again on every refresh: only a change repaints the strip.
    bool changed = false;
    if (scaling && (scaling->scale != scaling_.scale || scaling->offset != scaling_.offset)) {
        scaling_ = *scaling;
        changed = true;
    }
    if (units) {
        std::wstring text = TextOf(units);
        if (text != units_) {
            units_ = std::move(text);
            changed = true;
        }
    }
    if (changed)
        Changed();
    return S_OK;
}

HRESULT DragScaleControl::GetScalingAndUnits(DragScaleMap* scaling, IQorString** units) {
    if (scaling)
        *scaling = scaling_;
    if (units)
        return ReturnString(units_, units);
    return S_OK;
}

HRESULT DragScaleControl::SetView(const DragScaleRange* view) {
    if (!view)
        return E_POINTER;
    Log("SetView " + Num(view->high) + "," + Num(view->low));
    low_ = view->low;
    high_ = view->high;
    UpdateTransform();
    Changed();
    if (windowed_)
        ReportScaling();
    return S_OK;
}

HRESULT DragScaleControl::GetView(DragScaleRange* view) { return ReturnValue(view, DragScaleRange{high_, low_}); }

HRESULT DragScaleControl::SetRect(const RECT* rect) {
    if (!rect)
        return E_POINTER;
    Log("SetRect " + std::to_string(rect->left) + "," + std::to_string(rect->top) + "," + std::to_string(rect->right) +
        "," + std::to_string(rect->bottom));
    rect_ = *rect;
    if (window_)
        ::MoveWindow(window_, rect_.left, rect_.top, std::max<LONG>(rect_.right - rect_.left, 0),
                     std::max<LONG>(rect_.bottom - rect_.top, 0), TRUE);
    UpdateTransform();
    Changed();
    return S_OK;
}

HRESULT DragScaleControl::GetTransform(LONG* reserved, DragScaleMap* transform) {
    if (reserved)
        *reserved = 0;
    return ReturnValue(transform, transform_);
}

HRESULT DragScaleControl::Measure(LONG code, HDC dc, LONG, LONG* size) {
    if (!size)
        return E_POINTER;
    if (code != 6)
        return E_INVALIDARG;
    int dpi = 96;
    if (dc) {
        int asked = ::GetDeviceCaps(dc, Horizontal() ? LOGPIXELSY : LOGPIXELSX);
        if (asked > 0)
            dpi = asked;
    }
    dpi_ = dpi;
    Log("Measure " + std::to_string(dpi));
    *size = ::MulDiv(60, dpi, 96);
    return S_OK;
}

HRESULT DragScaleControl::GetTickSpacing(double* first, double* reserved, double* step) {
    TickLayout layout = ComputeTicks();
    double largest = 0.0;
    for (const AxisTick& t : layout.ticks)
        largest = std::max(largest, double(t.offset));
    if (first)
        *first = largest;
    if (reserved)
        *reserved = double(layout.ticks.size());
    if (step)
        *step = layout.ticks.empty() ? 0.0 : -layout.stepPixels;
    return S_OK;
}

HRESULT DragScaleControl::SetTitle(IQorString* title) {
    Log("SetTitle");
    std::wstring text = TextOf(title);
    if (text == title_)
        return S_OK;
    title_ = std::move(text);
    Changed();
    return S_OK;
}

HRESULT DragScaleControl::SetFlag(VARIANT_BOOL flag) {
    Log(std::string("SetFlag ") + (flag ? "true" : "false"));
    if (flag_ == (flag != VARIANT_FALSE))
        return S_OK;
    flag_ = flag != VARIANT_FALSE;
    Changed();
    return S_OK;
}

HRESULT DragScaleControl::SetDataExtents(const DragScaleRange* extents) {
    if (!extents)
        return E_POINTER;
    Log("SetDataExtents " + Num(extents->high) + "," + Num(extents->low));
    extentLow_ = extents->low;
    extentHigh_ = extents->high;
    return S_OK;
}

HRESULT DragScaleControl::Advise(IDragScaleObserver* observer) {
    if (!observer)
        return E_POINTER;
    Log("Advise");
    observers_.emplace_back(observer);
    return S_OK;
}

HRESULT DragScaleControl::Unadvise(IDragScaleObserver* observer) {
    Log("Unadvise");
    for (auto it = observers_.begin(); it != observers_.end(); ++it)
        if (it->get() == observer) {
            observers_.erase(it);
            return S_OK;
        }
    return S_FALSE;
}

HRESULT DragScaleControl::SetLimits(double high, double low) {
    Log("SetLimits " + Num(high) + "," + Num(low));
    limitLow_ = low;
    limitHigh_ = high;
    return S_OK;
}

HRESULT DragScaleControl::SetMinSpan(double span, double) {
    Log("SetMinSpan " + Num(span));
    minSpan_ = span;
    return S_OK;
}

HRESULT DragScaleControl::GetOptions(DWORD* options) { return ReturnValue(options, options_); }

HRESULT DragScaleControl::SetOptions(DWORD options) {
    std::ostringstream out;
    out << "SetOptions 0x" << std::hex << options;
    Log(out.str());
    options_ = options;
    Changed();
    return S_OK;
}

HRESULT DragScaleControl::GetTickSnapshot(LONG, IUnknown** snapshot) {
    if (!snapshot)
        return E_POINTER;
    Log("GetTickSnapshot");
    *snapshot = new TickSnapshot(ComputeTicks().ticks, rect_);
    return S_OK;
}

HRESULT DragScaleControl::GetTickCount(LONG* count) { return ReturnValue(count, LONG(ComputeTicks().ticks.size())); }

HRESULT DragScaleControl::GetTicks(LONG count, AxisTick* ticks, LONG* filled) {
    if (!ticks || count < 0)
        return E_POINTER;
    TickLayout layout = ComputeTicks();
    LONG n = std::min<LONG>(count, LONG(layout.ticks.size()));
    std::copy(layout.ticks.begin(), layout.ticks.begin() + n, ticks);
    if (filled)
        *filled = n;
    return S_OK;
}

HRESULT DragScaleControl::GetExtent(RECT* extent) { return ReturnValue(extent, rect_); }

HRESULT DragScaleControl::GetWindow(HWND* window) {
    if (!window)
        return E_POINTER;
    *window = window_;
    return window_ ? S_OK : E_FAIL;
}

void DragScaleControl::Bound(double& low, double& high, double centre) const {
    if (minSpan_ > 0.0 && high - low < minSpan_) {
        const double span = high - low;
        const double below = span > 0.0 ? (centre - low) / span : 0.5;
        low = centre - minSpan_ * below;
        high = low + minSpan_;
    }
    const bool limited = std::isfinite(limitLow_) && std::isfinite(limitHigh_) && limitLow_ < limitHigh_;
    if (!limited)
        return;
    if (high - low > limitHigh_ - limitLow_) {
        low = limitLow_;
        high = limitHigh_;
        return;
    }
    if (low < limitLow_) {
        high += limitLow_ - low;
        low = limitLow_;
    }
    if (high > limitHigh_) {
        low -= high - limitHigh_;
        high = limitHigh_;
    }
}

void DragScaleControl::UserBeginDrag() {
    userDragging_ = true;
    std::vector<Ref<IDragScaleObserver>> observers = observers_;
    for (auto& o : observers)
        o->BeginDrag(id_, 0);
}

void DragScaleControl::UserMoveView(double low, double high) {
    low_ = low;
    high_ = high;
    UpdateTransform();
    Changed();
    ReportScaling();
}

void DragScaleControl::UserEndDrag() {
    userDragging_ = false;
    std::vector<Ref<IDragScaleObserver>> observers = observers_;
    for (auto& o : observers)
        o->EndDrag(id_, 0);
}

void DragScaleControl::UserAutoScale() {
    std::vector<Ref<IDragScaleObserver>> observers = observers_;
    for (auto& o : observers)
        o->Autoscale(id_);
}

} // namespace Velmora

namespace VelmoraTest {

using Velmora::DragScaleControl;
using Velmora::Registry;

namespace {
DragScaleControl* Live(IDragScaleControl* control) {
    std::lock_guard<std::mutex> guard(Registry().lock);
    for (DragScaleControl* c : Registry().live)
        if (static_cast<IDragScaleControl*>(c) == control)
            return c;
    return nullptr;
}
} // namespace

std::vector<DragScaleInfo> DragScaleControls() {
    std::lock_guard<std::mutex> guard(Registry().lock);
    std::vector<DragScaleInfo> out;
    for (DragScaleControl* c : Registry().live)
        out.push_back({c, c->Id(), c->Options(), c->First(), c->Second(), c->Windowed(), c->Window()});
    return out;
}

std::vector<std::string> DragScaleCalls(IDragScaleControl* control) {
    DragScaleControl* c = Live(control);
    return c ? c->Calls() : std::vector<std::string>();
}

void ClearDragScaleCalls(IDragScaleControl* control) {
    if (DragScaleControl* c = Live(control))
        c->ClearCalls();
}

int DragScaleObserverCount(IDragScaleControl* control) {
    DragScaleControl* c = Live(control);
    return c ? int(c->ObserverCount()) : -1;
}

void SetDragScaleCreationFails(bool fails) {
    std::lock_guard<std::mutex> guard(Registry().lock);
    Registry().creationFails = fails;
}

void DragScaleBeginDrag(IDragScaleControl* control) {
    if (DragScaleControl* c = Live(control))
        c->UserBeginDrag();
}

void DragScaleDragTo(IDragScaleControl* control, double low, double high) {
    if (DragScaleControl* c = Live(control))
        c->UserMoveView(low, high);
}

void DragScaleEndDrag(IDragScaleControl* control) {
    if (DragScaleControl* c = Live(control))
        c->UserEndDrag();
}

void DragScaleAutoScale(IDragScaleControl* control) {
    if (DragScaleControl* c = Live(control))
        c->UserAutoScale();
}

void ResetDragScales() {
    std::lock_guard<std::mutex> guard(Registry().lock);
    Registry().creationFails = false;
    for (DragScaleControl* c : Registry().live)
        c->ClearCalls();
}

} // namespace VelmoraTest
