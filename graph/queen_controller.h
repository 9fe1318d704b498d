// QueenController: the movable cursors of one 2D graph. It orders them for drawing and picking (the front is
// picked first and drawn last), picks the one nearest to the pointer, runs the drag and passes domain and range
// changes on to every cursor.
#pragma once

#include <cfloat>
#include <list>
#include <vector>

#include "graph/queen.h"

namespace MGraph1 {

class QueenController : public GraphDrawer, public MessSys::MessageSender {
public:
    QueenController() = default;
    ~QueenController() override;

    // Gives the cursor the controller's drawable fields, domain, range and label point size, makes it visible
    // and puts it at the front.
    bool AddQueen(Queen* queen, bool owned);
    // Deletes it when owned; true only when it was in both lists. Removing the dragged cursor ends the drag.
    bool RemoveQueen(Queen* queen);
    // px, py relative to the plot rectangle's top-left corner.
    bool Pick(double px, double py, double* distance, int* index, Queen** queen);
    // x, y the pointer in client pixels; origin the plot rectangle's top-left corner.
    bool TrackBegin(int x, int y, POINT origin);
    bool TrackMove(int x, int y, POINT origin);
    void TrackEnd(int x, int y, POINT origin);

    void OnDraw(HDC dc, HDC attributeDc, RECT plot, RECT clip) override;
    void OnInterval1Changed() override;
    void OnInterval3Changed() override;

    Queen* GetSelected() const { return m_selected; }
    bool IsDragging() const { return m_selected != nullptr; }
    const std::vector<Queen*>& GetQueens() const { return m_queens; }
    void SetLabelPointSize(int points);
    int GetLabelPointSize() const { return m_labelPointSize; }
    void SetPickLimit(double limit) { m_pickLimit = limit; }
    double GetPickLimit() const { return m_pickLimit; }

private:
    // The pointer in data units.
    bool DataPosition(int x, int y, POINT origin, double& dx, double& dy) const;

    struct Owned {
        Queen* queen;
        bool owned;
    };
    Queen* m_selected = nullptr;
    std::vector<Queen*> m_queens;
    std::list<Owned> m_ownership;
    int m_labelPointSize = 8;
    double m_pickLimit = DBL_MAX;
};

} // namespace MGraph1
