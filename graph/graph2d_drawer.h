// Graph2DDrawer: the model and renderer of one 2D graph: the domain (X interval shown) and range (Y interval
// shown), axis titles and units, the two axis strips, plotters, annotations and the cursor controller, the grid's
// display settings, and three senders that announce redraws, the mouse and changes of domain and range.
//
// Who echoes what: when the program sets a domain the drawer gives the X strip the new view; an on-screen strip
// reports it back and the graph window turns the report into OnDomainChanged, so each change is stored and
// announced once. Off screen (print and copy drawers) there is no echo and SetDomain calls OnDomainChanged
// itself. While the user drags a strip, SetDomain from the program is ignored.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "graph/axes_layer_cache.h"
#include "graph/graph_drawer.h"
#include "graph/graph_messages.h"
#include "graph/graticule.h"
#include "graph/queen_controller.h"
#include "velmora.h"

namespace MGraph1 {

class Graph2DDrawer : public GraphBase, public MessSys::MessageReceiver {
public:
    Graph2DDrawer();
    // The two values are handed to the axis strips' factory (print and copy drawers pass -1, -1).
    Graph2DDrawer(int first, int second);
    ~Graph2DDrawer() override;
    Graph2DDrawer(const Graph2DDrawer&) = delete;
    Graph2DDrawer& operator=(const Graph2DDrawer&) = delete;

    // Layout and drawing.
    void Layout(const RECT& rect, bool flag) override;
    // Buffered redraw into rect: the background layer (strips, grid, frame, plotters) from the back buffer,
    // then cursors and annotations straight onto the context.
    virtual void Draw(HDC dc, bool erase, const RECT& rect);
    // Unbuffered, for printing and copying.
    virtual void DrawDirect(HDC dc, HDC attributeDc, const RECT& rect);
    virtual void DrawPlotters(HDC dc, HDC attributeDc, const RECT& plot, const RECT& clip);
    virtual void DrawAnnotations(HDC dc, HDC attributeDc, const RECT& plot, const RECT& clip);
    virtual void DrawBackground(HDC dc, HDC attributeDc, bool erase, const RECT& rect);
    virtual void OnChar(UINT character, UINT repeat, UINT flags);
    virtual void SetDisplayInfo(const GraphDisplayInfo& info);
    virtual GraphDisplayInfo GetDisplayInfo() const;
    // Invalidates the owner window (with erasing) when it has a window.
    virtual void Invalidate();

    // Domain and range.
    virtual void SetDomain(double low, double high);
    virtual void SetRange(double low, double high);
    virtual void GetDomain(double* low, double* high) const;
    virtual void GetRange(double* low, double* high) const;
    virtual void GetXDataExtents(double* low, double* high) const;
    virtual void GetYDataExtents(double* low, double* high) const;
    virtual void GetXLimits(double* low, double* high) const;
    virtual void GetYLimits(double* low, double* high) const;
    virtual std::wstring GetXUnits() const { return m_xUnits; }
    virtual std::wstring GetYUnits() const { return m_yUnits; }
    virtual std::wstring GetXTitle() const { return m_xTitle; }
    virtual std::wstring GetYTitle() const { return m_yTitle; }
    virtual void SetXAxisFlag(bool flag);
    virtual void SetYAxisFlag(bool flag);
    virtual bool GetXAxisFlag() const { return m_xAxisFlag; }
    virtual bool GetYAxisFlag() const { return m_yAxisFlag; }
    virtual void SetMinXSpan(double span);
    virtual void SetMinYSpan(double span);

    // Mouse and receivers.
    virtual void MouseLeave();
    virtual RECT GetPlotRect(const RECT& rect) const;
    virtual RECT GetAnnotationRect(const RECT& rect) const { return rect; }
    virtual void AddMouseReceiver(MessSys::MessageReceiver* receiver) { m_mouseSender.AddReceiver(receiver); }
    virtual void RemoveMouseReceiver(MessSys::MessageReceiver* receiver) { m_mouseSender.RemoveReceiver(receiver); }
    // Hovering: annotations see the move, hints go to the mouse receivers, the pointer follows the cursor
    // under it when cursor-shape feedback is on.
    virtual void MouseMove(int x, int y);
    virtual void GetHints(int x, int y, HintList& hints) { CollectHints(x, y, hints); }
    virtual void AddCursorReceiver(MessSys::MessageReceiver* receiver);
    virtual void RemoveCursorReceiver(MessSys::MessageReceiver* receiver);
    virtual void AddRedrawReceiver(MessSys::MessageReceiver* receiver) { m_redrawSender.AddReceiver(receiver); }
    virtual void RemoveRedrawReceiver(MessSys::MessageReceiver* receiver) { m_redrawSender.RemoveReceiver(receiver); }
    virtual void AddDomainRangeReceiver(MessSys::MessageReceiver* receiver) {
        m_domainRangeSender.AddReceiver(receiver);
    }
    virtual void RemoveDomainRangeReceiver(MessSys::MessageReceiver* receiver) {
        m_domainRangeSender.RemoveReceiver(receiver);
    }
    // Nothing while nobody listens on the mouse sender.
    virtual void CollectHints(int x, int y, HintList& hints);

    // Scalings and transforms.
    // Gives the X strip a new display scaling, keeping its units text.
    virtual void SetXScaling(const GraphMap& scaling);
    virtual void SetYScaling(const GraphMap& scaling);
    virtual void SetYDisplayScaling(const GraphMap& scaling);
    virtual void SetXDisplayScaling(const GraphMap& scaling);
    virtual void SetXAxisTransform(const GraphMap& transform);
    virtual void SetYAxisTransform(const GraphMap& transform);

    // Plotters and annotations.
    virtual bool AddPlotter(GraphDrawer* plotter, bool owned);
    // The last entry with that pointer.
    virtual bool RemovePlotter(GraphDrawer* plotter);
    virtual bool RemoveAllPlotters();
    virtual int GetPlotterCount() const { return int(m_plotters.size()); }
    virtual GraphDrawer* GetPlotter(int index) const;
    // Annotations from the last to the first; the first that takes the click ends the search.
    virtual bool OnClick(UINT keys, const POINT& press, const POINT& release);
    virtual bool AddAnnotation(Annotation* annotation, bool owned);
    virtual bool RemoveAnnotation(Annotation* annotation);
    virtual bool RemoveAllAnnotations();
    virtual int GetAnnotationCount() const { return int(m_annotations.size()); }
    virtual Annotation* GetAnnotation(int index) const;
    virtual void OnDomainChangeHook() {}
    virtual void OnRangeChangeHook() {}

    // Cursors.
    virtual bool AddQueen(Queen* queen, bool owned);
    virtual bool RemoveQueen(Queen* queen);
    // A new empty cursor controller replaces the old one.
    virtual void ResetQueens();
    virtual void UpdateQueenFonts(HDC dc);

    // Texts, extents, limits and options, given on to the axis strips.
    void SetXUnits(const std::wstring& units);
    void SetYUnits(const std::wstring& units);
    void SetXTitle(const std::wstring& title);
    void SetYTitle(const std::wstring& title);
    void SetXDataExtents(double low, double high);
    void SetYDataExtents(double low, double high);
    void SetXAxisOption(int unused);
    void SetYAxisOption(int unused);
    void SetXLimits(double low, double high);
    void SetYLimits(double low, double high);
    void SetXDisplayScale(double scale);
    void SetYDisplayScale(double scale);
    double GetXDisplayScale() const { return m_xDisplayScale; }
    double GetYDisplayScale() const { return m_yDisplayScale; }
    // The strips' thickness for a context becomes the margins; then Layout on the drawer's rectangle.
    void LayoutForDC(HDC dc);
    // Stores, tells every drawable, marks the plotters dirty, invalidates and announces.
    void OnDomainChanged(double low, double high);
    void OnRangeChanged(double low, double high);
    // Holds the strips (releasing earlier ones) and pushes the drawer's state to them.
    void AttachAxes(IDragScaleControl* x, IDragScaleControl* y, bool xEcho, bool yEcho);
    // An axis strip drag: the tick snapshot is taken and the count raised; the end lowers it.
    void BeginXDrag();
    void BeginYDrag();
    void EndXDrag();
    void EndYDrag();

    // Mouse buttons as the graph window forwards them (client pixels).
    void LeftButtonDown(UINT keys, POINT point);
    void PointerMove(UINT keys, POINT point);
    void LeftButtonUp(UINT keys, POINT point);
    // The owner window lost the mouse capture: a cursor drag ends where the pointer was last.
    void CaptureLost();

    // State read by the window and by tests.
    IDragScaleControl* GetXControl() const { return m_xControl; }
    IDragScaleControl* GetYControl() const { return m_yControl; }
    QueenController* GetQueenController() const { return m_controller; }
    GraphGraticule* GetGraticule() const { return m_graticule; }
    // Takes over the graticule (deleting the previous one).
    void SetGraticule(GraphGraticule* graticule);
    const GraphMap& GetXAxisTransform() const { return *m_xTransform; }
    const GraphMap& GetYAxisTransform() const { return *m_yTransform; }
    const GraphMap& GetXDisplayScaling() const { return *m_xScaling; }
    const GraphMap& GetYDisplayScaling() const { return *m_yScaling; }
    int GetXDragCount() const { return m_xDragCount; }
    int GetYDragCount() const { return m_yDragCount; }
    int GetLeftMargin() const { return m_leftMargin; }
    int GetBottomMargin() const { return m_bottomMargin; }
    bool IsRedrawNeeded() const { return m_redrawNeeded; }
    HBITMAP GetBackBuffer() const { return m_backBuffer; }
    // The window id in messages: the owner window's control id, or 0.
    int WindowId() const;

    bool annotationsShown = true;
    bool cursorsShown = true;
    bool cursorShapeFeedback = false;
    bool gridShown = true;
    bool axesShown = true;
    bool plottersShown = true;

protected:
    void Initialise(int first, int second);
    // Whether the drawer draws the axis strips into its own buffer (both strips with option bit 0x8000).
    bool DrawsOwnStrips() const;
    void SetPlotSizeEverywhere(int width, int height);
    void SetPlottersClientOrigin(POINT origin);
    POINT ClampToPlot(POINT point) const;
    // Everything the axes layer of a buffered redraw into `dc` (rectangle r) is drawn from.
    AxesLayerKey AxesLayerKeyFor(HDC dc, bool erase, const RECT& r, bool ownStrips) const;
    template <class Each> void ForEachDrawable(Each each);

    struct PlotterEntry {
        GraphDrawer* drawer;
        bool owned;
    };
    struct AnnotationEntry {
        Annotation* annotation;
        bool owned;
    };

    int m_labelPointSize = 8;
    bool m_xEcho = false;
    bool m_yEcho = false;
    IDragScaleControl* m_xControl = nullptr;
    IDragScaleControl* m_yControl = nullptr;
    GraphGraticule* m_graticule = nullptr;
    GraphMap* m_xTransform = nullptr;
    GraphMap* m_yTransform = nullptr;
    GraphMap* m_xScaling = nullptr;
    GraphMap* m_yScaling = nullptr;
    GraphDisplayInfo m_displayInfo;
    int m_leftMargin = 60;
    int m_bottomMargin = 60;
    int m_rightMargin = 60;
    int m_topMargin = 60;
    POINT m_press{0, 0};
    POINT m_lastDragPoint{0, 0};
    int m_clickRadiusSquared = 4;
    bool m_pressed = false;
    bool m_releasingCapture = false;
    std::vector<PlotterEntry> m_plotters;
    std::vector<AnnotationEntry> m_annotations;
    QueenController* m_controller = nullptr;
    Interval m_domain{0.0, 1.0};
    Interval m_range{0.0, 1.0};
    Interval m_xExtents{0.0, 1.0};
    Interval m_yExtents{-1.0, 1.0};
    Interval m_xLimits{-1.0, 1.0};
    Interval m_yLimits{-1.0, 1.0};
    bool m_xMinSpanSet = false;
    bool m_yMinSpanSet = false;
    double m_xMinSpanRecord[2] = {1.0, 0.0};
    double m_yMinSpanRecord[2] = {1.0, 0.0};
    double m_minXSpan = 0.0;
    double m_minYSpan = 0.0;
    std::wstring m_xUnits = L"Units";
    std::wstring m_yUnits = L"Units";
    std::wstring m_xTitle;
    std::wstring m_yTitle;
    bool m_xAxisFlag = false;
    bool m_yAxisFlag = false;
    double m_xDisplayScale = 1.0;
    double m_yDisplayScale = 1.0;
    MessSys::MessageSender m_redrawSender;
    MessSys::MessageSender m_mouseSender;
    MessSys::MessageSender m_domainRangeSender;
    HBITMAP m_backBuffer = nullptr;
    // The back buffer's axes layer of the last buffered redraw, and the memory context of the redraw under way.
    AxesLayerCache m_axesLayer;
    HDC m_layerTarget = nullptr;
    bool m_redrawNeeded = true;
    std::string m_typedKeys;
    int m_xDragCount = 0;
    int m_yDragCount = 0;
    IUnknown* m_xTickSnapshot = nullptr;
    IUnknown* m_yTickSnapshot = nullptr;
};

} // namespace MGraph1
