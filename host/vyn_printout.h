// VynPrintout: the base of the module's printouts. The host asks a printout for its title and page count, gives it
// the device contexts to draw on and has it draw one page at a time; a derived printout draws the pages.
#pragma once

#include <owl/dc.h>

#include "base/com_object_root.h"
#include "base/qor_string.h"
#include "velmora.h"

class VynPrintout : public IVynPrintoutEx, public Qor::CComObjectRoot {
public:
    // Takes a reference on the owner (the object that made the printout; may be null). hostValue is what the
    // host reads through the value operation.
    VynPrintout(IUnknown* owner, const Qor::String& title, DWORD hostValue = 3);
    ~VynPrintout() override;

    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override { return InternalAddRef(); }
    ULONG Release() override { return InternalReleaseAndDelete(); }

    HRESULT GetValue(DWORD* value) override;
    HRESULT GetTitle(BSTR* title) override;
    // Printing: target is the printer's context and printer is null. Preview: target is the screen context and
    // printer the printer's, whose page the preview context maps onto the screen.
    HRESULT SetDCs(const RECT* page, HDC target, HDC printer) override;
    HRESULT GetPageCount(DWORD* count) override;
    HRESULT Op5() override { return S_OK; }
    HRESULT Op6(DWORD, DWORD) override { return S_OK; }
    HRESULT HasPage(DWORD page) override;
    // E_UNEXPECTED before the host has given device contexts: there is nothing to draw on.
    HRESULT PrintPage(DWORD page, DWORD value) override;
    HRESULT Op9() override { return S_OK; }
    HRESULT Op10() override { return S_OK; }
    HRESULT Op11(DWORD, DWORD) override { return E_NOTIMPL; }
    HRESULT GetOwner(IUnknown** owner) override;

    // Draws one page (numbered from 0) on dc.
    virtual void PrintPage(int page, owl::TDC& dc, DWORD value) = 0;
    // The number of pages; one unless a derived printout says otherwise.
    virtual DWORD GetPageCount() { return 1; }

    const RECT& PageRect() const { return pageRect; }
    owl::TDC* DrawingDC() const { return drawingDC; }
    owl::TPrintDC* PrinterDC() const { return printerDC; }

protected:
    RECT pageRect{0, 0, 0, 0};
    Qor::String title;
    owl::TDC* drawingDC = nullptr;      // owned
    owl::TPrintDC* printerDC = nullptr; // owned; preview only
    DWORD hostValue;
    IUnknown* owner; // owning
    DWORD pageCount = 0;

private:
    void DeleteDCs();
};
