// The module's menu entries.
#include "host/tirova_menu.h"

#include "host/host_accessors.h"
#include "host/module_object.h"
#include "resources/resource.h"

namespace Tirova {
namespace {

struct MenuCommand {
    DWORD number;
    UINT textId;
    const wchar_t* path;
    UINT imageId;
    const wchar_t* key;   // null: none
    const wchar_t* extra; // null: none; "" an empty text
    DWORD flags;
};

const MenuCommand kCommands[] = {
    {0, IDS_MENU_GROUP, L"Tirova^EXTENSION|", 0, nullptr, nullptr, 2},
    {1, IDS_MENU_SETTINGS, L"Tirova|Settings", IDI_MENU_SETTINGS, L"TIROVA", L"", 0xA},
    {0, 0, nullptr, 0, nullptr, nullptr, 0}, // separator
    {2, IDS_MENU_TABLE_VIEW, L"Tirova|Table View", IDI_MENU_TABLE_VIEW, L"TIROVA", L"", 0xA},
    {3, IDS_MENU_ANALYSIS_VIEW, L"Tirova|Analysis View", IDI_MENU_ANALYSIS_VIEW, L"TIROVA", L"", 0xA},
    {4, IDS_MENU_RESULTS_VIEW, L"Tirova|Graph View", IDI_MENU_RESULTS_VIEW, L"TIROVA", L"", 0xA},
    {0, 0, nullptr, 0, nullptr, nullptr, 0},
    {5, IDS_MENU_AUTO_ANALYZE, L"Tirova|Auto-Analyze Selection", 0, nullptr, nullptr, 2},
    {6, IDS_MENU_CONVERT_COMMENTS, L"Tirova|Convert Comments", 0, nullptr, nullptr, 2},
    {0, 0, nullptr, 0, nullptr, nullptr, 0},
    {7, IDS_MENU_EXPORT_XML, L"Tirova|Export to XML", 0, nullptr, nullptr, 2},
    {8, IDS_MENU_EXPORT_TEXT, L"Tirova|Export to Text", 0, nullptr, nullptr, 2},
};

IVynCommand* MakeCommand(const MenuCommand& c) {
    IVynCommandFactory* factory = GetVynCommandFactory();
    if (!factory)
        return nullptr;
    Qor::String path(c.path), key(c.key ? c.key : L""), extra(c.extra ? c.extra : L"");
    IVynCommand* command = nullptr;
    if (FAILED(factory->CreateCommand(c.number, ModuleObjectInstance(), c.textId, path.GetIQorString(), c.imageId,
                                      c.key ? key.GetIQorString() : nullptr, c.extra ? extra.GetIQorString() : nullptr,
                                      c.flags, 0, 0, &command)))
        command = nullptr;
    return command;
}

void AddEntry(IVynCommandList* list, IVynCommand* entry) {
    list->Add(entry);
    if (entry)
        entry->Release();
}

} // namespace

HRESULT RegisterMenuCommands(IVynCommandList* list) {
    if (!list)
        return E_FAIL;
    AddEntry(list, MakeVynMenuGroup(Qor::String(L"TIROVA"), Qor::String(), Qor::String(L"Tirova")));
    for (const MenuCommand& c : kCommands)
        AddEntry(list, c.path ? MakeCommand(c) : MakeVynMenuEntry(Qor::String(L"Tirova|-")));
    return S_OK;
}

} // namespace Tirova
