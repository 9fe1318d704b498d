// A Velmora recording document: channels, records of samples, comments, the Trazel View selection, and the
// registries through which modules follow it.
#pragma once

#include "trazel_application.h"

PLATFORM_VISIBLE_BEGIN

// A place in the recording: a sample within a record, and the record. Compared record first.
struct TrazelPosition {
    LONG sample;
    LONG record;
};

// A comment position in the host's own form; modules convert it through the data object and never read it.
typedef LONGLONG TrazelCommentPos;

// One comment of the recording.
struct ITrazelComment : IUnknown {
    STDMETHOD(Read)(TrazelCommentPos* position, LONG* channel, DWORD* classId, IQorString** text) = 0;
};
DECLARE_UUIDOF(ITrazelComment, "{1BDB49D1-273D-4FAE-809F-1CAE9093DF05}");

// Comments one at a time, forward or backward, up to a limit sample in the start's record.
struct ITrazelCommentEnum : IUnknown {
    STDMETHOD(Next)(DWORD count, LONG limitSample, ITrazelComment** comment, DWORD* fetched) = 0;
};
DECLARE_UUIDOF(ITrazelCommentEnum, "{1BDB49D2-273D-4FAE-809F-1CAE9093DF05}");

// Opens comment enumerators over one record: channel -2 takes every channel, class 0 every class.
struct ITrazelCommentSource : IUnknown {
    STDMETHOD(OpenForward)
    (DWORD flags, LONG channel, const TrazelPosition* start, LONG endSample, DWORD classId,
     ITrazelCommentEnum** enumerator) = 0;
    // Runs from the start position down to endSample.
    STDMETHOD(OpenBackward)
    (DWORD flags, LONG channel, const TrazelPosition* start, LONG endSample, DWORD classId,
     ITrazelCommentEnum** enumerator) = 0;
};
DECLARE_UUIDOF(ITrazelCommentSource, "{1BDB49D0-273D-4FAE-809F-1CAE9093DF05}");

// Comments in batches, from a position to the end of the data.
struct ITrazelCommentBatchEnum : IUnknown {
    STDMETHOD(Next)(DWORD count, ITrazelComment** items, DWORD* fetched) = 0;
};
DECLARE_UUIDOF(ITrazelCommentBatchEnum, "{F2A1CAB9-A683-410D-8307-9424303CFD13}");

struct ITrazelCommentAccess : IUnknown {
    STDMETHOD(OpenEnumerator)
    (DWORD flags, LONG channel, const TrazelPosition* start, LONG endSample, DWORD classId,
     ITrazelCommentBatchEnum** enumerator) = 0;
};
DECLARE_UUIDOF(ITrazelCommentAccess, "{F2A1CAB8-A683-410D-8307-9424303CFD13}");

// A positioned sample reader of one channel.
struct ITrazelReader : IUnknown {
    STDMETHOD(GetPosition)(TrazelPosition* position) = 0;
    // Reads up to count samples; S_FALSE with *read 0 at the end of the record.
    STDMETHOD(Read)(DWORD count, float* buffer, DWORD* read) = 0;
};
DECLARE_UUIDOF(ITrazelReader, "{AD6CD304-7868-4A12-B4AE-97C02EE8F5E3}");

// A channel of one record, which opens readers.
struct ITrazelChannelReader : IUnknown {
    STDMETHOD(Open)(DWORD kind, LONG startSample, LONG endSample, DWORD reserved, ITrazelReader** reader) = 0;
};
DECLARE_UUIDOF(ITrazelChannelReader, "{0E338061-A23A-474C-8081-463357BE86C9}");

// Sample access of the data object.
struct ITrazelDataAccess : IUnknown {
    // S_FALSE and no reader when there are no samples there.
    STDMETHOD(OpenReader)
    (DWORD kind, LONG channel, LONG startSample, LONG startRecord, LONG endSample, LONG endRecord,
     ITrazelReader** reader) = 0;
    STDMETHOD(GetChannelReader)(DWORD kind, LONG record, LONG channel, IUnknown** channelReader) = 0;
    // The time of the end of a record, in seconds from its start.
    STDMETHOD(GetRecordEnd)(DWORD reserved, LONG record, double* time) = 0;
    // Limits an end time to what the channel holds in the record.
    STDMETHOD(AdjustEnd)(DWORD kind, LONG record, LONG channel, double* time) = 0;
    // S_FALSE when the record does not exist.
    STDMETHOD(GetSampleCount)(DWORD kind, LONG record, LONG* count) = 0;
    // Whether the channel has data at the position word (a sample of record 0 here).
    STDMETHOD(HasData)(DWORD flags, LONG position, LONG channel, VARIANT_BOOL* result) = 0;
    STDMETHOD(GetUnitsText)(DWORD flags, LONG record, LONG channel, IQorString** units) = 0;
};
DECLARE_UUIDOF(ITrazelDataAccess, "{AD6CD303-7868-4A12-B4AE-97C02EE8F5E3}");

// The host's child data of a document: modules keep their own data with the recording this way.
struct ITrazelDataChildData : IUnknown {
    STDMETHOD(GetClassId)(DWORD* id) = 0;
    STDMETHOD(Clone)(DWORD a1, DWORD a2, DWORD a3, DWORD a4, DWORD a5, DWORD a6, ITrazelDataChildData** copy) = 0;
    STDMETHOD(Op3)(DWORD a1, DWORD a2, DWORD a3, DWORD a4, DWORD a5, DWORD a6, DWORD a7) = 0;
    STDMETHOD(Op4)(DWORD a1, DWORD a2, DWORD a3) = 0;
    STDMETHOD(Notify)
    (DWORD a1, DWORD code, DWORD a3, DWORD a4, DWORD a5, DWORD a6, DWORD a7, DWORD a8, DWORD a9, DWORD a10,
     DWORD a11) = 0;
};
DECLARE_UUIDOF(ITrazelDataChildData, "{D14754F8-65A9-4EF3-9D7B-1C7070A4FBE8}");

struct ITrazelChildDataList : IUnknown {
    STDMETHOD(Add)(DWORD flags, ITrazelDataChildData* child) = 0;
    STDMETHOD(Remove)(ITrazelDataChildData* child) = 0;
    STDMETHOD(GetCount)(DWORD* count) = 0;
};
DECLARE_UUIDOF(ITrazelChildDataList, "{D14754F9-65A9-4EF3-9D7B-1C7070A4FBE8}");

// The data object of a recording. It also answers ITrazelDataAccess, ITrazelCommentSource,
// ITrazelCommentAccess, ITrazelEnumSource and IOnlineDataSinkRegistry.
struct ITrazelDataObject : IUnknown {
    // The number of records that hold data (0 for an empty recording).
    STDMETHOD(GetDataEnd)(DWORD reserved, LONG* recordingSize) = 0;
    STDMETHOD(GetRecordCount)(DWORD reserved, LONG* count) = 0;
    STDMETHOD(GetRecordOfPosition)(const TrazelPosition* position, LONG* record) = 0;
    // Seconds per sample of a record.
    STDMETHOD(GetSampleInterval)(LONG record, double* interval) = 0;
    STDMETHOD(GetChannelTitle)(DWORD flags, LONG channel, DWORD flags2, IQorString** title) = 0;
    STDMETHOD(GetChildDataList)(ITrazelChildDataList** list) = 0;
    STDMETHOD(ToHostPosition)(const TrazelPosition* position, TrazelCommentPos* hostPosition) = 0;
    STDMETHOD(FromHostPosition)(TrazelCommentPos hostPosition, TrazelPosition* position) = 0;
    // The first and last position of the recorded data.
    STDMETHOD(GetDataSpan)(DWORD flags, TrazelPosition* first, TrazelPosition* last) = 0;
};
DECLARE_UUIDOF(ITrazelDataObject, "{AD6CD302-7868-4A12-B4AE-97C02EE8F5E3}");

// The Trazel View selection of a recording.
struct ITrazelViewSelection : IUnknown {
    STDMETHOD(GetSelection)(DWORD flags, TrazelPosition* start, TrazelPosition* end) = 0;
    STDMETHOD(IsViewPresent)(VARIANT_BOOL* result) = 0;
    STDMETHOD(HasRange)(VARIANT_BOOL* result) = 0;
    STDMETHOD(HasActivePoint)(VARIANT_BOOL* result) = 0;
    // Channel -2 asks about any channel.
    STDMETHOD(IsChannelUsable)(LONG channel, VARIANT_BOOL* result) = 0;
    // Ends a run of selection changes that a module made.
    STDMETHOD(EndSelectionUpdate)() = 0;
};
DECLARE_UUIDOF(ITrazelViewSelection, "{30720619-2F9C-4A61-AB1F-EBE679C9321F}");

// Source of channel enumerators for combined enumerators.
struct ITrazelEnumSource : IUnknown {
    STDMETHOD(GetChannelEnumerator)(DWORD reserved, LONG channel, IUnknown** enumerator) = 0;
};
DECLARE_UUIDOF(ITrazelEnumSource, "{2BC6F321-B62F-11D2-8227-00C0DFE13362}");

// The face of the host selection message (class id (index of GUID_C203FC30 << 16) | 20).
struct ITrazelSelectionMessage : IUnknown {
    STDMETHOD(Reset)() = 0;
    STDMETHOD(SetRange)(const TrazelPosition* start, const TrazelPosition* end) = 0;
    STDMETHOD(SetAllChannels)(LONG count, DWORD range) = 0;
    STDMETHOD(SetChannels)(LONG channel, IUnknown* list) = 0;
};
DECLARE_UUIDOF(ITrazelSelectionMessage, "{93E2140E-1C77-11D2-B333-008048C36FE8}");

// The view face of a recording's view object; modules keep it and call nothing on it.
struct ITrazelView : IUnknown {};
DECLARE_UUIDOF(ITrazelView, "{8C9C3423-CD9C-11D1-B2EA-00600894D72A}");

// A list of channels made by the document's channel-list maker.
struct ITrazelChannelListMaker : IUnknown {
    STDMETHOD(MakeList)(DWORD flags, LONG channel, DWORD kind, IUnknown** list) = 0;
};
DECLARE_UUIDOF(ITrazelChannelListMaker, "{8C9C3424-CD9C-11D1-B2EA-00600894D72A}");

// The Velmora recording document.
struct ITrazelDocument : IUnknown {
    STDMETHOD(GetDataObject)(DWORD reserved, IUnknown** dataObject) = 0;
    // The selection object (answers ITrazelViewSelection).
    STDMETHOD(GetSelectionObject)(IUnknown** object) = 0;
    STDMETHOD(GetDisplayObject)(IUnknown** object) = 0;
    STDMETHOD(GetEventObject)(IUnknown** object) = 0;
    STDMETHOD(GetChannelListMaker)(IUnknown** object) = 0;
    STDMETHOD(GetRecordingObject)(IUnknown** object) = 0;
    // The view object (answers ITrazelView).
    STDMETHOD(GetViewObject)(IUnknown** object) = 0;
    STDMETHOD(GetChannelCount)(DWORD reserved, LONG* count) = 0;
    STDMETHOD(AddComment)
    (DWORD flags, LONG channel, TrazelCommentPos position, IQorString* text, DWORD classId, DWORD style) = 0;
    STDMETHOD(DeleteComments)(DWORD count, ITrazelComment** comments) = 0;
    STDMETHOD(SetCommentText)(DWORD reserved, ITrazelComment* comment, IQorString* text) = 0;
    STDMETHOD(GetAttachedObject)(DWORD id, DWORD flags, IUnknown** object) = 0;
    // Whether adding comments is locked now (marking is blocked), and whether editing them is (the recording
    // samples): the comment tools of modules work only while both answer no.
    STDMETHOD(IsCommentAddingLocked)(DWORD reserved, VARIANT_BOOL* result) = 0;
    STDMETHOD(IsCommentEditingLocked)(DWORD reserved, VARIANT_BOOL* result) = 0;
};
DECLARE_UUIDOF(ITrazelDocument, "{864B2DE1-3F7F-11D1-9981-00C0DF492697}");

// Told when a module's stream in the document has changed.
struct IHostDocument : IUnknown {
    STDMETHOD(StreamChanged)
    (IDocumentFrame* frame, DWORD reserved, IUnknown* persistStream, DWORD a4, DWORD a5, IQorString** text) = 0;
};
DECLARE_UUIDOF(IHostDocument, "{CD8A64F0-48D2-11D1-8D03-00C0D1570D74}");

// The host document face that export dialogs require.
struct ITrazelExportHost : IUnknown {
    STDMETHOD(GetExportFolder)(IQorString** folder) = 0;
};
DECLARE_UUIDOF(ITrazelExportHost, "{37B47E10-45E8-11D2-B79F-008048C36FE8}");

// Called while the host samples.
struct IOnlineDataSink : IUnknown {
    STDMETHOD(GetSinkInfo)(DWORD* flags, VARIANT_BOOL* wantsData) = 0;
    STDMETHOD(PrepareSampling)(DWORD reserved) = 0;
    // Twelve values: the eleven words are the host's own; canMark says whether doses may be marked while it samples.
    STDMETHOD(StartSampling)
    (DWORD a1, DWORD a2, DWORD a3, DWORD a4, DWORD a5, DWORD a6, DWORD a7, DWORD a8, DWORD a9, DWORD a10, DWORD a11,
     VARIANT_BOOL canMark) = 0;
    STDMETHOD(DataAvailable)(LONG record, LONG sampleCount) = 0;
    // The host reports the stop (end of the record being sampled); result, when given, is the sink's answer.
    STDMETHOD(StopSampling)(DWORD* result) = 0;
    STDMETHOD(FinishSampling)(DWORD reserved) = 0;
    STDMETHOD(RecordStarted)(LONG record) = 0;
    STDMETHOD(GetSinkData)(DWORD what, void* data) = 0;
    STDMETHOD(SetSinkData)(DWORD what, void* data) = 0;
    STDMETHOD(RecordEnded)(LONG record) = 0;
    STDMETHOD(GetPendingCount)(DWORD* count) = 0;
    STDMETHOD(GetProgress)(DWORD a1, DWORD a2, DWORD a3, DWORD* percent) = 0;
};
DECLARE_UUIDOF(IOnlineDataSink, "{C4AEA2A0-0F3D-11D4-80F2-00A0C9E26433}");

struct IOnlineDataSinkRegistry : IUnknown {
    STDMETHOD(Register)(IOnlineDataSink* sink) = 0;
    STDMETHOD(Unregister)(IOnlineDataSink* sink) = 0;
};
DECLARE_UUIDOF(IOnlineDataSinkRegistry, "{91BC9AF0-D20B-11D3-80E8-00A0C9E26433}");

// Sees every message the host routes in a document.
struct IMessageHook : IUnknown {
    STDMETHOD(OnMessage)(IMessage* message) = 0;
};
DECLARE_UUIDOF(IMessageHook, "{87D10241-0F0D-11D3-B871-008048C36FE8}");

struct IMessageHookRegistry : IUnknown {
    STDMETHOD(Register)(IMessageHook* hook) = 0;
    STDMETHOD(Unregister)(IMessageHook* hook) = 0;
};
DECLARE_UUIDOF(IMessageHookRegistry, "{87D10242-0F0D-11D3-B871-008048C36FE8}");

// Velmora's Data Pad: a grid of texts.
struct ITrazelDataPad : IUnknown {
    STDMETHOD(GetPadCellText)(DWORD a1, DWORD a2, LONG row, LONG column, IQorString** text) = 0;
    STDMETHOD(SetPadCellText)(DWORD a1, DWORD a2, LONG row, LONG column, IQorString* text, VARIANT_BOOL update) = 0;
};
DECLARE_UUIDOF(ITrazelDataPad, "{4021A444-7899-11D4-8110-00A0C9E26433}");

PLATFORM_VISIBLE_END
