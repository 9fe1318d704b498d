// Tirova::TirovaTableView: the document's Table View window (doses by channels). This window stands in for the
// Table View until its grid comes: it shows the table as text with its current cell, moves that cell with the
// arrow keys (Home: the first dose), takes a typed entry for it (Enter stores it, Esc drops it), and has the Mark
// Dose and Add Response buttons, and an entry line with the typed text and the dose comment offered.
#pragma once

#include <owl/button.h>
#include <owl/static.h>

#include "views/tirova_view_base.h"

namespace Tirova {

class TirovaTableView : public TirovaViewBase, public TableViewFace {
public:
    enum : int { IDC_MARK_DOSE = 101, IDC_ADD_RESPONSE = 102, IDC_ENTRY_LINE = 103 };

    TirovaTableView(owl::TWindow* parent, IUnknown* viewClass, IDocView2* docView, IUnknown* document,
                    owl::TModule* module, IDocView2* titleView);

    // DocumentViewFace
    void Refresh() override;

    // TableViewFace
    bool HasCurrentCell() const override { return hasCurrentCell; }
    int CurrentChannel() const override { return currentChannel; }
    bool CommentOffered() const override { return commentOffered; }
    void SetCommentOffered(bool offered) override { commentOffered = offered; }
    void SetCurrentCell(int row, int column) override;
    void UpdateControls() override;
    void ApplyDoseComment(DoseCommentRef comment, bool earliest, bool reported, bool again) override;
    void SetTrazelViewUpdates(bool on) override { trazelViewUpdates = on; }
    void OnMarkDoseClicked() override;
    void OnAddResponseClicked() override;
    void MarkDose(bool fromAddResponse) override;
    void AddResponse() override;
    bool ExportToText() override;

    // Stores a typed entry in the current cell as the Table View's cell editing does: a dose, a run label, a
    // channel (a number from 1) or a value.
    void EnterText(const Qor::String& text);

    bool hasCurrentCell = false;
    int currentChannel = -1;
    // Set by the document after it offers a dose comment; read when the current cell changes.
    bool commentOffered = false;
    int row = 0;
    int column = 0;
    Qor::String offeredComment; // the dose comment last offered for the current cell
    Qor::String entry;          // typed, not yet stored

protected:
    void SetupWindow() override;
    void Paint(owl::TDC& dc, bool erase, owl::TRect& rect) override;
    void EvKeyDown(UINT key, UINT repeatCount, UINT flags);
    void EvChar(UINT key, UINT repeatCount, UINT flags);
    void EvLButtonDown(UINT modKeys, const owl::TPoint& point);

private:
    bool ValidCell() const { return hasCurrentCell && row > 3 && column > 1; }
    bool MarkDoseEnabled() const;
    bool AddResponseEnabled() const;
    Qor::String RunLabel() const;
    Qor::String DoseText() const;
    // A message of the view unless the same box is already up.
    void ShowCellError();
    // The entry line: what is being typed, and the dose comment offered for the current cell.
    void UpdateEntryLine();

    owl::TButton* markDose = nullptr; // children: deleted with the window
    owl::TButton* addResponse = nullptr;
    owl::TStatic* entryLine = nullptr;
    bool trazelViewUpdates = true;
    bool errorShown = false;

    DECLARE_RESPONSE_TABLE(TirovaTableView);
};

} // namespace Tirova
