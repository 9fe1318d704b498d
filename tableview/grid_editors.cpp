#include "tableview/grid_editors.h"

#include <owl/dc.h>

#include "tableview/grid_cell_data.h"
#include "tableview/grid_pane.h"

namespace TVF_Grid {

void GridControlClass::PaintCell(CellData* cellData, owl::TDC& dc, const owl::TRect& rect) {
    if (!cellData)
        return;
    Qor::String text;
    cellData->GetText(text);
    dc.ExtTextOut(rect.left, rect.top, ETO_OPAQUE | ETO_CLIPPED, &rect, text.c_str(), int(text.Length()));
}

GridItemControl* GridText::CreateControl(GridPane* parent, CellData* cellData) {
    return new GridEditCtrl(parent, cellData);
}

void GridStringList::Add(const wchar_t* text) {
    if (strings.size() == strings.capacity())
        strings.reserve(std::max<size_t>(strings.size() * 2, strings.size() + 8));
    strings.emplace_back(text ? text : L"");
}

void GridStringList::PaintCell(CellData* cellData, owl::TDC& dc, const owl::TRect& rect) {
    auto* value = dynamic_cast<CellUint32Data*>(cellData);
    if (!value || value->GetValue() >= strings.size())
        return;
    const std::wstring& text = strings[value->GetValue()];
    dc.ExtTextOut(rect.left, rect.top, ETO_OPAQUE | ETO_CLIPPED, &rect, text.c_str(), int(text.size()));
}

GridItemControl* GridStringList::CreateControl(GridPane* parent, CellData* cellData) {
    return new StringComboBox(parent, *this, cellData);
}

GridEditCtrl::GridEditCtrl(GridPane* parent, CellData* cellData)
    : owl::TEdit(parent, kControlId, L"", 0, 0, 0, 0), GridItemControl(cellData) {
    DisableAutoCreate(); // the pane creates it when the edit begins
}

void GridEditCtrl::Transfer(bool store) {
    auto* text = dynamic_cast<CellStringData*>(data);
    if (!text)
        return;
    if (store) {
        wchar_t buffer[kTextBuffer] = {};
        GetWindowText(buffer, kTextBuffer);
        text->SetText(Qor::String(buffer));
    } else {
        Qor::String value;
        text->GetText(value);
        SetWindowText(value.c_str());
    }
}

StringComboBox::StringComboBox(GridPane* parent, const GridStringList& list, CellData* cellData)
    : owl::TComboBox(parent, GridEditCtrl::kControlId, 0, 0, 0, 0,
                     WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_GROUP | WS_TABSTOP | CBS_DROPDOWNLIST | CBS_AUTOHSCROLL,
                     32),
      GridItemControl(cellData), strings(list) {
    Attr.ExStyle &= ~WS_EX_CLIENTEDGE;
    DisableAutoCreate();
}

void StringComboBox::SetupWindow() {
    owl::TComboBox::SetupWindow();
    for (const std::wstring& s : strings.strings)
        AddString(s.c_str());
}

void StringComboBox::Transfer(bool store) {
    auto* value = dynamic_cast<CellUint32Data*>(data);
    if (!value)
        return;
    if (store)
        value->SetValue(ULONG(GetSelIndex()));
    else
        SetSelIndex(int(value->GetValue()));
}

DEFINE_RESPONSE_TABLE1(ControlAlias, owl::TWindow)
EV_WM_KEYDOWN
EV_WM_CHAR
EV_WM_KILLFOCUS
EV_WM_SETFOCUS
EV_WM_LBUTTONDBLCLK
END_RESPONSE_TABLE;

ControlAlias::ControlAlias(HWND editor, GridPane* owner, int column, int row)
    : owl::TWindow(editor), pane(owner), editColumn(column), editRow(row) {}

LRESULT ControlAlias::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    ++activeHandlers;
    LRESULT result = 0;
    try {
        result = owl::TWindow::WindowProc(msg, wParam, lParam);
    } catch (...) {
        --activeHandlers;
        throw;
    }
    --activeHandlers;
    return result;
}

void ControlAlias::EvKeyDown(UINT key, UINT, UINT) {
    if (key == VK_TAB || key == VK_RETURN) {
        pane->SaveEdit();
        pane->EndEdit();
    } else if (key == VK_ESCAPE) {
        pane->EndEdit();
    } else {
        DefaultProcessing();
    }
}

void ControlAlias::EvChar(UINT key, UINT, UINT) {
    if (key != L'\t')
        DefaultProcessing();
}

void ControlAlias::EvKillFocus(HWND) {
    DefaultProcessing();
    pane->SaveEdit();
    pane->EndEdit();
}

void ControlAlias::EvSetFocus(HWND) { DefaultProcessing(); }

void ControlAlias::EvLButtonDblClk(UINT, const owl::TPoint&) { pane->RestartEdit(editRow, editColumn); }

} // namespace TVF_Grid
