#include "graph/queen.h"

#include <cmath>

namespace MGraph1 {
namespace {

// Moves v to target when the test holds; true when it moved.
template <class Test> bool MoveWhen(double& v, double target, Test test) {
    if (!test(v, target))
        return false;
    v = target;
    return true;
}

bool Below(double v, double t) { return v < t; }
bool Above(double v, double t) { return v > t; }
bool Differs(double v, double t) { return v != t; }

// One limit record on the candidate and the cursor's position. Bits that need another cursor use `other`
// (null: they do not act); the links-only bits act only when `links` is set.
bool ApplyRecord(const QueenLimit& l, const Queen* other, bool links, double& cx, double& cy, double& x, double& y) {
    const unsigned f = l.flags;
    bool changed = false;
    if (f & kRaiseCandidateX)
        changed |= MoveWhen(cx, l.value, Below);
    if (f & kLowerCandidateX)
        changed |= MoveWhen(cx, l.value, Above);
    if (f & kRaiseCandidateY)
        changed |= MoveWhen(cy, l.value, Below);
    if (f & kLowerCandidateY)
        changed |= MoveWhen(cy, l.value, Above);
    const bool loweredX = (f & kLowerXToCandidate) && MoveWhen(x, cx, Above);
    changed |= loweredX;
    if (!loweredX && (f & kRaiseXToCandidate))
        changed |= MoveWhen(x, cx, Below);
    const bool loweredY = (f & kLowerYToCandidate) && MoveWhen(y, cy, Above);
    changed |= loweredY;
    if (!loweredY && (f & kRaiseYToCandidate))
        changed |= MoveWhen(y, cy, Below);
    if (links) {
        const bool fromY = (f & kLinkXFromY) && MoveWhen(x, cy, Differs);
        changed |= fromY;
        if (!fromY && (f & kLinkYFromX))
            changed |= MoveWhen(y, cx, Differs);
        if (f & kLinkX)
            changed |= MoveWhen(x, cx, Differs);
        if (f & kLinkY)
            changed |= MoveWhen(y, cy, Differs);
    }
    if (other) {
        const bool raisedX = (f & kNotBelowOtherX) && MoveWhen(x, other->currentX, Below);
        changed |= raisedX;
        if (!raisedX && (f & kNotAboveOtherX))
            changed |= MoveWhen(x, other->currentX, Above);
        const bool raisedY = (f & kNotBelowOtherY) && MoveWhen(y, other->currentY, Below);
        changed |= raisedY;
        if (!raisedY && (f & kNotAboveOtherY))
            changed |= MoveWhen(y, other->currentY, Above);
    }
    return changed;
}

} // namespace

Queen::Queen(int queenId) : id(queenId) {}

Queen::~Queen() = default;

void Queen::SendChanged() {
    MessageQueenChanged message(id, anchorX, anchorY, currentX, currentY);
    Send(message);
}

void Queen::SendTrackEnd() {
    MessageQueenTrackEnd message(id, anchorX, anchorY, currentX, currentY);
    Send(message);
}

bool Queen::ApplyLimits(double& cx, double& cy) {
    bool changed = false;
    for (const QueenLimit& l : limits)
        changed |= ApplyRecord(l, l.other, false, cx, cy, currentX, currentY);
    return changed;
}

bool Queen::ApplyLinks(Queen* mover, double& cx, double& cy) {
    bool changed = false;
    for (const QueenLimit& l : links) {
        if (l.other == mover) {
            changed |= ApplyRecord(l, mover, true, cx, cy, currentX, currentY);
        } else {
            QueenLimit candidateOnly{nullptr, l.value, l.flags & 0xFu};
            changed |= ApplyRecord(candidateOnly, nullptr, false, cx, cy, currentX, currentY);
        }
    }
    return changed;
}

bool Queen::Move(double px, double py) {
    const double oldX = currentX, oldY = currentY;
    currentX = grabX + px;
    currentY = grabY + py;
    double cx = px, cy = py;
    ApplyLimits(cx, cy);
    if (currentX == oldX && currentY == oldY) {
        OnMoved();
        return false;
    }
    SendChanged();
    OnMoved();
    return true;
}

bool Queen::Follow(Queen* mover, double mx, double my) {
    const double oldX = currentX, oldY = currentY;
    double cx = mx, cy = my;
    if (!ApplyLinks(mover, cx, cy)) {
        OnMoved();
        return false;
    }
    movedByLink = true;
    ApplyLimits(cx, cy);
    if (currentX == oldX && currentY == oldY) {
        OnMoved();
        return false;
    }
    grabX = grabY = 0.0;
    SendChanged();
    OnMoved();
    return true;
}

void Queen::EndTrack(Queen* mover, double px, double py) {
    const double previousX = anchorX, previousY = anchorY;
    bool due = false;
    if (this == mover) {
        currentX = grabX + px;
        currentY = grabY + py;
        double cx = currentX, cy = currentY;
        ApplyLimits(cx, cy);
        anchorX = currentX;
        anchorY = currentY;
        due = true;
    } else {
        double cx = mover ? mover->currentX : currentX, cy = mover ? mover->currentY : currentY;
        if (mover && ApplyLinks(mover, cx, cy)) {
            ApplyLimits(cx, cy);
            currentX = anchorX = cx;
            currentY = anchorY = cy;
            due = true;
        } else if (movedByLink) {
            cx = currentX;
            cy = currentY;
            ApplyLimits(cx, cy);
            anchorX = currentX;
            anchorY = currentY;
            due = true;
        }
    }
    movedByLink = false;
    if (due)
        SendTrackEnd();
    OnTrackEnd(previousX, previousY);
}

double Queen::RawPixelX(double value) const {
    const GraphMap* m = GetTransform(kX);
    return m ? (value + m->offset) * m->scale : NAN;
}

double Queen::RawPixelY(double value) const {
    const GraphMap* m = GetTransform(kY);
    return m ? (value + m->offset) * m->scale : NAN;
}

bool Queen::PixelX(double value, const RECT& plot, int& pixel) const {
    const double p = RawPixelX(value) + plot.left;
    if (std::isnan(p))
        return false;
    pixel = LimitToInt32(p);
    return true;
}

bool Queen::PixelY(double value, const RECT& plot, int& pixel) const {
    const double p = RawPixelY(value) + plot.top;
    if (std::isnan(p))
        return false;
    pixel = LimitToInt32(p);
    return true;
}

} // namespace MGraph1
