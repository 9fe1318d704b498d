// COMDebugClass.
#include "host/com_debug_class.h"

#include "host/bstr_out.h"
#include "host/host_accessors.h"

COMDebugClass::COMDebugClass() { Announce(VYN_NOTIFY_OBJECT_CREATED); }

COMDebugClass::~COMDebugClass() { Announce(VYN_NOTIFY_OBJECT_DESTROYED); }

void COMDebugClass::Announce(DWORD id) {
    if (ISubject* global = COMClassObjectAccessor<ISubject, &CLSID_VynFrameWork>::Get())
        global->Notify(id, static_cast<IObjInfo*>(this));
}

HRESULT COMDebugClass::GetName(BSTR* name) { return StoreBstrText(Qor::String(GetNameText()), name); }
