// Fetching GUID indexes from the host's id registry.
#include "host/msg_id.h"

#include "host/host_accessors.h"

namespace MsgIdDetail {
namespace {
unsigned g_failedFetches = 0;
}

bool FetchGuidIndex(const GUID& guid, WORD& index) {
    IVynIdRegistry* registry = GetVynIdRegistry();
    if (!registry || FAILED(registry->GetGuidIndex(&guid, &index))) {
        ++g_failedFetches;
        return false;
    }
    return true;
}

unsigned FailedFetches() { return g_failedFetches; }

} // namespace MsgIdDetail

WORD GetDocumentGuidIndex() { return GuidIndexGetter<&Tirova::TirovaDocumentGUID>::Get(); }
WORD GetTableViewGuidIndex() { return GuidIndexGetter<&Tirova::TirovaTableViewGUID>::Get(); }
WORD GetResultsViewGuidIndex() { return GuidIndexGetter<&Tirova::TirovaResultsViewGUID>::Get(); }
WORD GetAnalysisViewGuidIndex() { return GuidIndexGetter<&Tirova::TirovaAnalysisViewGUID>::Get(); }
WORD GetHostNotifyMsgGuidIndex() { return GuidIndexGetter<&GUID_3A7D80F0>::Get(); }
WORD GetMsgGuidIndex_C203FC30() { return GuidIndexGetter<&GUID_C203FC30>::Get(); }
