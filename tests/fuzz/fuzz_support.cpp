#include "fuzz/fuzz_support.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>

#include <win32_test.h>

#include "base/locale_info.h"
#include "base/xqor.h"

void FuzzPropertyFailed(const char* property, const char* file, int line) {
    std::fprintf(stderr, "\n*** fuzz property failed: %s\n    at %s:%d\n", property, file, line);
    std::fflush(stderr);
    std::abort();
}

bool IsDocumentedRefusal(HRESULT hr) { return hr == QOR_E_CORRUPT_DATA || hr == QOR_E_NEWER_VERSION; }

HRESULT RefusalOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const XQor& x) {
        return x.GetHResult();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "\n*** exception other than XQor: %s\n", e.what());
        FuzzPropertyFailed("stored data is refused only with XQor", __FILE__, __LINE__);
    }
    return S_OK;
}

const wchar_t* const kFuzzLocales[3] = {L"en-US", L"de-DE", L"fr-FR"};

void FuzzUseLocale(const wchar_t* name) {
    static const wchar_t* current = nullptr;
    if (current == name)
        return;
    FUZZ_REQUIRE(Win32Test::SetUserLocale(name));
    LocaleInfo::Rebuild();
    current = name;
}

uint32_t FuzzInput::LE32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= uint32_t(Byte()) << (8 * i);
    return v;
}

FuzzBytes FuzzInput::Take(std::size_t n) {
    n = std::min(n, m_size - std::min(m_pos, m_size));
    FuzzBytes out(m_data + m_pos, m_data + m_pos + n);
    m_pos += n;
    return out;
}

void AppendLE32(FuzzBytes& bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes.push_back(uint8_t(value >> (8 * i)));
}

FuzzBytes Concat(std::initializer_list<FuzzBytes> parts) {
    FuzzBytes all;
    for (const FuzzBytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

FuzzBytes WrittenBytes(const std::function<void(Qor::BinOStream&)>& write, bool header) {
    FuzzMemoryBuf buf;
    {
        Qor::BinOStream out(&buf, header);
        write(out);
    }
    return buf.Bytes();
}

// With TIROVA_FUZZ_WRITE_SEEDS set to a folder, the target writes its seeds there and ends (`make fuzz-seeds`).
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* folder = std::getenv("TIROVA_FUZZ_WRITE_SEEDS");
    if (!folder || !*folder)
        return 0;
    std::filesystem::create_directories(folder);
    for (const FuzzSeed& seed : MakeFuzzSeeds()) {
        std::ofstream file(std::filesystem::path(folder) / seed.name, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(seed.bytes.data()), std::streamsize(seed.bytes.size()));
        if (!file) {
            std::fprintf(stderr, "cannot write seed %s in %s\n", seed.name.c_str(), folder);
            std::exit(1);
        }
    }
    std::printf("seeds written to %s\n", folder);
    std::exit(0);
}
