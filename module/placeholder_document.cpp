// PLACEHOLDER until the analysis core's Tirova::Document lands: the document-class seams (NewDocument and the
// hotkey target) over a minimal document that answers the menu's command states and sends what the menu
// commands send. Delete this file when the core provides the seams (the link then reports a duplicate).
#include <windows.h>

#include <cstring>

#include "host/msg_id.h"
#include "host/tirova_document_class.h"
#include "host/vyn_document.h"

namespace Tirova {
namespace {

class PlaceholderDocument : public TrazelChildDocument {
    VYN_DECLARE_EVENT_TABLE(PlaceholderDocument, TrazelChildDocument)

public:
    using TrazelChildDocument::TrazelChildDocument;

    void EnableCommand(IVynCommandState* state) { state->SetEnabled(VARIANT_TRUE); }
    // Enabled while the recording answers no to both of its questions.
    void EnableCommentTools(IVynCommandState* state) {
        if (!trazelDocument)
            return;
        VARIANT_BOOL first = 0, second = 0;
        trazelDocument->IsCommentAddingLocked(0, &first);
        trazelDocument->IsCommentEditingLocked(0, &second);
        state->SetEnabled(first == 0 && second == 0 ? VARIANT_TRUE : VARIANT_FALSE);
    }

    void OnCmdSettings() { SendModuleMessage<0>(); }
    void OnCmdTableView() { OpenView(MsgIdClass<&TirovaTableViewGUID, 1>::GetId()); }
    void OnCmdAnalysisView() { OpenView(MsgIdClass<&TirovaAnalysisViewGUID, 1>::GetId()); }
    void OnCmdGraphView() { OpenView(MsgIdClass<&TirovaResultsViewGUID, 1>::GetId()); }
    void OnCmdAutoAnalyze() { SendModuleMessage<3>(); }
    void OnCmdConvertComments() { SendModuleMessage<4>(); }
    void OnCmdExportXml() { SendModuleMessage<6>(); }
    void OnCmdExportText() { SendModuleMessage<5>(); }

private:
    template <WORD N> void SendModuleMessage() {
        MsgDataHeader descriptor{MsgIdClass<&TirovaDocumentGUID, N>::GetId(), 0, 0};
        sender.SendNewMessage(sender.target, descriptor, 0);
    }
    void OpenView(DWORD viewTypeId) {
        MsgDataN<4> descriptor{};
        descriptor.id = VYN_MSG_OPEN_VIEW;
        descriptor.size = 4;
        std::memcpy(descriptor.data, &viewTypeId, 4);
        sender.SendNewMessage(sender.target, descriptor, 0);
    }
};

template <WORD N> DWORD Cmd() { return MsgIdGetter<&TirovaDocumentGUID, N>(); }

} // namespace

EventTableEntry PlaceholderDocument::s_eventTable[] = {
    VynTableHeader(),
    VynStateEntry<PlaceholderDocument>(&Cmd<1>, &PlaceholderDocument::EnableCommand),
    VynExecuteEntry<PlaceholderDocument>(&Cmd<1>, &PlaceholderDocument::OnCmdSettings),
    VynStateEntry<PlaceholderDocument>(&Cmd<2>, &PlaceholderDocument::EnableCommand),
    VynExecuteEntry<PlaceholderDocument>(&Cmd<2>, &PlaceholderDocument::OnCmdTableView),
    VynStateEntry<PlaceholderDocument>(&Cmd<3>, &PlaceholderDocument::EnableCommand),
    VynExecuteEntry<PlaceholderDocument>(&Cmd<3>, &PlaceholderDocument::OnCmdAnalysisView),
    VynStateEntry<PlaceholderDocument>(&Cmd<4>, &PlaceholderDocument::EnableCommand),
    VynExecuteEntry<PlaceholderDocument>(&Cmd<4>, &PlaceholderDocument::OnCmdGraphView),
    VynStateEntry<PlaceholderDocument>(&Cmd<5>, &PlaceholderDocument::EnableCommentTools),
    VynExecuteEntry<PlaceholderDocument>(&Cmd<5>, &PlaceholderDocument::OnCmdAutoAnalyze),
    VynStateEntry<PlaceholderDocument>(&Cmd<6>, &PlaceholderDocument::EnableCommentTools),
    VynExecuteEntry<PlaceholderDocument>(&Cmd<6>, &PlaceholderDocument::OnCmdConvertComments),
    VynStateEntry<PlaceholderDocument>(&Cmd<7>, &PlaceholderDocument::EnableCommand),
    VynExecuteEntry<PlaceholderDocument>(&Cmd<7>, &PlaceholderDocument::OnCmdExportXml),
    VynStateEntry<PlaceholderDocument>(&Cmd<8>, &PlaceholderDocument::EnableCommand),
    VynExecuteEntry<PlaceholderDocument>(&Cmd<8>, &PlaceholderDocument::OnCmdExportText),
    VynTableEnd(),
};

IUnknown* NewDocument(IUnknown* hostObject, IUnknown* classObject, DWORD flags) {
    return (new PlaceholderDocument(hostObject, classObject, flags))->OuterUnknown();
}

void SetHotkeyTarget(IUnknown*) {}
void ClearHotkeyTarget(IUnknown*) {}

} // namespace Tirova
