// The text and XML exports: golden files of a table with repeats, reserved characters, a run label beyond Latin-1
// and a German locale; the XML read back by an XML parser; the export dialog's file name; and the failures the
// user is told of.
#include "core_fixture.h"

#include <expat.h>
#include <win32_test_kernel.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "base/locale_info.h"
#include "core/table_export.h"
#include "velmora_test.h"

using namespace Tirova;

namespace {

// The folder is made at the first call and shared by the tests of this process. The process id in
// its name keeps test processes that run at the same time out of each other's files.
std::filesystem::path WorkDir() {
    static const std::filesystem::path dir = [] {
        auto p = std::filesystem::path(::testing::TempDir()) / ("tirova_export_" + std::to_string(::getpid()));
        std::filesystem::remove_all(p); // left by an earlier process with the same id: its listing must start empty
        std::filesystem::create_directories(p);
        return p;
    }();
    return dir;
}

// Binary mode keeps CR LF and the byte-order mark as they are in the file. A file that is not
// there gives an empty string, which the callers take as "nothing written".
std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// TIROVA_GOLDEN_UPDATE=1 writes the golden files anew (to be looked at before they are committed).
void ExpectGolden(const std::string& name, const std::string& bytes) {
    const std::filesystem::path golden = std::filesystem::path(TIROVA_CORE_GOLDEN_DIR) / name;
    // The new golden file is written before it is read back, so an updating run compares the bytes
    // with themselves. The stream is a temporary and closes at the end of the statement, which
    // puts the bytes in the file before ReadBytes opens it.
    if (const char* update = std::getenv("TIROVA_GOLDEN_UPDATE"); update && *update == '1')
        std::ofstream(golden, std::ios::binary) << bytes;
    const std::string expected = ReadBytes(golden);
    // A missing golden file must fail: without this, an empty export would equal it. The ASSERT
    // leaves only this helper, and the calling test goes on.
    ASSERT_FALSE(expected.empty()) << "no golden file " << golden;
    EXPECT_EQ(bytes, expected) << "differs from " << golden << " at byte "
                               << CoreTest::FirstDifference(std::vector<BYTE>(bytes.begin(), bytes.end()),
                                                            std::vector<BYTE>(expected.begin(), expected.end()));
}

// The XML read back: every element with its attributes and text, in document order.
struct XmlElement {
    std::string name;
    std::map<std::string, std::string> attributes;
    std::string text;
    // Indices into XmlDocument::elements instead of pointers, because the vector moves its
    // elements as it grows.
    std::vector<size_t> children;
};
struct XmlDocument {
    std::vector<XmlElement> elements;
    // The indices of the elements not yet closed, outermost first. The last one is the parent of
    // whatever comes next; after a well-formed document the list is empty.
    std::vector<size_t> open;
    std::string error;
};

// Fills the document through callbacks while XML_Parse runs. Callers check error first, since
// after a failure the elements reach only as far as the parser got.
XmlDocument ParseXml(const std::string& bytes) {
    XmlDocument doc;
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, &doc);
    // The handlers capture nothing, as only such lambdas convert to the C function pointers expat
    // takes. They reach the document through the user data pointer set above.
    XML_SetElementHandler(
        parser,
        [](void* data, const XML_Char* name, const XML_Char** attributes) {
            auto& d = *static_cast<XmlDocument*>(data);
            XmlElement e;
            e.name = name;
            // Expat passes names and values in turn and ends the list with a null pointer, so a
            // step is two entries.
            for (int i = 0; attributes[i]; i += 2)
                e.attributes[attributes[i]] = attributes[i + 1];
            // The new element's index is the current size, so it is noted with the parent before
            // the element is added. The root gets 0 and its first child 1, which gives
            // elements[0].children = {1}.
            if (!d.open.empty())
                d.elements[d.open.back()].children.push_back(d.elements.size());
            d.open.push_back(d.elements.size());
            d.elements.push_back(e);
        },
        [](void* data, const XML_Char*) { static_cast<XmlDocument*>(data)->open.pop_back(); });
    XML_SetCharacterDataHandler(parser, [](void* data, const XML_Char* s, int n) {
        auto& d = *static_cast<XmlDocument*>(data);
        // Expat may deliver one text in several pieces, for example around the entities in
        // "A&amp;B", so the pieces are appended. They are not null-terminated; the length has to
        // be used.
        if (!d.open.empty())
            d.elements[d.open.back()].text.append(s, size_t(n));
    });
    // The final 1 says that no more data follows, which makes an element left open an error. The
    // message and line are taken before the parser is freed.
    if (XML_Parse(parser, bytes.data(), int(bytes.size()), 1) == XML_STATUS_ERROR)
        doc.error = std::string(XML_ErrorString(XML_GetErrorCode(parser))) + " at line " +
                    std::to_string(XML_GetCurrentLineNumber(parser));
    XML_ParserFree(parser);
    return doc;
}

// Expat hands out UTF-8, so expected wide texts are converted before they are compared. Each
// wchar_t is encoded by itself, in at most three bytes.
std::string Utf8Of(const std::wstring& text) {
    std::string out;
    for (wchar_t ch : text) {
        const unsigned long c = static_cast<unsigned long>(ch);
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            // U+017B, for instance, gives 0xC0 | 5 = 0xC5 and 0x80 | 0x3B = 0xBB.
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

class Exports : public CoreTest::DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        // The samples are all zero because the exports take nothing from them here: the results
        // are put into the cells directly.
        Open(CoreTest::MakeRecording(3, {{0.001, 1000}}, [](int, int, size_t) { return 0.0f; }));
    }
    // The locale is put back here and not in the tests, so it also happens when an ASSERT ends a
    // German test early.
    void TearDown() override {
        DocumentTest::TearDown();
        Win32Test::ResetLocale();
        LocaleInfo::Rebuild();
    }
    // Call it before FillTable: doses are read and results are shown in the locale that holds at
    // that moment.
    void UseLocale(const wchar_t* name) {
        ASSERT_TRUE(Win32Test::SetUserLocale(name));
        LocaleInfo::Rebuild();
    }
    // Sets the result as if the response had been measured and then lets the document write the
    // cell's text from it. The exports carry numbers as the table shows them, so the result alone
    // would not be enough.
    void Response(int row, int column, double value) {
        Cell(row, column).hasResponse = 1;
        Cell(row, column).result = value;
        doc->ShowCellResult(row, column);
    }
    // Three doses; runs: two named the same (a repeat), one with reserved characters, one with `special` in its
    // label; the last run has no name and stays out of the XML.
    void FillTable(const wchar_t* doses[3], const std::wstring& special) {
        for (int r = 0; r < 3; ++r)
            doc->SetCellText(4 + r, 1, doses[r]);
        // "Control" and "control" differ only in letter case and still count as repeats of one
        // run. The last label holds the characters that XML has to escape.
        const std::wstring labels[] = {L"Control", special, L"control", L"A&B <1>"};
        for (int c = 0; c < 4; ++c) {
            doc->SetCellText(1, 2 + c, Qor::String(labels[c]));
            // The recording has channels 0 to 2, so the fourth run takes channel 0 again.
            doc->SetCellText(3, 2 + c, Qor::String(std::to_wstring(c % 3)));
        }
        const double values[3][4] = {{1.5, 2.25, 1.75, 0.5}, {12.345678, 20.5, 11.0, 3e-7}, {98.7, 101.25, 97.0, 7.0}};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                Response(4 + r, 2 + c, values[r][c]);
    }
    std::string Export(bool xml, const std::string& name) {
        const std::filesystem::path file = WorkDir() / name;
        // An earlier file of that name is removed, so an export that writes nothing gives an empty
        // string and not the old bytes. The answer is queued before the call because the Save As
        // dialog opens inside it.
        std::filesystem::remove(file);
        Win32Test::QueueSaveFileAnswer(file.wstring());
        if (xml)
            doc->ExportToXml();
        else
            doc->ExportToText();
        EXPECT_EQ(Win32Test::UnexpectedPromptCount(), 0u);
        return ReadBytes(file);
    }
};

} // namespace

TEST_F(Exports, GoldenFilesWithRepeatsEntitiesAndALabelBeyondLatin1) {
    const wchar_t* doses[3] = {L"0.1", L"1", L"1e-5"};
    // U+017B does not fit in one byte. This one label is enough to turn the whole text export into
    // UTF-16; the German table below stays at one byte a character.
    FillTable(doses, L"\u017Bubr");
    ExpectGolden("export_en.xml", Export(true, "table.xml"));
    const std::string text = Export(false, "table.txt");
    ExpectGolden("export_en.txt", text);
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text.substr(0, 2), "\xFF\xFE") << "UTF-16LE behind its byte-order mark: the \u017B is kept";
}

TEST_F(Exports, GoldenFilesInAGermanLocale) {
    // Has to come first: the dose "0,1" and the result texts depend on it.
    UseLocale(L"de-DE");
    const wchar_t* doses[3] = {L"0,1", L"1", L"1e-5"};
    FillTable(doses, L"Na\u00EFve \u00FC");
    ExpectGolden("export_de.xml", Export(true, "tabelle.xml"));
    const std::string text = Export(false, "tabelle.txt");
    ExpectGolden("export_de.txt", text);
    // The value was set as 12.345678; the export gives the rounded 12,35 with the German comma.
    EXPECT_NE(text.find("12,35"), std::string::npos) << "numbers as the table shows them";
    EXPECT_NE(text.find("Na\xEFve \xFC"), std::string::npos) << "one byte a character up to U+00FF";
}

TEST_F(Exports, TheXmlParsesAndEachColumnDeclaresTheSubcolumnsItCarries) {
    const wchar_t* doses[3] = {L"0.1", L"1", L"1e-5"};
    FillTable(doses, L"\u017Bubr");
    // Columns 2, 4 and 6 now carry the same name, so they share one XML column with three
    // subcolumns, under the spelling that came first.
    doc->SetCellText(1, 6, L"control"); // a second repeat of Control
    doc->SetCellText(3, 6, L"1");
    const std::string bytes = Export(true, "parsed.xml");
    // Compares the first line feed with the first CR LF pair: a bare line feed ahead of it would
    // make the two positions differ.
    EXPECT_EQ(bytes.find("\n"), bytes.find("\r\n") + 1) << "lines end in CR LF";
    const XmlDocument xml = ParseXml(bytes);
    ASSERT_TRUE(xml.error.empty()) << xml.error;
    ASSERT_FALSE(xml.elements.empty());
    const XmlElement& root = xml.elements[0];
    EXPECT_EQ(root.name, "GraphPadPrismFile");
    EXPECT_EQ(root.attributes.at("xmlns"), "http://graphpad.com/prism/Prism.htm");
    EXPECT_EQ(root.attributes.at("PrismXMLVersion"), "5.00");
    ASSERT_EQ(root.children.size(), 1u);
    const XmlElement& table = xml.elements[root.children[0]];
    // The table declares the largest number of repeats a run has, here the three of Control,
    // though the other runs have one.
    EXPECT_EQ(table.attributes.at("Replicates"), "3");
    std::vector<std::pair<std::string, size_t>> columns; // title, subcolumns
    for (size_t child : table.children) {
        const XmlElement& column = xml.elements[child];
        std::string title;
        size_t subcolumns = 0;
        for (size_t part : column.children) {
            const XmlElement& e = xml.elements[part];
            if (e.name == "Title")
                title = e.text;
            if (e.name == "Subcolumn") {
                ++subcolumns;
                // Three doses are filled in, yet four are expected: the row below them, still
                // without a dose, gets its d element too.
                EXPECT_EQ(e.children.size(), 4u) << "a d element for every data row";
            }
        }
        // The declared number is compared with the subcolumns counted in the file, so a column
        // cannot promise more or fewer than it carries.
        EXPECT_EQ(column.attributes.at("Subcolumns"), std::to_string(subcolumns)) << title;
        columns.push_back({title, subcolumns});
    }
    // The dose column comes first, then the runs in table order. "A&B <1>" is compared in its
    // plain form, as the parser has already resolved the entities.
    const std::vector<std::pair<std::string, size_t>> expected = {
        {"Dose", 1}, {"Control", 3}, {Utf8Of(L"\u017Bubr"), 1}, {"A&B <1>", 1}};
    EXPECT_EQ(columns, expected);
}

TEST_F(Exports, ANewDocumentsExports) {
    const std::string text = Export(false, "new.txt");
    // Four rows of two cells: label, an empty row, the channel row with the heading Dose, and the
    // first dose row.
    EXPECT_EQ(text, "\t\r\n\t\r\nDose\t\r\n\t\r\n") << "prompts, the default label and no channel come out empty";
    const XmlDocument xml = ParseXml(Export(true, "new.xml"));
    ASSERT_TRUE(xml.error.empty()) << xml.error;
    const XmlElement& table = xml.elements[xml.elements[0].children[0]];
    EXPECT_EQ(table.attributes.at("Replicates"), "1");
    ASSERT_EQ(table.children.size(), 1u) << "only the X column: the one run has its default label";
    const XmlElement& x = xml.elements[table.children[0]];
    EXPECT_EQ(xml.elements[x.children[0]].text, "Dose");
    // The title is the first child of a column and its subcolumn the second, so index 1 is the
    // list of doses.
    const XmlElement& sub = xml.elements[x.children[1]];
    ASSERT_EQ(sub.children.size(), 1u);
    EXPECT_EQ(xml.elements[sub.children[0]].text, "") << "<d /> for the dose prompt";
}

TEST_F(Exports, TheDefaultExtensionIsAddedUnlessTheNameEndsInItInAnyLetterCase) {
    struct Case {
        const char* chosen;
        const char* written;
    } cases[] = {{"named.XML", "named.XML"},
                 {"other.Xml", "other.Xml"},
                 {"named.xml", "named.xml"},
                 {"plain", "plain.xml"},
                 {"table.xml.txt", "table.xml.txt.xml"}};
    for (const Case& c : cases) {
        std::filesystem::remove(WorkDir() / c.written);
        // Both possible results are removed beforehand, since a file left by an earlier case or
        // test would decide the checks below.
        std::filesystem::remove(WorkDir() / (std::string(c.chosen) + ".xml"));
        Win32Test::QueueSaveFileAnswer((WorkDir() / c.chosen).wstring());
        doc->ExportToXml();
        EXPECT_TRUE(std::filesystem::exists(WorkDir() / c.written)) << c.chosen;
        // For "plain" the name with .xml added is the very file that should exist, so the check
        // that it is absent applies only where the chosen name was kept.
        if (std::string(c.chosen) != c.written)
            continue;
        EXPECT_FALSE(std::filesystem::exists(WorkDir() / (std::string(c.chosen) + ".xml"))) << c.chosen;
    }
    const auto& log = Win32Test::PromptLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().title, L"Export Tirova Table as XML");
    EXPECT_EQ(log.back().flags, DWORD(OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY));
    EXPECT_NE(log.back().detail.find(L"Prism 5 XML File (*.xml)|*.xml"), std::wstring::npos)
        << Utf8Of(log.back().detail);
}

TEST_F(Exports, AFileThatCannotBeWrittenIsReported) {
    // This folder is never created, so opening a file in it fails with the system's path error,
    // which the message has to quote.
    const std::wstring folder = (WorkDir() / "no such folder").wstring();
    for (bool xml : {true, false}) {
        // The log must hold only this round, because the checks below take the dialog as entry 0
        // and the message as entry 1.
        Win32Test::ClearPromptLog();
        Win32Test::QueueSaveFileAnswer(folder + L"/table.out");
        Win32Test::QueueMessageBoxAnswer(IDOK, L"cannot be written");
        if (xml)
            doc->ExportToXml();
        else
            doc->ExportToText();
        EXPECT_EQ(Win32Test::UnexpectedPromptCount(), 0u) << xml;
        ASSERT_EQ(Win32Test::PromptLog().size(), 2u) << "the Save As dialog, then the message";
        EXPECT_EQ(Win32Test::PromptLog()[1].flags & MB_ICONMASK, UINT(MB_ICONERROR));
        // The file and the system's reason first, then the advice.
        const std::wstring& text = Win32Test::PromptLog()[1].text;
        // ".out" is neither default extension, so each export adds its own, and the message has to
        // name the file with it.
        const std::wstring written = folder + (xml ? L"/table.out.xml" : L"/table.out.txt");
        // rfind with position 0 matches only at the start, so this checks how the message begins.
        EXPECT_EQ(text.rfind(written + L"\nThe system cannot find the path specified.\n\n", 0), 0u) << Utf8Of(text);
        EXPECT_NE(text.find(L"The specified file is in use or cannot be written."), std::wstring::npos);
    }
    // The Table View's own export reports through the document in the same way.
    AttachViews(true, false, false);
    // With a view attached, the text export goes through the table, which is told to answer with a
    // failure. No Save As answer is queued: the only prompt expected is the document's message.
    table->exportAnswer = false;
    Win32Test::QueueMessageBoxAnswer(IDOK, L"cannot be written");
    doc->ExportToText();
    EXPECT_EQ(Win32Test::UnexpectedPromptCount(), 0u);
}

TEST_F(Exports, ACancelledDialogOrNoDocumentsFolderWritesNothing) {
    // An empty path is the answer of a cancelled dialog. It counts as no failure, so no message
    // may follow.
    Win32Test::QueueSaveFileAnswer(L"");
    doc->ExportToXml();
    Win32Test::SetDocumentsFolder(L"");
    // Clears the entry of the first dialog, so that an empty log proves the second export opened
    // none.
    Win32Test::ClearPromptLog();
    doc->ExportToText();
    EXPECT_TRUE(Win32Test::PromptLog().empty()) << "no Documents folder: not even the dialog";
    EXPECT_EQ(Win32Test::UnexpectedPromptCount(), 0u);
}

TEST_F(Exports, TheTextExportWritesEveryRowWithoutAProgressWindowAndStopKeepsTheFileThatWasThere) {
    // Six doses in rows 4 to 9; with the three rows above and the empty dose row below, the export
    // has ten rows.
    for (int r = 0; r < 6; ++r)
        doc->SetCellText(4 + r, 1, Qor::String(std::to_wstring(r + 1)));
    const std::filesystem::path file = WorkDir() / "progress.txt";
    const DWORD progressService = VelmoraTest::IdOf(GUID_C203FC30, 16);

    // Without the host's progress service nobody can stop the export: the whole file is written.
    VelmoraTest::SetServiceAvailable(progressService, false);
    EXPECT_TRUE(WriteTableText(doc, Qor::String(file.wstring())));
    VelmoraTest::SetServiceAvailable(progressService, true);
    // Kept as the reference for the stopped export below.
    const std::string whole = ReadBytes(file);
    EXPECT_EQ(std::count(whole.begin(), whole.end(), '\n'), 10) << "rows 1 to 10";

    // With one, the percentage after each row; Stop drops what it wrote and keeps the file that was there.
    EXPECT_TRUE(WriteTableText(doc, Qor::String(file.wstring())));
    const auto windows = VelmoraTest::ProgressWindows();
    ASSERT_FALSE(windows.empty());
    EXPECT_EQ(windows.back().title, L"Exporting Table View");
    // Ten rows give ten positions, and the last must be 100.
    EXPECT_EQ(windows.back().positions.size(), 10u);
    EXPECT_EQ(windows.back().positions.back(), 100);
    VelmoraTest::SetProgressStopAfter(3);
    // One dose is changed so that a completed export would differ from the earlier file. Equal
    // bytes then prove that the stopped export left the file alone, which an unchanged table could
    // not show.
    doc->SetCellText(4, 1, Qor::String(L"7"));
    EXPECT_TRUE(WriteTableText(doc, Qor::String(file.wstring()))) << "a stop is no failure";
    EXPECT_EQ(ReadBytes(file), whole);
    // The same stop again, now with no earlier file to keep: the export must not leave its first
    // rows behind under that name.
    std::filesystem::remove(file);
    EXPECT_TRUE(WriteTableText(doc, Qor::String(file.wstring())));
    // Turns the stop off again, so that later exports in this process run to their end.
    VelmoraTest::SetProgressStopAfter(-1);
    EXPECT_FALSE(std::filesystem::exists(file)) << "a stopped export leaves no file of its own";
    // The folder also holds files of other tests, so only names that begin with this file's name
    // are looked for. That covers a temporary file named after it.
    for (const auto& entry : std::filesystem::directory_iterator(WorkDir()))
        EXPECT_EQ(entry.path().filename().string().rfind("progress.txt", 0), std::string::npos)
            << "nor a temporary one: " << entry.path();
}
