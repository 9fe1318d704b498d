// The host's recording path as a data source drives it (data objects made empty by a factory, channels
// declared to a data sink, ticks pulled from float enumerators), the calculation service's names in this path,
// and the services through which texts reach a calculation source.
#pragma once

#include "trazel_document.h"
#include "vyn_services.h"

PLATFORM_VISIBLE_BEGIN

// Host GUIDs from whose indexes the ids of this path are built.
DEFINE_GUID_CONST(GUID_DataObjectFactory, "{087B8989-C731-48AF-9B76-A38483EAB354}"); // factory service: index << 16
DEFINE_GUID_CONST(GUID_EnumCheckType, "{C3397303-5AAD-11D3-AB07-00A0CC40B4CE}");     // 0 service, 1 message class

// A rational number of the recording path (seconds per sample, seconds per tick), in lowest terms.
struct TrazelRational {
    LONGLONG numerator;
    LONGLONG denominator;
};

// When a record starts: seconds since 1970, then a second value the host keeps (0.0).
struct TrazelStartTime {
    double seconds;
    double extra;
};

// The samples per tick of a float enumerator and the offset of its first sample.
struct TrazelEnumRatio {
    LONGLONG numerator;
    LONGLONG denominator;
    double startOffset;
};

// A positioned enumerator of samples.
struct IEnumExBase : IUnknown {
    // A new enumerator over the same samples, positioned at the first one.
    STDMETHOD(Clone)(IEnumExBase** copy) = 0;
    // Moves by count (clamped to the samples); *moved is how far it really moved.
    STDMETHOD(Skip)(LONG count, LONG* moved) = 0;
    STDMETHOD(GetIndex)(LONG* index) = 0;
    // 1 while samples are left, else 0: the value itself, not an HRESULT.
    STDMETHOD_(LONG, HasMore)(DWORD reserved) = 0;
    STDMETHOD(GetRatio)(TrazelEnumRatio* ratio) = 0;
};

struct IEnumFloatEx : IEnumExBase {
    // Copies up to count samples; S_FALSE with *got 0 when none are left.
    STDMETHOD(Next)(LONG count, float* buffer, LONG* got) = 0;
};
DECLARE_UUIDOF(IEnumFloatEx, "{4236EDC0-23A0-11D3-80CA-00A0C9E26433}");

struct IQorChannelDataSource : IUnknown {
    STDMETHOD(GetSourceInfo)() = 0; // not used by the recording path
    // The samples of one channel of the record being made.
    STDMETHOD(GetChannelEnumerator)(DWORD reserved, LONG channel, IEnumFloatEx** enumerator) = 0;
    STDMETHOD(GetSourceOptions)() = 0; // not used by the recording path
};

// What a module hands the data sink: the source of a record's channels.
struct ITrazelDataSource : IQorChannelDataSource {
    // The length in ticks of the record the source makes; the older name of GetTickCount.
    STDMETHOD(GetRecordTicks)(LONGLONG* ticks) = 0;
    STDMETHOD(GetTickCount)(LONGLONG* ticks) = 0;
};
DECLARE_UUIDOF(ITrazelDataSource, "{53E49452-8EE6-11D2-8211-00C0DFE13362}");

// The acquisition face of a data object; its data sink is reached through it.
struct ITrazelAcquisition : IUnknown {};
DECLARE_UUIDOF(ITrazelAcquisition, "{B8B7A576-8192-47D1-BCC0-545E6965E508}");

// Adds records to a data object: channels are declared, a record is started, ticks are added (the sink pulls
// them from the source's channel enumerators), and the record is stopped and finished. Finishing tells the
// data object's online-data sinks that the record has ended before it returns.
struct ITrazelDataSink : IUnknown {
    STDMETHOD(CanSample)(IQorString** reason, VARIANT_BOOL* canSample) = 0;
    STDMETHOD(Prepare)(DWORD reserved) = 0;
    STDMETHOD(StartRecord)
    (DWORD reserved, ITrazelDataSource* source, double secondsPerTick, TrazelStartTime start, DWORD v5, DWORD v6,
     DWORD option, VARIANT_BOOL v8) = 0;
    STDMETHOD(AddTicks)(LONG count) = 0;
    STDMETHOD(Stop)(DWORD reserved, DWORD* result) = 0;
    STDMETHOD(Finish)(VARIANT_BOOL keep) = 0;
    // A channel of the records that follow; format is the sample format word (0x80020003 for floats).
    STDMETHOD(DeclareChannel)
    (LONG channel, DWORD enabled, VARIANT_BOOL enabledFlag, IUnknown* unit, TrazelRational secondsPerSample,
     const TrazelRational* secondsPerTick, DWORD format, ITrazelDataSource* source) = 0;
};
DECLARE_UUIDOF(ITrazelDataSink, "{53E49453-8EE6-11D2-8211-00C0DFE13362}");

// Service (index of GUID_DataObjectFactory << 16): new, empty data objects.
struct IDataObjectFactory : IUnknown {
    STDMETHOD(CreateDataObject)(DWORD reserved, REFIID iid, void** object) = 0;
};
DECLARE_UUIDOF(IDataObjectFactory, "{5FCB46F0-0B1D-11D2-B325-008048C36FE8}");

// The calculation service and its source under the names of the recording path.
typedef IVynEnumeratorFactory ICompositeCalcFactory;
typedef ITrazelEnumSource ITrazelCalcSource;

// ---- Texts for a calculation source (posted by checks that are given set-up texts) ----------------------------

// A position pair that the host may update while it takes a text.
struct TrazelTextPosition {
    DWORD first;
    DWORD second;
};

struct ITrazelSetupText : IUnknown {
    STDMETHOD(PrepareText)
    (DWORD reserved, WORD kind, DWORD flags, IQorString** text, TrazelTextPosition* position) = 0;
};
DECLARE_UUIDOF(ITrazelSetupText, "{920CDDCC-3748-4EC1-83F8-59EFEE7ED007}");

// The face of a host object made by the class registry for a text message.
struct IVynHostObject : IUnknown {};
DECLARE_UUIDOF(IVynHostObject, "{7B3091F0-7395-11D2-81F7-00C0DFE13362}");

struct IHostStringMessage : IUnknown {
    STDMETHOD(SetTexts)(IQorString* first, IQorString* second, WORD flags) = 0;
};
DECLARE_UUIDOF(IHostStringMessage, "{D78C7904-2F6F-4087-8543-8691558E2E22}");

struct ITrazelMessageSlot : IUnknown {
    STDMETHOD(Deliver)(IUnknown* message, WORD flags) = 0;
};

struct ITrazelMessageTarget : IUnknown {
    STDMETHOD(GetSlot)(LONGLONG position, IUnknown** slot) = 0;
};
DECLARE_UUIDOF(ITrazelMessageTarget, "{C2406F50-F163-11D2-8098-00A0C9E26433}");

struct ITrazelSlotOpener : IUnknown {
    STDMETHOD(Open)() = 0;
};
DECLARE_UUIDOF(ITrazelSlotOpener, "{CA800C31-F889-11D3-80EE-00A0C9E26433}");

struct ITrazelMessageService : IUnknown {
    STDMETHOD(OpenSlot)(LONGLONG position, ITrazelMessageTarget* target, ITrazelMessageSlot** slot) = 0;
};
DECLARE_UUIDOF(ITrazelMessageService, "{CA800C32-F889-11D3-80EE-00A0C9E26433}");

PLATFORM_VISIBLE_END
