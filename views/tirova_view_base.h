// Tirova::TirovaViewBase: the module's view base. It finds the module's document behind the host document, and
// for views that draw themselves it answers the host's Copy, Print and Print Preview messages with a picture of
// the view: an enhanced metafile on the clipboard, or a one-page printout through the host's print service.
#pragma once

#include <owl/clipboar.h>

#include "core/view_faces.h"
#include "views/view_base.h"

namespace Tirova {

class Document;

class TirovaViewBase : public ViewBase, public DocumentViewFace {
public:
    // The arguments of ViewBase; the view's name is the window title.
    TirovaViewBase(owl::TWindow* parent, IDocView2* titleSource, IUnknown* clientWindow, IUnknown* document,
                   const Qor::String& title, owl::TModule* module);
    ~TirovaViewBase() override;

    // DocumentViewFace
    HWND ViewWindow() const override { return GetHandle(); }
    // Each answers 1: the host's message goes on to further handlers.
    DWORD CopyToClipboard() override;
    DWORD Print() override;
    DWORD PrintPreview() override;

    virtual void RefreshAndReset() {}
    // The printouts' title: the document's title, ": " and the view's name.
    virtual void GetQualifiedTitle(Qor::String& title) = 0;
    // Draws the view's picture into dc within rect. attributeDC is the printer's context during a print preview,
    // the metafile's context during a picture copy (then dc too), else null.
    virtual void DrawImage(HDC dc, HDC attributeDC, const RECT& rect) = 0;
    // Further clipboard formats, placed before the picture.
    virtual void CopyExtraFormats(owl::TClipboard& clipboard);
    // The view's picture as an enhanced metafile and as a metafile picture, sized as its client area.
    virtual void CopyImage(owl::TClipboard& clipboard);

    void QueryPrintPreviewState(IVynCommandState* state);

    // The module's document the view shows (null when the host document is not one of the module's).
    Tirova::Document* Doc() const { return doc; }
    HINSTANCE Instance() const { return instance; }
    // The document's title, ": " and the text `nameId` of the string table.
    Qor::String QualifiedTitle(UINT nameId) const;
    // A text of the module's string table in the host's language, loaded now.
    Qor::String LoadText(UINT id) const;

    VYN_DECLARE_EVENT_TABLE(TirovaViewBase, ViewBase)

protected:
    HINSTANCE instance;
    Tirova::Document* doc; // no reference held
    IUnknown* document;    // not owned

private:
    // Print (false) or preview (true) of a one-page printout of the view; the print service's answer.
    HRESULT RunPrintout(bool preview);

    DECLARE_RESPONSE_TABLE(TirovaViewBase);
};

} // namespace Tirova
