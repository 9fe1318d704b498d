// Builds DLGTEMPLATEEX records in memory, as the resource compiler lays them out.
#pragma once

#include <string>
#include <vector>

#include <windows.h>

namespace UserTest {

// Assembles an extended dialog template as raw bytes, each number low byte first. The constructor
// writes the header with an item count of zero, and each Item call appends one control record and
// rewrites that count in place. Get points into the growing vector, so call it after the last Item
// and keep the builder alive while the template is in use.
class DialogBuilder {
public:
    DialogBuilder(const std::wstring& title, DWORD style, short x, short y, short cx, short cy,
                  const std::wstring& face = L"MS Shell Dlg", WORD points = 8) {
        Word(1);
        // Together with the 1 before it, this marks the template as the extended form.
        Word(0xFFFF);
        Dword(0); // help id
        Dword(0); // extended style
        // DS_SETFONT is forced because the font fields are written below in any case, and a reader
        // expects them only with this style.
        Dword(style | DS_SETFONT);
        countAt_ = bytes_.size();
        Word(0);
        Word((WORD)x), Word((WORD)y), Word((WORD)cx), Word((WORD)cy);
        Word(0); // no menu
        Word(0); // the dialog class
        String(title);
        Word(points);
        Word(FW_NORMAL);
        bytes_.push_back(0);
        bytes_.push_back(DEFAULT_CHARSET);
        String(face);
    }
    // cls: 0x80 Button, 0x81 Edit, 0x82 Static, 0x83 ListBox, 0x84 ScrollBar, 0x85 ComboBox.
    DialogBuilder& Item(WORD cls, DWORD id, const std::wstring& text, DWORD style, short x, short y, short cx,
                        short cy) {
        // Control records start on a four-byte boundary: after 61 bytes, three zeros are added.
        while (bytes_.size() % 4)
            bytes_.push_back(0);
        Dword(0);
        Dword(0);
        Dword(style | WS_CHILD | WS_VISIBLE);
        Word((WORD)x), Word((WORD)y), Word((WORD)cx), Word((WORD)cy);
        Dword(id);
        // Says that a class number follows instead of a class name.
        Word(0xFFFF);
        Word(cls);
        String(text);
        // No creation data follows the record.
        Word(0);
        ++count_;
        // The count is two bytes, low one first: 258 items would be stored as 2, 1.
        bytes_[countAt_] = (BYTE)count_;
        bytes_[countAt_ + 1] = (BYTE)(count_ >> 8);
        return *this;
    }
    LPCDLGTEMPLATEW Get() const { return (LPCDLGTEMPLATEW)bytes_.data(); }

private:
    void Word(WORD w) {
        bytes_.push_back((BYTE)w);
        bytes_.push_back((BYTE)(w >> 8));
    }
    void Dword(DWORD d) {
        Word((WORD)d);
        Word((WORD)(d >> 16));
    }
    // Each character is cut to 16 bits, and a zero word ends the string, so an empty one still
    // takes two bytes.
    void String(const std::wstring& s) {
        for (wchar_t c : s)
            Word((WORD)c);
        Word(0);
    }
    std::vector<BYTE> bytes_;
    size_t countAt_ = 0;
    int count_ = 0;
};

} // namespace UserTest
