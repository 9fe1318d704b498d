// The menu of a module document as the host shows and runs it: entries from the document type's command list,
// command states asked of the document and then of the list's handler.
#include "host_menu.h"

#include "host_state.h"

namespace Velmora {
namespace {

std::map<GUID, Ref<IVynCommandHandler>, bool (*)(const GUID&, const GUID&)>& Handlers() {
    static auto* handlers = new std::map<GUID, Ref<IVynCommandHandler>, bool (*)(const GUID&, const GUID&)>(
        [](const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) < 0; });
    return *handlers;
}

// What a state query told the host.
class MenuCommandState final : public IVynCommandState, public HostRefCount {
public:
    VELMORA_COM_IMPL(MenuCommandState, IVynCommandState)
    HRESULT SetText(IQorString* t) override {
        text = TextOf(t);
        return S_OK;
    }
    HRESULT SetEnabled(VARIANT_BOOL e) override {
        enabled = e != 0;
        answered = true;
        return S_OK;
    }
    HRESULT SetChecked(VARIANT_BOOL c) override {
        checked = c != 0;
        return S_OK;
    }
    bool answered = false;
    bool enabled = false;
    bool checked = false;
    std::wstring text;
};

struct DocumentType {
    GUID guid{};
    bool found = false;
};

DocumentType TypeOf(VelmoraTest::Recording* recording, IUnknown* document) {
    DocumentType type;
    if (!recording)
        return type;
    for (const auto& open : recording->OpenDocuments()) {
        if (open.document != document || !open.documentClass)
            continue;
        const GUID* guid = nullptr;
        if (SUCCEEDED(open.documentClass->GetDocumentGuid(&guid)) && guid) {
            type.guid = *guid;
            type.found = true;
        }
    }
    return type;
}

Ref<IVynCommandHandler> HandlerOf(IUnknown* object) {
    Ref<IVynCommandHandler> handler;
    if (object)
        object->QueryInterface(__uuidof(IVynCommandHandler), (void**)handler.put());
    return handler;
}

Ref<IVynCommandHandler> ListHandler(const GUID& type) {
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    auto it = Handlers().find(type);
    return it == Handlers().end() ? Ref<IVynCommandHandler>() : it->second;
}

std::wstring ModuleText(HINSTANCE instance, UINT id) {
    wchar_t buffer[512];
    int n = LoadStringW(instance, id, buffer, 512);
    return n > 0 ? std::wstring(buffer, size_t(n)) : std::wstring();
}

bool IsSeparator(const VelmoraTest::CommandInfo& c) {
    const std::wstring& t = c.text.empty() ? c.name : c.text;
    return t == L"-" || (t.size() >= 2 && t.compare(t.size() - 2, 2, L"|-") == 0);
}

} // namespace

void RememberCommandHandler(const GUID& type, IVynCommandHandler* handler) {
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    Handlers()[type] = Ref<IVynCommandHandler>(handler);
}

} // namespace Velmora

namespace VelmoraTest {

using namespace Velmora;

std::wstring PlainMenuText(const std::wstring& text) {
    std::wstring plain;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'&' && i + 1 < text.size() && text[i + 1] != L'&')
            continue;
        if (text[i] == L'&')
            ++i;
        plain += text[i];
    }
    return plain;
}

std::vector<MenuEntry> DocumentMenu(Recording* recording, IUnknown* document) {
    std::vector<MenuEntry> menu;
    DocumentType type = TypeOf(recording, document);
    if (!type.found)
        return menu;
    const DWORD typeBits = DWORD(IndexOfGuid(type.guid)) << 16;
    Ref<IVynCommandHandler> documentHandler = HandlerOf(document);
    Ref<IVynCommandHandler> listHandler = ListHandler(type.guid);
    for (const CommandInfo& c : CommandListOf(type.guid)) {
        MenuEntry entry{};
        if (c.menuItem && c.kind == 56) {
            entry.kind = MenuEntry::Group;
            entry.text = c.groupText;
            entry.path = c.name;
        } else if (c.menuItem && IsSeparator(c)) {
            entry.kind = MenuEntry::Separator;
            entry.path = c.text.empty() ? c.name : c.text;
        } else {
            entry.kind = MenuEntry::Command;
            entry.text = c.menuItem ? c.text : ModuleText(c.instance, c.textId);
            entry.path = c.menuItem ? c.text : c.path;
            entry.number = c.commandId;
            entry.commandId = typeBits | c.commandId;
            Ref<MenuCommandState> state(new MenuCommandState, false);
            if (!c.menuItem) {
                if (!documentHandler || documentHandler->QueryState(entry.commandId, state.get()) != S_OK ||
                    !state->answered)
                    if (listHandler)
                        listHandler->QueryState(entry.commandId, state.get());
            }
            entry.enabled = state->answered && state->enabled;
            entry.checked = state->checked;
        }
        menu.push_back(entry);
    }
    return menu;
}

HRESULT ExecuteMenuCommand(Recording* recording, IUnknown* document, DWORD commandId) {
    DocumentType type = TypeOf(recording, document);
    if (!type.found)
        return E_INVALIDARG;
    Ref<IVynCommandHandler> documentHandler = HandlerOf(document);
    if (documentHandler && documentHandler->Execute(commandId) == S_OK)
        return S_OK;
    Ref<IVynCommandHandler> listHandler = ListHandler(type.guid);
    if (listHandler && listHandler->Execute(commandId) == S_OK)
        return S_OK;
    return S_FALSE;
}

} // namespace VelmoraTest
