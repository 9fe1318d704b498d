// The resource compiler end to end (test_resources.rc is compiled into this binary) and the resource functions.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "test_resource_ids.h"
#include "win32_resource_table.h"
#include "win32_test.h"
#include "windows.h"

namespace {

// Checks the resources built into this binary at several depths: Load goes through LoadStringW,
// while StringBlock with Entries, and ReadNode for version data, take the raw bytes apart, so a
// wrong layout can be told from a wrong lookup. The fixture resets the kernel state because the
// interface language steers which table a lookup picks. The compiler tests at the end need none of
// this: Compile runs the resource compiler as a separate process on small scripts and returns its
// status and messages.
constexpr WORD kEnglish = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
constexpr WORD kGerman = MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN);

// The function passes its own address, so the answer is the module this code is linked into. The
// handle stays null if the lookup fails.
HMODULE ThisModule() {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&ThisModule), &module);
    return module;
}

// LoadStringW returns the length without the terminator and 0 for a missing string, so a missing
// and an empty string both come back as L"". Text beyond 255 characters would be cut.
std::wstring Load(UINT id) {
    wchar_t buffer[256];
    int n = LoadStringW(nullptr, id, buffer, 256);
    return std::wstring(buffer, size_t(n));
}

// A view of resource memory that it does not own; data is null when the block was not found.
struct Block {
    const BYTE* data = nullptr;
    DWORD size = 0;
};

// Finds a block for one stated language, without the fallback to the interface language or English
// that FindResourceW has.
Block StringBlock(UINT blockId, WORD language) {
    HRSRC info = FindResourceExW(nullptr, RT_STRING, MAKEINTRESOURCEW(blockId), language);
    if (!info)
        return {};
    return {static_cast<const BYTE*>(LockResource(LoadResource(nullptr, info))), SizeofResource(nullptr, info)};
}

// The 16 entries of a block as UTF-16, read the way a Windows reader does.
std::vector<std::u16string> Entries(const Block& b) {
    std::vector<std::u16string> entries;
    DWORD at = 0;
    for (int i = 0; i < 16; ++i) {
        EXPECT_LE(at + 2, b.size);
        // An entry is a little-endian 16-bit length followed by that many UTF-16 units, with no
        // terminator. An unused id is just a length of 0.
        WORD n = WORD(b.data[at] | (b.data[at + 1] << 8));
        at += 2;
        std::u16string s;
        for (WORD k = 0; k < n; ++k, at += 2)
            s += char16_t(b.data[at] | (b.data[at + 1] << 8));
        entries.push_back(s);
    }
    // The sixteen entries must use up the block exactly, with no bytes left over.
    EXPECT_EQ(at, b.size);
    return entries;
}

class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override { Win32Test::ResetKernel(); }
    void TearDown() override { Win32Test::ResetKernel(); }
};

TEST_F(ResourcesTest, TablesRegisterUnderTheExecutable) {
    ASSERT_NE(ThisModule(), nullptr);
    EXPECT_EQ(ThisModule(), GetModuleHandleW(nullptr));
    auto list = Win32Test::ListResources(GetModuleHandleW(nullptr));
    int stringBlocks = 0, versions = 0;
    for (const auto& r : list) {
        // Integer types and names are listed as "#n": 6 is a string block, 16 is version
        // information. Each comparison adds 0 or 1.
        stringBlocks += r.type == L"#6";
        versions += r.type == L"#16" && r.name == L"#1" && r.language == kEnglish;
    }
    EXPECT_EQ(stringBlocks, 5); // blocks 1, 2 and 6 in English; 1 and 2 in German
    EXPECT_EQ(versions, 1);
}

TEST_F(ResourcesTest, LoadStringFollowsTheUserInterfaceLanguage) {
    EXPECT_EQ(Load(IDS_GREETING), L"Hello, \"world\" %1");
    EXPECT_EQ(Load(IDS_SECOND_BLOCK), L"Line one\nline two\tand a tab");
    EXPECT_EQ(Load(IDS_COMPUTED), L"Computed id");
    EXPECT_EQ(Load(IDS_NON_BMP), L"Clef \U0001D11E and caf\u00E9");

    Win32Test::SetUserUILanguage(kGerman);
    EXPECT_EQ(Load(IDS_GREETING), L"Hallo, Welt %1");
    EXPECT_EQ(Load(IDS_NON_BMP), L"Gr\u00FC\u00DFe");
    // The German block 2 exists, so its empty entries are not looked up in English (as on Windows).
    EXPECT_EQ(Load(IDS_ENGLISH_ONLY), L"");
    EXPECT_EQ(Load(IDS_EMPTY_IN_GERMAN), L"");
    // Block 6 exists only in English: the search falls back to it.
    EXPECT_EQ(Load(IDS_COMPUTED), L"Computed id");
}

TEST_F(ResourcesTest, LoadStringBufferRules) {
    wchar_t small[6];
    // Six characters of room give five and a terminator; the text is cut and the call still
    // succeeds.
    EXPECT_EQ(LoadStringW(nullptr, IDS_GREETING, small, 6), 5);
    EXPECT_STREQ(small, L"Hello");

    const wchar_t* direct = nullptr;
    // A buffer size of 0 asks for a pointer to the stored text in place of a copy, so the buffer
    // argument is the address of a pointer. The text is then measured by the returned length, not
    // by a terminator.
    int n = LoadStringW(nullptr, IDS_SECOND_BLOCK, reinterpret_cast<LPWSTR>(&direct), 0);
    ASSERT_NE(direct, nullptr);
    EXPECT_EQ(std::wstring(direct, size_t(n)), L"Line one\nline two\tand a tab");

    // The old contents show that a missing string still writes a terminator into the buffer.
    wchar_t buffer[8] = L"junk";
    EXPECT_EQ(LoadStringW(nullptr, 4000, buffer, 8), 0);
    EXPECT_EQ(buffer[0], L'\0');
}

TEST_F(ResourcesTest, StringBlocksHaveTheWindowsLayout) {
    // A block holds 16 consecutive ids and blocks count from 1: id 16 is entry 0 of block 2, and
    // id 35 would be entry 3 of block 3.
    Block german = StringBlock(IDS_SECOND_BLOCK / 16 + 1, kGerman);
    ASSERT_NE(german.data, nullptr);
    auto entries = Entries(german);
    EXPECT_EQ(entries[IDS_SECOND_BLOCK % 16], u"Zeile eins\nZeile zwei\tund ein Tab");
    EXPECT_EQ(entries[IDS_NON_BMP % 16], u"Gr\u00FC\u00DFe");
    EXPECT_EQ(entries[IDS_EMPTY_IN_GERMAN % 16], u"");
    EXPECT_EQ(entries[0], u"");

    // Lengths count UTF-16 units: the clef is a surrogate pair.
    auto english = Entries(StringBlock(2, kEnglish));
    EXPECT_EQ(english[IDS_NON_BMP % 16], u"Clef \U0001D11E and caf\u00E9");
    // "Clef " is 5 units, the clef 2, " and " 5 and the last word 4, which makes 16.
    EXPECT_EQ(english[IDS_NON_BMP % 16].size(), 16u);
    // The clef's first half: 0x1D11E less 0x10000 is 0xD11E, whose upper ten bits, 0x34, are added
    // to 0xD800.
    EXPECT_EQ(english[IDS_NON_BMP % 16][5], char16_t(0xD834));
}

TEST_F(ResourcesTest, FindResourceLanguageAndNameFailures) {
    // A sublanguage without its own table takes the primary language's neutral, then neutral: none here.
    SetLastError(0);
    EXPECT_EQ(FindResourceExW(nullptr, RT_STRING, MAKEINTRESOURCEW(1), MAKELANGID(LANG_FRENCH, SUBLANG_FRENCH)),
              nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_LANG_NOT_FOUND));
    // FindResourceW falls back to English.
    Win32Test::SetUserUILanguage(MAKELANGID(LANG_FRENCH, SUBLANG_FRENCH));
    EXPECT_NE(FindResourceW(nullptr, MAKEINTRESOURCEW(1), RT_STRING), nullptr);

    // The error tells how far the search came: a known type without this name here, a type with no
    // entries at all in the next lookup.
    EXPECT_EQ(FindResourceW(nullptr, MAKEINTRESOURCEW(99), RT_STRING), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_NAME_NOT_FOUND));
    EXPECT_EQ(FindResourceW(nullptr, MAKEINTRESOURCEW(1), RT_DIALOG), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_TYPE_NOT_FOUND));
    // "#n" names an integer id.
    EXPECT_NE(FindResourceW(nullptr, L"#1", RT_VERSION), nullptr);
}

TEST_F(ResourcesTest, RawDataBlock) {
    HRSRC info = FindResourceW(nullptr, MAKEINTRESOURCEW(IDR_BLOB), RT_RCDATA);
    ASSERT_NE(info, nullptr);
    const BYTE expected[] = {1, 0, 2, 0, 3, 4, 0, 0, 'a', 'b', 'c', 0};
    // The size is asserted first, so that memcmp does not read past the end of the resource.
    ASSERT_EQ(SizeofResource(nullptr, info), sizeof expected);
    EXPECT_EQ(std::memcmp(LockResource(LoadResource(nullptr, info)), expected, sizeof expected), 0);
}

TEST_F(ResourcesTest, ManifestEntriesKeepTheFileBytes) {
    std::ifstream in(std::string(KERNEL_TEST_DIR) + "/kernel_tests.manifest", std::ios::binary);
    std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that could not be opened would also read as empty, and the comparison below would
    // then mean nothing.
    ASSERT_FALSE(file.empty());
    for (WORD id : {WORD(ISOLATIONAWARE_MANIFEST_RESOURCE_ID), WORD(IDR_MANIFEST_NUMERIC)}) {
        HRSRC info = FindResourceW(nullptr, MAKEINTRESOURCEW(id), RT_MANIFEST);
        ASSERT_NE(info, nullptr) << id;
        const char* data = static_cast<const char*>(LockResource(LoadResource(nullptr, info)));
        // The length comes from the resource's size, as the data is not treated as a terminated
        // string.
        EXPECT_EQ(std::string(data, SizeofResource(nullptr, info)), file) << id;
    }
}

// How the base library loads a string: the block in the application's language, and when that block or its
// entry is missing, the block FindResourceW picks (the user-interface language, else English).
std::wstring LoadForApplication(UINT id, WORD applicationLanguage) {
    // The first pass asks for the application's language, the second for the default; an absent
    // block or an empty entry moves on to the next pass.
    for (int pass = 0; pass < 2; ++pass) {
        HRSRC info = pass == 0 ? FindResourceExW(nullptr, RT_STRING, MAKEINTRESOURCEW(id / 16 + 1), applicationLanguage)
                               : FindResourceW(nullptr, MAKEINTRESOURCEW(id / 16 + 1), RT_STRING);
        if (!info)
            continue;
        auto entries = Entries(
            {static_cast<const BYTE*>(LockResource(LoadResource(nullptr, info))), SizeofResource(nullptr, info)});
        const std::u16string& e = entries[id % 16];
        // Units are widened one by one, which is right for characters inside the BMP, the only
        // ones the cases below load.
        if (!e.empty())
            return std::wstring(e.begin(), e.end());
    }
    return L"";
}

TEST_F(ResourcesTest, ApplicationLanguageFirstThenTheDefault) {
    struct Case {
        WORD application;
        UINT id;
        const wchar_t* text;
    } cases[] = {
        {kGerman, IDS_GREETING, L"Hallo, Welt %1"},
        // Austrian German has no table of its own: the German neutral is absent too, so the default is used.
        {MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN_AUSTRIAN), IDS_GREETING, L"Hello, \"world\" %1"},
        // The German block exists, but its entry is empty or absent: the default language's entry.
        {kGerman, IDS_EMPTY_IN_GERMAN, L"Present in English"},
        {kGerman, IDS_ENGLISH_ONLY, L"Only in English"},
        // No German block 6 at all.
        {kGerman, IDS_COMPUTED, L"Computed id"},
        {MAKELANGID(LANG_JAPANESE, SUBLANG_JAPANESE_JAPAN), IDS_SECOND_BLOCK, L"Line one\nline two\tand a tab"},
        {kEnglish, 4000, L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LoadForApplication(c.id, c.application), c.text) << c.application << " " << c.id;

    // With a German user interface the default is German too, so the empty German entry stays empty.
    Win32Test::SetUserUILanguage(kGerman);
    // There is no French table, so the first pass finds nothing and the second picks the German
    // block.
    EXPECT_EQ(LoadForApplication(IDS_EMPTY_IN_GERMAN, MAKELANGID(LANG_FRENCH, SUBLANG_FRENCH)), L"");
    EXPECT_EQ(LoadForApplication(IDS_GREETING, MAKELANGID(LANG_FRENCH, SUBLANG_FRENCH)), L"Hallo, Welt %1");
}

// A VS_VERSIONINFO node, read with the alignment rules of the layout.
struct VersionNode {
    // length is in bytes and covers the children too. valueLength counts UTF-16 units when type is
    // 1 and bytes when it is 0.
    WORD length, valueLength, type;
    std::u16string key;
    // Points into the resource's own memory, so a node is usable only while that memory is.
    const BYTE* value;
    std::vector<VersionNode> children;
};

// Reads UTF-16 units up to the terminator and leaves the offset just behind it.
std::u16string ReadKey(const BYTE* p, DWORD& at) {
    std::u16string key;
    for (;; at += 2) {
        char16_t c = char16_t(p[at] | (p[at + 1] << 8));
        if (!c)
            break;
        key += c;
    }
    at += 2;
    return key;
}

// Reads a node and, by recursion, its children. Offsets count from the node's own start; this
// keeps the alignment right because every node begins at a multiple of 4.
VersionNode ReadNode(const BYTE* base, DWORD start) {
    VersionNode n;
    const BYTE* p = base + start;
    n.length = WORD(p[0] | (p[1] << 8));
    n.valueLength = WORD(p[2] | (p[3] << 8));
    n.type = WORD(p[4] | (p[5] << 8));
    // The key follows the three 16-bit header fields.
    DWORD at = 6;
    n.key = ReadKey(p, at);
    // Rounds up to a multiple of 4. In the root, the 15-character key and its terminator end at 6
    // + 32 = 38, so the value starts at 40; its 52 bytes end at 92, where the first child begins.
    at = (at + 3) & ~3u;
    n.value = p + at;
    at += n.type == 1 ? n.valueLength * 2 : n.valueLength;
    // A child's length leaves out the padding behind it, so the offset is aligned again before
    // each next child.
    for (at = (at + 3) & ~3u; at < n.length; at = (at + 3) & ~3u) {
        n.children.push_back(ReadNode(base, start + at));
        at += n.children.back().length;
    }
    // The node's length need not be a multiple of 4, so it is rounded like the offset. A child
    // that runs past its parent shows up here.
    EXPECT_EQ(at, (n.length + 3u) & ~3u) << "children must fill the node";
    return n;
}

TEST_F(ResourcesTest, VersionInfoLayout) {
    HRSRC info = FindResourceW(nullptr, MAKEINTRESOURCEW(VS_VERSION_INFO), RT_VERSION);
    ASSERT_NE(info, nullptr);
    auto* data = static_cast<const BYTE*>(LockResource(LoadResource(nullptr, info)));
    VersionNode root = ReadNode(data, 0);
    EXPECT_EQ(root.length, SizeofResource(nullptr, info));
    EXPECT_EQ(root.key, u"VS_VERSION_INFO");
    ASSERT_EQ(root.valueLength, 52);
    // The 13 fields of VS_FIXEDFILEINFO in order: 2 and 3 are the halves of the file version, 4
    // the upper half of the product version, 7 the flags and 8 the target system.
    DWORD fixed[13];
    std::memcpy(fixed, root.value, sizeof fixed);
    EXPECT_EQ(fixed[0], 0xFEEF04BDu);
    EXPECT_EQ(fixed[2], 0x00020005u); // 2.5
    EXPECT_EQ(fixed[3], 0x00010400u); // .1.1024
    EXPECT_EQ(fixed[4], 0x00020005u);
    EXPECT_EQ(fixed[7], 0x2u); // VS_FF_PRERELEASE
    EXPECT_EQ(fixed[8], 0x00040004u);

    ASSERT_EQ(root.children.size(), 2u);
    const VersionNode& strings = root.children[0];
    EXPECT_EQ(strings.key, u"StringFileInfo");
    ASSERT_EQ(strings.children.size(), 1u);
    // The key joins the language 0409 and the code page 04b0, which is 1200 in decimal; the
    // Translation value below must name the same pair.
    EXPECT_EQ(strings.children[0].key, u"040904b0");
    // at() throws if there is no second string, where [] would read out of bounds.
    const VersionNode& version = strings.children[0].children.at(1);
    EXPECT_EQ(version.key, u"FileVersion");
    EXPECT_EQ(version.type, 1);
    EXPECT_EQ(version.valueLength, 9); // "2.5 beta" and its terminator, in UTF-16 units
    std::u16string text;
    // Eight units, without the ninth, the terminator, which valueLength includes.
    for (int i = 0; i < 8; ++i)
        text += char16_t(version.value[2 * i] | (version.value[2 * i + 1] << 8));
    EXPECT_EQ(text, u"2.5 beta");

    const VersionNode& vars = root.children[1];
    EXPECT_EQ(vars.key, u"VarFileInfo");
    ASSERT_EQ(vars.children.size(), 1u);
    EXPECT_EQ(vars.children[0].key, u"Translation");
    EXPECT_EQ(vars.children[0].type, 0);
    ASSERT_EQ(vars.children[0].valueLength, 4);
    const BYTE* t = vars.children[0].value;
    EXPECT_EQ(t[0] | (t[1] << 8), 0x409);
    EXPECT_EQ(t[2] | (t[3] << 8), 1200);
}

TEST_F(ResourcesTest, VerQueryValueReadsTheVersionBlock) {
    HRSRC info = FindResourceW(nullptr, MAKEINTRESOURCEW(VS_VERSION_INFO), RT_VERSION);
    const void* block = LockResource(LoadResource(nullptr, info));
    void* value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block, L"\\", &value, &length));
    ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    EXPECT_EQ(LOWORD(fixed->dwFileVersionLS), 1024);
    // The key is stored as "040904b0", so this upper-case path also shows that names match without
    // regard to case.
    ASSERT_TRUE(VerQueryValueW(block, L"\\StringFileInfo\\040904B0\\FileDescription", &value, &length));
    EXPECT_STREQ(static_cast<const wchar_t*>(value), L"Kernel tests");
    // Twelve characters and the terminator.
    EXPECT_EQ(length, 13u);
    ASSERT_TRUE(VerQueryValueW(block, L"\\VarFileInfo\\Translation", &value, &length));
    EXPECT_EQ(length, 4u);
    EXPECT_FALSE(VerQueryValueW(block, L"\\StringFileInfo\\040904b0\\CompanyName", &value, &length));
}

TEST_F(ResourcesTest, LaterTablesHideEarlierOnesAndUnregister) {
    // Entry 1 of block 1 is "New"; the other fifteen are empty.
    static const BYTE block[2 * 16 + 2 * 3] = {0, 0, 3, 0, 'N', 0, 'e', 0, 'w', 0};
    // Type 6 is a string block and name 1 its number. Both arrays are static, so they outlive the
    // registration.
    static const Win32ResourceItem items[] = {{nullptr, 6, nullptr, 1, kEnglish, block, sizeof block}};
    void* token = Win32RegisterResources(items, items, 1);
    EXPECT_EQ(Load(IDS_GREETING), L"New");
    // The token names the table to withdraw; the compiled string shows again once it is gone.
    Win32UnregisterResources(token);
    EXPECT_EQ(Load(IDS_GREETING), L"Hello, \"world\" %1");
}

// ---- Diagnostics of the compiler ----

struct CompileResult {
    // The raw value of std::system, which is not the plain exit code, so it is compared only with
    // 0.
    int status;
    std::string output;
};

CompileResult Compile(const std::string& name, const std::string& script,
                      const std::vector<std::pair<std::string, std::string>>& extraFiles = {},
                      const std::string& options = "") {
    auto dir = std::filesystem::temp_directory_path() / ("qor_rc_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // Extra files lie beside the script, where its #include lines look for them. Each temporary
    // stream closes with its statement, so the files are complete before the compiler starts.
    for (auto& [file, text] : extraFiles)
        std::ofstream(dir / file) << text;
    std::ofstream(dir / (name + ".rc")) << script;
    std::string log = (dir / (name + ".log")).string();
    // The paths go to the shell unquoted, so they must not contain blanks. The log gets both
    // standard output and standard error.
    std::string command = std::string(QOR_RC_PATH) + " " + options + " -o " + (dir / (name + ".cpp")).string() + " " +
                          (dir / (name + ".rc")).string() + " > " + log + " 2>&1";
    int status = std::system(command.c_str());
    std::ifstream in(log);
    std::string output((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove_all(dir);
    return {status, output};
}

TEST(ResourceCompilerTest, ReportsErrorsWithTheirPlace) {
    // The name becomes the script's file name, which is why the expected messages begin with it.
    // The number in brackets is the line: IDS_MISSING stands on the third line of its script.
    struct Case {
        const char* name;
        const char* script;
        const char* message;
    } cases[] = {
        {"undefined", "STRINGTABLE\nBEGIN\n  IDS_MISSING \"x\"\nEND\n", "undefined.rc(3): error: number expected"},
        {"twice", "STRINGTABLE { 5 \"a\"\n 5 \"b\" }\n", "twice.rc(2): error: string id 5 defined twice"},
        {"unterminated", "STRINGTABLE { 5 \"abc }\n", "unterminated.rc(1): error: unterminated string"},
        {"include", "#include \"nowhere.h\"\n", "include.rc(1): error: cannot find include file 'nowhere.h'"},
        {"stop", "#if 1\n#error stop here\n#endif\n", "stop.rc(2): error: #error stop here"},
        {"noendif", "#ifdef X\n", "error: #if without #endif"},
        {"duplicate", "1 RCDATA { 1 }\n1 RCDATA { 2 }\n", "duplicate.rc(2): error: resource #1 of type #10"},
        {"float", "STRINGTABLE { 1.5 \"x\" }\n", "float.rc(1): error: malformed number '1.5'"},
    };
    for (const Case& c : cases) {
        CompileResult r = Compile(c.name, c.script);
        EXPECT_NE(r.status, 0) << c.name;
        // The message is searched for within the output, so a folder in front of the file name or
        // further text does not matter.
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.name << ": " << r.output;
    }
}

// Success is the whole check: the declaration in the header must be skipped and ID_OF(2) must
// expand to (100 + (2)). RATIO is defined but not used, so its fraction must not raise the
// malformed number error that 1.5 gives as a string id.
TEST(ResourceCompilerTest, HeadersContributeOnlyTheirDirectives) {
    // A header with code lines and a function-like macro, as resource.h files have.
    CompileResult r = Compile("header", "#include \"ids.h\"\nSTRINGTABLE { ID_OF(2) \"two\" }\n",
                              {{"ids.h", "#pragma once\nint code_is_ignored(void);\n#define ID_OF(n) (100 + (n))\n"
                                         "#define RATIO 2.5e-3f\n"}});
    EXPECT_EQ(r.status, 0) << r.output;

    // The stand-in's own windows.h, as scripts include it for style constants.
    r = Compile("windows", "#include <windows.h>\n1 RCDATA { WS_CHILD | WS_VISIBLE | NOT WS_CHILD, IDOK }\n", {},
                std::string("-I ") + WIN32_INCLUDE_DIR);
    EXPECT_EQ(r.status, 0) << r.output;
}

} // namespace
