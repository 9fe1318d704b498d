// Services of the class registry: command lists and the command factory (the menu), progress windows, units,
// display settings and the clipboard service; the combined-enumerator factory is in event_enumerator.cpp.
#include "host_menu.h"
#include "host_state.h"

#include <algorithm>
#include <cmath>

namespace Velmora {
namespace {

// ---- Menu ---------------------------------------------------------------------------------------------------------

class HostCommand final : public IVynCommand, public HostRefCount {
public:
    explicit HostCommand(VelmoraTest::CommandInfo info) : info_(std::move(info)) {}
    VELMORA_COM_IMPL(HostCommand, IVynCommand)
    HRESULT GetText(IQorString** text) override { return ReturnString(info_.text, text); }
    HRESULT GetCommandId(DWORD* id) override { return ReturnValue(id, info_.commandId); }
    const VelmoraTest::CommandInfo& Info() const { return info_; }

private:
    VelmoraTest::CommandInfo info_;
};

// Keeps the command objects for GetItem in commands_ and copies of their descriptions in the
// shared State().commandLists under type_. Add has to feed both, or the menu read from the shared
// state and the list given back to the module would differ.
class HostCommandList final : public IVynCommandList, public HostRefCount {
public:
    explicit HostCommandList(const GUID& type) : type_(type) {
        std::lock_guard<std::recursive_mutex> guard(State().lock);
        State().commandLists[type_].clear(); // the newest list of a type is the menu
    }
    VELMORA_COM_IMPL(HostCommandList, IVynCommandList)
    HRESULT Add(IVynCommand* command) override {
        // S_FALSE is a success code, so a caller that tests with FAILED carries on; neither the
        // object list nor the shared descriptions change.
        if (!command)
            return S_FALSE;
        commands_.emplace_back(command);
        // Our own factory's commands carry their description; a foreign command is listed by its text.
        VelmoraTest::CommandInfo info{};
        // A command of another class makes the cast yield null. Its entry then gets a text and
        // nothing else, so the remaining fields keep their defaults.
        if (auto* own = dynamic_cast<HostCommand*>(command)) {
            info = own->Info();
        } else {
            // Starts as null so that a GetText that fails without writing leaves no stray pointer
            // for the two calls below.
            IQorString* text = nullptr;
            command->GetText(&text);
            info.text = TextOf(text);
            SafeRelease(text);
        }
        // Locked only now, after the calls into the command, so that foreign code does not run
        // while the host's state is held.
        std::lock_guard<std::recursive_mutex> guard(State().lock);
        State().commandLists[type_].push_back(info);
        return S_OK;
    }
    HRESULT GetCount(DWORD* count) override { return ReturnValue(count, DWORD(commands_.size())); }
    // Clears the output before the range check, so a refused index leaves null behind. With two
    // commands, 0 and 1 are served and 2 gives E_INVALIDARG. The added reference belongs to the
    // caller, who must release it.
    HRESULT GetItem(DWORD index, IVynCommand** command) override {
        if (!command)
            return E_POINTER;
        *command = nullptr;
        if (index >= commands_.size())
            return E_INVALIDARG;
        *command = commands_[index].get();
        (*command)->AddRef();
        return S_OK;
    }

private:
    // Key of this list's entry in State().commandLists; held by value, so the caller's GUID need
    // not outlive CreateList.
    GUID type_;
    std::vector<Ref<IVynCommand>> commands_;
};

class CommandListServiceImpl final : public IVynCommandListService, public HostRefCount {
public:
    VELMORA_COM_IMPL(CommandListServiceImpl, IVynCommandListService)
    HRESULT CreateList(const GUID* type, IVynCommandHandler* handler, IUnknown*, IVynCommandList** list) override {
        if (!list)
            return E_POINTER;
        *list = nullptr;
        if (!type)
            return E_INVALIDARG;
        // Comes after the argument checks, so a refused call registers no handler.
        RememberCommandHandler(*type, handler);
        *list = new HostCommandList(*type);
        return S_OK;
    }
};

// Both methods fill the same description but different parts of it. CreateMenuItem marks a menu
// item and takes its text directly, leaving the command id at its default; CreateCommand takes an
// id with resource ids for text and image, and leaves menuItem at its default.
class CommandFactoryImpl final : public IVynCommandFactory, public HostRefCount {
public:
    VELMORA_COM_IMPL(CommandFactoryImpl, IVynCommandFactory)
    HRESULT CreateMenuItem(DWORD, IQorString* text, IQorString* name, DWORD, DWORD, DWORD, IQorString* groupText, DWORD,
                           DWORD, DWORD kind, DWORD, DWORD, DWORD order, IVynCommand** command) override {
        if (!command)
            return E_POINTER;
        VelmoraTest::CommandInfo info{};
        info.menuItem = true;
        info.text = TextOf(text);
        info.name = TextOf(name);
        info.groupText = TextOf(groupText);
        info.kind = kind;
        info.order = order;
        *command = new HostCommand(info);
        return S_OK;
    }
    HRESULT CreateCommand(DWORD commandId, HINSTANCE instance, UINT textId, IQorString* path, UINT imageId,
                          IQorString* key, IQorString* extra, DWORD flags, DWORD, DWORD,
                          IVynCommand** command) override {
        if (!command)
            return E_POINTER;
        VelmoraTest::CommandInfo info{};
        info.commandId = commandId;
        info.textId = textId;
        info.path = TextOf(path);
        info.key = TextOf(key);
        info.flags = flags;
        info.instance = instance;
        info.imageId = imageId;
        // Kept beside the text so that a key left out (null) can be told from one that was passed
        // but is empty; extraGiven does the same for the extra text.
        info.keyGiven = key != nullptr;
        info.extra = TextOf(extra);
        info.extraGiven = extra != nullptr;
        *command = new HostCommand(info);
        return S_OK;
    }
};

// ---- Progress -------------------------------------------------------------------------------------------------------

class HostProgress final : public IVynProgress, public HostRefCount {
public:
    // Holds an index into State().progress and not a reference, because later CreateProgress calls
    // append to that container and may move its entries. The record stays there after this object
    // is gone.
    explicit HostProgress(size_t slot) : slot_(slot) {}
    VELMORA_COM_IMPL(HostProgress, IVynProgress)
    HRESULT SetText(IQorString* text) override {
        std::lock_guard<std::recursive_mutex> guard(State().lock);
        Info().text = TextOf(text);
        return S_OK;
    }
    // The button number is ignored: texts are appended in call order, so naming the same button
    // twice leaves two entries.
    HRESULT SetButtonText(DWORD, IQorString* text) override {
        std::lock_guard<std::recursive_mutex> guard(State().lock);
        Info().buttonTexts.push_back(TextOf(text));
        return S_OK;
    }
    // Returns 1 once the number of recorded calls reaches progressStopAfter, whatever percentage
    // was passed. With 3, the first two calls return 0 and the third and later ones 1; 0 gives 1
    // from the first call, and a negative value turns this off.
    LONG SetPosition(LONG percent) override {
        std::lock_guard<std::recursive_mutex> guard(State().lock);
        Info().positions.push_back(percent);
        int stopAfter = State().progressStopAfter;
        return stopAfter >= 0 && int(Info().positions.size()) >= stopAfter ? 1 : 0;
    }

private:
    // The caller must hold State().lock for as long as it uses the returned reference, as the
    // three methods above do.
    VelmoraTest::ProgressInfo& Info() { return State().progress[slot_]; }
    size_t slot_;
};

class ProgressServiceImpl final : public IVynProgressService, public HostRefCount {
public:
    VELMORA_COM_IMPL(ProgressServiceImpl, IVynProgressService)
    HRESULT CreateProgress(DWORD, IQorString* title, IQorString* text, IQorString*, DWORD,
                           IVynProgress** progress) override {
        if (!progress)
            return E_POINTER;
        std::lock_guard<std::recursive_mutex> guard(State().lock);
        // The entry is added and its index taken under one lock. Otherwise a second thread could
        // append in between, and both windows would write to the same slot.
        State().progress.push_back({TextOf(title), TextOf(text), {}, {}});
        *progress = new HostProgress(State().progress.size() - 1);
        return S_OK;
    }
};

// ---- Units ----------------------------------------------------------------------------------------------------------

class HostUnitName final : public IUnitName, public HostRefCount {
public:
    HostUnitName(DWORD code, std::wstring text) : code_(code), text_(std::move(text)) {}
    VELMORA_COM_IMPL(HostUnitName, IUnitName)
    HRESULT GetText(IQorString** text) override { return ReturnString(text_, text); }
    HRESULT GetPrefixCode(DWORD* code) override { return ReturnValue(code, code_); }

private:
    DWORD code_;
    std::wstring text_;
};

class UnitServiceImpl final : public IVynUnitService, public HostRefCount {
public:
    VELMORA_COM_IMPL(UnitServiceImpl, IVynUnitService)
    HRESULT MakeUnit(DWORD, const VynUnitRecord* record, IQorString* text, DWORD, DWORD, IUnknown** unit) override {
        if (!unit)
            return E_POINTER;
        *unit = nullptr;
        // The record is dereferenced below, so null is refused here; *unit has already been
        // cleared by then.
        if (!record)
            return E_POINTER;
        {
            std::lock_guard<std::recursive_mutex> guard(State().lock);
            // Logs the text together with the record. The object returned below carries the text
            // and a fixed prefix code of 1, and nothing from the record, so a check of the record
            // has to look in State().unitRecords.
            State().unitRecords.push_back({TextOf(text), *record});
        }
        *unit = static_cast<IUnitName*>(new HostUnitName(1, TextOf(text)));
        return S_OK;
    }
    HRESULT CreateUnitName(DWORD prefixCode, IQorString* text, DWORD, IUnitName** name) override {
        if (!name)
            return E_POINTER;
        std::lock_guard<std::recursive_mutex> guard(State().lock);
        State().unitNames.push_back({prefixCode, TextOf(text)});
        *name = new HostUnitName(prefixCode, TextOf(text));
        return S_OK;
    }
};

// ---- Display settings -----------------------------------------------------------------------------------------------

class DisplayProperty final : public IVynDisplayProperty, public HostRefCount {
public:
    // A snapshot of one setting: changing State().displayProperties later does not alter a
    // property already handed out.
    DisplayProperty(DWORD id, LONG value) : id_(id), value_(value) {}
    VELMORA_COM_IMPL(DisplayProperty, IVynDisplayProperty)
    HRESULT GetId(DWORD* id) override { return ReturnValue(id, id_); }
    HRESULT GetValue(LONG* value) override { return ReturnValue(value, value_); }

private:
    DWORD id_;
    LONG value_;
};

// The host's palette: a grey ramp, so that its colours are told apart from the module's tables.
class HostPalette final : public ITrazelColourPalette, public HostRefCount {
public:
    VELMORA_COM_IMPL(HostPalette, ITrazelColourPalette)
    COLORREF ColourOfIndex(WORD index) override {
        // Sixteen steps, then the ramp starts again: index 3 gives 48, index 15 gives 240, and
        // index 16 gives 256, which the mask turns back into 0.
        BYTE level = BYTE((index * 16) & 0xFF);
        return RGB(level, level, level);
    }
};

class DisplaySettingsImpl final : public IVynDisplaySettingsService, public IVynPropertyReader, public HostRefCount {
public:
    // The palette is a separate object, so it is answered before the two interfaces this class
    // implements. State().hostPalette is read at each request, so switching it off makes later
    // queries fail with E_NOINTERFACE but does not withdraw palettes already given out.
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (out && iid == __uuidof(ITrazelColourPalette)) {
            std::lock_guard<std::recursive_mutex> guard(State().lock);
            if (!State().hostPalette) {
                *out = nullptr;
                return E_NOINTERFACE;
            }
            // Made at the first request and kept for the rest of the process. The AddRef below
            // gives the caller a reference of its own, so its Release does not use up the one held
            // here.
            static HostPalette* palette = new HostPalette;
            palette->AddRef();
            *out = static_cast<ITrazelColourPalette*>(palette);
            return S_OK;
        }
        return QueryFaces<DisplaySettingsImpl, IVynDisplaySettingsService, IVynPropertyReader>(this, iid, out);
    }
    VELMORA_REFCOUNT_IMPL

    HRESULT GetProperty(DWORD propertyId, DWORD, IUnknown** property) override {
        if (!property)
            return E_POINTER;
        *property = nullptr;
        std::lock_guard<std::recursive_mutex> guard(State().lock);
        // Looked up with find, since operator[] would insert an entry for an unknown id and make
        // it appear to exist.
        auto it = State().displayProperties.find(propertyId);
        if (it == State().displayProperties.end())
            return E_INVALIDARG;
        *property = new DisplayProperty(propertyId, it->second);
        return S_OK;
    }
    // The three readers share one conversion, so the kind of property is not checked: ReadFlag
    // passes on a value of 7 as 7.
    HRESULT ReadNumber(IUnknown* property, DWORD* value) override { return Read(property, value); }
    HRESULT ReadFlag(IUnknown* property, DWORD* value) override { return Read(property, value); }
    HRESULT ReadStyle(IUnknown* property, DWORD* value) override { return Read(property, value); }

private:
    // Asks for the interface and not for the concrete class, so a property from elsewhere can be
    // read too. The signed value is reinterpreted as unsigned: -1 comes out as 0xFFFFFFFF.
    static HRESULT Read(IUnknown* property, DWORD* value) {
        if (!property || !value)
            return E_POINTER;
        IVynDisplayProperty* p = nullptr;
        if (FAILED(property->QueryInterface(__uuidof(IVynDisplayProperty), (void**)&p)))
            return E_INVALIDARG;
        LONG v = 0;
        p->GetValue(&v);
        p->Release();
        *value = DWORD(v);
        return S_OK;
    }
};

class ClipboardServiceImpl final : public IVynClipboardService, public HostRefCount {
public:
    VELMORA_COM_IMPL(ClipboardServiceImpl, IVynClipboardService)
    // Empties the clipboard before the module puts its formats there, so that no format of an earlier copy stays
    // beside them.
    HRESULT PrepareCopy(DWORD) override {
        {
            std::lock_guard<std::recursive_mutex> guard(State().lock);
            // Counted before the clipboard is touched, so the count shows the calls made even when
            // the clipboard cannot be opened.
            ++State().clipboardPreparations;
        }
        // Opening fails while another window has the clipboard open; its contents then stay as
        // they are and the call still reports S_OK. After a success it must be closed again, or no
        // one else could open it.
        if (OpenClipboard(nullptr)) {
            EmptyClipboard();
            CloseClipboard();
        }
        return S_OK;
    }
};

} // namespace

IUnknown* InnerObjectFactory(DWORD serviceId); // inner_objects.cpp
IUnknown* DragScaleFactoryService();           // drag_scale_control.cpp

// Maps a service id to its object, or to null for an unknown id. The six objects held here are
// shared: each request gets the same pointer, with no reference added on the way out.
IUnknown* ServiceFor(DWORD serviceId) {
    // All six are created on the first call, whichever id it asks for, and are not deleted
    // afterwards.
    static auto* commandLists = new CommandListServiceImpl;
    static auto* commandFactory = new CommandFactoryImpl;
    static auto* progress = new ProgressServiceImpl;
    static auto* units = new UnitServiceImpl;
    static auto* display = new DisplaySettingsImpl;
    static auto* clipboard = new ClipboardServiceImpl;
    switch (serviceId) {
    case VYN_SERVICE_MESSAGE:
        return MessageService();
    case VYN_SERVICE_DISPLAY_SETTINGS:
        // The class has two COM bases, each with its own IUnknown, so a plain conversion would be
        // ambiguous and the cast names the one to use.
        return static_cast<IVynDisplaySettingsService*>(display);
    case VYN_SERVICE_COMMAND_FACTORY:
        return commandFactory;
    case VYN_SERVICE_COMMAND_LIST:
        return commandLists;
    case VYN_SERVICE_CLIPBOARD:
        return clipboard;
    case VYN_SERVICE_VIEW_CLASS_FACTORY:
    case VYN_SERVICE_DOCUMENT_FACTORY:
    case VYN_SERVICE_DOC_CLASS_FACTORY:
        return InnerObjectFactory(serviceId);
    default:
        break;
    }
    // These ids hold a GUID's index in the high word and a number in the low word, so they are
    // worked out by lookup and compared outside the switch. If the index were 5, the units id
    // would be 0x00050000.
    if (serviceId == DWORD(IndexOfGuid(GUID_VynUnits)) << 16)
        return units;
    if (serviceId == ((DWORD(IndexOfGuid(GUID_C203FC30)) << 16) | 16))
        return progress;
    if (serviceId == DWORD(IndexOfGuid(GUID_CompositeCalcEnumType)) << 16)
        return EnumeratorFactory();
    if (serviceId == DWORD(IndexOfGuid(GUID_DataObjectFactory)) << 16)
        return DataObjectFactory();
    // Shares its GUID with the progress service and differs in the low word alone, 9 against 16,
    // so both halves of the id must be compared.
    if (serviceId == ((DWORD(IndexOfGuid(GUID_C203FC30)) << 16) | 9))
        return DragScaleFactoryService();
    return nullptr;
}

} // namespace Velmora
