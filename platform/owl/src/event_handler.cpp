#include <owl/eventhan.h>

namespace owl {

bool TEventHandler::Find(TEventInfo&) { return false; }

bool TEventHandler::SearchEntries(const TResponseTableEntry* entries, TEventInfo& info, void* object) {
    for (const TResponseTableEntry* e = entries; e->Kind != TResponseTableEntry::End; ++e) {
        bool match = false;
        switch (info.Kind) {
        case TResponseTableEntry::Message:
            match = e->Kind == TResponseTableEntry::Message && e->Msg == info.Msg;
            break;
        case TResponseTableEntry::Command:
        case TResponseTableEntry::CommandEnable:
            match = e->Kind == info.Kind && e->Id == info.Id;
            break;
        case TResponseTableEntry::ChildNotify:
            match = (e->Kind == TResponseTableEntry::ChildNotify && e->Id == info.Id && e->Code == info.Code) ||
                    (e->Kind == TResponseTableEntry::ChildNotifyAll && e->Id == info.Id);
            break;
        case TResponseTableEntry::NotifyAtChild:
            match = e->Kind == TResponseTableEntry::NotifyAtChild && e->Code == info.Code;
            break;
        default:
            break;
        }
        if (match) {
            info.Entry = e;
            info.Object = object;
            return true;
        }
    }
    return false;
}

} // namespace owl
