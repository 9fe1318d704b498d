// Menus as objects, and TrackPopupMenu(Ex), whose choice comes from the prompt script.
#include <algorithm>

#include "user_internal.h"

namespace Win32User {

INT_PTR ChooseFromMenu(HMENU menu, HWND owner, UINT flags, POINT pt);

namespace {

struct MenuItem {
    UINT flags = 0;
    UINT id = 0;
    std::wstring text;
    HMENU sub = nullptr;
    ULONG_PTR data = 0;
};

struct Menu {
    bool popup = false;
    std::vector<MenuItem> items;
};

struct Menus {
    std::map<HMENU, Menu> menus;
    uintptr_t next = 0x40000;
};

Menus& M() {
    static auto* m = new Menus;
    return *m;
}

Menu* Get(HMENU h) {
    auto it = M().menus.find(h);
    return it == M().menus.end() ? nullptr : &it->second;
}

HMENU Make(bool popup) {
    HMENU h = (HMENU)M().next;
    M().next += 4;
    M().menus[h].popup = popup;
    return h;
}

// Finds an item by position or by command (searching submenus for commands).
bool Locate(HMENU h, UINT item, UINT flags, Menu** menu, size_t* index) {
    Menu* m = Get(h);
    if (!m)
        return false;
    if (flags & MF_BYPOSITION) {
        if (item >= m->items.size())
            return false;
        *menu = m;
        *index = item;
        return true;
    }
    for (size_t i = 0; i < m->items.size(); ++i) {
        if (!m->items[i].sub && m->items[i].id == item && !(m->items[i].flags & MF_SEPARATOR)) {
            *menu = m;
            *index = i;
            return true;
        }
        if (m->items[i].sub && Locate(m->items[i].sub, item, flags, menu, index))
            return true;
    }
    for (size_t i = 0; i < m->items.size(); ++i)
        if (m->items[i].sub && (UINT)(UINT_PTR)m->items[i].sub == item) {
            *menu = m;
            *index = i;
            return true;
        }
    return false;
}

MenuItem MakeItem(UINT flags, UINT_PTR id, LPCWSTR text) {
    MenuItem it;
    it.flags = flags & ~(MF_BYPOSITION | MF_APPEND | MF_CHANGE | MF_DELETE | MF_REMOVE);
    if (flags & MF_POPUP) {
        it.sub = (HMENU)id;
        if (Menu* s = Get(it.sub))
            s->popup = true;
    } else
        it.id = (UINT)id;
    if (!(flags & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW)) && text)
        it.text = text;
    else if (flags & (MF_BITMAP | MF_OWNERDRAW))
        it.data = (ULONG_PTR)text;
    return it;
}

void Destroy(HMENU h) {
    Menu* m = Get(h);
    if (!m)
        return;
    std::vector<HMENU> subs;
    for (auto& i : m->items)
        if (i.sub)
            subs.push_back(i.sub);
    M().menus.erase(h);
    for (HMENU s : subs)
        Destroy(s);
}

void Flatten(HMENU h, std::vector<Win32Test::MenuItemRecord>& out) {
    Menu* m = Get(h);
    if (!m)
        return;
    for (auto& i : m->items) {
        out.push_back({i.sub ? 0u : i.id, i.flags, i.text});
        if (i.sub)
            Flatten(i.sub, out);
    }
}

} // namespace

std::vector<Win32Test::MenuItemRecord> FlattenMenu(HMENU menu) {
    std::vector<Win32Test::MenuItemRecord> out;
    Flatten(menu, out);
    return out;
}

// An item a user could pick: a command, neither a separator nor greyed or disabled, in an enabled submenu.
bool MenuOffersCommand(HMENU h, UINT command) {
    Menu* m = Get(h);
    if (!m)
        return false;
    for (auto& i : m->items) {
        if (i.flags & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR))
            continue;
        if (i.sub ? MenuOffersCommand(i.sub, command) : i.id == command)
            return true;
    }
    return false;
}

void ResetMenus() { M().menus.clear(); }

} // namespace Win32User

using namespace Win32User;

HMENU CreateMenu(void) { return Make(false); }
HMENU CreatePopupMenu(void) { return Make(true); }

BOOL DestroyMenu(HMENU menu) {
    if (!Get(menu))
        return FALSE;
    Destroy(menu);
    return TRUE;
}

BOOL IsMenu(HMENU menu) { return Get(menu) != nullptr; }

BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR id, LPCWSTR text) {
    Menu* m = Get(menu);
    if (!m)
        return FALSE;
    m->items.push_back(MakeItem(flags, id, text));
    return TRUE;
}

BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCWSTR text) {
    Menu* target = Get(menu);
    if (!target)
        return FALSE;
    size_t index = target->items.size();
    if (position != (UINT)-1) {
        Menu* found;
        size_t at;
        if (Locate(menu, position, flags, &found, &at)) {
            target = found;
            index = at;
        } else if (!(flags & MF_BYPOSITION))
            return FALSE;
    }
    target->items.insert(target->items.begin() + index, MakeItem(flags, id, text));
    return TRUE;
}

BOOL ModifyMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCWSTR text) {
    Menu* m;
    size_t i;
    if (!Locate(menu, position, flags, &m, &i))
        return FALSE;
    m->items[i] = MakeItem(flags, id, text);
    return TRUE;
}

BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) {
    Menu* m;
    size_t i;
    if (!Locate(menu, position, flags, &m, &i))
        return FALSE;
    m->items.erase(m->items.begin() + i);
    return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
    Menu* m;
    size_t i;
    if (!Locate(menu, position, flags, &m, &i))
        return FALSE;
    HMENU sub = m->items[i].sub;
    m->items.erase(m->items.begin() + i);
    if (sub)
        Destroy(sub);
    return TRUE;
}

int GetMenuItemCount(HMENU menu) {
    Menu* m = Get(menu);
    return m ? (int)m->items.size() : -1;
}

UINT GetMenuItemID(HMENU menu, int pos) {
    Menu* m = Get(menu);
    if (!m || pos < 0 || pos >= (int)m->items.size() || m->items[pos].sub)
        return (UINT)-1;
    return m->items[pos].id;
}

UINT GetMenuState(HMENU menu, UINT id, UINT flags) {
    Menu* m;
    size_t i;
    if (!Locate(menu, id, flags, &m, &i))
        return (UINT)-1;
    const MenuItem& it = m->items[i];
    if (it.sub) {
        Menu* s = Get(it.sub);
        return ((s ? (UINT)s->items.size() : 0) << 8) | (it.flags & 0xFF) | MF_POPUP;
    }
    // A separator can never be chosen: it reports itself grayed and disabled.
    if (it.flags & MF_SEPARATOR)
        return it.flags | MF_GRAYED | MF_DISABLED;
    return it.flags;
}

int GetMenuStringW(HMENU menu, UINT id, LPWSTR text, int maxCount, UINT flags) {
    Menu* m;
    size_t i;
    if (!Locate(menu, id, flags, &m, &i))
        return 0;
    const std::wstring& t = m->items[i].text;
    if (!text)
        return (int)t.size();
    if (maxCount <= 0)
        return 0;
    int n = std::min<int>((int)t.size(), maxCount - 1);
    wmemcpy(text, t.data(), n);
    text[n] = 0;
    return n;
}

HMENU GetSubMenu(HMENU menu, int pos) {
    Menu* m = Get(menu);
    if (!m || pos < 0 || pos >= (int)m->items.size())
        return nullptr;
    return m->items[pos].sub;
}

DWORD CheckMenuItem(HMENU menu, UINT id, UINT check) {
    Menu* m;
    size_t i;
    if (!Locate(menu, id, check, &m, &i))
        return (DWORD)-1;
    DWORD old = m->items[i].flags & MF_CHECKED;
    m->items[i].flags = (m->items[i].flags & ~MF_CHECKED) | (check & MF_CHECKED);
    return old;
}

BOOL EnableMenuItem(HMENU menu, UINT id, UINT enable) {
    Menu* m;
    size_t i;
    if (!Locate(menu, id, enable, &m, &i))
        return -1;
    UINT old = m->items[i].flags & (MF_GRAYED | MF_DISABLED);
    m->items[i].flags = (m->items[i].flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
    return (BOOL)old;
}

BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND hwnd, LPTPMPARAMS) {
    if (!Get(menu))
        return FALSE;
    bool notify = !(flags & TPM_NONOTIFY);
    if (notify && IsWindow(hwnd)) {
        SendMessageW(hwnd, WM_ENTERMENULOOP, TRUE, 0);
        SendMessageW(hwnd, WM_INITMENUPOPUP, (WPARAM)menu, 0);
    }
    UINT choice = (UINT)ChooseFromMenu(menu, hwnd, flags, POINT{x, y});
    if (notify && IsWindow(hwnd)) {
        SendMessageW(hwnd, WM_UNINITMENUPOPUP, (WPARAM)menu, 0);
        SendMessageW(hwnd, WM_EXITMENULOOP, TRUE, 0);
    }
    if (flags & TPM_RETURNCMD)
        return (BOOL)choice;
    if (choice && IsWindow(hwnd))
        PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(choice, 0), 0);
    return choice != 0;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND hwnd, const RECT*) {
    return TrackPopupMenuEx(menu, flags, x, y, hwnd, nullptr);
}

namespace Win32Test {

std::vector<MenuItemRecord> MenuItems(HMENU menu) { return FlattenMenu(menu); }

} // namespace Win32Test
