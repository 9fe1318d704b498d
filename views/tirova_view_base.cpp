// Tirova::TirovaViewBase.
#include "views/tirova_view_base.h"

#include "core/document.h"

namespace Tirova {

TirovaViewBase::TirovaViewBase(owl::TWindow* parent, UINT titleId, IUnknown* viewClass, IDocView2* docView,
                               IUnknown* document, owl::TModule* module)
    : owl::TWindow(parent, nullptr, module), title(module ? module->GetHandle() : nullptr, titleId, true),
      viewClass(viewClass), docView(docView), document(document), doc(DocumentOf(document)) {
    SetCaption(title.c_str());
    Attr.Style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN;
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

void TirovaViewBase::SetupWindow() {
    owl::TWindow::SetupWindow();
    if (doc)
        doc->AttachView(this);
}

void TirovaViewBase::CleanupWindow() {
    if (doc)
        doc->DetachView(this);
    owl::TWindow::CleanupWindow();
}

void TirovaViewBase::Refresh() { Invalidate(); }

void TirovaViewBase::Paint(owl::TDC& dc, bool, owl::TRect&) {
    owl::TRect client = GetClientRect();
    dc.FrameRect(client, owl::TBrush(GetSysColor(COLOR_BTNSHADOW)));
    dc.SetBkMode(TRANSPARENT);
    dc.TextOut(8, 8, title.c_str(), int(title.Length()));
}

} // namespace Tirova
