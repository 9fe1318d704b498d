// CRC-32 (the polynomial of zip and PNG, reflected, 0xEDB88320), which the host's document file stores per chunk.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Velmora {

// Continues a CRC over more bytes: start with 0; Crc32(Crc32(0, a), b) is the CRC of a followed by b.
uint32_t Crc32(uint32_t crc, const void* data, size_t size);

} // namespace Velmora
