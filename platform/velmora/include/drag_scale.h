// The host's axis strips (drag-scale controls): the factory that makes them, the control, its observer and its
// tick positions. A strip shows ticks, numbered labels, a title and units along one axis of a graph, and lets the
// user scroll (drag along the strip), zoom (drag with Shift, about the press point) and ask for autoscale
// (double-click). Records of two doubles given to or read from a control are in the order {high, low}.
//
// How the host's strips behave (the parts a graph relies on):
// - Orientation: option bits 0x1 and 0x2 mark the horizontal axis; without them the strip is vertical.
// - Transform: pixel = origin + (value + offset) x scale, the origin being the strip rectangle's left edge
//   (horizontal) or top edge (vertical). The view spans the extent less one pixel, so the view's low end lies on
//   the first pixel column and its high end on the last (horizontal: scale = (width - 1) / (high - low),
//   offset = -low), and a vertical strip puts high on the top row and low on the bottom row
//   (scale = -(height - 1) / (high - low), offset = -high). A view that is empty, inverted or not finite keeps
//   the previous transform.
// - Ticks at steps of 1, 2 or 5 times a power of ten, numbered; each tick's pixel offset is measured from the
//   strip's start (left or top edge) and lies in [0, extent - 1]. GetTickSpacing gives the largest offset and
//   minus the step in pixels. The text under the numbers is the title followed by the units in parentheses
//   when the flag is set, else the title alone (the units when there is no title).
// - Measure(6, dc) answers the strip's thickness for that context: 60 pixels at 96 dots per inch.
// - An on-screen strip (made by CreateWindowControl) is a child window at its rectangle that paints itself; a
//   window-less strip draws only when asked. An on-screen strip with observers reports every view it is given
//   (SetView) back at once through ScalingChanged; a window-less strip never calls its observers.
// - On screen, a press starts a drag (BeginDrag), each move scrolls or, with Shift, zooms and reports
//   ScalingChanged, the release (or losing the capture) ends it (EndDrag); a double-click asks for autoscale.
//   User gestures keep the view inside the limits and no narrower than the minimum span.
#pragma once

#include <windows.h>

#include <cstdint>

#include <platform_api.h>

struct IQorString;

PLATFORM_VISIBLE_BEGIN

// An axis transform or a display scaling: {scale, offset}.
struct DragScaleMap {
    double scale;
    double offset;
};

// A view or data extent as the controls exchange it: {high, low}.
struct DragScaleRange {
    double high;
    double low;
};

// One tick of a strip: its pixel offset from the strip's start, and 1 for a numbered tick.
struct AxisTick {
    LONG offset;
    LONG numbered;
};

struct IDragScaleObserver : IUnknown {
    STDMETHOD(BeginDrag)(LONG id, LONG value) = 0;
    STDMETHOD(EndDrag)(LONG id, LONG value) = 0;
    STDMETHOD(ScalingChanged)(LONG id, LONG value, const DragScaleMap* transform) = 0;
    STDMETHOD(Autoscale)(LONG id) = 0;
    STDMETHOD(Notify)(LONG id, LONG first, LONG second) = 0;
};
DECLARE_UUIDOF(IDragScaleObserver, "{EBAD47D0-A398-11D3-80C0-005004AD3C53}");

// Tick positions of a strip or of a frozen snapshot of them.
struct IAxisTicks : IUnknown {
    STDMETHOD(GetTickCount)(LONG* count) = 0;
    // Fills at most count entries; *filled tells how many.
    STDMETHOD(GetTicks)(LONG count, AxisTick* ticks, LONG* filled) = 0;
    // Where the strip lies, in the coordinates of its rectangle.
    STDMETHOD(GetExtent)(RECT* extent) = 0;
};
DECLARE_UUIDOF(IAxisTicks, "{CDD20818-F236-4416-88AC-3631F931A539}");

struct IDragScaleControl : IUnknown {
    // A null argument leaves that part unchanged.
    STDMETHOD(SetScalingAndUnits)(const DragScaleMap* scaling, IQorString* units) = 0;
    // units may be null; a text handed out carries a reference.
    STDMETHOD(GetScalingAndUnits)(DragScaleMap* scaling, IQorString** units) = 0;
    STDMETHOD(SetView)(const DragScaleRange* view) = 0;
    STDMETHOD(GetView)(DragScaleRange* view) = 0;
    STDMETHOD(SetRect)(const RECT* rect) = 0;
    STDMETHOD(GetTransform)(LONG* reserved, DragScaleMap* transform) = 0;
    // code 6: the strip's thickness in pixels of the context.
    STDMETHOD(Measure)(LONG code, HDC dc, LONG reserved, LONG* size) = 0;
    // first: the largest tick offset; reserved: the number of ticks; step: minus the tick step (pixels).
    STDMETHOD(GetTickSpacing)(double* first, double* reserved, double* step) = 0;
    STDMETHOD(SetTitle)(IQorString* title) = 0;
    STDMETHOD(SetFlag)(VARIANT_BOOL flag) = 0;
    // Draws the strip at its rectangle; VARIANT_FALSE sizes fonts and ticks by the attribute context (printing).
    STDMETHOD(Draw)(HDC dc, HDC attributeDc, VARIANT_BOOL screen) = 0;
    STDMETHOD(SetDataExtents)(const DragScaleRange* extents) = 0;
    STDMETHOD(Advise)(IDragScaleObserver* observer) = 0;
    STDMETHOD(Unadvise)(IDragScaleObserver* observer) = 0;
    STDMETHOD(SetLimits)(double high, double low) = 0;
    STDMETHOD(SetMinSpan)(double span, double reserved) = 0;
    STDMETHOD(GetOptions)(DWORD* options) = 0;
    STDMETHOD(SetOptions)(DWORD options) = 0;
    // A frozen copy of the ticks (it answers IAxisTicks), handed out with a reference.
    STDMETHOD(GetTickSnapshot)(LONG reserved, IUnknown** snapshot) = 0;
};
DECLARE_UUIDOF(IDragScaleControl, "{EBAD47D1-A398-11D3-80C0-005004AD3C53}");

// Class registry service (index of GUID_C203FC30 << 16) | 9.
struct IDragScaleFactory : IUnknown {
    // An on-screen strip: a child window of parent (its IOleWindow answers the window).
    STDMETHOD(CreateWindowControl)
    (HWND parent, LONG first, LONG second, DWORD options, LONG id, IDragScaleControl** control) = 0;
    // A window-less strip.
    STDMETHOD(CreateControl)(DWORD reserved, LONG value, DWORD options, IDragScaleControl** control) = 0;
};
DECLARE_UUIDOF(IDragScaleFactory, "{EBAD47D2-A398-11D3-80C0-005004AD3C53}");

// Optional face of a strip: (span, start). The graphs of this system never use it.
struct IDragScaleViewport : IUnknown {
    STDMETHOD(SetViewport)(double span, double start) = 0;
};
DECLARE_UUIDOF(IDragScaleViewport, "{9C765387-7BB5-4682-9487-92314C562C96}");

PLATFORM_VISIBLE_END
