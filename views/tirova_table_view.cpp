// Tirova::TirovaTableView: the window, its buttons and layout, the current cell and the buttons' enabled state,
// Mark Dose, Add Response, Recalculate and the host's messages.
#include "views/tirova_table_view.h"

#include <set>

#include "core/document.h"
#include "core/module_texts.h"
#include "core/text_helpers.h"
#include "host/msg_id.h"
#include "resources/resource.h"
#include "views/grid_owner.h"

namespace Tirova {

namespace {

constexpr DWORD kCopyMessage = 0x80010008;
constexpr DWORD kPrintMessage = 0x8001000B;
constexpr DWORD kPrintPreviewMessage = 0x8001000C;
constexpr DWORD kSelectAllMessage = 0x8001000E;
constexpr DWORD kCopyItem = 0x80170004;
constexpr DWORD kPrintItem = 0x80170000;
constexpr DWORD kPrintPreviewItem = 0x80170001;
constexpr DWORD kSelectAllItem = 0x80170008;
constexpr DWORD kPreferredSize = 0x80080002;

constexpr DWORD kButtonStyle = 0x50010300; // WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_CENTER
constexpr int kButtonHeight = 23;
constexpr LONG kLabelWidth = 60;
constexpr LONG kDefaultWidth = 100;

// The text buttons: id, label text, x and width in the layout.
struct ButtonPlace {
    int id;
    UINT textId;
    int x;
    int width;
};
// The index into this table is also the index into the view's buttons array, and the constructor,
// Button() and EvSize loop over both with a literal 7, so a new entry must change those counts
// too. Neighbours stand 6 pixels apart: Settings ends at 44 + 75 = 119 and Mark Dose starts at
// 125. The last three entries share x = 420, where EvSize leaves Recalculate showing and hides the
// other two.
constexpr ButtonPlace kButtons[7] = {
    {TirovaTableView::IDC_SETTINGS, IDS_TV_SETTINGS_BUTTON, 44, 75},
    {TirovaTableView::IDC_MARK_DOSE, IDS_TV_MARK_DOSE_BUTTON, 125, 90},
    {TirovaTableView::IDC_ADD_RESPONSE, IDS_TV_ADD_RESPONSE_BUTTON, 221, 112},
    {TirovaTableView::IDC_DELETE, IDS_TV_DELETE_BUTTON, 339, 75},
    {TirovaTableView::IDC_RECALCULATE, IDS_TV_RECALCULATE_BUTTON, 420, 75},
    {TirovaTableView::IDC_ADD_TO_DATA_PAD, IDS_TV_ADD_TO_DATA_PAD_BUTTON, 420, 112},
    {TirovaTableView::IDC_EXPORT, IDS_TV_EXPORT_BUTTON, 420, 75},
};

// The buttons' one font, made once for the process.
HFONT ButtonFont() {
    // The font object is not deleted, because a button keeps using the handle it was given without
    // owning it. Freeing it with one view would pull the font from under the buttons of another.
    static owl::TFont* font = new owl::TFont(L"Tahoma", 13, 0, 0, 0, FW_NORMAL);
    return *font;
}

// A COM true is -1, with all 16 bits set, not 1; a receiver comparing with VARIANT_TRUE would miss
// a plain 1.
VARIANT_BOOL AsVariantBool(bool on) { return on ? VARIANT_BOOL(0xFFFF) : VARIANT_BOOL(0); }

} // namespace

// Button clicks arrive here as commands matched by control id, so a button added to kButtons also
// needs its EV_COMMAND line to have an effect.
DEFINE_RESPONSE_TABLE1(TirovaTableView, TirovaViewBase)
EV_WM_SIZE
EV_WM_CLOSE
EV_WM_SETFOCUS
EV_WM_KILLFOCUS
EV_COMMAND(TirovaTableView::IDC_SETTINGS, OnSettings)
EV_COMMAND(TirovaTableView::IDC_MARK_DOSE, OnMarkDoseClicked)
EV_COMMAND(TirovaTableView::IDC_ADD_RESPONSE, OnAddResponseClicked)
EV_COMMAND(TirovaTableView::IDC_DELETE, OnDeleteClicked)
EV_COMMAND(TirovaTableView::IDC_RECALCULATE, OnRecalculate)
EV_COMMAND(TirovaTableView::IDC_ADD_TO_DATA_PAD, OnAddToDataPadClicked)
EV_COMMAND(TirovaTableView::IDC_EXPORT, OnExportClicked)
EV_COMMAND(TirovaTableView::IDC_HELP_BUTTON, OnHelp)
END_RESPONSE_TABLE;

// Message entries carry out a host command, state entries fill in an IVynCommandState for it, and
// the notify entry hands over a record to fill. Copy and Print share one handler. New entries
// belong between the header and VynTableEnd().
EventTableEntry TirovaTableView::s_eventTable[] = {
    VynTableHeader(),
    VynMessageEntry<TirovaTableView>(&FixedIdGetter<kCopyMessage>, &TirovaTableView::OnCopyOrPrint),
    VynMessageEntry<TirovaTableView>(&FixedIdGetter<kPrintMessage>, &TirovaTableView::OnCopyOrPrint),
    VynMessageEntry<TirovaTableView>(&FixedIdGetter<kPrintPreviewMessage>, &TirovaTableView::OnPrintPreview),
    VynMessageEntry<TirovaTableView>(&FixedIdGetter<kSelectAllMessage>, &TirovaTableView::OnSelectAll),
    VynStateEntry<TirovaTableView>(&FixedIdGetter<kCopyItem>, &ViewBase::QueryCopyState),
    VynStateEntry<TirovaTableView>(&FixedIdGetter<kPrintItem>, &ViewBase::QueryPrintState),
    VynStateEntry<TirovaTableView>(&FixedIdGetter<kPrintPreviewItem>, &TirovaTableView::QueryPrintPreviewEnabled),
    VynStateEntry<TirovaTableView>(&FixedIdGetter<kSelectAllItem>, &TirovaTableView::QuerySelectAllState),
    VynNotifyEntry<TirovaTableView, LONG*>(&FixedIdGetter<kPreferredSize>, &TirovaTableView::OnPreferredSize),
    VynTableEnd(),
};

// ---- Construction and set-up ------------------------------------------------------------------------------------

TirovaTableView::TirovaTableView(owl::TWindow* parent, IUnknown*, IDocView2* docView, IUnknown* document,
                                 owl::TModule* module, IDocView2* titleView)
    : TirovaViewBase(parent, titleView, docView, document,
                     Qor::String(module ? module->GetHandle() : nullptr, IDS_TABLE_VIEW_TITLE, true), module) {
    // Keeps the view's own painting off the areas covered by the grid and the buttons, which would
    // otherwise flicker.
    Attr.Style |= WS_CLIPCHILDREN;
    for (int i = 0; i < 7; ++i) {
        // The buttons start as 1 x 1 windows at the origin; EvSize gives them their real place.
        // Passing this as the parent makes the view their owner, so nothing here deletes them.
        buttons[i] =
            new owl::TButton(this, kButtons[i].id, LoadText(kButtons[i].textId).c_str(), 0, 0, 1, 1, false, module);
        buttons[i]->Attr.Style |= kButtonStyle;
    }
    helpButton = new QorControls::TBmpTxtButton(this, Qor::String(), false, module);
}

TirovaTableView::~TirovaTableView() = default;

HRESULT TirovaTableView::QueryInterface(REFIID iid, void** out) {
    // The cast picks the handler face among the view's several bases, so that the pointer handed
    // over is the one for ITableUserActionHandler.
    return QueryGridActionHandler(static_cast<ITableUserActionHandler*>(this), iid, out);
}

// Null without a document, so a non-null manager also proves that doc is set; SetupWindow relies
// on this when it reads doc->matrix.
ITableViewManager* TirovaTableView::Manager() const { return doc ? doc->tableManager : nullptr; }

ITableDataManager* TirovaTableView::Data() const {
    return doc && doc->tableData ? static_cast<ITableDataManager*>(doc->tableData) : nullptr;
}

HWND TirovaTableView::GridWindow() const { return ManagedGridWindow(Manager()); }

// Finds the text buttons by id. The help button is not in kButtons, so its id gives null.
owl::TButton* TirovaTableView::Button(int id) const {
    for (int i = 0; i < 7; ++i)
        if (kButtons[i].id == id)
            return buttons[i];
    return nullptr;
}

void TirovaTableView::SetupWindow() {
    const DocSettings* settings = doc ? doc->Settings() : nullptr;
    // The settings flag adds one bit, 0x002, to the base style 0x101. Without settings the base
    // style is used.
    gridStyle = settings && settings->gridStyleFlag ? 0x103 : 0x101;
    if (ITableViewManager* manager = Manager()) {
        IDocumentFrame* frame = nullptr;
        // The frame is optional: if the document is missing or does not offer the interface,
        // CreateView gets null. A successful query adds a reference, which is released once
        // CreateView has returned.
        if (!document || FAILED(document->QueryInterface(__uuidof(IDocumentFrame), (void**)&frame)))
            frame = nullptr;
        manager->CreateView(gridStyle, GetHandle(), frame, static_cast<IMessageHandler*>(proxyObject), Data(),
                            static_cast<ITableStoredRowInfo*>(doc->matrix), this, doc->tableData);
        if (frame)
            frame->Release();
    }
    // The base set-up creates the child windows, so the fonts, the glyph and the button states
    // have to come after it.
    owl::TWindow::SetupWindow();
    if (doc)
        doc->AttachView(this);
    for (owl::TButton* button : buttons)
        button->SetWindowFont(ButtonFont(), false);
    helpButton->SetGlyph(IDB_HELP_GLYPH);
    helpButton->SetPopupText(LoadText(IDS_TABLE_VIEW_HELP));
    // Comes last because it needs the document and the buttons' windows to set the first enabled
    // states.
    UpdateControls();
}

// The grid window and the document's link to this view go first, while the view's own window still
// exists; the base clean-up follows.
void TirovaTableView::CleanupWindow() {
    if (ITableViewManager* manager = Manager())
        manager->DestroyView(0);
    if (doc)
        doc->DetachView(this);
    owl::TWindow::CleanupWindow();
}

void TirovaTableView::EvSize(UINT sizeType, const owl::TSize& size) {
    owl::TWindow::EvSize(sizeType, size);
    ITableViewManager* manager = Manager();
    // A window without any area, as when minimised, shrinks the grid to nothing and leaves the
    // buttons where they were. Returning here also keeps the layout below from computing y = -31.
    if (size.cx == 0 && size.cy == 0) {
        if (manager)
            manager->MoveView(0, 0, 0, 0, 0, kLabelWidth, kDefaultWidth, 100);
        return;
    }
    // The button row is laid out from the bottom edge. At a height of 196 the buttons start at 165
    // and end at 188, while the grid is 157 high, which leaves 8 pixels above and below the row.
    const int y = size.cy - 31;
    // A size message can arrive while the window is being created, before its children have
    // handles; such children are skipped here and in the loop.
    if (helpButton->GetHandle())
        helpButton->MoveWindow(8, y, 30, kButtonHeight, true);
    for (int i = 0; i < 7; ++i) {
        if (!buttons[i]->GetHandle())
            continue;
        buttons[i]->MoveWindow(kButtons[i].x, y, kButtons[i].width, kButtonHeight, true);
        // The Data Pad and export operations are reached through the host's commands, not these buttons.
        if (kButtons[i].id == IDC_ADD_TO_DATA_PAD || kButtons[i].id == IDC_EXPORT)
            buttons[i]->ShowWindow(SW_HIDE);
    }
    if (manager)
        manager->MoveView(0, 0, 0, size.cx, size.cy - 39, kLabelWidth, kDefaultWidth, 50);
}

// Delete and Backspace clear cells once: inside the grid window the grid's own key routing takes them (it asks
// the view to clear each selected cell), elsewhere in the view the Delete button's operation does.
bool TirovaTableView::PreProcessMsg(MSG& msg) {
    if (owl::TWindow::PreProcessMsg(msg))
        return true;
    // The high bit of GetKeyState means the key is down. With Ctrl held, keystrokes go on as
    // ordinary messages, so Ctrl+Delete does not reach the clearing code below.
    if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST && (::GetKeyState(VK_CONTROL) & 0x8000))
        return false;
    // DeleteEnabled() ties the keys to the button's state, so they clear nothing that the Delete
    // button would refuse.
    if (msg.message == WM_KEYDOWN && (msg.wParam == VK_BACK || msg.wParam == VK_DELETE) && DeleteEnabled()) {
        HWND grid = GridWindow();
        // The focus may sit in a child of the grid window, so descendants count as the grid too.
        const bool inGrid = grid && (msg.hwnd == grid || ::IsChild(grid, msg.hwnd));
        if (!inGrid) {
            OnDeleteClicked();
            return true;
        }
    }
    return owl::TWindow::PreProcessMsg(msg);
}

// ---- The view bases ---------------------------------------------------------------------------------------------

void TirovaTableView::GetCopyTitle(Qor::String& title) { title = LoadText(IDS_COPY_TABLE_VIEW); }

void TirovaTableView::GetPrintTitle(Qor::String& title) { title = LoadText(IDS_PRINT_TABLE_VIEW); }

void TirovaTableView::GetQualifiedTitle(Qor::String& title) { title = QualifiedTitle(IDS_TABLE_VIEW_TITLE); }

void TirovaTableView::Refresh() {
    if (ITableViewManager* manager = Manager())
        manager->Refresh(0);
}

void TirovaTableView::RefreshAndReset() {
    if (ITableViewManager* manager = Manager())
        manager->SelectRows(0, -1, -1);
    Refresh();
}

// ---- Host messages ------------------------------------------------------------------------------------------------

DWORD TirovaTableView::OnSelectAll() {
    if (ITableViewManager* manager = Manager())
        manager->SelectRows(0, 1, RowCount());
    return 1;
}

// Select All is offered once the table has at least one row; without a document RowCount() is 0
// and the command is disabled.
void TirovaTableView::QuerySelectAllState(IVynCommandState* state) {
    if (state)
        state->SetEnabled(AsVariantBool(RowCount() >= 1));
}

void TirovaTableView::QueryPrintPreviewEnabled(IVynCommandState* state) {
    if (state)
        state->SetEnabled(AsVariantBool(true));
}

void TirovaTableView::OnPreferredSize(LONG* size) {
    if (!size)
        return;
    size[0] = 512;
    size[1] = 196;
}

void TirovaTableView::OnHelp() {
    static const Qor::String topic(L"qz_tableview");
    static const Qor::String helpFile(L"TirovaHelp");
    if (IVynAppFrame* frame = doc ? doc->GetAppFrame() : nullptr)
        frame->ShowHelp(topic.GetIQorString(), helpFile.GetIQorString());
}

// ---- Reading the table --------------------------------------------------------------------------------------------

LONG TirovaTableView::RowCount() const { return doc && doc->tableData ? LONG(doc->tableData->GetRowCount()) : 0; }

ULONG TirovaTableView::ColumnCount() const { return doc && doc->matrix ? ULONG(doc->matrix->GetColumnCount()) : 0; }

// Without a table model the result is the empty string, so callers can't tell a missing model from
// an empty cell.
Qor::String TirovaTableView::CellText(LONG r, ULONG c) const {
    Qor::String text;
    if (ITableDataManager* data = Data())
        data->GetCellText(TVF_MainGridFlag, r, c, Qor::IQorStringOutArg(text));
    return text;
}

// Without a model the result is 0, which reads as a cell with no flags: neither bold nor a
// placeholder.
ULONG TirovaTableView::CellAttr(LONG r, ULONG c) const {
    ULONG attr = 0;
    if (ITableDataManager* data = Data())
        data->GetCellAttr(TVF_MainGridFlag, r, c, &attr);
    return attr;
}

int TirovaTableView::ColumnChannel(ULONG c) const { return StringToInt(CellText(3, c).NarrowStr()); }

Qor::String TirovaTableView::DoseTextOf(LONG r) const {
    return (CellAttr(r, 1) & TCA_Placeholder) ? Qor::String() : CellText(r, 1);
}

// ---- The current cell ---------------------------------------------------------------------------------------------

void TirovaTableView::LoadCell(LONG r, ULONG c) {
    row = r;
    column = c;
    // A dose cell that shows its placeholder holds no dose: nothing can be marked or added for it.
    doseText = DoseTextOf(r);
    runLabel = CellText(1, c);
    channel = ColumnChannel(c);
    cellValid = true;
}

void TirovaTableView::AnalyseCell(LONG r, ULONG c) {
    if (doc && doc->cellAnalysis)
        doc->cellAnalysis->Select(int(r), int(c));
}

// The dose text, run label and channel keep their old values, so code reading them has to check
// cellValid first.
void TirovaTableView::ClearCurrentCell() {
    cellValid = false;
    row = 0;
    column = 0;
}

// Moves the grid's selection to the cell and then loads it. Unlike SelectCellFromGrid, it neither
// stores the position in the settings nor shows the cell in the Trazel View. The grid takes an
// exclusive end row, hence r + 1.
void TirovaTableView::SetCurrentCell(int r, int c) {
    if (ITableViewManager* manager = Manager())
        manager->SelectCell(TVF_MainGridFlag, ULONG(c), r, r + 1);
    LoadCell(r, ULONG(c));
    AnalyseCell(r, ULONG(c));
    UpdateControls();
}

void TirovaTableView::SelectCellFromGrid(LONG r, ULONG c) {
    if (DocSettings* settings = doc ? doc->Settings() : nullptr) {
        // The document's settings are marked as changed only if the stored position differs, so
        // choosing the same cell again does not dirty them.
        if (settings->currentRow != int(r) || settings->currentColumn != int(c))
            doc->settings->dirty = true;
        settings->currentRow = int(r);
        settings->currentColumn = int(c);
    }
    // Must be worked out before LoadCell overwrites row, column and cellValid; afterwards the new
    // cell would match itself and show would be false each time. With (5, 3) current, choosing (5,
    // 3) again gives false and choosing (6, 3) gives true, provided Trazel View updates are on.
    const bool show = showInTrazelView && !(cellValid && row == r && column == c);
    LoadCell(r, c);
    UpdateControls();
    if (doc)
        doc->ShowCellInTrazelView(int(r), int(c), 0, Qor::String(), Qor::String(), show);
    AnalyseCell(r, c);
}

bool TirovaTableView::HostSampling() const { return doc && doc->sampling; }

// Reads the state of the button's window rather than working out the conditions again, so the
// answer is as fresh as the last UpdateControls(). Without a window it is false.
bool TirovaTableView::MarkDoseEnabled() const {
    const owl::TButton* button = Button(IDC_MARK_DOSE);
    return button && button->GetHandle() && ::IsWindowEnabled(button->GetHandle());
}

bool TirovaTableView::AddResponseEnabled() const {
    const owl::TButton* button = Button(IDC_ADD_RESPONSE);
    return button && button->GetHandle() && ::IsWindowEnabled(button->GetHandle());
}

bool TirovaTableView::DeleteEnabled() const {
    const owl::TButton* button = Button(IDC_DELETE);
    return button && button->GetHandle() && ::IsWindowEnabled(button->GetHandle());
}

// Decides the state of four buttons from the document, the host's selection and the current cell.
// The first tests grant Mark Dose and Add Response, and the later ones can only take them away.
// The results matter beyond the display: MarkDose, AddResponse and the key handling read them back
// from the buttons, so changes to the cell or selection should be followed by a call here.
void TirovaTableView::UpdateControls() {
    if (!GetHandle() || !doc)
        return;
    // The count stays 0 if there is no data object or it lacks the interface, and then marking is
    // possible only while sampling.
    LONG count = 0;
    ITrazelDataObject* dataObject = nullptr;
    if (doc->dataObject &&
        SUCCEEDED(doc->dataObject->QueryInterface(__uuidof(ITrazelDataObject), (void**)&dataObject)) && dataObject) {
        dataObject->GetDataEnd(0, &count);
        dataObject->Release();
    }
    ITrazelViewSelection* hostSelection = doc->viewSelection;
    VARIANT_BOOL range = 0, point = 0;
    if (hostSelection) {
        hostSelection->HasRange(&range);
        hostSelection->HasActivePoint(&point);
    }
    const bool positioned = range != 0 || point != 0;
    const bool sampling = HostSampling();
    const bool blocked = doc->settings && doc->settings->markingBlocked;

    // While sampling, neither existing data nor a host range or active point is needed. Otherwise
    // both are.
    bool mark = !blocked && (count > 0 || sampling) && cellValid && (sampling || positioned);
    // A response needs a usable selection whose two ends lie in the same record.
    bool add = !blocked && doc->selectionUsable && doc->selection[0].record == doc->selection[1].record && cellValid;
    bool remove = false;
    if (cellValid) {
        const ULONG a = CellAttr(row, column);
        if (doseText.IsEmpty() || (a & TCA_Bold) || column == 1 || channel < 0 ||
            doc->IsDoseMarked(int(row), int(column)))
            mark = false;
        // The same tests as for marking, except that an already marked dose does not rule out a
        // response: AddResponse() skips the marking step for it.
        if (doseText.IsEmpty() || (a & TCA_Bold) || column == 1 || channel < 0)
            add = false;
        // When not sampling, the host must also accept the channel. With no host selection, usable
        // stays 0 and both buttons go off.
        if (channel != -2 && !sampling) {
            VARIANT_BOOL usable = 0;
            if (hostSelection)
                hostSelection->IsChannelUsable(channel, &usable);
            if (!usable)
                mark = add = false;
        }
        // The open dose row has no dose: neither button may write a comment for it.
        if (doseText == ModuleText(IDS_ENTER_DOSE))
            mark = add = false;
        // The current cell can be deleted from row 4 on, so the labels in row 1 and the channels
        // in row 3 are out of reach here.
        remove = !CellText(row, column).IsEmpty() && !(a & TCA_Placeholder) && row > 3;
    }
    // A selected range enables Delete whatever the current cell holds, even if there is none.
    if (rangeSelected)
        remove = true;
    const bool recalculate = doc->HasAnyResponse();
    // Runs last and only if a button is still on, since it asks the data source whether the
    // selected place holds data for this channel. Without data access the answer stays 0 and both
    // buttons are disabled.
    if ((mark || add) && hostSelection) {
        TrazelPosition start{0, 0}, end{0, 0};
        hostSelection->GetSelection(0, &start, &end);
        VARIANT_BOOL hasData = 0;
        if (doc->dataAccess)
            doc->dataAccess->HasData(0x40000000, sampling ? start.sample : start.record, channel, &hasData);
        if (!hasData)
            mark = add = false;
    }
    Button(IDC_MARK_DOSE)->EnableWindow(mark);
    Button(IDC_ADD_RESPONSE)->EnableWindow(add);
    Button(IDC_DELETE)->EnableWindow(remove);
    Button(IDC_RECALCULATE)->EnableWindow(recalculate);
}

// ---- Messages and confirmations -----------------------------------------------------------------------------------

void TirovaTableView::ShowMessage(UINT textId, UINT captionId, UINT type) {
    MessageBox(ModuleText(textId).c_str(), ModuleText(captionId).c_str(), type);
}

bool TirovaTableView::Confirm(UINT textId, UINT captionId, UINT icon) {
    return MessageBox(ModuleText(textId).c_str(), ModuleText(captionId).c_str(), MB_YESNO | icon) == IDYES;
}

// One box at a time; the box is allowed again once it closed, whatever it answered (a box that failed to show
// answers 0 and must not silence every later one).
void TirovaTableView::ShowCellError() {
    if (errorBoxOpen)
        return;
    // MessageBox runs its own message loop, so another call can come in while the box is open; the
    // flag makes that call return at once.
    errorBoxOpen = true;
    ShowMessage(IDS_CELL_ERROR, IDS_CELL_ERROR_CAPTION, MB_ICONERROR | MB_OK);
    errorBoxOpen = false;
}

// ---- Mark Dose, Add Response and Recalculate -----------------------------------------------------------------------

void TirovaTableView::OnMarkDoseClicked() {
    if (!doc || !MarkDoseEnabled())
        return;
    doc->sender.SendNewMessage(doc->sender.target, MsgDataHeader{MsgIdClass<&TirovaDocumentGUID, 1>::GetId(), 0, 0}, 0);
}

void TirovaTableView::OnAddResponseClicked() {
    if (!doc || !AddResponseEnabled())
        return;
    doc->sender.SendNewMessage(doc->sender.target, MsgDataHeader{MsgIdClass<&TirovaDocumentGUID, 2>::GetId(), 0, 0}, 0);
}

// Marks the current cell's dose in the document. With fromAddResponse set, the button test is
// skipped, since Mark Dose may be disabled while Add Response is allowed, and the cell's text and
// the move to the next cell are left to the caller.
void TirovaTableView::MarkDose(bool fromAddResponse) {
    if (!doc)
        return;
    if (!fromAddResponse && (!cellValid || !MarkDoseEnabled())) {
        ShowCellError();
        return;
    }
    // A label still shown as a placeholder is turned into a real one before the document sees it:
    // the IDS_LABEL text is removed, angle brackets become spaces and the ends are trimmed. A
    // remaining "<Run 2>" thus becomes "Run 2". It is stored in row 1 as well, so the table and
    // the marked dose agree.
    if (CellAttr(1, column) & TCA_Placeholder) {
        std::wstring label = ReplaceAll(runLabel, ModuleText(IDS_LABEL), Qor::String()).wstr();
        for (wchar_t& ch : label)
            if (ch == L'<' || ch == L'>')
                ch = L' ';
        runLabel = Qor::String(label).Trimmed();
        doc->SetCellText(1, int(column), runLabel);
    }
    // If the document does not mark the dose, the cell keeps its text and stays current, so the
    // user can try again.
    if (!doc->MarkDose(doseText, runLabel, channel, int(row), int(column), fromAddResponse, false))
        return;
    if (!fromAddResponse) {
        // The marker text fills an empty cell; a response already there is kept.
        if (CellText(row, column).IsEmpty()) {
            doc->SetCellText(int(row), int(column), ModuleText(IDS_MARKED));
            Refresh();
        }
        AdvanceCurrentCell();
    }
}

void TirovaTableView::AddResponse() {
    if (!doc)
        return;
    if (!cellValid || !AddResponseEnabled()) {
        ShowCellError();
        return;
    }
    // The dose is marked before its response is added. MarkDose(true) does not move the current
    // cell, so the whole operation advances one step, not two.
    if (!doc->IsDoseMarked(int(row), int(column)))
        MarkDose(true);
    doc->AddResponse(int(row), int(column), channel, doseText);
    AdvanceCurrentCell();
}

void TirovaTableView::OnRecalculate() {
    // Asked as a question; the edit confirmations are warnings.
    if (!doc || !Confirm(IDS_RECALCULATE, IDS_RECALCULATE_CAPTION, MB_ICONQUESTION))
        return;
    doc->sender.SendNewMessage(doc->sender.target, MsgDataHeader{MsgIdClass<&TirovaDocumentGUID, 7>::GetId(), 0, 0}, 0);
}

void TirovaTableView::OnSettings() {
    if (doc)
        doc->OpenSettingsDialog();
}

// Groups the columns by walking right from column 2 and starting a new group when a channel
// repeats. Channels 1, 2, 1, 2 in columns 2 to 5 give groups 0, 0, 1, 1, so column 3 returns first
// = 2 and last = 3. Columns 0 and 1 form group -1.
void TirovaTableView::FindChannelGroup(ULONG c, LONG* first, LONG* last) {
    if (!first || !last)
        return;
    const ULONG columns = ColumnCount();
    std::vector<int> group(columns, -2);
    for (ULONG k = 0; k < columns && k < 2; ++k)
        group[k] = -1;
    int g = 0;
    std::set<int> channels;
    for (ULONG k = 2; k < columns; ++k) {
        const int channelOfColumn = ColumnChannel(k);
        // A column without a channel ends the walk; it and the columns after it keep -2 and so
        // count as one group.
        if (channelOfColumn == -1)
            break;
        if (channels.count(channelOfColumn)) {
            ++g;
            channels.clear();
        }
        channels.insert(channelOfColumn);
        group[k] = g;
    }
    const int mine = c < columns ? group[c] : -2;
    // The span grows outwards from the column while the neighbours carry the same group number;
    // both ends are inclusive.
    LONG lo = LONG(c), hi = LONG(c);
    while (lo > 0 && ULONG(lo - 1) < columns && group[size_t(lo - 1)] == mine)
        --lo;
    while (ULONG(hi + 1) < columns && group[size_t(hi + 1)] == mine)
        ++hi;
    *first = lo;
    *last = hi;
}

// The next cell to fill: the next dose down the column, or the next channel of the run across. The entry stops at
// the table's open last row: the current cell never lies past the table.
void TirovaTableView::AdvanceCurrentCell() {
    const LONG rows = RowCount();
    const ULONG columns = ColumnCount();
    const DocSettings* settings = doc ? doc->Settings() : nullptr;
    LONG r = row;
    ULONG c = column;
    if (!settings || settings->AdvanceDown()) {
        // From the last dose row the entry goes to the top of the next column. Row 3 is a stepping
        // stone that the increment below turns into 4, the first dose row: with 8 rows, (6, 2)
        // leads to (4, 3). In the last column there is no next one, so it moves to the open row 7
        // instead.
        if (r == rows - 2 && c + 1 < columns) {
            r = 3;
            c = c + 1;
        }
        if (r < rows - 1)
            ++r;
    } else {
        LONG first = 0, last = 0;
        FindChannelGroup(c, &first, &last);
        // At the group's last column the entry wraps to its first column one row down. On the last
        // row it stays where it is.
        if (LONG(c) == last && r < rows - 1) {
            c = ULONG(first);
            ++r;
        } else if (LONG(c) < last) {
            ++c;
        }
    }
    if (ITableViewManager* manager = Manager())
        manager->SelectCell(0, c, r, r + 1);
    AnalyseCell(r, c);
    LoadCell(r, c);
    // Comes after LoadCell, because the enabled states are worked out from the cell just loaded.
    UpdateControls();
}

} // namespace Tirova
