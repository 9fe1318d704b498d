// ShowComment2Msg, and the host progress windows of long operations.
#include "host/show_comment_msg.h"

#include "host/host_accessors.h"
#include "host/msg_id.h"

ShowComment2Msg::ShowComment2Msg(ITrazelComment* comment, DWORD showFlags, ULONG_PTR sender)
    : comment_(comment), showFlags_(showFlags), sender_(sender) {
    // The host may keep the message (or a clone) after the comment is deleted: the message keeps it alive.
    if (comment_)
        comment_->AddRef();
}

ShowComment2Msg::~ShowComment2Msg() {
    if (comment_)
        comment_->Release();
}

HRESULT ShowComment2Msg::GetTypeId(DWORD* typeId) { return GetId(typeId); }

HRESULT ShowComment2Msg::GetId(DWORD* id) {
    if (!id)
        return E_POINTER;
    *id = VYN_MSG_SHOW_COMMENT;
    return S_OK;
}

HRESULT ShowComment2Msg::GetFlags(DWORD* flags) {
    if (!flags)
        return E_POINTER;
    *flags = 1;
    return S_OK;
}

HRESULT ShowComment2Msg::Clone(IMessage** copy) {
    if (!copy)
        return E_POINTER;
    auto* clone = new ShowComment2Msg(comment_, showFlags_, sender_);
    clone->AddRef();
    *copy = clone;
    return S_OK;
}

HRESULT ShowComment2Msg::SetSender(ULONG_PTR sender) {
    sender_ = sender;
    return S_OK;
}

HRESULT ShowComment2Msg::IsSender(ULONG_PTR sender, VARIANT_BOOL* result) {
    if (!result)
        return E_POINTER;
    *result = sender == sender_ ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT ShowComment2Msg::GetComment(ITrazelComment** comment) {
    if (!comment)
        return E_POINTER;
    *comment = comment_;
    if (comment_)
        comment_->AddRef();
    return S_OK;
}

HRESULT ShowComment2Msg::GetShowFlags(DWORD* flags) {
    if (!flags)
        return E_POINTER;
    *flags = showFlags_;
    return S_OK;
}

IVynProgress* CreateHostProgress(const Qor::String& title, const Qor::String& text, Qor::String third) {
    IVynProgress* progress = nullptr;
    IVynClassRegistry* registry = GetVynClassRegistry();
    if (!registry)
        return nullptr;
    IVynProgressService* service = nullptr;
    if (FAILED(registry->GetService(MsgIdClass<&GUID_C203FC30, 16>::GetId(), __uuidof(IVynProgressService),
                                    (void**)&service)) ||
        !service)
        return nullptr;
    if (FAILED(service->CreateProgress(1, title.GetIQorString(), text.GetIQorString(), third.GetIQorString(), 1,
                                       &progress)))
        progress = nullptr;
    service->Release();
    return progress;
}
