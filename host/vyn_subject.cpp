// VynSubject: every operation goes to the framework's subject registry, with the subject itself.
#include "host/vyn_subject.h"

#include "host/event_table.h"
#include "host/host_accessors.h"

// Without a registry nothing can be published or observed: E_FAIL rather than a null call.
VynSubject::~VynSubject() {
    ForgetPendingSubscriptions(static_cast<ISubject*>(this));
    if (IVynSubjectRegistry* registry = GetVynSubjectRegistry())
        registry->ForgetSubject(this);
}

HRESULT VynSubject::Notify(DWORD id, void* data) {
    IVynSubjectRegistry* registry = GetVynSubjectRegistry();
    return registry ? registry->Notify(this, id, data) : E_FAIL;
}

HRESULT VynSubject::Attach(IObserver* observer) {
    IVynSubjectRegistry* registry = GetVynSubjectRegistry();
    return registry ? registry->Attach(this, observer) : E_FAIL;
}

HRESULT VynSubject::Detach(IObserver* observer) {
    IVynSubjectRegistry* registry = GetVynSubjectRegistry();
    return registry ? registry->Detach(this, observer) : E_FAIL;
}

HRESULT VynSubject::AttachForId(IObserver* observer, DWORD id, DWORD reserved) {
    IVynSubjectRegistry* registry = GetVynSubjectRegistry();
    return registry ? registry->AttachForId(this, observer, id, reserved) : E_FAIL;
}
