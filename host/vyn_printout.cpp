// VynPrintout.
#include "host/vyn_printout.h"

#include "host/bstr_out.h"

VynPrintout::VynPrintout(IUnknown* owner, const Qor::String& title, DWORD hostValue)
    : title(title), hostValue(hostValue), owner(owner) {
    if (owner)
        owner->AddRef();
}

VynPrintout::~VynPrintout() {
    DeleteDCs();
    if (owner)
        owner->Release();
}

void VynPrintout::DeleteDCs() {
    delete drawingDC;
    drawingDC = nullptr;
    delete printerDC;
    printerDC = nullptr;
}

HRESULT VynPrintout::QueryInterface(REFIID iid, void** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (iid != __uuidof(IUnknown) && iid != __uuidof(IVynPrintout) && iid != __uuidof(IVynPrintoutEx))
        return E_NOINTERFACE;
    *out = static_cast<IVynPrintoutEx*>(this);
    AddRef();
    return S_OK;
}

HRESULT VynPrintout::GetValue(DWORD* value) {
    if (!value)
        return E_POINTER;
    *value = hostValue;
    return S_OK;
}

HRESULT VynPrintout::GetTitle(BSTR* out) { return StoreBstrText(title, out); }

HRESULT VynPrintout::SetDCs(const RECT* page, HDC target, HDC printer) {
    pageRect = page ? *page : RECT{0, 0, 0, 0};
    DeleteDCs();
    if (!target)
        return S_OK; // the host takes its contexts back
    if (!printer) {
        drawingDC = new owl::TDC(target);
    } else {
        printerDC = new owl::TPrintDC(printer);
        owl::TDC screen(target);
        drawingDC = new owl::TPrintPreviewDC(screen, *printerDC);
    }
    return S_OK;
}

HRESULT VynPrintout::GetPageCount(DWORD* count) {
    pageCount = GetPageCount();
    if (count)
        *count = pageCount;
    return S_OK;
}

HRESULT VynPrintout::HasPage(DWORD page) { return page < pageCount ? S_OK : S_FALSE; }

HRESULT VynPrintout::PrintPage(DWORD page, DWORD value) {
    if (!drawingDC)
        return E_UNEXPECTED;
    PrintPage(int(page), *drawingDC, value);
    drawingDC->RestoreObjects();
    return S_OK;
}

HRESULT VynPrintout::GetOwner(IUnknown** out) {
    if (!out)
        return E_POINTER;
    *out = owner;
    if (owner)
        owner->AddRef();
    return S_OK;
}
