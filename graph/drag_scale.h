// The host's axis strips as the graph library wraps them: the process-wide factory, CDragScale (an OWL window
// that adopts a strip's window), GraphDragScale (the strip's notifications as a message sender) and
// GraphDragScaleWindow, which observes the strip and turns its callbacks into messages for the graph window.
#pragma once

#include <owl/window.h>

#include "base/qor_string.h"
#include "graph/graph_messages.h"
#include "velmora.h"

// The host's drag-scale factory, fetched once per process; null while the host does not give it (a later call
// asks again).
IDragScaleFactory* GetDragScaleFactory();

class CDragScale : public owl::TWindow {
public:
    // Created together with the parent; first and second are handed to the factory unchanged.
    CDragScale(owl::TWindow* parent, DWORD options, int id, LONG first, LONG second);
    ~CDragScale() override;

    // Makes the host's strip under the parent's window and adopts its window. False when the factory, the
    // strip or its window is not there.
    bool Create() override;
    virtual void SetUnits(const Qor::String& units);

    IDragScaleControl* GetControlPtr() const { return m_control; }
    int GetScaleId() const { return m_id; }

protected:
    void ReleaseControl();

    IDragScaleControl* m_control = nullptr;
    DWORD m_options;
    LONG m_first;
    LONG m_second;
    int m_id;
};

namespace MGraph1 {

class GraphDragScale : public MessSys::MessageSender {
public:
    // Sends MsgBeginDrag {0, id}.
    virtual HRESULT BeginDrag(LONG id, LONG value);
    // Sends MsgEndDrag {0, id}.
    virtual HRESULT EndDrag(LONG id, LONG value);
    virtual HRESULT ScalingChanged(LONG id, LONG value, const DragScaleMap* transform) = 0;
    virtual HRESULT Autoscale(LONG id) { return S_OK; }
    virtual HRESULT Notify(LONG id, LONG first, LONG second) { return S_OK; }
    virtual HRESULT GetView(double* low, double* high);
    virtual bool IsWindowStrip() { return false; }
    // No reference is added.
    virtual IDragScaleControl* GetControl() { return nullptr; }
};

// The window part comes first: OWL deletes windows through their window base.
class GraphDragScaleWindow : public CDragScale, public GraphDragScale, public IDragScaleObserver {
public:
    GraphDragScaleWindow(owl::TWindow* parent, DWORD options, int id, LONG first, LONG second);
    ~GraphDragScaleWindow() override;

    bool Create() override;

    // The strip lives inside its window object: its count does nothing.
    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }

    HRESULT BeginDrag(LONG id, LONG value) override { return GraphDragScale::BeginDrag(id, value); }
    HRESULT EndDrag(LONG id, LONG value) override { return GraphDragScale::EndDrag(id, value); }
    // Sends MsgScalingChanged with the host's transform and the strip's display scaling.
    HRESULT ScalingChanged(LONG id, LONG value, const DragScaleMap* transform) override;
    // Sends MsgAutoScale {0, id}.
    HRESULT Autoscale(LONG id) override;
    HRESULT Notify(LONG id, LONG first, LONG second) override { return S_OK; }
    HRESULT GetView(double* low, double* high) override;
    bool IsWindowStrip() override { return true; }
    IDragScaleControl* GetControl() override { return m_control; }

    bool IsObserving() const { return m_observing; }

private:
    bool m_observing = false;
};

} // namespace MGraph1
