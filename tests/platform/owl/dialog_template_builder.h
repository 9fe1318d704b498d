// Builds a dialog template in memory in the Windows binary layout (DLGTEMPLATE, UTF-16 strings, items on DWORD
// boundaries), as a resource compiler would.
#pragma once

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

class DialogTemplateBuilder {
public:
    DialogTemplateBuilder(DWORD style, short x, short y, short cx, short cy, const std::wstring& title,
                          const std::wstring& font = L"MS Shell Dlg", WORD points = 8) {
        Put32(style | DS_SETFONT);
        Put32(0);
        CountAt = Bytes.size();
        Put16(0);
        Put16(static_cast<WORD>(x));
        Put16(static_cast<WORD>(y));
        Put16(static_cast<WORD>(cx));
        Put16(static_cast<WORD>(cy));
        Put16(0); // no menu
        Put16(0); // the dialog class
        PutString(title);
        Put16(points);
        PutString(font);
    }

    // classAtom: 0x80 button, 0x81 edit, 0x82 static, 0x83 list box, 0x84 scroll bar, 0x85 combo box.
    DialogTemplateBuilder& Item(WORD classAtom, WORD id, DWORD style, short x, short y, short cx, short cy,
                                const std::wstring& text = L"") {
        Align();
        Put32(style | WS_CHILD | WS_VISIBLE);
        Put32(0);
        Put16(static_cast<WORD>(x));
        Put16(static_cast<WORD>(y));
        Put16(static_cast<WORD>(cx));
        Put16(static_cast<WORD>(cy));
        Put16(id);
        Put16(0xFFFF);
        Put16(classAtom);
        PutString(text);
        Put16(0); // no creation data
        ++Count;
        Bytes[CountAt] = static_cast<BYTE>(Count & 0xFF);
        Bytes[CountAt + 1] = static_cast<BYTE>(Count >> 8);
        return *this;
    }

    const DLGTEMPLATE* Get() {
        Storage.assign((Bytes.size() + 3) / 4, 0);
        std::memcpy(Storage.data(), Bytes.data(), Bytes.size());
        return reinterpret_cast<const DLGTEMPLATE*>(Storage.data());
    }
    const std::vector<BYTE>& Data() const { return Bytes; }

private:
    void Put16(WORD v) {
        Bytes.push_back(static_cast<BYTE>(v & 0xFF));
        Bytes.push_back(static_cast<BYTE>(v >> 8));
    }
    void Put32(DWORD v) {
        Put16(static_cast<WORD>(v & 0xFFFF));
        Put16(static_cast<WORD>(v >> 16));
    }
    void PutString(const std::wstring& s) {
        for (wchar_t ch : s)
            Put16(static_cast<WORD>(ch)); // the texts here are in the basic plane
        Put16(0);
    }
    void Align() {
        while (Bytes.size() % 4)
            Bytes.push_back(0);
    }

    std::vector<BYTE> Bytes;
    std::vector<DWORD> Storage;
    size_t CountAt = 0;
    WORD Count = 0;
};
