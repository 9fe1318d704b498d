#include "graph/queen_controller.h"

#include <algorithm>
#include <cmath>

namespace MGraph1 {

QueenController::~QueenController() {
    for (const Owned& o : m_ownership)
        if (o.owned)
            delete o.queen;
}

void QueenController::SetLabelPointSize(int points) {
    m_labelPointSize = points;
    for (Queen* q : m_queens)
        q->labelPointSize = points;
}

bool QueenController::AddQueen(Queen* queen, bool owned) {
    if (!queen)
        return false;
    static_cast<GraphDrawer&>(*queen) = static_cast<const GraphDrawer&>(*this);
    queen->SetInterval1(GetDomain().low, GetDomain().high);
    queen->SetInterval3(GetRange().low, GetRange().high);
    queen->SetVisible(true);
    queen->labelPointSize = m_labelPointSize;
    m_ownership.push_back(Owned{queen, owned});
    m_queens.insert(m_queens.begin(), queen);
    return true;
}

bool QueenController::RemoveQueen(Queen* queen) {
    auto at = std::find(m_queens.begin(), m_queens.end(), queen);
    const bool inQueens = at != m_queens.end();
    if (inQueens)
        m_queens.erase(at);
    if (m_selected == queen)
        m_selected = nullptr;
    bool inOwnership = false;
    for (auto it = m_ownership.begin(); it != m_ownership.end(); ++it)
        if (it->queen == queen) {
            inOwnership = true;
            const bool owned = it->owned;
            m_ownership.erase(it);
            if (owned)
                delete queen;
            break;
        }
    return inOwnership && inQueens;
}

bool QueenController::Pick(double px, double py, double* distance, int* index, Queen** queen) {
    if (distance)
        *distance = 0.0;
    if (queen)
        *queen = nullptr;
    if (m_queens.empty())
        return false;
    const int x = LimitToInt32(std::isnan(px) ? 0.0 : px);
    const int y = LimitToInt32(std::isnan(py) ? 0.0 : py);
    Queen* best = nullptr;
    double bestDistance = 0.0;
    int bestIndex = -1;
    for (size_t i = 0; i < m_queens.size(); ++i) {
        Queen* q = m_queens[i];
        if (!q->IsVisible() || !q->pickable)
            continue;
        const double d = q->HitDistance(x, y);
        if (std::isnan(d))
            continue;
        if (!best || d < bestDistance) {
            best = q;
            bestDistance = d;
            bestIndex = int(i);
        }
    }
    if (!best)
        return false;
    if (distance)
        *distance = bestDistance;
    if (index)
        *index = bestIndex;
    if (queen)
        *queen = best;
    return m_pickLimit > bestDistance;
}

bool QueenController::DataPosition(int x, int y, POINT origin, double& dx, double& dy) const {
    const GraphMap* mx = GetTransform(kX);
    const GraphMap* my = GetTransform(kY);
    if (!mx || !my)
        return false;
    dx = (x - origin.x) / mx->scale - mx->offset;
    dy = (y - origin.y) / my->scale - my->offset;
    return true;
}

bool QueenController::TrackBegin(int x, int y, POINT origin) {
    MessageQueenControllerTrackBegin begin;
    Send(begin);
    int index = -1;
    Queen* picked = nullptr;
    if (!Pick(x - origin.x, y - origin.y, nullptr, &index, &picked) || !picked)
        return false;
    double dx, dy;
    if (!DataPosition(x, y, origin, dx, dy))
        return false;
    m_queens.erase(m_queens.begin() + index);
    m_queens.insert(m_queens.begin(), picked);
    m_selected = picked;
    for (Queen* q : m_queens) {
        q->currentX = q->anchorX;
        q->currentY = q->anchorY;
        q->grabX = q->anchorX - dx;
        q->grabY = q->anchorY - dy;
        q->movedByLink = false;
        q->OnTrackBegin();
    }
    return true;
}

bool QueenController::TrackMove(int x, int y, POINT origin) {
    double dx, dy;
    if (!m_selected || !DataPosition(x, y, origin, dx, dy))
        return false;
    bool changed = m_selected->Move(dx, dy);
    const double sx = m_selected->currentX, sy = m_selected->currentY;
    for (size_t i = 1; i < m_queens.size(); ++i)
        if (m_queens[i] != m_selected)
            changed |= m_queens[i]->Follow(m_selected, sx, sy);
    return changed;
}

void QueenController::TrackEnd(int x, int y, POINT origin) {
    double dx, dy;
    if (m_selected && DataPosition(x, y, origin, dx, dy)) {
        Queen* mover = m_selected;
        for (Queen* q : std::vector<Queen*>(m_queens))
            q->EndTrack(mover, dx, dy);
    }
    m_selected = nullptr;
    MessageQueenControllerTrackEnd end;
    Send(end);
}

void QueenController::OnDraw(HDC dc, HDC attributeDc, RECT plot, RECT clip) {
    for (auto it = m_queens.rbegin(); it != m_queens.rend(); ++it)
        if ((*it)->IsVisible())
            (*it)->DrawAnchor(dc, attributeDc, plot, clip);
    for (auto it = m_queens.rbegin(); it != m_queens.rend(); ++it)
        if ((*it)->IsVisible())
            (*it)->DrawChain(dc, attributeDc, plot, clip);
}

void QueenController::OnInterval1Changed() {
    for (Queen* q : m_queens)
        q->SetInterval1(GetDomain().low, GetDomain().high);
}

void QueenController::OnInterval3Changed() {
    for (Queen* q : m_queens)
        q->SetInterval3(GetRange().low, GetRange().high);
}

} // namespace MGraph1
