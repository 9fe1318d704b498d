#include "graph/graph_menu.h"

namespace MGraph1 {

void GraphMenu::AddItem(int id, const std::wstring& text, MessSys::MessageReceiver* receiver, int, int) {
    m_items.push_back(Item{id, receiver, GraphMenuItemFlags{}, text});
}

bool GraphMenu::Popup(HWND owner, int x, int y) {
    HMENU menu = ::CreatePopupMenu();
    if (!menu)
        return false;
    for (size_t i = 0; i < m_items.size(); ++i) {
        Item& item = m_items[i];
        if (item.id == 0) {
            ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        if (item.receiver) {
            PreDisplayMenuMessage message(item.id, &item.flags);
            item.receiver->Receive(message);
        }
        if (!item.flags.visible)
            continue;
        UINT flags = MF_STRING;
        if (item.flags.checked)
            flags |= MF_CHECKED;
        if (!item.flags.enabled)
            flags |= MF_GRAYED;
        ::AppendMenuW(menu, flags, kFirstCommand + i, item.text.c_str());
    }
    const int command = ::TrackPopupMenuEx(menu, TPM_NONOTIFY | TPM_RETURNCMD, x, y, owner, nullptr);
    ::DestroyMenu(menu);
    if (command < 1)
        return false;
    const size_t position = size_t(command) - kFirstCommand;
    if (command < int(kFirstCommand) || position >= m_items.size())
        return false;
    Item& chosen = m_items[position];
    if (chosen.receiver) {
        OnMenuItemMessage message(chosen.id);
        chosen.receiver->Receive(message);
    }
    return true;
}

} // namespace MGraph1
