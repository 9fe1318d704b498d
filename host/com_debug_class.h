// COMDebugClass: the debug-name part of the framework objects that the module makes (view class objects and
// document views). It announces itself to the framework's global subject when it is built and when it goes.
#pragma once

#include "velmora.h"

class COMDebugClass : public IObjInfo {
public:
    // Tells the global subject (when the framework has one) that an object was made: 0x80030000.
    COMDebugClass();
    COMDebugClass(const COMDebugClass&) = delete;
    COMDebugClass& operator=(const COMDebugClass&) = delete;
    // Tells it that the object goes: 0x80030003.
    virtual ~COMDebugClass();

    // The name of GetNameText as a BSTR (the out-BSTR rule).
    HRESULT GetName(BSTR* name) override;
    const char* GetNameText() override { return "Unamed object"; }

private:
    void Announce(DWORD id);
};
