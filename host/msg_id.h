// Ids built from GUIDs: the host's id registry gives each GUID a 16-bit index; an id is that index shifted left
// by 16 with a number in the low half. Indexes and ids are fetched once and cached.
#pragma once

#include <windows.h>

#include "velmora.h"

// The module's GUIDs.
namespace Tirova {
inline constexpr GUID TirovaDocumentGUID = {
    0x2DE80B99, 0x96E5, 0x4FDA, {0x95, 0xCA, 0xA3, 0x77, 0x19, 0x49, 0xE0, 0xC4}};
inline constexpr GUID TirovaTableViewGUID = {
    0x42D75261, 0xFEB2, 0x4EBF, {0x9E, 0xBD, 0xD5, 0x42, 0xC4, 0xE2, 0x7B, 0x8C}};
inline constexpr GUID TirovaResultsViewGUID = {
    0x083DB1CA, 0x67BF, 0x4E84, {0xB3, 0x48, 0x81, 0x6D, 0x8D, 0xEB, 0xE8, 0x0F}};
inline constexpr GUID TirovaAnalysisViewGUID = {
    0x5D261E67, 0xC6BB, 0x494A, {0xB9, 0x29, 0x02, 0xE2, 0xBF, 0x9B, 0x73, 0x89}};
} // namespace Tirova

namespace MsgIdDetail {
// Asks the id registry for the index of a GUID. False when there is no registry or it refuses: the caller
// then caches nothing, so a later call asks again instead of keeping index 0 as if it were valid.
bool FetchGuidIndex(const GUID& guid, WORD& index);
// Counts failed fetches; event tables that saw one during their fix-up are fixed up again at their next use.
unsigned FailedFetches();
} // namespace MsgIdDetail

// The index of one GUID, fetched at the first successful call.
template <const GUID* G> struct GuidIndexGetter {
    static WORD Get() {
        if (!guard) {
            WORD fetched = 0;
            if (!MsgIdDetail::FetchGuidIndex(*G, fetched))
                return 0;
            index = fetched;
            guard = true;
        }
        return index;
    }
    static bool Resolved() { return guard; }
    static inline WORD index = 0;
    static inline bool guard = false;
};

namespace MsgIdDetail {
// The id (index << 16) | N, kept in the caller's cache once the GUID's index is known; until then N alone,
// with nothing cached.
template <const GUID* G, WORD N> DWORD CachedMsgId(DWORD& id, bool& guard) {
    if (!guard) {
        WORD i = GuidIndexGetter<G>::Get();
        if (!GuidIndexGetter<G>::Resolved())
            return DWORD(N);
        id = (DWORD(i) << 16) | N;
        guard = true;
    }
    return id;
}
} // namespace MsgIdDetail

// The id (index << 16) | N of a GUID and a number, computed at the first call that has the index.
template <const GUID* G, WORD N> struct MsgIdClass {
    static DWORD GetId() { return MsgIdDetail::CachedMsgId<G, N>(id, guard); }
    static inline DWORD id = 0;
    static inline bool guard = false;
};

// The event-table form of the same id: a plain function whose address stands in a table entry until the
// table's fix-up; it keeps its own cache.
template <const GUID* G, WORD N> DWORD MsgIdGetter() {
    static DWORD id = 0;
    static bool guard = false;
    return MsgIdDetail::CachedMsgId<G, N>(id, guard);
}

// A fixed host id in the event-table form.
template <DWORD V> DWORD FixedIdGetter() { return V; }

WORD GetDocumentGuidIndex();
WORD GetTableViewGuidIndex();
WORD GetResultsViewGuidIndex();
WORD GetAnalysisViewGuidIndex();
// Index of the host notification class GUID_3A7D80F0 (the views' notification 8 is built from it).
WORD GetHostNotifyMsgGuidIndex();
// Index of GUID_C203FC30: the progress service is (index << 16) | 16, the axis controls' factory | 9.
WORD GetMsgGuidIndex_C203FC30();
