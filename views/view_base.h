// ViewBase: the host-facing window base of the module's views. It draws a size grip in the bottom-right corner
// and lets that corner resize the frame, answers the host's state queries of the Copy, Print and Print Preview
// menu items, and passes the host's page-setup message on to the host's print service.
#pragma once

#include <owl/dc.h>
#include <owl/window.h>

#include "base/com_object_root.h"
#include "base/qor_string.h"
#include "host/event_table.h"
#include "velmora.h"

class ViewBase : public owl::TWindow, public VynCppEventHandler, public Qor::CComObjectRoot {
public:
    // titleSource gives the view's caption once; clientWindow and document are kept without a reference. The
    // window is not created yet.
    ViewBase(owl::TWindow* parent, IDocView2* titleSource, IUnknown* clientWindow, IUnknown* document,
             const Qor::String& title, owl::TModule* module);
    ~ViewBase() override;

    // The texts of the host's Copy and Print menu items for this view.
    virtual void GetCopyTitle(Qor::String& title) = 0;
    virtual void GetPrintTitle(Qor::String& title) = 0;
    // The host's print service says that printing is possible.
    virtual bool CanPrint();
    virtual bool CanCopy() { return true; }
    virtual bool CanPrintPreview() { return false; }

    // Host event-table handlers.
    void QueryCopyState(IVynCommandState* state);
    void QueryPrintState(IVynCommandState* state);
    void QueryPrintPreviewState(IVynCommandState* state);
    DWORD OnPrintServiceMessage();

    owl::TModule* ViewModule() const { return module; }
    IUnknown* HostDocument() const { return hostDocument; }
    IUnknown* ClientWindow() const { return clientWindow; }
    const Qor::String& Caption() const { return caption; }
    // The side of the size-grip square and the square itself, in client coordinates.
    static int GripSize();
    owl::TRect GripRect() const;
    // The frame that holds the view (the parent of its parent window) is maximised.
    bool FrameMaximised() const;

    VYN_DECLARE_EVENT_TABLE(ViewBase, VynCppEventHandler)

protected:
    // The size grip, then the window's own painting.
    void Paint(owl::TDC& dc, bool erase, owl::TRect& rect) override;
    UINT EvNCHitTest(const owl::TPoint& screenPoint);

    // The host's print service behind the host document's frame (one reference for the caller), or null.
    IVynPrintService* FramePrintService() const;

    owl::TModule* module;
    IUnknown* hostDocument; // not owned
    IUnknown* clientWindow; // not owned
    IDocView2* titleSource; // not owned
    Qor::String caption;

    DECLARE_RESPONSE_TABLE(ViewBase);
};
