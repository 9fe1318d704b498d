// The process-wide state of the stand-in host: the service objects (made once, never replaced) and what they
// keep between resets.
#pragma once

#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "host_com.h"
#include "velmora_test.h"

namespace Velmora {

// Service objects, each made once for the life of the process.
IUnknown* FrameworkClassObject();
IVynClassRegistry* ClassRegistry();
IVynIdRegistry* IdRegistry();
IVynSubjectRegistry* SubjectRegistry();
ISubject* GlobalSubject();
IMessageFactory* MessageFactory();
IVynMessageRouter* MessageRouter();
IVynMessageService* MessageService();
IUnknown* ApplicationObject();
IUnknown* UnitTestRegistryObject();
// Hands the application's print service, with a reference, to an out parameter.
HRESULT GetHostPrintService(IVynPrintService** service);
// The composite-calculation service: it makes the combined (event) enumerators.
IVynEnumeratorFactory* EnumeratorFactory();
// The service for a class-registry id, or null (services switched off answer null too).
IUnknown* ServiceFor(DWORD serviceId);

WORD IndexOfGuid(const GUID& guid);

// The data-object factory: new, empty data objects that records are added to through their data sink.
IDataObjectFactory* DataObjectFactory();

// What a data sink needs of the recording it adds records to (recording.cpp).
class RecordingWriter {
public:
    virtual ~RecordingWriter() = default;
    // The recording's references: the sink has none of its own.
    virtual IUnknown* Owner() = 0;
    // Channel `index` exists from now on, with its units; records made before it hold NaN for it.
    virtual void DeclareChannel(LONG index, const std::wstring& units) = 0;
    virtual LONG Channels() const = 0;
    // Opens a new record sampled every `interval` seconds and tells the online-data sinks.
    virtual void BeginRecord(double interval) = 0;
    // Appends one vector of samples per channel to the open record.
    virtual void AppendTicks(const std::vector<std::vector<float>>& samples) = 0;
    // Closes the open record; the online-data sinks hear of its end before this returns.
    virtual void EndRecord() = 0;
    virtual bool RecordOpen() const = 0;
};

// The variants of the combined enumerators (enumerator_faults.cpp): each breaks one rule of their contract.
enum class EnumFault {
    None,
    FalseBeforeEnd,
    ShortBuffer,
    PastEndTick,
    StuckAtLastTick,
    FalseAtLastTick,
    OkAtEnd,
    Stalls,
    FailingNext,
    OnlineBeyondData,
    OnlineLosesTail,
    OnlineValueOff,
    RestartTickOff,
    RestartOffsetOff,
    PositionOff,
    LastMaxFinite,
    OffsetMirrored,
    UnconfirmedPeak,
    RejectsEvents,
    NoCalculationService,
};
EnumFault CurrentEnumFault();

// True while the record of a data object of this host is still being added to.
bool RecordStillOpen(IUnknown* dataObject, LONG record);

struct HostState {
    std::recursive_mutex lock;

    // Id registry.
    bool idFailing = false;
    int idCalls = 0;

    // Class registry.
    std::vector<Ref<IUnknown>> classObjects;
    std::map<DWORD, bool> serviceOff;
    std::map<DWORD, int> serviceLookups;

    std::vector<Ref<IMsgIdMessageClassObject>> messageClasses;
    std::vector<Ref<IUnitTest>> unitTests;
    std::vector<VelmoraTest::RoutedMessage> routed;
    std::vector<VelmoraTest::CreatedMessage> created;
    std::vector<VelmoraTest::Notification> notifications;

    // Subject registry: observers of each subject, attached to it (all = true, id 0: told of the subject, no
    // notification) or for one id.
    struct Attachment {
        IObserver* observer;
        bool all;
        DWORD id;
    };
    std::map<ISubject*, std::vector<Attachment>> subjects;

    std::map<GUID, std::vector<VelmoraTest::CommandInfo>, bool (*)(const GUID&, const GUID&)> commandLists{
        [](const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) < 0; }};

    std::vector<VelmoraTest::ProgressInfo> progress;
    int progressStopAfter = -1;
    std::vector<VelmoraTest::UnitNameInfo> unitNames;
    std::vector<VelmoraTest::UnitRecordInfo> unitRecords;
    EnumFault enumFault = EnumFault::None;
    std::map<DWORD, LONG> displayProperties;
    bool hostPalette = false;
    int clipboardPreparations = 0;

    // Application.
    HWND mainWindow = nullptr;
    LANGID language = 0x0409;
    std::map<std::wstring, bool> settings;
    DWORD buildFirst = 1;
    DWORD buildSecond = 0;
    std::vector<VelmoraTest::HelpRequest> help;
    std::vector<std::wstring> versionTexts;
    std::vector<VelmoraTest::PrintRequest> printRequests;

    void ResetState();
};

HostState& State();

} // namespace Velmora
