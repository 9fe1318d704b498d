// The helpers both plots share.
#include "views/plot_support.h"

#include <owl/gadgetwi.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "core/com_query.h"
#include "core/document.h"
#include "host/host_accessors.h"

namespace Tirova {

void GiveHostGridDisplay(MGraph1::Graph2DDrawer& drawer) {
    IVynDisplaySettingsService* service = GetVynDisplaySettingsService();
    if (!service)
        return;
    HostGraphColours colours;
    colours.reader = QueryFace<IVynPropertyReader>(service);
    colours.palette = QueryFace<ITrazelColourPalette>(service);
    LoadHostGraphColours(colours);
    if (colours.palette)
        colours.palette->Release();
    if (colours.reader)
        colours.reader->Release();
    MGraph1::GraphDisplayInfo info;
    info.value1 = 1;
    info.value2 = 175;
    info.colour = colours.colour0A;
    info.style = int(colours.value0E);
    info.visible = colours.value09 != 0;
    drawer.SetDisplayInfo(info);
}

std::wstring ChannelUnitsText(Document& document, LONG record, LONG channel) {
    if (!document.dataAccess)
        return std::wstring();
    Qor::String units;
    IQorString* text = nullptr;
    if (SUCCEEDED(document.dataAccess->GetUnitsText(TRAZEL_KIND_ENUM, record, channel, &text)))
        units.Attach(text);
    else if (text)
        text->Release();
    return units.wstr();
}

LONG RecordCountOf(Document& document) {
    ITrazelDataObject* object = QueryFace<ITrazelDataObject>(document.dataObject);
    if (!object)
        return 0;
    LONG count = 0;
    if (FAILED(object->GetRecordCount(0, &count)))
        count = 0;
    object->Release();
    return std::max<LONG>(count, 0);
}

void PaintCaptionStrip(HDC dc, const RECT& area, const std::wstring& text) {
    ::FillRect(dc, &area, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    const owl::TGadgetWindowFont font(9, false, false);
    HGDIOBJ old = ::SelectObject(dc, static_cast<HFONT>(font));
    ::TextOutW(dc, 2, 2, text.c_str(), int(text.size()));
    ::SelectObject(dc, old);
}

void CopyDisplayScales(const MGraph1::Graph2DDrawer& from, MGraph1::Graph2DDrawer& to) {
    to.SetYDisplayScale(from.GetYDisplayScale());
    to.SetXDisplayScale(from.GetXDisplayScale());
}

void PlaceDrawer(MGraph1::Graph2DDrawer& drawer, const RECT& rect, HDC layoutDc) {
    if (rect.right >= rect.left && rect.bottom >= rect.top) {
        drawer.SetRect(rect);
        drawer.Layout(rect, false);
    }
    drawer.LayoutForDC(layoutDc);
}

void CopyAxisTexts(const MGraph1::Graph2DDrawer& from, MGraph1::Graph2DDrawer& to) {
    to.SetXTitle(from.GetXTitle());
    to.SetXAxisFlag(from.GetXAxisFlag());
    to.SetXUnits(from.GetXUnits());
    to.SetYTitle(from.GetYTitle());
    to.SetYAxisFlag(from.GetYAxisFlag());
    to.SetYUnits(from.GetYUnits());
    to.SetDisplayInfo(from.GetDisplayInfo());
}

void OpenAxis(MGraph1::Graph2DDrawer& drawer, bool xAxis, const double* shown) {
    if (xAxis) {
        drawer.SetXLimits(-DBL_MAX, DBL_MAX);
        drawer.SetXDataExtents(-1.0, 1.0);
        if (shown)
            drawer.SetDomain(shown[0], shown[1]);
    } else {
        drawer.SetYLimits(-DBL_MAX, DBL_MAX);
        drawer.SetYDataExtents(-1.0, 1.0);
        if (shown)
            drawer.SetRange(shown[0], shown[1]);
    }
}

bool StoreAxisChange(MessSys::Message& message, const MGraph1::Graph2DDrawer* drawer, double* xPair, double* yPair) {
    if (dynamic_cast<MGraph1::MsgGraph2DDrawerOnDomainChanged*>(&message)) {
        if (drawer && xPair)
            drawer->GetDomain(&xPair[0], &xPair[1]);
        return true;
    }
    if (dynamic_cast<MGraph1::MsgGraph2DDrawerOnRangeChanged*>(&message)) {
        if (drawer && yPair)
            drawer->GetRange(&yPair[0], &yPair[1]);
        return true;
    }
    return false;
}

bool Close(double a, double b) {
    if (std::fabs(a) < 1e-30 && std::fabs(b) < 1e-30)
        return true;
    return std::fabs(a - b) <= 1e-8 * std::max(std::fabs(a), std::fabs(b));
}

} // namespace Tirova
