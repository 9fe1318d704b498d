// File streams opened by wide names, and the "C"-locale conversion of wide file streams.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <locale>
#include <string>

#include "crt_file_stream.h"
#include "windows.h"

namespace {

// Writes through the wide and narrow file streams, then reads the raw bytes back with a plain
// binary ifstream, so the stream under test has no part in the check. Each test works in a folder
// named after the process id, which SetUp creates and TearDown removes with its contents. Writers
// mostly sit in inner blocks, because closing them is what puts their buffered output into the
// file before Bytes reads it.
class CrtFileStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("crt_files_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        std::string folder = dir_.string();
        folder_.assign(folder.begin(), folder.end()); // the temporary folder's name is ASCII
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::wstring Name(const std::wstring& leaf) const { return folder_ + L"/" + leaf; }
    // Binary mode keeps CR and LF as stored. A file that cannot be opened also reads as an empty
    // string.
    std::string Bytes(const std::wstring& leaf) const {
        std::ifstream in(Win32Crt::FileSystemName(Name(leaf).c_str()), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    std::filesystem::path dir_;
    std::wstring folder_;
};

TEST_F(CrtFileStreamTest, WideStreamWritesLatin1CharactersAsOneByteEach) {
    // A wide name with characters outside ASCII and outside the BMP.
    const std::wstring leaf = L"\u00FCbersicht \U0001F600.txt";
    {
        Win32Crt::WideFileStream out(Name(leaf).c_str(), std::ios::binary | std::ios::trunc);
        ASSERT_TRUE(out.is_open());
        out << L"5 \u00B5V\t\u00E9\u00FF\r\n";
        // Buffered characters may meet a write error only when they are pushed out, so good() is
        // asked after the flush.
        out.flush();
        EXPECT_TRUE(out.good());
    }
    EXPECT_EQ(Bytes(leaf), "5 \xB5V\t\xE9\xFF\r\n");
    // The literal is split because "b" and "e" are hex digits and would extend the \xBC escape.
    EXPECT_TRUE(std::filesystem::exists(dir_ / "\xC3\xBC"
                                               "bersicht \xF0\x9F\x98\x80.txt"));

    // Opening again replaces the file; DeleteFileW finds it by the same wide name.
    {
        Win32Crt::WideFileStream out(Name(leaf).c_str(), std::ios::binary | std::ios::trunc);
        out << L"x";
    }
    EXPECT_EQ(Bytes(leaf), "x");
    EXPECT_TRUE(DeleteFileW(Name(leaf).c_str()));
}

TEST_F(CrtFileStreamTest, CharacterAboveLatin1EndsTheOutputWithoutThrowing) {
    Win32Crt::WideFileStream out(Name(L"greek.txt").c_str(), std::ios::binary | std::ios::trunc);
    out << L"ab\u0394c";
    // The failure must already show here, without a flush or close.
    EXPECT_TRUE(out.bad());
    out << L"more";
    out.close();
    EXPECT_TRUE(out.fail());
    // The characters before the failure reach the file, nothing after it.
    EXPECT_EQ(Bytes(L"greek.txt"), "ab");
}

// The module's global locale has facets of its own; the stream formats with them.
struct CommaDecimal : std::numpunct<wchar_t> {
    wchar_t do_decimal_point() const override { return L','; }
};

TEST_F(CrtFileStreamTest, WideStreamFormatsWithTheGlobalLocale) {
    // The locale owns the new facet and deletes it with its last reference.
    std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    {
        // A standard stream takes the global locale when it is constructed, so the locale is set
        // first.
        Win32Crt::WideFileStream out(Name(L"n.txt").c_str());
        out << 1.5 << L' ' << L'\u00E4';
    }
    std::locale::global(previous);
    EXPECT_EQ(Bytes(L"n.txt"), "1,5 \xE4");
}

TEST_F(CrtFileStreamTest, TextModeWritesLineFeedsAsCarriageReturnLineFeed) {
    struct Case {
        const wchar_t* leaf;
        std::ios::openmode mode;
        const char* bytes;
    } cases[] = {
        {L"text.txt", std::ios::out, "a\r\nb\r\r\n"},
        {L"binary.txt", std::ios::binary | std::ios::trunc, "a\nb\r\n"},
    };
    for (const Case& c : cases) {
        {
            Win32Crt::WideFileStream wide(Name(c.leaf).c_str(), c.mode);
            // In text mode each LF gains a CR, even after an existing one: "b\r\n" is stored as
            // "b\r\r\n".
            wide << L"a" << std::endl << L"b\r\n";
        }
        EXPECT_EQ(Bytes(c.leaf), c.bytes) << "wide, " << c.bytes;
        {
            // This reopens the file the wide stream just wrote, so appending instead of replacing
            // would show as doubled contents.
            Win32Crt::FileStream narrow(Name(c.leaf).c_str(), c.mode);
            narrow << "a" << std::endl << "b\r\n";
        }
        EXPECT_EQ(Bytes(c.leaf), c.bytes) << "narrow, " << c.bytes;
    }
    // Appending keeps what is there.
    {
        Win32Crt::FileStream more(Name(L"binary.txt").c_str(), std::ios::app | std::ios::binary);
        more << "c";
    }
    EXPECT_EQ(Bytes(L"binary.txt"), "a\nb\r\nc");
}

TEST_F(CrtFileStreamTest, NarrowStreamWritesBytesUnchangedAndOpenFailures) {
    {
        Win32Crt::FileStream out(Name(L"caf\u00E9.csv").c_str(), std::ios::binary | std::ios::trunc);
        ASSERT_TRUE(out.is_open());
        // The count of 4 carries the NUL through, where << would stop at it. The literal is split
        // so that "a" does not join the \xFE escape.
        out.write("\xFF\xFE"
                  "a\0",
                  4);
        EXPECT_TRUE(out.good());
    }
    EXPECT_EQ(Bytes(L"caf\u00E9.csv"), std::string("\xFF\xFE"
                                                   "a\0",
                                                   4));

    Win32Crt::WideFileStream missing(Name(L"no such folder/f.txt").c_str());
    EXPECT_FALSE(missing.is_open());
    EXPECT_TRUE(missing.fail());
    missing << L"x"; // a failed stream takes writes without harm
    // Names become UTF-8, two bytes for U+00E9, while file contents hold the same character as the
    // single byte E9.
    EXPECT_EQ(Win32Crt::FileSystemName(L"\u00E9"), "\xC3\xA9");
    EXPECT_EQ(Win32Crt::FileSystemName(nullptr), "");
}

} // namespace
