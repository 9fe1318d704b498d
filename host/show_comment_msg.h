// The show-comment message (0x800C005A): asks the host to show one comment of the recording.
#pragma once

#include "base/qor_string.h"
#include "base/simple_unknown.h"
#include "velmora.h"

class ShowComment2Msg : public SimpleUnknownImp2<IMessage, IShowComment2Message, 0> {
public:
    // Holds a reference on the comment while the message (or a clone the host keeps) lives.
    ShowComment2Msg(ITrazelComment* comment, DWORD showFlags, ULONG_PTR sender = 0);
    ~ShowComment2Msg() override;

    HRESULT LoadObject(IUnknown*) override { return E_NOTIMPL; }
    HRESULT SaveObject(IUnknown*) override { return E_NOTIMPL; }
    HRESULT GetTypeId(DWORD* typeId) override;
    HRESULT GetId(DWORD* id) override;
    HRESULT GetFlags(DWORD* flags) override;
    HRESULT Clone(IMessage** copy) override;
    HRESULT GetPayload(ULONG_PTR*) override { return E_NOTIMPL; }
    HRESULT SetSender(ULONG_PTR sender) override;
    HRESULT IsSender(ULONG_PTR sender, VARIANT_BOOL* result) override;

    HRESULT GetComment(ITrazelComment** comment) override;
    HRESULT GetShowFlags(DWORD* flags) override;

private:
    ITrazelComment* comment_;
    DWORD showFlags_;
    ULONG_PTR sender_;
};

// A host progress window (owning), null without the progress service.
IVynProgress* CreateHostProgress(const Qor::String& title, const Qor::String& text, Qor::String third);
