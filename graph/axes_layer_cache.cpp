#include "graph/axes_layer_cache.h"

#include <bit>

namespace MGraph1 {

void AxesLayerKey::Add(double value) { m_numbers.push_back(std::bit_cast<uint64_t>(value)); }

void AxesLayerKey::Add(const RECT& rect) {
    for (LONG v : {rect.left, rect.top, rect.right, rect.bottom})
        Add(double(v));
}

AxesLayerCache::~AxesLayerCache() { Clear(); }

void AxesLayerCache::Clear() {
    if (m_bitmap)
        ::DeleteObject(m_bitmap);
    m_bitmap = nullptr;
    m_width = m_height = 0;
    m_valid = false;
    m_key = AxesLayerKey();
}

bool AxesLayerCache::Restore(HDC dc, const AxesLayerKey& key, const RECT& rect) const {
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    if (!m_valid || width != m_width || height != m_height || !(key == m_key))
        return false;
    HDC memory = ::CreateCompatibleDC(dc);
    HGDIOBJ old = ::SelectObject(memory, m_bitmap);
    const bool copied = ::BitBlt(dc, rect.left, rect.top, width, height, memory, 0, 0, SRCCOPY) != FALSE;
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
    return copied;
}

void AxesLayerCache::Store(HDC dc, const AxesLayerKey& key, const RECT& rect) {
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    if (width < 1 || height < 1) {
        Clear();
        return;
    }
    if (!m_bitmap || width != m_width || height != m_height) {
        Clear();
        m_bitmap = ::CreateBitmap(width, height, UINT(::GetDeviceCaps(dc, PLANES)),
                                  UINT(::GetDeviceCaps(dc, BITSPIXEL)), nullptr);
        if (!m_bitmap)
            return;
        m_width = width;
        m_height = height;
    }
    HDC memory = ::CreateCompatibleDC(dc);
    HGDIOBJ old = ::SelectObject(memory, m_bitmap);
    m_valid = ::BitBlt(memory, 0, 0, width, height, dc, rect.left, rect.top, SRCCOPY) != FALSE;
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
    m_key = m_valid ? key : AxesLayerKey();
}

} // namespace MGraph1
