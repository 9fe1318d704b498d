// The messages of the graph library. They are built on the sender's stack and live only while they are sent;
// pointers in them belong to the sender.
#pragma once

#include "graph/graph_types.h"
#include "graph/message_system.h"

namespace MGraph1 {

// The X interval shown (the domain) has changed; read it back from the drawer.
struct MsgGraph2DDrawerOnDomainChanged : MessSys::Message {
    explicit MsgGraph2DDrawerOnDomainChanged(int window) : windowId(window) {}
    int windowId;
};

// The Y interval shown (the range) has changed.
struct MsgGraph2DDrawerOnRangeChanged : MessSys::Message {
    explicit MsgGraph2DDrawerOnRangeChanged(int window) : windowId(window) {}
    int windowId;
};

// What a buffered redraw covers: the area's size, the plot rectangle inside it, domain and range.
struct Graph2DRedrawInfo {
    int width;
    int height;
    RECT plot;
    double domainLow;
    double domainHigh;
    double rangeLow;
    double rangeHigh;
};

struct MsgGraph2DDrawerNotifyBeginRedraw : MessSys::Message {
    MsgGraph2DDrawerNotifyBeginRedraw(int window, const Graph2DRedrawInfo* info) : windowId(window), redraw(info) {}
    int windowId;
    const Graph2DRedrawInfo* redraw;
};

struct MsgGraph2DDrawerNotifyEndRedraw : MessSys::Message {
    explicit MsgGraph2DDrawerNotifyEndRedraw(int window) : windowId(window) {}
    int windowId;
};

// Hints gathered at the pointer position.
struct MouseTrackHintMsg : MessSys::Message {
    MouseTrackHintMsg(int window, HintList* list) : windowId(window), hints(list) {}
    int windowId;
    HintList* hints;
    int first = -1;
    int second = -1;
};

struct MouseLeaveMsg : MessSys::Message {
    explicit MouseLeaveMsg(int window) : windowId(window) {}
    int windowId;
};

// The common layout of the cursor messages: each position is given twice in a row.
struct MessageTrackMessage : MessSys::Message {
    MessageTrackMessage(int id, double anchorX, double anchorY, double currentX, double currentY)
        : queenId(id), anchorX(anchorX), anchorY(anchorY), anchorX2(anchorX), anchorY2(anchorY), currentX(currentX),
          currentY(currentY), currentX2(currentX), currentY2(currentY) {}
    int queenId;
    double anchorX, anchorY, anchorX2, anchorY2;
    double currentX, currentY, currentX2, currentY2;
};

// A cursor moved while being dragged.
struct MessageQueenChanged : MessageTrackMessage {
    using MessageTrackMessage::MessageTrackMessage;
};

// A cursor drag ended; the anchor holds the final position.
struct MessageQueenTrackEnd : MessageTrackMessage {
    using MessageTrackMessage::MessageTrackMessage;
};

// A press in the plot area may begin a cursor drag.
struct MessageQueenControllerTrackBegin : MessSys::Message {
    int reserved = 0;
};

struct MessageQueenControllerTrackEnd : MessSys::Message {
    int reserved = 0;
};

// The three flags of a context-menu item, in this order.
struct GraphMenuItemFlags {
    bool visible = true;
    bool enabled = true;
    bool checked = false;
};

// The menu is about to be shown; the receiver may change the item's flags.
struct PreDisplayMenuMessage : MessSys::Message {
    PreDisplayMenuMessage(int item, GraphMenuItemFlags* itemFlags) : itemId(item), flags(itemFlags) {}
    int itemId;
    GraphMenuItemFlags* flags;
};

// The user chose that item.
struct OnMenuItemMessage : MessSys::Message {
    explicit OnMenuItemMessage(int item) : itemId(item) {}
    int itemId;
};

// An axis strip's drag began.
struct MsgBeginDrag : MessSys::Message {
    explicit MsgBeginDrag(int id) : scaleId(id) {}
    int reserved = 0;
    int scaleId;
};

struct MsgEndDrag : MessSys::Message {
    explicit MsgEndDrag(int id) : scaleId(id) {}
    int reserved = 0;
    int scaleId;
};

// The user asked the axis strip to fit its data.
struct MsgAutoScale : MessSys::Message {
    explicit MsgAutoScale(int id) : scaleId(id) {}
    int reserved = 0;
    int scaleId;
};

// The axis scaling changed during or after a drag.
struct MsgScalingChanged : MessSys::Message {
    MsgScalingChanged(const GraphMap* axisTransform, const GraphMap* displayScaling, int id)
        : transform(axisTransform), scaling(displayScaling), scaleId(id) {}
    int reserved = 0;
    const GraphMap* transform;
    const GraphMap* scaling;
    int scaleId;
};

} // namespace MGraph1
