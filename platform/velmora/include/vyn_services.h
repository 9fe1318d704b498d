// Services of the Vyn framework that modules reach through the class registry: progress windows, units,
// display settings, clipboard, combined enumerators, printing and the unit-test registry.
#pragma once

#include "vyn_framework.h"

struct ITrazelEnumSource;

PLATFORM_VISIBLE_BEGIN

// A host progress window. SetPosition answers non-zero when the user pressed Stop since the last call.
struct IVynProgress : IUnknown {
    STDMETHOD(SetText)(IQorString* text) = 0;
    STDMETHOD(SetButtonText)(DWORD button, IQorString* text) = 0;
    STDMETHOD_(LONG, SetPosition)(LONG percent) = 0;
};
DECLARE_UUIDOF(IVynProgress, "{D9CF6C35-C00C-4792-A17D-9D8311972BF2}");

// Service (index of GUID_C203FC30 << 16) | 16.
struct IVynProgressService : IUnknown {
    STDMETHOD(CreateProgress)
    (DWORD style, IQorString* title, IQorString* text, IQorString* third, DWORD buttons, IVynProgress** progress) = 0;
};
DECLARE_UUIDOF(IVynProgressService, "{D9CF6C34-C00C-4792-A17D-9D8311972BF2}");

// A unit with its SI prefix code (1 none, 2 a, 3 f, 4 p, 5 n, 6 u, 7 m, 9 k, 10 M, 11 G).
struct IUnitName : IUnknown {
    STDMETHOD(GetText)(IQorString** text) = 0;
    STDMETHOD(GetPrefixCode)(DWORD* code) = 0;
};
DECLARE_UUIDOF(IUnitName, "{8CB4ED61-84EB-11D2-8208-00C0DFE13362}");

// The record of a unit object: how raw values scale to the unit, the range the channel can show, and three
// words of the host's own (2, 1 and 0 for a plain channel).
struct VynUnitRecord {
    double scale;
    double offset;
    float rangeTop;
    float rangeBottom;
    LONG kind;
    LONG option;
    SHORT flags;
};

// Service (index of GUID_VynUnits << 16).
struct IVynUnitService : IUnknown {
    STDMETHOD(MakeUnit)
    (DWORD flags, const VynUnitRecord* record, IQorString* text, DWORD v3, DWORD v4, IUnknown** unit) = 0;
    STDMETHOD(CreateUnitName)(DWORD prefixCode, IQorString* text, DWORD reserved, IUnitName** name) = 0;
};
DECLARE_UUIDOF(IVynUnitService, "{8CB4ED60-84EB-11D2-8208-00C0DFE13362}");

// One display property; read through a property reader.
struct IVynDisplayProperty : IUnknown {
    STDMETHOD(GetId)(DWORD* id) = 0;
    STDMETHOD(GetValue)(LONG* value) = 0;
};
DECLARE_UUIDOF(IVynDisplayProperty, "{9D2010C2-F064-11D1-B370-008048E6CE18}");

// Reads a property object into a 32-bit destination: as a number, as a flag and as a style word.
struct IVynPropertyReader : IUnknown {
    STDMETHOD(ReadNumber)(IUnknown* property, DWORD* value) = 0;
    STDMETHOD(ReadFlag)(IUnknown* property, DWORD* value) = 0;
    STDMETHOD(ReadStyle)(IUnknown* property, DWORD* value) = 0;
};
DECLARE_UUIDOF(IVynPropertyReader, "{9D2010C3-F064-11D1-B370-008048E6CE18}");

// The host's own colour palette, when it has one.
struct ITrazelColourPalette : IUnknown {
    STDMETHOD_(COLORREF, ColourOfIndex)(WORD index) = 0;
};
DECLARE_UUIDOF(ITrazelColourPalette, "{9D2010C4-F064-11D1-B370-008048E6CE18}");

// Service 0x8000000A. The service also answers IVynPropertyReader and, when the host has one, ITrazelColourPalette.
struct IVynDisplaySettingsService : IUnknown {
    STDMETHOD(GetProperty)(DWORD propertyId, DWORD reserved, IUnknown** property) = 0;
};
DECLARE_UUIDOF(IVynDisplaySettingsService, "{9D2010C0-F064-11D1-B370-008048E6CE18}");

// Service 0x8000001A: told before a copy opens the Windows clipboard.
struct IVynClipboardService : IUnknown {
    STDMETHOD(PrepareCopy)(DWORD reserved) = 0;
};
DECLARE_UUIDOF(IVynClipboardService, "{9CDD1CAA-22E0-4468-9026-A92EE8B4844E}");

// A combined enumerator made by the enumerator factory over channel enumerators.
struct IVynCombinedEnumerator : IUnknown {
    STDMETHOD(SetText)(IQorString* expression, DWORD* result) = 0;
    STDMETHOD(Start)
    (LONG startRecord, DWORD count, IUnknown** enumerators, IUnitName** units, double endTime, DWORD flags) = 0;
    STDMETHOD(StartSample)(LONG startSample) = 0;
    STDMETHOD(Stop)() = 0;
};
DECLARE_UUIDOF(IVynCombinedEnumerator, "{48436190-60B9-47D1-A159-6BF8B43E294F}");

// One event as the host's event enumerators hand it out: 16 bytes, little-endian.
struct QorEventBase {
    struct {
        int32_t mTickPosition; // tick index of the event within its record
        float mTickOffset;     // fraction of a tick added to the index (may be negative)
    } mPosition;
    double mValue; // NaN or an infinity when the event has none
};
static_assert(sizeof(QorEventBase) == 16, "event records are 16 bytes");

// A tick position meaning the end of the record: no more items will come.
constexpr LONG kRecordEndOffset = 0x7FFFFFFF;

// The event enumerator, the extended face of a combined enumerator.
struct IVynEnumeratorEx : IUnknown {
    // Fills the buffer (bufferBytes long) with whole items found before endTick, from the enumerator's position
    // on; *count is the number of items, *nextUnexaminedTick the tick where the next search starts, or
    // kRecordEndOffset once no more items will come, which is answered with S_FALSE (otherwise S_OK).
    STDMETHOD(Next)(DWORD bufferBytes, LONG endTick, void* buffer, DWORD* count, LONG* nextUnexaminedTick) = 0;
    // Not used by modules; the host's enumerators answer E_NOTIMPL.
    STDMETHOD(Reserved)() = 0;
    // The tick where the next search starts: the start sample until the first Next.
    STDMETHOD(GetPosition)(LONG* tick) = 0;
};
DECLARE_UUIDOF(IVynEnumeratorEx, "{FCC78051-74C0-4E33-BDCA-8BDC0A6FCA9A}");
// The self-tests' name of the same interface.
typedef IVynEnumeratorEx IEventEnumEx;

// Service (index of GUID_CompositeCalcEnumType << 16), or another id the caller names.
struct IVynEnumeratorFactory : IUnknown {
    STDMETHOD(CreateEnumerator)(ITrazelEnumSource* source, IVynCombinedEnumerator** enumerator) = 0;
};
DECLARE_UUIDOF(IVynEnumeratorFactory, "{48436189-60B9-47D1-A159-6BF8B43E294F}");

// The host's self-test interface, implemented by modules.
struct IUnitTest : IUnknown {
    STDMETHOD(GetTestCount)(LONG* count) = 0;
    STDMETHOD(RunTest)(LONG index) = 0;
    STDMETHOD(GetTestName)(LONG index, IQorString** name) = 0;
    STDMETHOD(GetResult)(VARIANT_BOOL* passed, IQorString** message) = 0;
    STDMETHOD(RegisterTests)() = 0;
    STDMETHOD(GetOwners)(IQorString** owners) = 0;
    STDMETHOD(GetTestValue)(LONG index, double* value) = 0;
};
DECLARE_UUIDOF(IUnitTest, "{E2EE6DD6-5D96-4BF4-B34B-08B817C9998B}");

struct IUnitTestRegistry : IUnknown {
    STDMETHOD(Register)(IUnitTest* test) = 0; // the registry keeps a reference
    STDMETHOD(GetCount)(LONG* count) = 0;
    STDMETHOD(GetItem)(LONG index, IUnitTest** test) = 0;
};
DECLARE_UUIDOF(IUnitTestRegistry, "{500FCAA6-ED64-454F-A41B-6AA43047823B}");

struct IVynPrintout;

// Printing and print preview of printout objects.
struct IVynPrintService : IUnknown {
    STDMETHOD(Print)(IVynPrintout* printout, DWORD flags) = 0;
    STDMETHOD(Preview)(IVynPrintout* printout) = 0;
    STDMETHOD(CanPrint)(VARIANT_BOOL* possible) = 0;
    STDMETHOD(PageSetup)() = 0;
};
DECLARE_UUIDOF(IVynPrintService, "{90A2D5E2-CF63-11D3-80CD-005004AD3C53}");

PLATFORM_VISIBLE_END
