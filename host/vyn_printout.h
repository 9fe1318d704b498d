// The base of the module's printouts: it answers the host's printout interfaces, builds the device-context
// objects a page is drawn on, and leaves the page count and the page drawing to the derived printout.
#pragma once

#include <owl/dc.h>

#include "base/com_object_root.h"
#include "base/qor_string.h"
#include "velmora.h"

class VynPrintout : public IVynPrintoutEx, public Qor::CComObjectRoot {
public:
    // Holds a reference on the owner (the object that made the printout), handed back on request.
    VynPrintout(IUnknown* owner, const Qor::String& title);
    ~VynPrintout() override;
    VynPrintout(const VynPrintout&) = delete;
    VynPrintout& operator=(const VynPrintout&) = delete;

    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override { return InternalAddRef(); }
    ULONG Release() override { return InternalReleaseAndDelete(); }

    HRESULT GetValue(DWORD* value) override;
    HRESULT GetTitle(BSTR* title) override;
    HRESULT SetDCs(const RECT* page, HDC target, HDC printer) override;
    HRESULT GetPageCount(DWORD* count) override;
    HRESULT Op5() override { return S_OK; }
    HRESULT Op6(DWORD, DWORD) override { return S_OK; }
    HRESULT HasPage(DWORD page) override;
    HRESULT PrintPage(DWORD page, DWORD value) override;
    HRESULT Op9() override { return S_OK; }
    HRESULT Op10() override { return S_OK; }
    HRESULT Op11(DWORD, DWORD) override { return E_NOTIMPL; }
    HRESULT GetOwner(IUnknown** owner) override;

    // Draws one page (numbered from 0) on the drawing context.
    virtual void PrintPage(DWORD page, owl::TDC& dc, DWORD value) = 0;
    virtual DWORD GetPageCount() { return 1; }

    RECT pageRect{0, 0, 0, 0};
    Qor::String title;
    owl::TDC* drawingDC = nullptr;      // a TDC when printing, a TPrintPreviewDC when previewing
    owl::TPrintDC* printerDC = nullptr; // preview only
    DWORD value = 3;
    IUnknown* owner;
    DWORD pageCount = 0;
};
