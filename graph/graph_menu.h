// GraphMenu: the items of a graph window's context menu. Each item's receiver decides, just before the menu
// shows, whether the item is shown, enabled and checked, and is told when the user chooses it.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "graph/graph_messages.h"

namespace MGraph1 {

class GraphMenu {
public:
    struct Item {
        int id; // 0: a separator
        MessSys::MessageReceiver* receiver;
        GraphMenuItemFlags flags;
        std::wstring text;
    };
    // The command of the item at list position i.
    static constexpr UINT kFirstCommand = 100;

    virtual ~GraphMenu() = default;

    void AddItem(int id, const std::wstring& text, MessSys::MessageReceiver* receiver, int = 0, int = 0);
    // Shows the menu at a screen point, owned by the window; true when an item was chosen.
    bool Popup(HWND owner, int x, int y);

    const std::vector<Item>& GetItems() const { return m_items; }
    void RemoveAllItems() { m_items.clear(); }

private:
    std::vector<Item> m_items;
};

} // namespace MGraph1
