// A subject that publishes through the framework's subject registry; IUnknown comes from the embedding class.
#pragma once

#include "velmora.h"

class VynSubject : public ISubject {
public:
    VynSubject() = default;
    VynSubject(const VynSubject&) = delete;
    VynSubject& operator=(const VynSubject&) = delete;
    // Drops the subject from the registry, so that no observer list keeps it.
    virtual ~VynSubject();

    HRESULT Notify(DWORD id, void* data) override;
    HRESULT Attach(IObserver* observer) override;
    HRESULT Detach(IObserver* observer) override;
    HRESULT AttachForId(IObserver* observer, DWORD id, DWORD reserved) override;
};
