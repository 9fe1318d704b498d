// CRC-32 bit by bit, as the zip and PNG formats define it: a check independent of the host's folded and
// table-driven one.
#pragma once

#include <cstddef>
#include <cstdint>

inline uint32_t BitwiseCrc32(const void* data, size_t size) {
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        c ^= bytes[i];
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return ~c;
}
