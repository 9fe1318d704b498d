// The Vyn framework's core interfaces: class and id registries, subjects and observers, messages and their
// routing, command handling. Operations stand in their interface order.
#pragma once

#include <windows.h>

#include <cstdint>

#include <platform_api.h>

#include "velmora_ids.h"

struct IQorString; // base/iqor_string.h: text crosses every interface as IQorString or BSTR
struct IObserver;
struct IMessage;
struct IMessageHandler;
struct IMsgIdMessageClassObject;

PLATFORM_VISIBLE_BEGIN

// The framework's class registry: class objects and services by 32-bit id.
struct IVynClassRegistry : IUnknown {
    // Registers a class object (a document class or a view class); the registry holds a reference.
    STDMETHOD(Register)(IUnknown* classObject) = 0;
    STDMETHOD(GetService)(DWORD serviceId, REFIID iid, void** out) = 0;
    // Creates an object of a framework class named by its 32-bit id (for instance the selection message).
    STDMETHOD(CreateObject)(DWORD flags, DWORD classId, REFIID iid, void** out) = 0;
    STDMETHOD(Unregister)(IUnknown* classObject) = 0;
};
DECLARE_UUIDOF(IVynClassRegistry, "{3CAD4551-2F23-11D1-8CE9-00C0D1570D74}");

// GUID to 16-bit index, and the texts and values of ids.
struct IVynIdRegistry : IUnknown {
    // Leaves *index untouched when it fails.
    STDMETHOD(GetGuidIndex)(const GUID* guid, WORD* index) = 0;
    STDMETHOD(GetValueText)(DWORD flags, DWORD value, IQorString** text) = 0;
    STDMETHOD(GetValueFromText)(DWORD flags, IQorString* text, IUnknown** value) = 0;
    // The reverse lookup: the GUID that an index was given to; E_INVALIDARG for an index never given.
    STDMETHOD(GetGuidOfIndex)(WORD index, GUID* guid) = 0;
};
DECLARE_UUIDOF(IVynIdRegistry, "{E5140871-1524-11D1-8CCE-00C0D1570D74}");

// A value object made from a text by the id registry; its value is the id.
struct IVynValue : IUnknown {
    STDMETHOD(GetValue)(DWORD* value) = 0;
};
DECLARE_UUIDOF(IVynValue, "{D24434F0-6C8A-11D3-80B4-005004AD3C53}");

struct ISubject : IUnknown {
    STDMETHOD(Notify)(DWORD id, void* data) = 0;
    STDMETHOD(Attach)(IObserver* observer) = 0;
    STDMETHOD(Detach)(IObserver* observer) = 0;
    // Attaches the observer for one notification id only.
    STDMETHOD(AttachForId)(IObserver* observer, DWORD id, DWORD reserved) = 0;
};
DECLARE_UUIDOF(ISubject, "{F7D6C0D1-331F-11D1-8CEC-00C0D1570D74}");

struct IObserver : IUnknown {
    // Called once the observer has been attached to a subject.
    STDMETHOD(Subscribed)(ISubject* subject) = 0;
    STDMETHOD(Notify)(ISubject* subject, DWORD id, DWORD reserved, void* data) = 0;
};
DECLARE_UUIDOF(IObserver, "{F7D6C0D2-331F-11D1-8CEC-00C0D1570D74}");

// Keeps the observers of every subject; subjects forward to it.
struct IVynSubjectRegistry : IUnknown {
    STDMETHOD(Attach)(ISubject* subject, IObserver* observer) = 0;
    STDMETHOD(Detach)(ISubject* subject, IObserver* observer) = 0;
    STDMETHOD(Notify)(ISubject* subject, DWORD id, void* data) = 0;
    STDMETHOD(AttachForId)(ISubject* subject, IObserver* observer, DWORD id, DWORD reserved) = 0;
    STDMETHOD(ForgetSubject)(ISubject* subject) = 0;
    STDMETHOD(ForgetObserver)(IObserver* observer) = 0;
};
DECLARE_UUIDOF(IVynSubjectRegistry, "{2B389B80-64B6-11D3-80B1-005004AD3C53}");

struct IPersistObject : IUnknown {
    STDMETHOD(LoadObject)(IUnknown* stream) = 0;
    STDMETHOD(SaveObject)(IUnknown* stream) = 0;
};
DECLARE_UUIDOF(IPersistObject, "{D0C7F632-2902-11CF-8E78-00C0DF48DF77}");

// A message: id, flags and optional data. The sender value is the address of the sending VynMessageSender.
struct IMessage : IPersistObject {
    STDMETHOD(GetTypeId)(DWORD* typeId) = 0;
    STDMETHOD(GetId)(DWORD* id) = 0;
    STDMETHOD(GetFlags)(DWORD* flags) = 0;
    STDMETHOD(Clone)(IMessage** copy) = 0;
    STDMETHOD(GetPayload)(ULONG_PTR* payload) = 0;
    STDMETHOD(SetSender)(ULONG_PTR sender) = 0;
    STDMETHOD(IsSender)(ULONG_PTR sender, VARIANT_BOOL* result) = 0;
};
DECLARE_UUIDOF(IMessage, "{D0C7F633-2902-11CF-8E78-00C0DF48DF77}");

// The data block of a message made by the message service: {u32 size; bytes}.
struct IVynMessageData : IUnknown {
    STDMETHOD(GetData)(const BYTE** data, DWORD* size) = 0;
    STDMETHOD(GetParameter)(IUnknown** parameter) = 0;
};
DECLARE_UUIDOF(IVynMessageData, "{6A0F43C1-2D57-4E0B-9C3E-7B1A8D52F0E4}");

struct ISimpleMessageHandler : IUnknown {
    // 1 when the message was handled, 0 otherwise.
    STDMETHOD_(ULONG, Handle)(IMessage* message) = 0;
};
DECLARE_UUIDOF(ISimpleMessageHandler, "{35D41FE1-B563-11D2-B801-008048C36FE8}");

// A message handler in a tree of handlers: every sender of a tree sends to the target of its root.
struct IMessageHandler : ISimpleMessageHandler {
    STDMETHOD(AddSubHandler)(IMessageHandler* handler) = 0;
    STDMETHOD(RemoveSubHandler)(IMessageHandler* handler) = 0;
    STDMETHOD(SetParent)(IMessageHandler* parent) = 0;
    STDMETHOD(GetTarget)(IMessageHandler** target) = 0;
    STDMETHOD_(BOOL, AcceptMessage)(IMessage* message) = 0;
};
DECLARE_UUIDOF(IMessageHandler, "{35D41FE2-B563-11D2-B801-008048C36FE8}");

// Delivers a message to a target handler (the target value is an IMessageHandler address); synchronous.
struct IVynMessageRouter : IUnknown {
    STDMETHOD(Route)(IMessage* message, ULONG_PTR target) = 0;
};
DECLARE_UUIDOF(IVynMessageRouter, "{3AEB28D1-CF32-11D1-B2EC-00600894D72A}");

// The message service (class registry service 0x80000007).
struct IVynMessageService : IUnknown {
    // dataBlock points at {u32 size; bytes}; parameter is a value object of the id registry or null.
    STDMETHOD(CreateMessage)
    (DWORD id, DWORD flags, IUnknown* parameter, BOOL hasParameter, DWORD reserved, const void* dataBlock,
     IMessage** message) = 0;
};
DECLARE_UUIDOF(IVynMessageService, "{3AEB28D2-CF32-11D1-B2EC-00600894D72A}");

// Registry of the message classes that modules publish.
struct IMessageFactory : IUnknown {
    STDMETHOD(Register)(DWORD flags, IMsgIdMessageClassObject* classObject) = 0;
};
DECLARE_UUIDOF(IMessageFactory, "{C7482421-F548-4440-909D-C8E9FAFEEA10}");

// The host's command-state object handed to state queries.
struct IVynCommandState : IUnknown {
    STDMETHOD(SetText)(IQorString* text) = 0;
    STDMETHOD(SetEnabled)(VARIANT_BOOL enabled) = 0;
    STDMETHOD(SetChecked)(VARIANT_BOOL checked) = 0;
};
DECLARE_UUIDOF(IVynCommandState, "{812082B7-B7F0-11D3-80C8-005004AD3C53}");

// Execute a command, ask its state, handle it by kind. S_OK when handled, S_FALSE when nobody took it.
struct IVynCommandHandler : IUnknown {
    STDMETHOD(Execute)(DWORD id) = 0;
    STDMETHOD(QueryState)(DWORD id, IVynCommandState* state) = 0;
    STDMETHOD(HandleByKind)(DWORD id, DWORD kind, ULONG_PTR p1, ULONG_PTR p2) = 0;
};
DECLARE_UUIDOF(IVynCommandHandler, "{812082B5-B7F0-11D3-80C8-005004AD3C53}");

// A menu entry or command made by the command factory.
struct IVynCommand : IUnknown {
    STDMETHOD(GetText)(IQorString** text) = 0;
    STDMETHOD(GetCommandId)(DWORD* id) = 0;
};
DECLARE_UUIDOF(IVynCommand, "{812082B2-B7F0-11D3-80C8-005004AD3C53}");

// The commands of one document or view type (the menu).
struct IVynCommandList : IUnknown {
    STDMETHOD(Add)(IVynCommand* command) = 0; // a null command is accepted and ignored
    STDMETHOD(GetCount)(DWORD* count) = 0;
    STDMETHOD(GetItem)(DWORD index, IVynCommand** command) = 0;
};
DECLARE_UUIDOF(IVynCommandList, "{812082B3-B7F0-11D3-80C8-005004AD3C53}");

// Class registry service 0x80000014.
struct IVynCommandListService : IUnknown {
    STDMETHOD(CreateList)(const GUID* type, IVynCommandHandler* handler, IUnknown* owner, IVynCommandList** list) = 0;
};
DECLARE_UUIDOF(IVynCommandListService, "{812082B6-B7F0-11D3-80C8-005004AD3C53}");

// Class registry service 0x80000013.
struct IVynCommandFactory : IUnknown {
    // The thirteen values of a menu item: a plain entry passes its text in `text`, a separator "-" in `name`,
    // a group its name in `name` and its display text in `groupText`; `kind` is 2 for entries, 56 for groups.
    STDMETHOD(CreateMenuItem)
    (DWORD v0, IQorString* text, IQorString* name, DWORD v3, DWORD v4, DWORD v5, IQorString* groupText, DWORD v7,
     DWORD v8, DWORD kind, DWORD v10, DWORD v11, DWORD order, IVynCommand** command) = 0;
    // A command that sends message `commandId` (the module's menu commands).
    STDMETHOD(CreateCommand)
    (DWORD commandId, HINSTANCE instance, UINT textId, IQorString* path, UINT imageId, IQorString* key,
     IQorString* extra, DWORD flags, DWORD v8, DWORD v9, IVynCommand** command) = 0;
};
DECLARE_UUIDOF(IVynCommandFactory, "{812082B1-B7F0-11D3-80C8-005004AD3C53}");

PLATFORM_VISIBLE_END
