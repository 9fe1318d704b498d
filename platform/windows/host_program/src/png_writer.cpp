// Pictures of the host program's session driver: a bitmap's pixels written as an RGB PNG. The image data is
// held in stored (uncompressed) deflate blocks: what matters is the pixels, and the files stay simple to write.
#include "win32_test.h"

#include "crc32.h"

#include <cstdint>
#include <vector>

namespace Win32Test {
namespace {

// Most significant byte first, as PNG and the zlib checksum need: 258 goes out as 00 00 01 02.
void PutBig32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(v >> shift));
}

// Appends length, type, data and CRC to out. The type must have at least four characters, since
// exactly four are copied.
void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    PutBig32(out, uint32_t(data.size()));
    // Taken after the length, so the CRC covers the type and the data but not the length field.
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutBig32(out, Velmora::Crc32(0, out.data() + start, out.size() - start));
}

// A zlib stream of stored blocks.
std::vector<uint8_t> Stored(const std::vector<uint8_t>& raw) {
    // The zlib header; read as one big-endian number it must divide by 31 (0x7801 = 31 * 991).
    std::vector<uint8_t> z = {0x78, 0x01};
    size_t at = 0;
    // Runs once even for empty input, because the stream needs a final block. 70000 bytes give a
    // block of 65535 with flag 0, then one of 4465 with flag 1.
    do {
        const size_t n = std::min<size_t>(65535, raw.size() - at);
        z.push_back(at + n == raw.size() ? 1 : 0);
        // Length and its complement, low byte first, unlike the checksum: 4465 (0x1171) is written
        // 71 11 8E EE.
        z.push_back(uint8_t(n));
        z.push_back(uint8_t(n >> 8));
        z.push_back(uint8_t(~n));
        z.push_back(uint8_t(~n >> 8));
        z.insert(z.end(), raw.begin() + ptrdiff_t(at), raw.begin() + ptrdiff_t(at + n));
        at += n;
    } while (at < raw.size());
    // Adler-32 of the uncompressed bytes. Reducing at each step keeps both sums below 65521, so
    // each fits its 16-bit half.
    uint32_t a = 1, b = 0;
    for (uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    PutBig32(z, (b << 16) | a);
    return z;
}

} // namespace

// Returns false with the last error set on failure. The caller keeps ownership of hbm.
bool SaveBitmapPng(HBITMAP hbm, const std::string& path) {
    BITMAP info{};
    if (!hbm || !GetObjectW(hbm, sizeof(info), &info) || info.bmWidth <= 0 || info.bmHeight <= 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    const int width = info.bmWidth, height = info.bmHeight;
    BITMAPINFO header{};
    header.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    header.bmiHeader.biWidth = width;
    header.bmiHeader.biHeight = -height; // top row first
    header.bmiHeader.biPlanes = 1;
    header.bmiHeader.biBitCount = 32;
    header.bmiHeader.biCompression = BI_RGB;
    // At 32 bits a pixel the rows need no padding, so the stride is exactly width * 4.
    std::vector<uint8_t> bgrx(size_t(width) * size_t(height) * 4);
    HDC screen = GetDC(nullptr);
    const int rows = GetDIBits(screen, hbm, 0, UINT(height), bgrx.data(), &header, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    if (rows != height) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    std::vector<uint8_t> raw;
    // Each row has a filter byte before its pixels: a 2 x 2 picture takes 2 * (2 * 3 + 1) = 14
    // bytes.
    raw.reserve(size_t(height) * (size_t(width) * 3 + 1));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0); // no filter
        const uint8_t* row = bgrx.data() + size_t(y) * size_t(width) * 4;
        for (int x = 0; x < width; ++x) {
            // GDI stores blue first, PNG wants red first; the fourth byte is dropped.
            raw.push_back(row[x * 4 + 2]);
            raw.push_back(row[x * 4 + 1]);
            raw.push_back(row[x * 4]);
        }
    }
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    PutBig32(ihdr, uint32_t(width));
    PutBig32(ihdr, uint32_t(height));
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0}); // 8-bit RGB, deflate, adaptive filters, no interlace
    Chunk(png, "IHDR", ihdr);
    Chunk(png, "IDAT", Stored(raw));
    Chunk(png, "IEND", {});

    const int n = MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, nullptr, 0);
    // The count includes the terminator, so c_str() is used below to end the path there before the
    // suffix is added.
    std::wstring wide(size_t(n > 0 ? n : 1), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, wide.data(), n);
    // Written beside the target and moved over it: a failed write leaves an earlier picture as it was.
    const std::wstring partial = std::wstring(wide.c_str()) + L".partial";
    HANDLE file =
        CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool ok = WriteFile(file, png.data(), DWORD(png.size()), &written, nullptr) && written == png.size();
    // Read before CloseHandle, which could change it.
    DWORD error = GetLastError();
    // Opened without sharing, so it must be closed before it can be moved or deleted.
    CloseHandle(file);
    if (!ok || !MoveFileExW(partial.c_str(), wide.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        if (ok)
            error = GetLastError();
        DeleteFileW(partial.c_str());
        // Set after the delete, which may overwrite it; a short write can leave no error code,
        // hence the fallback.
        SetLastError(error ? error : ERROR_WRITE_FAULT);
        return false;
    }
    return true;
}

} // namespace Win32Test
