// What every fuzz target shares: property checks that end the run, refusal codes, the seeds a target makes with
// the module's own writes, and little helpers to read the fuzzer's bytes and to write binary streams to memory.
//
// A target is one file <name>_fuzz.cpp that defines LLVMFuzzerTestOneInput and MakeFuzzSeeds; its seed corpus
// is corpus/<name>/ (`make fuzz-seeds` rewrites the seeds MakeFuzzSeeds gives, hand-made files stay).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <windows.h>

#include "base/bin_stream.h"

using FuzzBytes = std::vector<uint8_t>;

struct FuzzSeed {
    std::string name; // file name inside the corpus folder
    FuzzBytes bytes;
};

// Defined by each target: its seeds, made by the module's own writes and by hand for the edge cases.
std::vector<FuzzSeed> MakeFuzzSeeds();

// Ends the run as a crash (libFuzzer keeps the input) when a property does not hold.
[[noreturn]] void FuzzPropertyFailed(const char* property, const char* file, int line);
#define FUZZ_REQUIRE(condition)                                                                                        \
    do {                                                                                                               \
        if (!(condition))                                                                                              \
            FuzzPropertyFailed(#condition, __FILE__, __LINE__);                                                        \
    } while (0)

// The codes stored data may be refused with: corrupt (0xA0048203) and newer version (0xA0048205).
bool IsDocumentedRefusal(HRESULT hr);

// Runs f: S_OK when it returns, the code of the XQor it throws otherwise. Any other exception is a property
// failure (stored data must be refused with the module's own codes).
HRESULT RefusalOf(const std::function<void()>& f);

// The built-in user locales, and a switch to one of them that rebuilds the module's view of the locale (nothing
// when it is the current one already).
extern const wchar_t* const kFuzzLocales[3];
void FuzzUseLocale(const wchar_t* name);

// Reads the fuzzer's bytes front to back; past the end every value is 0.
class FuzzInput {
public:
    FuzzInput(const uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    uint8_t Byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    uint32_t LE32();
    // The next n bytes (fewer at the end).
    FuzzBytes Take(std::size_t n);
    // Everything not yet read.
    FuzzBytes Rest() { return Take(m_size - m_pos); }
    bool AtEnd() const { return m_pos >= m_size; }

private:
    const uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

void AppendLE32(FuzzBytes& bytes, uint32_t value);
FuzzBytes Concat(std::initializer_list<FuzzBytes> parts);

// A memory stream buffer holding bytes, for the binary streams.
class FuzzMemoryBuf : public std::stringbuf {
public:
    FuzzMemoryBuf() : std::stringbuf(std::ios_base::in | std::ios_base::out) {}
    explicit FuzzMemoryBuf(const FuzzBytes& bytes)
        : std::stringbuf(std::string(bytes.begin(), bytes.end()), std::ios_base::in) {}
    FuzzBytes Bytes() const {
        const std::string s = str();
        return FuzzBytes(s.begin(), s.end());
    }
};

// The bytes a BinOStream (header first, unless asked not to) gives for what write puts into it.
FuzzBytes WrittenBytes(const std::function<void(Qor::BinOStream&)>& write, bool header = true);
