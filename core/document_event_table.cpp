// The document's event table: its menu commands and their states, the host's notifications and the module's own
// messages, in the order in which the first matching entry is found.
#include "core/document.h"
#include "host/msg_id.h"

namespace Tirova {

namespace {

template <WORD N> DWORD Cmd() { return MsgIdGetter<&TirovaDocumentGUID, N>(); }
template <WORD N> DWORD A() { return MsgIdGetter<&GUID_4EC14960, N>(); }
template <WORD N> DWORD B() { return MsgIdGetter<&GUID_3A7D80F0, N>(); }

} // namespace

EventTableEntry Document::s_eventTable[] = {
    VynTableHeader(),
    VynStateEntry<Document>(&Cmd<1>, &Document::EnableCommand),
    VynExecuteEntry<Document>(&Cmd<1>, &Document::OnCmdSettings),
    VynStateEntry<Document>(&Cmd<2>, &Document::EnableCommand),
    VynExecuteEntry<Document>(&Cmd<2>, &Document::OnCmdTableView),
    VynStateEntry<Document>(&Cmd<3>, &Document::EnableAnalysisView),
    VynExecuteEntry<Document>(&Cmd<3>, &Document::OnCmdAnalysisView),
    VynStateEntry<Document>(&Cmd<4>, &Document::EnableCommand),
    VynExecuteEntry<Document>(&Cmd<4>, &Document::OnCmdGraphView),
    VynStateEntry<Document>(&Cmd<5>, &Document::EnableCommentTools),
    VynExecuteEntry<Document>(&Cmd<5>, &Document::OnCmdAutoAnalyze),
    VynStateEntry<Document>(&Cmd<6>, &Document::EnableCommentTools),
    VynExecuteEntry<Document>(&Cmd<6>, &Document::OnCmdConvertComments),
    VynStateEntry<Document>(&Cmd<7>, &Document::EnableCommand),
    VynExecuteEntry<Document>(&Cmd<7>, &Document::OnCmdExportXml),
    VynStateEntry<Document>(&Cmd<8>, &Document::EnableCommand),
    VynExecuteEntry<Document>(&Cmd<8>, &Document::OnCmdExportText),
    VynNotifyEntry<Document>(&A<13>, &Document::OnEmptyNotification),
    VynNotifyEntry<Document>(&A<2>, &Document::OnMarkingBlockChanged),
    VynNotifyEntry<Document>(&A<0>, &Document::OnEmptyNotification),
    VynNotifyEntry<Document>(&A<8>, &Document::OnEmptyNotification),
    VynNotifyEntry<Document>(&A<3>, &Document::OnEmptyNotification),
    VynNotifyEntry<Document>(&A<15>, &Document::SelectEndOfRecording),
    VynNotifyEntry<Document>(&A<16>, &Document::RescanSelection),
    VynNotifyEntry<Document>(&FixedIdGetter<VYN_NOTIFY_0>, &Document::OnEmptyNotification),
    VynNotifyEntry<Document>(&FixedIdGetter<VYN_NOTIFY_OPEN_COMPLETE>, &Document::OnOpenComplete),
    VynNotifyEntry<Document>(&FixedIdGetter<VYN_NOTIFY_1>, &Document::OnEmptyNotification),
    VynNotifyEntry<Document>(&FixedIdGetter<VYN_NOTIFY_DOCUMENT_NAMED>, &Document::OnDocumentNamed),
    VynNotifyEntry<Document>(&FixedIdGetter<VYN_NOTIFY_DOCUMENT_RENAMED>, &Document::OnDocumentNamed),
    VynNotifyEntry<Document>(&B<4>, &Document::EndHostEdit),
    VynNotifyEntry<Document>(&B<7>, &Document::RefreshOnHostChange),
    VynNotifyEntry<Document>(&B<0>, &Document::ScanSelectionForDoseComments),
    VynNotifyEntry<Document>(&B<11>, &Document::OnCommentsRemoved),
    VynNotifyEntry<Document>(&B<9>, &Document::OnCommentTextChanging),
    VynNotifyEntry<Document>(&B<35>, &Document::OnCommentMoved),
    VynNotifyEntry<Document>(&B<13>, &Document::BeginHostEdit),
    VynNotifyEntry<Document>(&B<14>, &Document::FinishHostEdit),
    VynNotifyEntry<Document>(&B<15>, &Document::BeforeEditAt),
    VynNotifyEntry<Document>(&B<16>, &Document::AfterEditAt),
    VynNotifyEntry<Document>(&B<17>, &Document::BeforeEditAt1),
    VynNotifyEntry<Document>(&B<18>, &Document::AfterEditAt1),
    VynNotifyEntry<Document>(&B<19>, &Document::BeforeWholeEdit),
    VynNotifyEntry<Document>(&B<20>, &Document::FinishHostEdit1),
    VynNotifyEntry<Document>(&B<21>, &Document::BeforeWholeEdit),
    VynNotifyEntry<Document>(&B<22>, &Document::FinishHostEdit1),
    VynNotifyEntry<Document>(&FixedIdGetter<VYN_NOTIFY_80010005>, &Document::OnEmptyNotification),
    VynNotifyEntry<Document>(&B<31>, &Document::OfferCommentToTableView),
    VynMessageEntry<Document>(&Cmd<0>, &Document::OnOpenSettingsDialog),
    VynMessageEntry<Document>(&Cmd<1>, &Document::OnMarkDoseInTrazelView),
    VynMessageEntry<Document>(&Cmd<2>, &Document::OnAddResponseInTrazelView),
    VynMessageEntry<Document>(&Cmd<3>, &Document::OnOpenAutoAnalyzeDialog),
    VynMessageEntry<Document>(&Cmd<4>, &Document::OnOpenConvertCommentsDialog),
    VynMessageEntry<Document>(&Cmd<5>, &Document::OnExportToText),
    VynMessageEntry<Document>(&Cmd<6>, &Document::OnExportToXml),
    VynMessageEntry<Document>(&Cmd<7>, &Document::OnRecalculateTableView),
    VynTableEnd(),
};

} // namespace Tirova
