// Movable cursors (the library's queens): drawables the user drags inside the plot area. Each has an id, a
// resting position (its anchor) and a position under drag (its current position) in data units, limits that
// bound it and tie it to other cursors, and its own message sender for the changes.
#pragma once

#include <vector>

#include "graph/graph_drawer.h"
#include "graph/graph_messages.h"

namespace MGraph1 {

class Queen;

// A bound of a cursor: fixed values and order relations to another cursor (flags below).
struct QueenLimit {
    Queen* other = nullptr; // not owned
    double value = 0.0;
    unsigned flags = 0;
};

// The limit bits, each tested on its own in this order (cx, cy: the candidate position; x, y: the cursor's
// current position).
enum QueenLimitFlags : unsigned {
    kRaiseCandidateX = 0x0001,   // cx raised to the value when below it
    kLowerCandidateX = 0x0004,   // cx lowered to the value when above it
    kRaiseCandidateY = 0x0002,   // cy raised to the value when below it
    kLowerCandidateY = 0x0008,   // cy lowered to the value when above it
    kLowerXToCandidate = 0x0010, // x lowered to cx when above it; else 0x0040 is tested
    kRaiseXToCandidate = 0x0040, // x raised to cx when below it
    kLowerYToCandidate = 0x0020, // y lowered to cy when above it; else 0x0080 is tested
    kRaiseYToCandidate = 0x0080, // y raised to cy when below it
    kLinkXFromY = 0x0100,        // links only: x becomes cy when it differs; when it acts 0x0200 is not tested
    kLinkYFromX = 0x0200,        // links only: y becomes cx when it differs
    kLinkX = 0x0400,             // links only: x becomes cx when it differs
    kLinkY = 0x0800,             // links only: y becomes cy when it differs
    kNotBelowOtherX = 0x1000,    // x raised to the other's current x when below it; else 0x2000 is tested
    kNotAboveOtherX = 0x2000,    // x lowered to the other's current x when above it
    kNotBelowOtherY = 0x4000,    // y raised to the other's current y when below it; else 0x8000 is tested
    kNotAboveOtherY = 0x8000,    // y lowered to the other's current y when above it
};

class Queen : public GraphDrawer, public MessSys::MessageSender {
public:
    explicit Queen(int id);
    ~Queen() override;

    virtual void OnQueenHook() {}
    // Squared pixel distance from a point given relative to the plot rectangle's top-left corner.
    virtual double HitDistance(int x, int y) = 0;
    // The ghost of the anchor.
    virtual void DrawAnchor(HDC dc, HDC attributeDc, RECT plot, RECT clip) {}
    virtual void OnTrackBegin() {}
    // After every Move and Follow, changed or not.
    virtual void OnMoved() {}
    virtual void OnTrackEnd(double previousAnchorX, double previousAnchorY) {}
    virtual void UpdateLabelFont(HDC dc) {}

    void AddLimit(const QueenLimit& limit) { limits.push_back(limit); }
    void AddLink(const QueenLimit& link) { links.push_back(link); }

    // The drag, driven by the cursor controller; positions in data units.
    bool Move(double px, double py);
    bool Follow(Queen* mover, double mx, double my);
    void EndTrack(Queen* mover, double px, double py);
    bool ApplyLimits(double& cx, double& cy);
    bool ApplyLinks(Queen* mover, double& cx, double& cy);

    // A value's pixel: (value + offset) x scale from the plot rectangle's left or top edge, truncated; false
    // without a transform or for a position that is no number.
    bool PixelX(double value, const RECT& plot, int& pixel) const;
    bool PixelY(double value, const RECT& plot, int& pixel) const;
    // The same relative to the plot rectangle's corner and not truncated (for hit distances).
    double RawPixelX(double value) const;
    double RawPixelY(double value) const;

    int id;
    std::vector<QueenLimit> limits;
    std::vector<QueenLimit> links;
    int labelPointSize = 8;
    double anchorX = 0.0, anchorY = 0.0;
    double currentX = 0.0, currentY = 0.0;
    double grabX = 0.0, grabY = 0.0;
    bool movedByLink = false;
    bool pickable = true;

protected:
    void SendChanged();
    void SendTrackEnd();
};

} // namespace MGraph1
