// The grid the table view creates: it publishes its geometry changes through its subject, reports cell edits,
// list choices and clears to the owner's handler, and handles the keyboard.
#pragma once

#include "base/com_object_root.h"
#include "host/vyn_subject.h"
#include "tableview/grid_control.h"

namespace TVF_Grid {

// Notifications of the grid's subject; their data are 32-bit integers.
constexpr DWORD kNotifyFirstColumnChanged = 0x8014000B; // {first visible column}
constexpr DWORD kNotifyColumnResized = 0x80140007;      // {column, width}
constexpr DWORD kNotifyColumnMoved = 0x8014000A;        // {column dragged, column dropped on}
constexpr DWORD kNotifyGridClicked = 0x8014000D;        // no data

// Clear codes of the cleared cells of a selection.
constexpr ULONG kClearSingle = 1;
constexpr ULONG kClearFirst = 10;
constexpr ULONG kClearLast = 12;
constexpr ULONG kClearOther = 8;

class EventGridControl : public GridControl, public VynSubject, public Qor::CComObjectRoot {
public:
    explicit EventGridControl(owl::TWindow* parent) : GridControl(parent) {}
    ~EventGridControl() override = default;

    // IUnknown of the subject; the grid belongs to its window, so the count deletes nothing.
    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override { return InternalAddRef(); }
    ULONG Release() override { return InternalRelease(); }

    void FirstColumnChanged(int column, int colBase) override;
    void ColumnResized(int column, int colBase, int width) override;
    void ColumnMoved(int from, int fromBase, int to, int toBase) override;
    void GridClicked() override;
    void CellEdited(int row, int rowBase, int column, int colBase, const Qor::String& text) override;
    void ListItemChosen(ULONG kind, int row, int rowBase, int column, int colBase, ULONG index) override;
    void ClearCell(ULONG code, int row, int rowBase, int column, int colBase) override;
    bool OnKeyDown(UINT key, UINT repeat, UINT flags) override;

    ISubject* Subject() { return this; }

private:
    struct Cell {
        LONG row;
        LONG column;
    };
    Cell CurrentCell() const;
    void SelectCell(LONG row, LONG column);
    void KeyHorizontal(int step, bool shift);
    void KeyVertical(int step, bool shift);
    void ClearSelectedCells();
};

// QueryInterface of an object whose one face is its subject: IUnknown and ISubject.
HRESULT AnswerSubjectFace(ISubject* face, REFIID iid, void** out);

// Key routing of the table view: WM_KEYDOWN and WM_KEYUP to the grid's key operations, and what they leave to
// dialog navigation of the grid's parent. WM_CHAR is never taken here.
bool TranslateGridKey(EventGridControl* grid, MSG& msg);

} // namespace TVF_Grid
