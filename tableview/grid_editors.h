// The in-cell editors: a control class makes the editor for a cell (an edit control for text, a drop-down list
// for list cells), the editor transfers the cell's value to and from its control, and an alias window over the
// editor catches the keys and focus changes that end an edit.
#pragma once

#include <owl/combobox.h>
#include <owl/edit.h>

#include <string>
#include <vector>

namespace owl {
class TDC;
}

namespace TVF_Grid {

class CellData;
class GridPane;

// The editor control placed over a cell.
class GridItemControl {
public:
    explicit GridItemControl(CellData* cellData) : data(cellData) {}
    virtual ~GridItemControl() = default;
    // store: control -> cell data; else cell data -> control.
    virtual void Transfer(bool store) = 0;
    virtual owl::TWindow* Window() = 0;
    virtual bool IsComboBox() const { return false; }

    CellData* data; // not owned
};

class GridControlClass {
public:
    virtual ~GridControlClass() = default;
    // Draws the cell data's text at the rectangle's top left, opaque and clipped (nothing calls it here).
    virtual void PaintCell(CellData* cellData, owl::TDC& dc, const owl::TRect& rect);
    virtual GridItemControl* CreateControl(GridPane* parent, CellData* cellData) = 0;
};

class GridStaticText : public GridControlClass {};

class GridText : public GridStaticText {
public:
    GridItemControl* CreateControl(GridPane* parent, CellData* cellData) override;
};

class GridStringList : public GridControlClass {
public:
    void Add(const wchar_t* text);
    void PaintCell(CellData* cellData, owl::TDC& dc, const owl::TRect& rect) override;
    GridItemControl* CreateControl(GridPane* parent, CellData* cellData) override;

    std::vector<std::wstring> strings;
};

class GridEditCtrl : public owl::TEdit, public GridItemControl {
public:
    GridEditCtrl(GridPane* parent, CellData* cellData);
    using owl::TEdit::Transfer;
    void Transfer(bool store) override;
    owl::TWindow* Window() override { return this; }

    static constexpr int kControlId = 100;
    static constexpr int kTextBuffer = 512;
};

class StringComboBox : public owl::TComboBox, public GridItemControl {
public:
    StringComboBox(GridPane* parent, const GridStringList& list, CellData* cellData);
    void SetupWindow() override;
    using owl::TComboBox::Transfer;
    void Transfer(bool store) override;
    owl::TWindow* Window() override { return this; }
    bool IsComboBox() const override { return true; }

    const GridStringList& strings;
};

// Sees the editor's messages before the editor does.
class ControlAlias : public owl::TWindow {
public:
    ControlAlias(HWND editor, GridPane* owner, int column, int row);
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    GridPane* pane;
    int editColumn;
    int editRow;
    // Handlers of the alias are running: the editor objects must outlive them.
    static inline int activeHandlers = 0;

protected:
    void EvKeyDown(UINT key, UINT repeatCount, UINT flags);
    void EvChar(UINT key, UINT repeatCount, UINT flags);
    void EvKillFocus(HWND gained);
    void EvSetFocus(HWND lost);
    void EvLButtonDblClk(UINT modKeys, const owl::TPoint& point);

    DECLARE_RESPONSE_TABLE(ControlAlias);
};

} // namespace TVF_Grid
