// Message-class objects: the module publishes each of its commands to the host as a message class. Each class is
// one static object, built when the library is loaded and pushed onto the head of one process-wide list, which
// registration hands, from its head, to the host's message factory.
#pragma once

#include "base/com_object_root.h"
#include "base/qor_string.h"
#include "host/host_accessors.h"
#include "host/msg_id.h"
#include "velmora.h"

namespace Qor {

// The metadata of a message class.
class MsgIdMessageClassObjectRootImpl {
public:
    MsgIdMessageClassObjectRootImpl(DWORD id, const String& name, const String& category, const String& displayText,
                                    DWORD createFlags, DWORD secondWord, const String& declarationText);
    virtual ~MsgIdMessageClassObjectRootImpl() = default;

    DWORD id;
    String name;
    String category;
    String displayText;
    DWORD createFlags; // the flags of messages made from automation arguments
    DWORD secondWord;
    String declarationText; // written unchanged instead of the generated declaration when not empty
};

// The list link of the class objects that one accessor's service registers.
template <class Accessor, class I> class LinkedClassObject {
public:
    LinkedClassObject() : next(Head()) { Head() = this; }
    LinkedClassObject(const LinkedClassObject&) = delete;
    LinkedClassObject& operator=(const LinkedClassObject&) = delete;
    // Leaves the list, so a walk never meets an object that is gone.
    virtual ~LinkedClassObject() {
        for (LinkedClassObject** link = &Head(); *link; link = &(*link)->next)
            if (*link == this) {
                *link = next;
                break;
            }
    }

    virtual I* GetClassObject() = 0;

    // The link pushed last, null before the first.
    static LinkedClassObject*& Head() {
        static LinkedClassObject* head = nullptr;
        return head;
    }

    LinkedClassObject* next;
};

typedef LinkedClassObject<COMClassObjectAccessor<IMessageFactory, &CLSID_VynFrameWork>, IMsgIdMessageClassObject>
    MessageClassLink;

// The operations shared by every message class; the id comes from the derived class.
class MsgIdMessageClassObjectRoot : public MsgIdMessageClassObjectRootImpl,
                                    public MessageClassLink,
                                    public IMsgIdMessageClassObject,
                                    public CComObjectRoot {
public:
    using MsgIdMessageClassObjectRootImpl::MsgIdMessageClassObjectRootImpl;

    IMsgIdMessageClassObject* GetClassObject() override { return this; }

    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override { return InternalAddRef(); }
    // Static objects: the count goes down, the object stays.
    ULONG Release() override { return InternalRelease(); }

    HRESULT GetId(DWORD* out) override;
    HRESULT GetName(BSTR* out) override;
    HRESULT GetCategory(BSTR* out) override;
    HRESULT GetDisplayText(IQorString** out) override;
    HRESULT GetFirstBool(VARIANT_BOOL* out) override;
    HRESULT GetSecondBool(VARIANT_BOOL* out) override;
    HRESULT CreateMessage(DWORD unused, tagDISPPARAMS* arguments, IMessage** message) override;
    HRESULT WriteMessageDeclaration(DWORD unused, IMessage* instance, IVynDeclarationSink* sink, DWORD x) override;
    HRESULT WriteDeclaration(DWORD unused, IVynDeclarationSink* sink, DWORD x) override;
    HRESULT WriteHelp(DWORD unused, IVynHelpSink* sink, DWORD x) override;

    // The class's message id, fetched again while the GUID's index is not known yet.
    virtual DWORD CurrentId() = 0;
};

// The text of the instance: "VynId,ViewType,"<value text>"" for a message with flag 64 and a value face.
String MessageInstanceText(IMessage* instance);

// One message class whose id is IdClass::GetId() (a MsgIdClass). The objects are statics, built under the
// loader lock, where the host's id registry must not be asked: the id is fetched at its first use.
template <class IdClass> class MsgIdMessageClassObject : public MsgIdMessageClassObjectRoot {
public:
    MsgIdMessageClassObject(const String& name, const String& category, const String& displayText,
                            DWORD createFlags = 0, DWORD secondWord = 0, const String& declarationText = String())
        : MsgIdMessageClassObjectRoot(0, name, category, displayText, createFlags, secondWord, declarationText) {}

    DWORD CurrentId() override {
        // Cached by IdClass once the GUID's index is known.
        id = IdClass::GetId();
        return id;
    }
};

} // namespace Qor
