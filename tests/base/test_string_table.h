// A string table registered for the test executable while a test runs: RT_STRING blocks in their Windows
// layout (16 entries, each a 16-bit length and that many UTF-16 code units), per language.
#pragma once

#include <windows.h>
#include <win32_resource_table.h>

#include <map>
#include <string>
#include <vector>

class TestStringTable {
public:
    // Entries by (language, id). Registered in the constructor; they hide earlier tables' blocks of the same
    // block number and language until the table is destroyed.
    TestStringTable(const std::map<std::pair<WORD, UINT>, std::u16string>& entries) {
        std::map<std::pair<WORD, UINT>, std::vector<std::u16string>> blocks;
        for (const auto& [key, text] : entries) {
            auto& block = blocks[{key.first, key.second / 16 + 1}];
            block.resize(16);
            block[key.second % 16] = text;
        }
        for (const auto& [key, texts] : blocks) {
            std::vector<BYTE> data;
            for (const std::u16string& text : texts) {
                data.push_back(BYTE(text.size() & 0xFF));
                data.push_back(BYTE(text.size() >> 8));
                for (char16_t u : text) {
                    data.push_back(BYTE(u & 0xFF));
                    data.push_back(BYTE(u >> 8));
                }
            }
            m_data.push_back(std::move(data));
            m_items.push_back(Win32ResourceItem{nullptr, 6, nullptr, WORD(key.second), key.first, nullptr, 0});
        }
        for (size_t i = 0; i < m_items.size(); ++i) {
            m_items[i].data = m_data[i].data();
            m_items[i].size = DWORD(m_data[i].size());
        }
        m_token = Win32RegisterResources(&kAnchor, m_items.data(), m_items.size());
    }
    ~TestStringTable() { Win32UnregisterResources(m_token); }
    TestStringTable(const TestStringTable&) = delete;
    TestStringTable& operator=(const TestStringTable&) = delete;

private:
    static inline const int kAnchor = 0; // an address inside the test executable
    std::vector<std::vector<BYTE>> m_data;
    std::vector<Win32ResourceItem> m_items;
    void* m_token = nullptr;
};

inline constexpr WORD kLangEnglishUS = 0x0409;
inline constexpr WORD kLangGerman = 0x0407;
