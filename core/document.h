// Tirova::Document: the module's document beside one recording document of the host. It owns the settings
// object, the doses-by-channels table with its table models and table-view managers, the results model and the
// analysed cell, keeps one slot per view, and is the object through which the host reaches the module: as a
// framework document (commands, notifications and messages through its event table, persistence, set-up and
// close), as the hotkey target of the Table View, as a message hook and as an online-data sink.
#pragma once

#include <vector>

#include "base/bitset.h"
#include "core/cell_analysis.h"
#include "core/dose_comment_ref.h"
#include "core/fitted_params_data.h"
#include "core/itirova_doc.h"
#include "core/persist_stream_settings.h"
#include "core/results_data.h"
#include "core/table_view_data.h"
#include "core/view_faces.h"
#include "host/vyn_document.h"

namespace owl {
class TWindow;
}

namespace Tirova {

// The table models of a document, made and replaced together (set-up and every load).
struct TableModels {
    TableViewMatrix* matrix = nullptr; // one reference each
    TableViewData* tableData = nullptr;
    CellAnalysis* cellAnalysis = nullptr; // owned
    ITableViewManager* tableManager = nullptr;
    ITableViewManager* resultsManager = nullptr;
};

class Document : public TrazelChildDocument, public ITirovaDoc, public IMessageHook, public IOnlineDataSink {
    VYN_DECLARE_EVENT_TABLE(Document, TrazelChildDocument)

public:
    // Default hotkey codes: F2 and F3, bit 0 set.
    static constexpr DWORD kMarkDoseDefaultHotkey = 0x710001;
    static constexpr DWORD kAddResponseDefaultHotkey = 0x720001;

    Document(IUnknown* hostObject, IUnknown* classObject, DWORD flags);
    ~Document() override;

    // IUnknown of every face: ITirovaDoc here, the rest through the document bases.
    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override { return TrazelChildDocument::AddRef(); }
    ULONG Release() override { return TrazelChildDocument::Release(); }

    // ---- Framework document ----
    HRESULT ReleaseHostLinks() override;
    // The settings object for a request of kind 0 with flags 2 (the host's first two words), else S_FALSE.
    HRESULT GetPersistObject(DWORD kind, DWORD flags, DWORD* other, IPersistStream** persist) override;
    HRESULT SetUpDocument(DWORD a1) override;
    // The host's check before a save: the save kind is the third word, the host's message id the fourth.
    HRESULT CheckBeforeSave(DWORD a1, DWORD a2, DWORD saveKind, DWORD messageId, DWORD a5) override;
    HRESULT Op13(DWORD, DWORD, DWORD) override { return S_OK; }
    HRESULT Op14(DWORD, DWORD, DWORD) override { return S_OK; }

    // ---- ITirovaDoc ----
    HRESULT GetSamplingState(VARIANT_BOOL* state) override;
    HRESULT MarkDose() override;
    HRESULT AddResponse() override;
    HRESULT GetMarkDoseHotkey(DWORD* code) override;
    HRESULT GetAddResponseHotkey(DWORD* code) override;
    DWORD GetMarkDoseHotkey();
    DWORD GetAddResponseHotkey();

    // ---- IMessageHook ----
    HRESULT OnMessage(IMessage* message) override;

    // ---- IOnlineDataSink ----
    HRESULT GetSinkInfo(DWORD* flags, VARIANT_BOOL* wantsData) override;
    HRESULT PrepareSampling(DWORD) override;
    HRESULT StartSampling(DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD,
                          VARIANT_BOOL canMark) override;
    HRESULT DataAvailable(LONG, LONG) override { return S_OK; }
    HRESULT StopSampling(DWORD* result) override;
    HRESULT FinishSampling(DWORD) override;
    HRESULT RecordStarted(LONG) override { return S_OK; }
    HRESULT GetSinkData(DWORD, void*) override { return E_NOTIMPL; }
    HRESULT SetSinkData(DWORD, void*) override { return E_NOTIMPL; }
    HRESULT RecordEnded(LONG) override { return S_OK; }
    HRESULT GetPendingCount(DWORD* count) override;
    HRESULT GetProgress(DWORD, DWORD, DWORD, DWORD* percent) override;

    // ---- Tables and views ----
    // Rebuilds the matrix, its model, the analysed cell and both table-view managers.
    void CreateTableData();
    // New table models, not yet installed; the matrix is not yet the host's.
    TableModels MakeTableModels();
    // Makes `models` the document's (handing the matrix to the host), releasing the previous ones.
    void InstallTableModels(TableModels& models);
    static void DiscardTableModels(TableModels& models);
    // Every attached view twice, the Analysis View the second time with its range-reset flag clear.
    void RefreshAllViews();
    void RefreshTableView();
    void ClearResponsesAfterHostEdit();
    void SetResultsPlotClickPoint(double x, double y);
    // The attached view of each kind, or null.
    TableViewFace* TableView() const;
    ResultsViewFace* ResultsView() const;
    AnalysisViewFace* AnalysisView() const;
    DocSettings* Settings() const { return settings ? &settings->record : nullptr; }
    // The host's data span is empty: a loaded table then keeps no responses.
    bool RecordingIsEmpty();

    // ---- Responses ----
    bool CalculateResponse(int row, int column);
    double GetCellMaximum(int row, int column, int unused = 0);
    double GetCellMinimum(int row, int column, int unused = 0);
    void AddResponse(int row, int column, int channel, Qor::String doseText);
    void ShowCellResult(int row, int column);
    void SetCellText(int row, int column, Qor::String text);
    // Row 2 of every run: empty for the first run of a label, "Repeat n" for its namesakes after it.
    void RecomputeRepeatLabels();
    bool RecalculateAll();
    RecordPosition GetDosePosition(int row, int column);
    double GetRowDose(int row);
    void ShowCellInTrazelView(int row, int column, int mode, Qor::String text1, Qor::String text2, bool showComment);
    void ShowDoseComment(RecordPosition position, LONG channel);

    // ---- Dose comments ----
    static bool ParseDoseComment(Qor::String text, Qor::String& doseText, Qor::String& runLabel);
    bool ScanCommentsInRange(int channel, Qor::String finder, unsigned& count, ScanMode mode, Qor::String newText,
                             bool stopAtFirst, RecordPosition start, RecordPosition end);
    bool FindPreviousComment(int channel, Qor::String finder, RecordPosition from, RecordPosition to);
    bool WriteDoseComment(const RecordPosition& at, Qor::Bitset channels, const Qor::String& text,
                          const unsigned& commentClass);
    bool CommentExistsAt(ITrazelCommentEnum* enumerator, int channel, int limitSample, const Qor::String& text);
    bool MarkDose(Qor::String doseText, Qor::String runLabel, int channel, int row, int column, bool keepSelection,
                  bool report);
    void MarkStreamDirty();
    bool IsDoseMarked(int row, int column);
    bool HasCellResponse(int row, int column);
    void ClearDoseMark(int row, int column);
    void SetCellHasResponse(int row, int column, bool has);
    // The channels a dose comment is written on: that one, or every channel for a negative channel.
    static Qor::Bitset ChannelBits(int channel);
    // The dose-comment text of a dose and a run label.
    static Qor::String DoseCommentText(const Qor::String& doseText, const Qor::String& runLabel);

    // ---- Fitted parameters ----
    // After a fit of curve `curve` of the run in `column`: the grid table's curve column and the copy table's
    // column of that curve; a negative curve empties both tables. A data cell (row, column) has its dose comment
    // offered to the Table View again.
    void ShowFittedParams(int curve, const FitResult& fit, int row, int column, bool keep);

    // ---- Table editing ----
    bool HasAnyResponse();
    bool HasAnyDoseMark();
    bool RowHasDoseMark(int row);
    bool ColumnHasDoseMark(int column);
    // Some marked cell has its dose mark at or after the position.
    bool HasDoseMarkFrom(const RecordPosition& position);
    void RewriteRowDoseComments(int row, Qor::String oldDoseText);
    void RewriteColumnDoseComments(int column, Qor::String oldRunLabel, bool keepUnmatched);
    void InsertRow(ULONG flags, int row);
    void InsertColumn(ULONG flags, int column);
    void DeleteRow(ULONG flags, int row);
    void DeleteColumn(ULONG flags, int column);

    // ---- Auto-Analyze Selection and Convert Comments ----
    void AutoAnalyzeSelection();
    bool AnalyzeDoseComment(const RecordPosition& selStart, const RecordPosition& selEnd, bool analyse, bool& limited,
                            bool& enough, DoseCommentRef comment);
    void AttachCommentToTable(DoseCommentRef comment);
    Qor::String CountDoseComments(int channel);
    bool GetAutoAnalyzeRange(int channel, double start, double stop);
    void ConvertComments();
    bool FindDoseRow(Qor::String doseText, int& row);
    // The Convert Comments dialog's lists: the comments chosen and, entry by entry, the text each becomes.
    void StoreConversionLists(const DoseCommentRef* found, size_t foundCount, const DoseCommentRef* converted,
                              size_t convertedCount);
    // The sample interval of the record that holds a position; 0.001 s when the host gives none.
    double SampleIntervalAt(const RecordPosition& position);
    // The number of samples of a record (0 when the host has no such record).
    LONG RecordLength(LONG record);

    // ---- Exports ----
    void ExportToXml();
    void ExportToText();
    // Asks for the file and writes it: kind 0 the XML export, 1 the text export.
    void RunExportDialog(int kind, const Qor::String& filter, const Qor::String& extension, const Qor::String& title);
    // The Save As dialog of an export: false when there is nothing to write (no Documents folder, no export host,
    // or the user cancelled: `cancelled` then tells which).
    bool ChooseExportFile(const Qor::String& filter, const Qor::String& extension, const Qor::String& title,
                          Qor::String& fileName, bool& cancelled);

    // ---- Commands and the views ----
    // The document type's menu (the module's menu list).
    static HRESULT RegisterMenuCommands(IVynCommandList* commandList);
    void OpenSettingsDialog();
    void RunAutoAnalyzeDialog();
    void RunConvertCommentsDialog();
    void AttachView(DocumentViewFace* view);
    // Empties the view's slot when the slot still holds it (a newer view of that kind may have taken it).
    void DetachView(DocumentViewFace* view);
    // 0 Table View, 1 Results View, 2 Analysis View, -1 anything else.
    static int ViewSlotOf(DocumentViewFace* view);
    HRESULT GetTableData(TableViewData** out);
    int GetTableRowCount();
    void SetShownRuns(Qor::Bitset runs);
    void SetShowLegend(bool show);
    void CopyResultsView();
    void PrintPreviewResultsView();
    void PrintResultsView();
    DocSettings* GetDocSettings() { return Settings(); }

    // ---- Event-table handlers: host notifications ----
    void OnEmptyNotification() {}
    void OnMarkingBlockChanged(bool active);
    void SelectEndOfRecording(DWORD);
    void RescanSelection(DWORD);
    void OnOpenComplete(DWORD, DWORD);
    void OnDocumentNamed(IUnknown*, DWORD) {}
    void EndHostEdit();
    void RefreshOnHostChange(DWORD);
    void ScanSelectionForDoseComments();
    void OnCommentsRemoved(DWORD count, ITrazelComment** comments, DWORD);
    void OnCommentTextChanging(ITrazelComment* comment, IQorString* newText, DWORD);
    void OnCommentMoved(ITrazelComment* comment, TrazelPosition oldPosition, TrazelPosition newPosition, DWORD);
    void BeginHostEdit(TrazelPosition position, DWORD, DWORD);
    void FinishHostEdit(DWORD, DWORD, DWORD, DWORD);
    void FinishHostEdit1(DWORD);
    void BeforeEditAt(TrazelPosition position, DWORD, DWORD);
    void AfterEditAt(TrazelPosition position, DWORD, DWORD);
    void BeforeEditAt1(TrazelPosition position, DWORD);
    void AfterEditAt1(TrazelPosition position, DWORD);
    void BeforeWholeEdit(DWORD);
    void OfferCommentToTableView(DWORD, DWORD, DWORD, DWORD, DWORD, ITrazelComment* comment, DWORD, DWORD);
    bool UnmarkCellOfComment(ITrazelComment* comment);
    // Asks before a host edit from `from` when a dose mark lies there or later; throws the cancel code on No.
    void AskBeforeHostEdit(const RecordPosition& from);

    // ---- Event-table handlers: commands and the module's messages ----
    void EnableCommand(IVynCommandState* state);
    void EnableAnalysisView(IVynCommandState* state);
    void EnableCommentTools(IVynCommandState* state);
    void OnCmdSettings();
    void OnCmdTableView();
    void OnCmdAnalysisView();
    void OnCmdGraphView();
    void OnCmdAutoAnalyze();
    void OnCmdConvertComments();
    void OnCmdExportXml();
    void OnCmdExportText();
    DWORD OnOpenSettingsDialog();
    DWORD OnMarkDoseInTrazelView();
    DWORD OnAddResponseInTrazelView();
    DWORD OnOpenAutoAnalyzeDialog();
    DWORD OnOpenConvertCommentsDialog();
    DWORD OnExportToText();
    DWORD OnExportToXml();
    DWORD OnRecalculateTableView();

    // ---- Members ----
    PersistStreamSettings* settings = nullptr; // one reference
    RecordPosition selection[2];               // start, end: the Trazel View selection as last reported
    RecordPosition savedSelection[2];          // restored from a stream of version 6 or later
    bool sampling = false;
    bool selectionUsable = false;
    bool showingComment = false;
    bool commentEditInProgress = false;
    bool commentDeleteInProgress = false;
    bool saveReduced = false; // the next save keeps only the header rows and the label and dose columns
    bool clearPending = false;
    bool hostEditInProgress = false;
    bool openComplete = false;
    std::vector<DoseCommentRef> freeComments;
    std::vector<DoseCommentRef> foundDoseComments;
    std::vector<DoseCommentRef> commentsToConvert;
    std::vector<DoseCommentRef> convertedTexts;
    IMessageHookRegistry* messageHookRegistry = nullptr; // no reference
    HWND frameWindow = nullptr;
    Qor::String workText;
    RecordPosition workPosition;
    CellAnalysis* cellAnalysis = nullptr; // owned
    ResultsData* resultsData = nullptr;   // owned
    ViewSlot views[3];
    TableViewMatrix* matrix = nullptr;  // one reference
    TableViewData* tableData = nullptr; // one reference
    ITableViewManager* tableManager = nullptr;
    // The fitted-parameter tables of the Results View's grid and of its copy (one reference each).
    FittedParamsData* fittedParams = nullptr;
    ITableViewManager* resultsManager = nullptr;
    FittedParamsData* fittedParamsCopy = nullptr;
    IShortcutKeyManager* shortcutManager = nullptr; // no reference
    bool commentsChanged = false;
    // Dose comments of the last Auto-Analyze run that no cell of the table could take.
    unsigned unplacedComments = 0;

private:
    DWORD HotkeyCode(const wchar_t* name);
    void DefineHotkey(const wchar_t* name, DWORD defaultCode, DWORD messageId);
    void RestartResultsPlot(double x, double y);
    double CellExtreme(int row, int column, bool maximum);
    bool AnyCell(BYTE TableViewElem::*flag);
    bool IsChannelUsable(int channel);
    // True when a dose-marked cell of the table owns the comment (its dose comment, mark and run channel).
    bool MarkedCellOwns(const DoseCommentRef& comment);
    ITrazelDataObject* DataObject() const; // no reference
    // The comment source of the scans (one reference), null without the host's data object and data access.
    ITrazelCommentSource* ScanSource();
    // The parent of the module's dialogs: the OWL window of the frame, else a temporary one (deleted by the
    // caller when `temporary` is set).
    owl::TWindow* DialogParent(bool& temporary);
    // Selects the window in the Trazel View on the channel (all channels for -2), as the host's selection message.
    void SelectInTrazelView(const RecordPosition& start, const RecordPosition& end, int channel);
};

// The module's document behind any of its faces (null for anything else); no reference is added.
Document* DocumentOf(IUnknown* face);
// A new document over the host object, its reference count still 0 (the document class adds the first).
IUnknown* NewDocument(IUnknown* hostObject, IUnknown* classObject, DWORD flags);

} // namespace Tirova
