// Controls of the stand-in host for the host program and for tests: starting the framework, resetting its
// state, switching services off, reading its logs, and recordings with the user's actions on them.
// The services live for the whole process (modules keep their pointers); Reset clears their state only.
#pragma once

#include <string>
#include <vector>

#include "velmora.h"

namespace VelmoraTest {

PLATFORM_VISIBLE_BEGIN

// Registers the framework, the application object and the unit-test registry in the COM class table (once;
// later calls do nothing). Tests that want the framework absent do not call it.
void StartFramework();
bool FrameworkStarted();
// Clears the state of every service: logs, registered objects, switches, settings. Ids keep their indexes.
void Reset();

// ---- Extension modules ---------------------------------------------------------------------------------------

// Whether a library's version resource names it an extension module: "ExtensionType" "Module" and the keys
// "ExtensionCLSID", "ExtVersion", "InternalID" and "InternalVersion", each with a text. False with the reason
// (naming the first key missing) otherwise.
bool CheckExtensionVersionInfo(const std::wstring& path, std::wstring& error);
// Loads a module as the host does: checks its version resource, loads it and calls its DllRegisterClassObjects.
// Null with the reason when any step fails (the library is not left loaded).
HMODULE LoadExtensionModule(const std::wstring& path, std::wstring& error);

// ---- Id registry --------------------------------------------------------------------------------------------

// The index that the registry gives a GUID (assigning one when it has none).
WORD IndexOf(const GUID& guid);
DWORD IdOf(const GUID& guid, WORD number);
// While set, GetGuidIndex fails and leaves the index untouched.
void SetIdRegistryFailing(bool failing);
// Number of GetGuidIndex calls since the last Reset.
int IdRegistryCalls();

// ---- Services ------------------------------------------------------------------------------------------------

// Switches a class-registry service off (GetService answers E_NOINTERFACE) or on again.
void SetServiceAvailable(DWORD serviceId, bool available);
int ServiceLookups(DWORD serviceId);

// Class objects registered with the class registry, in order.
std::vector<IUnknown*> RegisteredClassObjects();
// Message classes registered with the message factory, in order.
std::vector<IMsgIdMessageClassObject*> RegisteredMessageClasses();
std::vector<IUnitTest*> RegisteredUnitTests();

struct RoutedMessage {
    DWORD id;
    DWORD flags;
    ULONG_PTR target;
    HRESULT result;
};
std::vector<RoutedMessage> RoutedMessages();
// Messages made by the message service, with their data blocks.
struct CreatedMessage {
    DWORD id;
    DWORD flags;
    std::vector<BYTE> data;
    bool hasParameter;
};
std::vector<CreatedMessage> CreatedMessages();

struct Notification {
    ISubject* subject;
    DWORD id;
    const void* data;
};
// Notifications sent through the subject registry (the global subject included), in order.
std::vector<Notification> Notifications();

// A menu entry or command made by the command factory.
struct CommandInfo {
    bool menuItem; // made by the menu-item operation (else by the command operation)
    std::wstring text;
    std::wstring name;
    std::wstring groupText;
    DWORD kind;
    DWORD order;
    DWORD commandId;
    UINT textId;
    std::wstring path;
    std::wstring key;
    DWORD flags;
    HINSTANCE instance = nullptr; // the module whose string table holds textId
    UINT imageId = 0;
    bool keyGiven = false; // false: the key was a null string
    std::wstring extra;
    bool extraGiven = false;
};
// The commands added to the newest command list of a document or view type.
std::vector<CommandInfo> CommandListOf(const GUID& type);

// Progress windows: their texts and the positions they were given.
struct ProgressInfo {
    std::wstring title;
    std::wstring text;
    std::vector<std::wstring> buttonTexts;
    std::vector<LONG> positions;
};
std::vector<ProgressInfo> ProgressWindows();
// The user presses Stop once a progress window has been given this many positions (-1: never).
void SetProgressStopAfter(int positions);

struct UnitNameInfo {
    DWORD prefixCode;
    std::wstring text;
};
std::vector<UnitNameInfo> UnitNamesMade();

// The unit objects made from a unit record (the recording path's channels), in order.
struct UnitRecordInfo {
    std::wstring text;
    VynUnitRecord record;
};
std::vector<UnitRecordInfo> UnitRecordsMade();

// Display properties 0x800C0009..0x800C000E read by the graphs, and the host's palette.
void SetDisplayProperty(DWORD id, LONG value);
void SetHostPalette(bool present);
int ClipboardPreparations();

// ---- Application ---------------------------------------------------------------------------------------------

void SetMainWindow(HWND window);
void SetUILanguage(LANGID language);
void SetSetting(const std::wstring& key, bool value);
void SetBuildQuery(DWORD first, DWORD second);
struct HelpRequest {
    std::wstring file;
    std::wstring topic;
};
std::vector<HelpRequest> HelpRequests();
std::vector<std::wstring> VersionTexts();
struct PrintRequest {
    IUnknown* printout;
    bool preview;
    DWORD pages;
    std::wstring title;
    std::string output;  // the PDF a print wrote (empty for a preview or a failed print)
    std::string failure; // why a print wrote nothing: "PATH: reason" when the file could not be written
};
std::vector<PrintRequest> PrintRequests();

// ---- Axis strips ----------------------------------------------------------------------------------------------

// A strip made by the drag-scale factory and not yet released.
struct DragScaleInfo {
    IDragScaleControl* control;
    LONG id;
    DWORD options;
    LONG first;
    LONG second;
    bool windowed; // made by CreateWindowControl
    HWND window;   // its child window (null for a window-less strip)
};
// The live strips, oldest first.
std::vector<DragScaleInfo> DragScaleControls();
// The operations a strip was called with, in order ("SetView 1,0", "SetLimits 1,-1", "SetTitle", ...).
std::vector<std::string> DragScaleCalls(IDragScaleControl* control);
void ClearDragScaleCalls(IDragScaleControl* control);
int DragScaleObserverCount(IDragScaleControl* control); // -1 for a control that is not live
// While set, both creation operations of the factory fail (E_FAIL).
void SetDragScaleCreationFails(bool fails);
// The user's gestures on a strip, as its window reports them: a drag begins, the view moves (the observers get
// ScalingChanged with the new transform), the drag ends; a double-click asks for autoscale.
void DragScaleBeginDrag(IDragScaleControl* control);
void DragScaleDragTo(IDragScaleControl* control, double low, double high);
void DragScaleEndDrag(IDragScaleControl* control);
void DragScaleAutoScale(IDragScaleControl* control);
// Clears the switch and the call logs (Reset does this too).
void ResetDragScales();

// ---- Faulty event enumerators --------------------------------------------------------------------------------

// Variants of the combined (event) enumerators that each break one rule of their contract, so that checks of
// the contract can be seen to fail: the variant's name and what it does wrong.
struct EnumeratorFaultInfo {
    std::string name;
    std::string description;
};
std::vector<EnumeratorFaultInfo> EnumeratorFaults();
// Switches a variant on for every enumerator from now on ("" or "none": the faithful ones); false for an
// unknown name. Reset switches it off.
bool SetEnumeratorFault(const std::string& name);
std::string EnumeratorFault();

// ---- Recordings ----------------------------------------------------------------------------------------------

struct ChannelDesc {
    std::wstring title;
    std::wstring units;
};
struct RecordDesc {
    double sampleInterval;                   // seconds per sample
    std::vector<std::vector<float>> samples; // one vector per channel, all of one length
};
struct CommentDesc {
    LONG record;
    LONG sample;
    LONG channel; // -1: every channel
    std::wstring text;
    DWORD classId = 0;
};
struct RecordingDesc {
    std::wstring title;
    std::vector<ChannelDesc> channels;
    std::vector<RecordDesc> records;
    std::vector<CommentDesc> comments;
};

// The built-in sample experiment: several channels, doses with logistic responses plus noise, dose comments.
RecordingDesc SampleRecording();

class Recording;

// Sees what a recording sends to its documents' observers: every notification with a copy of its data.
struct ObservedNotification {
    DWORD id;
    std::vector<BYTE> data;
    template <class T> const T& As() const { return *reinterpret_cast<const T*>(data.data()); }
};

// A Velmora recording document with its frame. Made by OpenRecording; lives until CloseRecording.
class Recording {
public:
    virtual ~Recording() = default;

    // The host object that the framework hands to CreateDocument (IDocumentFrame, ITrazelDocument, ...).
    virtual IUnknown* HostObject() = 0;
    virtual ITrazelDocument* Document() = 0;
    virtual IUnknown* DataObject() = 0;
    virtual ISubject* Subject() = 0;
    // The frame's root message handler: documents are its sub-handlers.
    virtual IMessageHandler* RootHandler() = 0;

    // Contents.
    virtual LONG ChannelCount() const = 0;
    virtual LONG RecordCount() const = 0;
    virtual const std::vector<float>& Samples(LONG record, LONG channel) const = 0;
    virtual double SampleInterval(LONG record) const = 0;
    virtual std::vector<CommentDesc> Comments() const = 0;
    virtual void GetSelection(TrazelPosition& start, TrazelPosition& end) const = 0;
    virtual TrazelCommentPos ToHostPosition(TrazelPosition position) const = 0;

    // User actions: each changes the recording and notifies the observers as Velmora does.
    virtual void SelectRange(TrazelPosition start, TrazelPosition end) = 0;
    virtual void SetActivePoint(TrazelPosition point) = 0;
    virtual void ClearSelection() = 0;
    virtual void SetSelectedChannels(const std::vector<LONG>& channels) = 0; // empty: every channel
    virtual ITrazelComment* AddComment(LONG record, LONG sample, LONG channel, const std::wstring& text) = 0;
    virtual bool EditCommentText(size_t index, const std::wstring& text) = 0;
    virtual bool MoveComment(size_t index, TrazelPosition to) = 0;
    virtual bool DeleteComment(size_t index) = 0;
    // Replaces samples of one channel from a position; false when an observer vetoed the edit.
    virtual bool EditData(LONG record, LONG channel, LONG fromSample, const std::vector<float>& values) = 0;
    virtual void BlockMarking(bool blocked) = 0;
    virtual void StartSampling() = 0;
    // Appends samples to the last record while sampling (one vector per channel).
    virtual void AppendSamples(const std::vector<std::vector<float>>& samples) = 0;
    virtual void StopSampling() = 0;
    virtual bool Sampling() const = 0;
    virtual void OpenComplete() = 0;

    // Module documents opened on this recording through a registered document class.
    virtual IUnknown* OpenDocument(ICustomDocClass* documentClass) = 0;
    virtual void CloseDocument(IUnknown* document) = 0;

    // The module documents open on the recording, with the class objects they came from, in opening order.
    struct OpenDocumentInfo {
        IUnknown* document;
        ICustomDocClass* documentClass;
    };
    virtual std::vector<OpenDocumentInfo> OpenDocuments() const = 0;
    // The recording as it stands now (its comments and edits included).
    virtual RecordingDesc Description() const = 0;
    // The same without the samples (each record's vectors empty): what a writer needs beside Samples().
    virtual RecordingDesc DescriptionWithoutSamples() const = 0;
    // Module chunks of a document file that no loaded module claimed, as read: the next save writes them back.
    virtual void KeepModuleChunk(std::string chunk) = 0;
    virtual const std::vector<std::string>& KeptModuleChunks() const = 0;
    // The frame window that holds the recording's views.
    virtual HWND FrameWindow() = 0;

    // What the recording has seen.
    virtual std::vector<ObservedNotification> Observed() const = 0;
    virtual void ClearObserved() = 0;
    virtual std::vector<std::wstring> StreamChanges() const = 0;
    virtual int SinkCount() const = 0;
    virtual int MessageHookCount() const = 0;
    virtual std::vector<std::vector<std::wstring>> DataPad() const = 0;
    virtual DWORD HotkeyCode(const std::wstring& category, const std::wstring& name) const = 0;
};

Recording* OpenRecording(const RecordingDesc& desc);
Recording* OpenRecording(RecordingDesc&& desc); // takes the samples over instead of copying them
void CloseRecording(Recording* recording);

// The id of a recording notification of class A (document) or B (recording).
DWORD DocumentNotificationId(DWORD number);
DWORD RecordingNotificationId(DWORD number);

// ---- The menu of a document -----------------------------------------------------------------------------------

struct MenuEntry {
    enum Kind { Group, Separator, Command } kind;
    std::wstring text;   // the group's display text, or the command's menu text from the module's string table
    std::wstring path;   // the command's menu path ("Tirova|Settings")
    DWORD number = 0;    // the command's number n
    DWORD commandId = 0; // (index of the document type << 16) | n
    bool enabled = false;
    bool checked = false;
};
// The menu of a module document: the entries of its document type's newest command list, each command's state
// asked of the document first and then of the handler the list was made with; a command that no handler answers
// is shown disabled.
std::vector<MenuEntry> DocumentMenu(Recording* recording, IUnknown* document);
// Runs a command as the menu does: the document first, then the list's handler. S_FALSE when none took it.
HRESULT ExecuteMenuCommand(Recording* recording, IUnknown* document, DWORD commandId);
// A menu text without its '&' marks.
std::wstring PlainMenuText(const std::wstring& text);

// ---- The host's document file -------------------------------------------------------------------------------------

// Saves the recording and the stream of each module document open on it into one file of the host's own
// (chunked, little-endian). Each document is asked first (a refusal cancels the save and leaves the file as it
// was). False with a message on failure.
bool SaveDocumentFile(Recording* recording, const std::string& path, std::wstring& error);
// Opens a document file: the recording, then each module document of a registered class with its stream loaded.
// Null with a message naming the file (and the chunk) when the file cannot be read, is not a document file, is
// damaged or a module refuses its data. A module chunk that no loaded module claims is kept for the next save, with
// a warning naming its class.
Recording* OpenDocumentFile(const std::string& path, std::wstring& error,
                            std::vector<std::wstring>* warnings = nullptr);

// ---- Text recordings ----------------------------------------------------------------------------------------------

// The plain-text format of recordings, UTF-8, one statement a line ('#' lines and blank lines are ignored,
// keywords are not case-sensitive, numbers use '.'):
//   title: TEXT                 the recording's title
//   channel: TITLE [UNITS]      one line per channel, in order, before the first record
//   record: INTERVAL            starts a record sampled every INTERVAL seconds
//   V1 V2 ... Vn                one sample of every channel (blanks, tabs or commas between)
//   comment: TIME CHANNEL TEXT  a comment of the current record at the sample nearest to TIME seconds from its
//                               start; CHANNEL is a number from 1, or "all"
// Errors name their line ("line 7: a sample row needs 3 numbers, one a channel"). The same text for the help:
const char* TextRecordingFormatHelp();
bool ParseTextRecording(const std::string& text, RecordingDesc& desc, std::wstring& error);
bool ReadTextRecording(const std::string& path, RecordingDesc& desc, std::wstring& error);
// Writes a recording in the text format (the inverse of ParseTextRecording).
std::string FormatTextRecording(const RecordingDesc& desc);

// ---- Printing -----------------------------------------------------------------------------------------------------

// Where the print service's next documents go as PDF (UTF-8 path); empty: the printer's own default.
void SetPrintOutput(const std::string& pdfPath);

PLATFORM_VISIBLE_END

} // namespace VelmoraTest
