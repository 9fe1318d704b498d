// The nine message-class objects of the module's commands. They are built in this order when the library loads,
// so the list, walked from its head, gives them back in reverse: 8, 7, 5, 6, 4, 3, 2, 1, 0.
#include "host/tirova_message_classes.h"

#include "host/msg_class_object.h"

namespace {

template <WORD N> using TirovaMessageClass = Qor::MsgIdMessageClassObject<MsgIdClass<&Tirova::TirovaDocumentGUID, N>>;

const wchar_t kCategory[] = L"Tirova";

TirovaMessageClass<0> g_settingsDialog(L"OpenTirovaSettingsDialog", kCategory, L"Open Tirova Settings Dialog");
TirovaMessageClass<1> g_markDose(L"MarkDoseInTrazelView", kCategory, L"Mark Dose In Trazel View");
TirovaMessageClass<2> g_addResponse(L"AddResponseInTrazelView", kCategory, L"Add Response In Trazel View");
TirovaMessageClass<3> g_autoAnalyzeDialog(L"OpenTirovaAutoAnalyzeSelDialog", kCategory,
                                          L"Open Tirova Auto Analyze Selection Dialog");
TirovaMessageClass<4> g_convertCommentsDialog(L"OpenTirovaConvertCommentsDialog", kCategory,
                                              L"Open Tirova Convert Comments Dialog");
TirovaMessageClass<6> g_exportXmlDialog(L"OpenTirovaExportToXmlDialog", kCategory, L"Open Tirova Export To Xml Dialog");
TirovaMessageClass<5> g_exportTextDialog(L"OpenTirovaExportToTextDialog", kCategory,
                                         L"Open Tirova Export To Text Dialog");
TirovaMessageClass<7> g_recalculate(L"TirovaRecalculateTableView", kCategory, L"Recalculate Tirova Table View");
TirovaMessageClass<8> g_hotkeys(L"TirovaTableViewHotKeys", kCategory, L"Change Tirova Table View Hotkeys");

} // namespace

HRESULT RegisterMessageClasses() {
    IMessageFactory* factory = COMClassObjectAccessor<IMessageFactory, &CLSID_VynFrameWork>::Get();
    if (!factory)
        return E_FAIL;
    for (Qor::MessageClassLink* link = Qor::MessageClassLink::Head(); link; link = link->next)
        factory->Register(0, link->GetClassObject());
    return S_OK;
}
