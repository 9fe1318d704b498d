// ViewBase.
#include "views/view_base.h"

#include "host/host_accessors.h"
#include "host/msg_id.h"

namespace {

constexpr DWORD kCopyItem = 0x80170004;
constexpr DWORD kPrintItem = 0x80170000;
constexpr DWORD kPrintPreviewItem = 0x80170001;
constexpr DWORD kPageSetupMessage = 0x8001000D;

VARIANT_BOOL AsVariantBool(bool on) { return on ? VARIANT_BOOL(0xFFFF) : VARIANT_BOOL(0); }

} // namespace

DEFINE_RESPONSE_TABLE1(ViewBase, owl::TWindow)
EV_WM_NCHITTEST
END_RESPONSE_TABLE;

EventTableEntry ViewBase::s_eventTable[] = {
    VynTableHeader(),
    VynStateEntry<ViewBase>(&FixedIdGetter<kCopyItem>, &ViewBase::QueryCopyState),
    VynStateEntry<ViewBase>(&FixedIdGetter<kPrintItem>, &ViewBase::QueryPrintState),
    VynStateEntry<ViewBase>(&FixedIdGetter<kPrintPreviewItem>, &ViewBase::QueryPrintPreviewState),
    VynMessageEntry<ViewBase>(&FixedIdGetter<kPageSetupMessage>, &ViewBase::OnPrintServiceMessage),
    VynTableEnd(),
};

ViewBase::ViewBase(owl::TWindow* parent, IDocView2* titleSource, IUnknown* clientWindow, IUnknown* document,
                   const Qor::String& title, owl::TModule* module)
    : owl::TWindow(parent, title.c_str(), module), module(module), hostDocument(document),
      clientWindow(clientWindow), titleSource(titleSource) {
    if (titleSource) {
        BSTR text = nullptr;
        if (SUCCEEDED(titleSource->GetTitle(&text)) && text)
            caption = Qor::String(std::wstring(text, SysStringLen(text)));
        SysFreeString(text);
    }
}

ViewBase::~ViewBase() = default;

// ---- Size grip --------------------------------------------------------------------------------------------------

int ViewBase::GripSize() {
    const int cx = ::GetSystemMetrics(SM_CXHSCROLL), cy = ::GetSystemMetrics(SM_CYVSCROLL);
    return cx > cy ? cx : cy;
}

owl::TRect ViewBase::GripRect() const {
    const int s = GripSize();
    return owl::TRect(Attr.W - s, Attr.H - s, Attr.W, Attr.H);
}

bool ViewBase::FrameMaximised() const {
    HWND parent = GetHandle() ? ::GetParent(GetHandle()) : nullptr;
    HWND frame = parent ? ::GetParent(parent) : nullptr;
    return frame && ::IsZoomed(frame);
}

void ViewBase::Paint(owl::TDC& dc, bool erase, owl::TRect& rect) {
    owl::TRect grip = GripRect();
    if (FrameMaximised())
        ::FillRect(dc.GetHandle(), &grip, ::GetSysColorBrush(COLOR_BTNFACE));
    else
        ::DrawFrameControl(dc.GetHandle(), &grip, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
    owl::TWindow::Paint(dc, erase, rect);
}

UINT ViewBase::EvNCHitTest(const owl::TPoint& screenPoint) {
    if (!FrameMaximised()) {
        owl::TPoint point = screenPoint;
        ScreenToClient(point);
        const owl::TRect grip = GripRect();
        if (point.x >= grip.left && point.x < grip.right && point.y >= grip.top && point.y < grip.bottom)
            return HTBOTTOMRIGHT;
    }
    return owl::TWindow::EvNCHitTest(screenPoint);
}

// ---- The host's menu items ----------------------------------------------------------------------------------------

IVynPrintService* ViewBase::FramePrintService() const {
    IDocumentFrame* frame = nullptr;
    if (!hostDocument || FAILED(hostDocument->QueryInterface(__uuidof(IDocumentFrame), (void**)&frame)) || !frame)
        return nullptr;
    IVynPrintService* service = nullptr;
    if (FAILED(frame->GetPrintService(&service)))
        service = nullptr;
    frame->Release();
    return service;
}

bool ViewBase::CanPrint() {
    VARIANT_BOOL possible = 0;
    if (IVynPrintService* service = FramePrintService()) {
        service->CanPrint(&possible);
        service->Release();
    }
    return possible != 0;
}

void ViewBase::QueryCopyState(IVynCommandState* state) {
    if (!state)
        return;
    Qor::String text;
    GetCopyTitle(text);
    state->SetText(text.GetIQorString());
    state->SetEnabled(AsVariantBool(CanCopy()));
}

void ViewBase::QueryPrintState(IVynCommandState* state) {
    if (!state)
        return;
    static const Qor::String printWord(L"&Print");
    static const Qor::String spanishWord(L"&Imprimir");
    Qor::String text;
    GetPrintTitle(text);
    LANGID language = 0;
    if (ITrazelApplication* app = GetTrazelApplication())
        if (SUCCEEDED(app->GetUILanguage(&language)) && (language & 0xFF) == LANG_SPANISH &&
            text.wstr().compare(0, printWord.Length(), printWord.wstr()) == 0)
            text = Qor::String(spanishWord.wstr() + text.wstr().substr(printWord.Length()));
    state->SetText(text.GetIQorString());
    state->SetEnabled(AsVariantBool(CanPrint()));
}

void ViewBase::QueryPrintPreviewState(IVynCommandState* state) {
    if (state)
        state->SetEnabled(AsVariantBool(CanPrintPreview()));
}

DWORD ViewBase::OnPrintServiceMessage() {
    if (IVynPrintService* service = FramePrintService()) {
        service->PageSetup();
        service->Release();
    }
    return 1;
}
