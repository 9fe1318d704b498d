// Tirova::TirovaViewBase.
#include "views/tirova_view_base.h"

#include <memory>

#include "base/metafile_pict.h"
#include "base/printer_dc.h"
#include "core/document.h"
#include "host/host_accessors.h"
#include "host/msg_id.h"
#include "views/table_view_printout.h"

namespace Tirova {

namespace {

constexpr DWORD kPrintPreviewItem = 0x80170001;
constexpr DWORD kCopyMessage = 0x80010008;
constexpr DWORD kPrintMessage = 0x8001000B;
constexpr DWORD kPrintPreviewMessage = 0x8001000C;

// v * numerator / denominator in integers, the multiplications first and the division truncating.
LONG Scaled(LONG v, LONG numerator, LONG denominator) {
    return denominator ? LONG(LONGLONG(v) * numerator / denominator) : 0;
}

} // namespace

DEFINE_RESPONSE_TABLE1(TirovaViewBase, ViewBase)
END_RESPONSE_TABLE;

EventTableEntry TirovaViewBase::s_eventTable[] = {
    VynTableHeader(),
    VynStateEntry<TirovaViewBase>(&FixedIdGetter<kPrintPreviewItem>, &TirovaViewBase::QueryPrintPreviewState),
    VynMessageEntry<TirovaViewBase>(&FixedIdGetter<kCopyMessage>, &TirovaViewBase::CopyToClipboard),
    VynMessageEntry<TirovaViewBase>(&FixedIdGetter<kPrintMessage>, &TirovaViewBase::Print),
    VynMessageEntry<TirovaViewBase>(&FixedIdGetter<kPrintPreviewMessage>, &TirovaViewBase::PrintPreview),
    VynTableEnd(),
};

TirovaViewBase::TirovaViewBase(owl::TWindow* parent, IDocView2* titleSource, IUnknown* clientWindow, IUnknown* document,
                               const Qor::String& title, owl::TModule* module)
    : ViewBase(parent, titleSource, clientWindow, document, title, module),
      instance(module ? module->GetHandle() : nullptr), doc(DocumentOf(document)), document(document) {
    Attr.Style = WS_CHILD | WS_VISIBLE;
    // The view fills the frame's client area.
    if (parent && parent->GetHandle()) {
        owl::TRect client = parent->GetClientRect();
        Attr.X = 0;
        Attr.Y = 0;
        Attr.W = client.Width();
        Attr.H = client.Height();
    }
}

TirovaViewBase::~TirovaViewBase() = default;

Qor::String TirovaViewBase::LoadText(UINT id) const { return Qor::String(instance, id, true); }

Qor::String TirovaViewBase::QualifiedTitle(UINT nameId) const {
    Qor::String documentTitle;
    if (doc)
        doc->GetTitle(documentTitle);
    return Qor::String(documentTitle.wstr() + L": " + LoadText(nameId).wstr());
}

void TirovaViewBase::QueryPrintPreviewState(IVynCommandState* state) {
    if (state)
        state->SetEnabled(CanPrint() ? VARIANT_BOOL(0xFFFF) : VARIANT_BOOL(0));
}

// ---- Printing -------------------------------------------------------------------------------------------------------

HRESULT TirovaViewBase::RunPrintout(bool preview) {
    if (!CanPrint())
        return S_FALSE;
    Qor::String title;
    GetQualifiedTitle(title);
    auto* printout = new TableViewPrintout(this, title);
    printout->AddRef();
    IVynAppFrame* frame = doc ? doc->GetAppFrame() : nullptr;
    IVynPrintService* service = nullptr;
    HRESULT hr = E_FAIL;
    if (frame && SUCCEEDED(frame->GetPrintService(&service)) && service) {
        hr = preview ? service->Preview(printout) : service->Print(printout, 1);
        service->Release();
    }
    printout->Release();
    return hr;
}

DWORD TirovaViewBase::Print() {
    RunPrintout(false);
    return 1;
}

DWORD TirovaViewBase::PrintPreview() {
    RunPrintout(true);
    return 1;
}

// ---- Copy -----------------------------------------------------------------------------------------------------------

DWORD TirovaViewBase::CopyToClipboard() {
    if (IVynClipboardService* service = GetHostClipboardService())
        service->PrepareCopy(0);
    owl::TClipboard clipboard(GetHandle(), false);
    if (!clipboard.IsOpen())
        return 1;
    CopyExtraFormats(clipboard);
    CopyImage(clipboard);
    clipboard.CloseClipboard();
    Refresh();
    return 1;
}

void TirovaViewBase::CopyExtraFormats(owl::TClipboard&) {}

void TirovaViewBase::CopyImage(owl::TClipboard& clipboard) {
    std::unique_ptr<owl::TDC> reference(CreateDefaultPrinterDC());
    if (!reference)
        return;
    const owl::TRect client = GetClientRect();
    owl::TScreenDC screen;
    // The frame in hundredths of a millimetre, from the screen's size and resolution.
    const LONG right = Scaled(client.Width(), screen.GetDeviceCaps(HORZSIZE) * 100, screen.GetDeviceCaps(HORZRES));
    const LONG bottom = Scaled(client.Height(), screen.GetDeviceCaps(VERTSIZE) * 100, screen.GetDeviceCaps(VERTRES));
    const owl::TRect frame(0, 0, right, bottom);
    owl::TMetaFileDC metafile(*reference, nullptr, &frame, nullptr);
    // The same frame in pixels of the reference device, where the metafile records.
    const RECT drawing{0, 0, Scaled(right, reference->GetDeviceCaps(HORZRES), reference->GetDeviceCaps(HORZSIZE) * 100),
                       Scaled(bottom, reference->GetDeviceCaps(VERTRES), reference->GetDeviceCaps(VERTSIZE) * 100)};
    DrawImage(metafile.GetHandle(), metafile.GetHandle(), drawing);
    HENHMETAFILE picture = metafile.CloseEnh();
    if (!picture)
        return;
    // The clipboard owns the metafile from here on.
    clipboard.SetClipboardData(CF_ENHMETAFILE, picture);
    if (HGLOBAL metafilePicture = MakeMetaFilePict(picture, reference->GetHandle()))
        clipboard.SetClipboardData(CF_METAFILEPICT, metafilePicture);
}

} // namespace Tirova
