#include "graph/drag_scale.h"

#include <oleidl.h>

#include "base/critical_section_lock.h"
#include "host/host_accessors.h"
#include "host/msg_id.h"

namespace {

// Guards the first fetch of the factory; made once, deleted when the process ends.
struct FactoryGuard {
    FactoryGuard() { ::InitializeCriticalSectionAndSpinCount(&section, 4000); }
    ~FactoryGuard() { ::DeleteCriticalSection(&section); }
    CRITICAL_SECTION section;
};

IDragScaleFactory* g_factory = nullptr;

} // namespace

IDragScaleFactory* GetDragScaleFactory() {
    if (g_factory)
        return g_factory;
    static FactoryGuard guard;
    Qor::CriticalSectionLock lock(&guard.section);
    if (g_factory)
        return g_factory;
    IVynClassRegistry* registry = COMClassObjectAccessor<IVynClassRegistry, &CLSID_VynFrameWork>::Get();
    if (!registry)
        return nullptr;
    IDragScaleFactory* factory = nullptr;
    if (SUCCEEDED(registry->GetService(MsgIdClass<&GUID_C203FC30, 9>::GetId(), __uuidof(IDragScaleFactory),
                                       reinterpret_cast<void**>(&factory))) &&
        factory) {
        // The host keeps its service alive; the pointer is kept without a reference.
        factory->Release();
        g_factory = factory;
    }
    return g_factory;
}

CDragScale::CDragScale(owl::TWindow* parent, DWORD options, int id, LONG first, LONG second)
    : owl::TWindow(parent, nullptr), m_options(options), m_first(first), m_second(second), m_id(id) {
    EnableAutoCreate();
}

CDragScale::~CDragScale() {
    // The window is the host's: stop routing it before the strip goes.
    if (HWindow) {
        UnsubclassWindowFunction();
        SetHandle(nullptr);
    }
    ReleaseControl();
}

void CDragScale::ReleaseControl() {
    if (m_control) {
        IDragScaleControl* control = m_control;
        m_control = nullptr;
        control->Release();
    }
}

bool CDragScale::Create() {
    if (HWindow)
        return true;
    ReleaseControl();
    IDragScaleFactory* factory = GetDragScaleFactory();
    if (!factory)
        return false;
    factory->AddRef();
    HRESULT hr = factory->CreateWindowControl(Parent ? Parent->GetHandle() : nullptr, m_first, m_second, m_options,
                                              m_id, &m_control);
    factory->Release();
    if (FAILED(hr) || !m_control) {
        m_control = nullptr;
        return false;
    }
    IOleWindow* oleWindow = nullptr;
    HWND handle = nullptr;
    if (SUCCEEDED(m_control->QueryInterface(__uuidof(IOleWindow), reinterpret_cast<void**>(&oleWindow))) && oleWindow) {
        oleWindow->GetWindow(&handle);
        oleWindow->Release();
    }
    if (!handle) {
        ReleaseControl();
        return false;
    }
    SetHandle(handle);
    SubclassWindowFunction();
    Title = GetWindowText();
    Attr.Style = GetStyle();
    SetFlag(owl::wfAlias | owl::wfFullyCreated);
    return true;
}

void CDragScale::SetUnits(const Qor::String& units) {
    if (m_control)
        m_control->SetScalingAndUnits(nullptr, units.GetIQorString());
}

namespace MGraph1 {

HRESULT GraphDragScale::BeginDrag(LONG id, LONG) {
    MsgBeginDrag message(id);
    Send(message);
    return S_OK;
}

HRESULT GraphDragScale::EndDrag(LONG id, LONG) {
    MsgEndDrag message(id);
    Send(message);
    return S_OK;
}

HRESULT GraphDragScale::GetView(double* low, double* high) {
    if (low)
        *low = 0.0;
    if (high)
        *high = 1.0;
    return S_OK;
}

GraphDragScaleWindow::GraphDragScaleWindow(owl::TWindow* parent, DWORD options, int id, LONG first, LONG second)
    : CDragScale(parent, options, id, first, second) {
    Attr.Style |= WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
}

GraphDragScaleWindow::~GraphDragScaleWindow() {
    if (m_observing && m_control)
        m_control->Unadvise(this);
    m_observing = false;
    Destroy();
    if (HWindow) {
        UnsubclassWindowFunction();
        SetHandle(nullptr);
    }
    ReleaseControl();
}

HRESULT GraphDragScaleWindow::QueryInterface(REFIID iid, void** out) {
    if (!out)
        return E_POINTER;
    if (iid == __uuidof(IUnknown) || iid == __uuidof(IDragScaleObserver)) {
        *out = static_cast<IDragScaleObserver*>(this);
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

bool GraphDragScaleWindow::Create() {
    if (!CDragScale::Create())
        return false;
    if (!m_observing && m_control) {
        m_control->Advise(this);
        m_observing = true;
    }
    return true;
}

HRESULT GraphDragScaleWindow::ScalingChanged(LONG id, LONG, const DragScaleMap* transform) {
    if (!transform)
        return E_POINTER;
    DragScaleMap shown{1.0, 0.0};
    if (m_control)
        m_control->GetScalingAndUnits(&shown, nullptr);
    const GraphMap axis{transform->scale, transform->offset};
    const GraphMap scaling{shown.scale, shown.offset};
    MsgScalingChanged message(&axis, &scaling, id);
    Send(message);
    return S_OK;
}

HRESULT GraphDragScaleWindow::Autoscale(LONG id) {
    MsgAutoScale message(id);
    Send(message);
    return S_OK;
}

HRESULT GraphDragScaleWindow::GetView(double* low, double* high) {
    DragScaleRange view{1.0, 0.0};
    if (m_control)
        m_control->GetView(&view);
    if (low)
        *low = view.low;
    if (high)
        *high = view.high;
    return S_OK;
}

} // namespace MGraph1
