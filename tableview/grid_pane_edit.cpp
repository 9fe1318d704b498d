// In-cell editing of the cell pane: an editor over one cell, started by clicks and keys, ended by Enter, Tab,
// Esc or the loss of the focus, and reported to the grid only when its text changed.
#include <owl/dc.h>

#include "tableview/grid_cell_data.h"
#include "tableview/grid_control.h"
#include "tableview/grid_editors.h"
#include "tableview/grid_pane.h"

namespace TVF_Grid {

namespace {

// The character that a key typed on a closed editor seeds it with, or 0 for a key that seeds nothing.
wchar_t SeedCharacter(UINT key) {
    if (key >= '0' && key <= '9')
        return wchar_t(key);
    if (key >= 'A' && key <= 'Z') {
        // As typed: Shift and Caps Lock decide the case.
        const bool shift = (::GetKeyState(VK_SHIFT) & 0x8000) != 0;
        const bool capsLock = (::GetKeyState(VK_CAPITAL) & 0x1) != 0;
        return shift != capsLock ? wchar_t(key) : wchar_t(key - 'A' + 'a');
    }
    if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9)
        return wchar_t('0' + (key - VK_NUMPAD0));
    switch (key) {
    case VK_SPACE:
        return L' ';
    case VK_SUBTRACT:
    case VK_OEM_MINUS:
        return L'-';
    case VK_OEM_COMMA:
        return L',';
    case VK_OEM_PERIOD:
    case VK_DECIMAL:
        return L'.';
    default:
        return 0;
    }
}

} // namespace

bool GridPane::BeginEdit(int row, int column, UINT key) {
    ReapEditors();
    GridColumn* col = Column(column);
    if (!col || row < topRow || row > topRow + visibleRows)
        return false;
    const int left = col->x - hOffset, right = col->Right() - hOffset;
    if (right <= 0 || left >= grid->paneWidth)
        return false;
    owl::TRect rect = CellRect(row, column);

    const int rb = grid->rowBase, cb = grid->colBase;
    grid->MakeCellData(cellData, row + rb, rb, column + cb, cb);
    const ULONG attr = grid->CellAttr(row + rb, column + cb);
    delete controlClass;
    controlClass = nullptr;
    if (grid->editable || (attr & TCA_Channel)) {
        controlClass = new GridText;
        if (attr & TCA_Placeholder)
            if (auto* text = dynamic_cast<CellStringData*>(cellData))
                text->SetText(Qor::String());
        if (attr & TCA_Channel) {
            grid->selection->pressRow = grid->selection->pressColumn = GridPos{};
            delete controlClass;
            auto* list = new GridStringList;
            for (const auto& [key, text] : grid->listChoices)
                list->Add(text.c_str());
            controlClass = list;
        }
    }
    if (!controlClass || !cellData) {
        DestroyEditor();
        return false;
    }

    GridItemControl* next = controlClass->CreateControl(this, cellData);
    if (editor && editor != next) {
        // A new edit without ending the first replaces the editor without a report.
        RetiredEditor old{editor, nullptr, alias, nullptr};
        editor = nullptr;
        alias = nullptr;
        if (owl::TWindow* w = old.editor->Window(); w->GetHandle())
            ::DestroyWindow(w->GetHandle());
        if (ControlAlias::activeHandlers > 0) {
            retired_.push_back(old);
            PostMessage(kReapEditors);
        } else {
            DeleteEditor(old);
        }
    }
    editor = next;
    owl::TWindow* window = editor->Window();
    if (!window->GetHandle()) {
        window->Create();
        delete alias;
        alias = new ControlAlias(window->GetHandle(), this, column, row);
        window->SetWindowFont(*grid->cellFont, false);
    }
    window->SetFocus();
    editColumn = column;
    editRow = row;
    window->ShowWindow(SW_SHOW);

    if (editor->IsComboBox()) {
        auto* combo = static_cast<StringComboBox*>(editor);
        const int h = rect.Height();
        combo->SetItemHeight(-1, h - 4);
        combo->SetItemHeight(0, h);
        rect.bottom = rect.top + 5 * h;
    }
    window->MoveWindow(rect, true);
    editor->Transfer(false);
    cellData->GetText(loadedText);

    if (!editor->IsComboBox()) {
        auto* edit = static_cast<GridEditCtrl*>(editor);
        edit->SetSelection(0, -1);
        if (wchar_t seed = SeedCharacter(key)) {
            const wchar_t text[2] = {seed, 0};
            edit->SetWindowText(text);
            edit->SetSelection(1, 1);
        }
    }

    if (left < 0 || right > grid->paneWidth)
        grid->SetLeftColumn(GridPos{column + cb, cb});
    if (!grid->IsRowVisible(GridPos{row + rb, rb}))
        grid->ScrollRowToBottom(GridPos{row + rb, rb});
    return true;
}

void GridPane::SaveEdit() {
    if (editor)
        editor->Transfer(true);
}

void GridPane::EndEdit() {
    if (endingEdit)
        return;
    endingEdit = true;
    if (editor) {
        const GridColumn* col = Column(editColumn);
        const int columnId = col ? int(col->id) : -1;
        const int row = editRow;
        Qor::String text;
        cellData->GetText(text);
        const bool changed = text != loadedText;
        editor->Window()->ShowWindow(SW_HIDE);
        DestroyEditor();
        if (changed)
            grid->CellEdited(row + grid->rowBase, grid->rowBase, columnId + grid->colBase, grid->colBase, text);
        if (GetHandle())
            SetFocus();
    }
    endingEdit = false;
}

void GridPane::RestartEdit(int row, int column) {
    if (editor) {
        SaveEdit();
        EndEdit();
    }
    if (row >= 0 && row < rowCount && column >= 0 && column < ColumnCount())
        BeginEdit(row, column, 0);
}

void GridPane::DestroyEditor() {
    RetiredEditor e{editor, controlClass, alias, cellData};
    // The pane is idle before the objects go: a focus change while the editor's window dies reports nothing.
    editor = nullptr;
    controlClass = nullptr;
    alias = nullptr;
    cellData = nullptr;
    editColumn = editRow = -1;
    if (e.editor)
        if (owl::TWindow* w = e.editor->Window(); w->GetHandle())
            ::DestroyWindow(w->GetHandle());
    if (!e.editor && !e.controlClass && !e.alias && !e.cellData)
        return;
    if (ControlAlias::activeHandlers > 0) {
        retired_.push_back(e);
        if (GetHandle())
            PostMessage(kReapEditors);
        return;
    }
    DeleteEditor(e);
}

void GridPane::DeleteEditor(const RetiredEditor& e) {
    if (e.editor)
        delete e.editor->Window();
    delete e.controlClass;
    delete e.alias;
    delete e.cellData;
}

void GridPane::ReapEditors() {
    if (ControlAlias::activeHandlers > 0)
        return;
    std::vector<RetiredEditor> list;
    list.swap(retired_);
    for (const RetiredEditor& e : list)
        DeleteEditor(e);
}

} // namespace TVF_Grid
