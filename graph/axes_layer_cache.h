// The axes layer of a drawer's back buffer (the white ground, the axis strips, the grid and the frame) kept
// beside the buffer with everything it was drawn from, so that a redraw whose axes did not change takes the
// layer again instead of drawing it anew under the plotters.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace MGraph1 {

// What an axes layer was drawn from, as numbers (compared bit for bit) and texts. Layers drawn from equal keys
// at the same size have the same pixels.
class AxesLayerKey {
public:
    void Add(double value);
    void Add(long value) { Add(double(value)); }
    void Add(int value) { Add(double(value)); }
    void Add(const RECT& rect);
    // An object by its address: another object, another layer.
    void Add(const void* object) { m_numbers.push_back(uint64_t(reinterpret_cast<uintptr_t>(object))); }
    void AddText(const std::wstring& text) { m_texts.push_back(text); }
    bool operator==(const AxesLayerKey&) const = default;

private:
    std::vector<uint64_t> m_numbers;
    std::vector<std::wstring> m_texts;
};

class AxesLayerCache {
public:
    AxesLayerCache() = default;
    ~AxesLayerCache();
    AxesLayerCache(const AxesLayerCache&) = delete;
    AxesLayerCache& operator=(const AxesLayerCache&) = delete;

    // Copies the kept layer onto `rect` of dc when it was drawn from `key` at that size.
    bool Restore(HDC dc, const AxesLayerKey& key, const RECT& rect) const;
    // Keeps what `rect` of dc holds as the layer drawn from `key`.
    void Store(HDC dc, const AxesLayerKey& key, const RECT& rect);
    void Clear();

private:
    HBITMAP m_bitmap = nullptr;
    int m_width = 0;
    int m_height = 0;
    bool m_valid = false;
    AxesLayerKey m_key;
};

} // namespace MGraph1
