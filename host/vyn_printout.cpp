#include "host/vyn_printout.h"

VynPrintout::VynPrintout(IUnknown* printoutOwner, const Qor::String& printoutTitle)
    : title(printoutTitle), owner(printoutOwner) {
    if (owner)
        owner->AddRef();
}

VynPrintout::~VynPrintout() {
    delete drawingDC;
    delete printerDC;
    if (owner)
        owner->Release();
}

HRESULT VynPrintout::QueryInterface(REFIID iid, void** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (iid != IID_IUnknown && iid != uuidof<IVynPrintout>() && iid != uuidof<IVynPrintoutEx>())
        return E_NOINTERFACE;
    *out = static_cast<IVynPrintoutEx*>(this);
    AddRef();
    return S_OK;
}

HRESULT VynPrintout::GetValue(DWORD* out) {
    if (out)
        *out = value;
    return S_OK;
}

HRESULT VynPrintout::GetTitle(BSTR* out) {
    if (!out)
        return S_OK;
    if (*out) {
        ::SysFreeString(*out);
        *out = nullptr;
    }
    if (!title.IsEmpty())
        title.GetIQorString()->GetBSTR(out);
    return S_OK;
}

HRESULT VynPrintout::SetDCs(const RECT* page, HDC target, HDC printer) {
    pageRect = page ? *page : RECT{0, 0, 0, 0};
    delete drawingDC;
    drawingDC = nullptr;
    delete printerDC;
    printerDC = nullptr;
    if (!target && !printer)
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

HRESULT VynPrintout::PrintPage(DWORD page, DWORD pageValue) {
    // Without device contexts from the host there is nothing to draw on.
    if (!drawingDC)
        return E_FAIL;
    PrintPage(page, *drawingDC, pageValue);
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
