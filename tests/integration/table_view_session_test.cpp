// The Table View in whole sessions: reaching any row of a table, also of one opened from its document file, and
// what typing into its cells does.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>

#include "app/script_engine.h"
#include "app/session.h"
#include "session_fixture.h"
#include "objbase.h"
#include "velmora_test.h"
#include "vyn_docview.h"
#include "win32_test.h"
#include "work_dir.h"

namespace {

std::filesystem::path WorkDir() {
    static const std::filesystem::path path = TestWorkDir("tirova_table_view");
    return path;
}

std::string Quoted(const std::filesystem::path& p) { return "\"" + p.string() + "\""; }

class TableViewSession : public SessionTest {
protected:
    // A new session, as a new run of the program starts one.
    void NewSession() {
        session.reset();
        Win32Test::ResetUser();
        VelmoraTest::Reset();
        session = std::make_unique<Session>(out);
    }
    // Runs the script's steps in the current session; the output and errors of these steps only are kept.
    int Run(const std::string& script) {
        out.str("");
        errors.str("");
        std::istringstream in(script);
        return RunScript(*session, in, "test.script", errors);
    }

    std::ostringstream errors;
};

// ---- A module stream with a table of many doses --------------------------------------------------------------------

// The object that saves and loads the document's module stream, as the host's file asks for it.
struct ModulePersist {
    ICustomDocument2* custom = nullptr;
    IPersistStream* persist = nullptr;
    ModulePersist() = default;
    ModulePersist(const ModulePersist&) = delete;
    ModulePersist& operator=(const ModulePersist&) = delete;
    ~ModulePersist() {
        if (persist)
            persist->Release();
        if (custom)
            custom->Release();
    }
};

// Leaves `module.persist` null, the failure recorded, when the document offers none.
void GetModulePersist(IUnknown* document, ModulePersist& module) {
    ASSERT_EQ(document->QueryInterface(__uuidof(ICustomDocument2), (void**)&module.custom), S_OK);
    DWORD other = 0;
    ASSERT_EQ(module.custom->GetPersistObject(0, 2, &other, &module.persist), S_OK);
}

// The document's stream as the host's file takes it.
std::string SaveModuleStream(IUnknown* document) {
    ModulePersist module;
    GetModulePersist(document, module);
    if (!module.persist)
        return {};
    IStream* stream = nullptr;
    EXPECT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
    EXPECT_EQ(module.persist->Save(stream, TRUE), S_OK);
    STATSTG stat{};
    stream->Stat(&stat, STATFLAG_NONAME);
    std::string bytes(size_t(stat.cbSize.QuadPart), '\0');
    LARGE_INTEGER start{};
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    ULONG read = 0;
    stream->Read(bytes.data(), ULONG(bytes.size()), &read);
    stream->Release();
    return bytes;
}

void LoadModuleStream(IUnknown* document, const std::string& bytes) {
    ModulePersist module;
    GetModulePersist(document, module);
    if (!module.persist)
        return;
    IStream* stream = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
    ULONG written = 0;
    stream->Write(bytes.data(), ULONG(bytes.size()), &written);
    LARGE_INTEGER start{};
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    EXPECT_EQ(module.persist->Load(stream), S_OK);
    stream->Release();
}

unsigned U32At(const std::string& b, size_t at) {
    unsigned v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// Cell records as the document stream holds them: counted UTF-16 strings, little-endian numbers.
struct RecordWriter {
    std::string bytes;
    void U32(unsigned v) { bytes.append(reinterpret_cast<const char*>(&v), 4); }
    void F64(double v) { bytes.append(reinterpret_cast<const char*>(&v), 8); }
    void Text(const std::string& ascii) {
        const unsigned n = unsigned(ascii.size() + 1);
        U32(0x80000001u); // the counted form's marker
        U32(n);
        U32(0u - n);
        for (char ch : ascii) {
            bytes += ch;
            bytes += '\0';
        }
        bytes.append(2, '\0');
    }
    void Cell(const std::string& text, double value, unsigned attribute) {
        Text("");
        F64(value);
        U32(0xFFFFFFFFu); // no channel
        for (int i = 0; i < 6; ++i)
            U32(0);
        Text(text);
        F64(0.0);
        U32(attribute);
        U32(0);
        U32(0);
        for (double set : {1.0, 0.0}) { // the dose baseline is set, the user's is not
            U32(1);
            F64(0.0);
            F64(0.0);
            F64(set);
        }
    }
};

// The length of the cell record at `at`.
size_t RecordLength(const std::string& b, size_t at) {
    size_t p = at;
    auto skipText = [&] { p += 12 + 2 * size_t(U32At(b, p + 4)); };
    skipText();
    p += 8 + 4 + 24;
    skipText();
    p += 8 + 12 + 56;
    return p - at;
}

// A new document's stream with its table replaced by one of `doses` dose rows (doses 1, 2, ...) and the one
// empty run of a new table: the header rows and everything around the table are the module's own.
std::string StreamWithDoses(const std::string& fresh, unsigned doses) {
    // A new table: version 4, three columns of five rows, then the records and the end marker.
    size_t header = std::string::npos;
    for (size_t at = 0; at + 12 <= fresh.size(); ++at)
        if (U32At(fresh, at) == 4 && U32At(fresh, at + 4) == 3 && U32At(fresh, at + 8) == 5) {
            header = at;
            break;
        }
    EXPECT_NE(header, std::string::npos);
    std::vector<std::vector<std::string>> records(3);
    size_t p = header + 12;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 5; ++r) {
            const size_t n = RecordLength(fresh, p);
            records[size_t(c)].push_back(fresh.substr(p, n));
            p += n;
        }
    EXPECT_EQ(U32At(fresh, p), 123456u);
    const unsigned rows = 4 + doses + 1;
    RecordWriter out;
    out.U32(4);
    out.U32(3);
    out.U32(rows);
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 4; ++r)
            out.bytes += records[size_t(c)][size_t(r)];
        for (unsigned k = 1; k <= doses + 1; ++k) {
            const bool last = k == doses + 1; // the row of the next dose, still a prompt
            if (c == 0)
                out.Cell(std::to_string(k), 0.0, 0x20);
            else if (c == 1)
                last ? void(out.bytes += records[1][4]) : out.Cell(std::to_string(k), double(k), 0x805);
            else
                out.bytes += records[2][4];
        }
    }
    return fresh.substr(0, header) + out.bytes + fresh.substr(p);
}

// ---- Reaching rows --------------------------------------------------------------------------------------------------

// A table reopened from its file is reached as the one typed in: the session brings any row into view.
TEST_F(TableViewSession, ReopenedTableRowsPastTheFirstPageCanBeSelected) {
    std::string typed = "open-sample\nmenu \"Table View\"\ncell 1 A\n";
    for (int i = 1; i <= 40; ++i)
        typed += "enter " + std::to_string(i) + "\n";
    const auto file = WorkDir() / "t40.vlm";
    ASSERT_EQ(Run(typed + "save-document " + Quoted(file) + "\nclose\n"), 0) << errors.str();

    NewSession();
    ASSERT_EQ(Run("open-document " + Quoted(file) + "\nmenu \"Table View\"\ncells 38 A 38 A\ncopy\n"), 0)
        << errors.str();
    EXPECT_EQ(out.str(), "38\n");
    // Back up to the top, and down to the last dose again.
    ASSERT_EQ(Run("cells 1 A 1 A\ncopy\ncells 40 A 40 A\ncopy\ncells 2 A 3 A\ncopy\n"), 0) << errors.str();
    EXPECT_EQ(out.str(), "1\n40\n2\n3\n");
    // A row past the table is named as the Table View numbers its doses.
    EXPECT_EQ(Run("cells 60 A 60 A\n"), 1);
    EXPECT_NE(errors.str().find("dose row 60 cannot be scrolled into view"), std::string::npos) << errors.str();
}

TEST_F(TableViewSession, LastRowOfAReopenedTenThousandDoseTable) {
    ASSERT_EQ(Run("open-sample\n"), 0) << errors.str();
    LoadModuleStream(session->CurrentDocument(), StreamWithDoses(SaveModuleStream(session->CurrentDocument()), 10000));
    const auto file = WorkDir() / "t10000.vlm";
    ASSERT_EQ(Run("save-document " + Quoted(file) + "\nclose\n"), 0) << errors.str();

    NewSession();
    ASSERT_EQ(Run("open-document " + Quoted(file) + "\nmenu \"Table View\"\ncells 10000 A 10000 A\ncopy\n"), 0)
        << errors.str();
    EXPECT_EQ(out.str(), "10000\n");
    ASSERT_EQ(Run("cells 5000 A 5001 A\ncopy\ncells 1 A 1 A\ncopy\n"), 0) << errors.str();
    EXPECT_EQ(out.str(), "5000\n5001\n1\n");
}

// ---- Typing into cells ----------------------------------------------------------------------------------------------

TEST_F(TableViewSession, AResponseIsTypedIntoItsCell) {
    ASSERT_EQ(Run("open-sample\nmenu \"Table View\"\ncell 1 A\nenter 1\nenter 2\ncell 1 B\nenter 0.6\ncell 2 B\n"
                  "enter 1.25\ncells 1 A 2 B\ncopy\n"),
              0)
        << errors.str();
    EXPECT_EQ(out.str(), "1|0.6\n2|1.25\n");
}

// Text for a cell that the grid does not edit fails the step, naming its line, and changes nothing.
TEST_F(TableViewSession, TextForACellTheGridDoesNotEditFails) {
    ASSERT_EQ(Run("open-sample\nmenu \"Table View\"\ncell 1 A\nenter 1\n"), 0) << errors.str();
    for (const char* cell : {"cell repeat B", "cell title B"}) {
        EXPECT_EQ(Run(std::string(cell) + "\nenter x\n"), 1) << cell;
        EXPECT_NE(errors.str().find("test.script:2: enter: the grid opened no editor"), std::string::npos)
            << cell << ": " << errors.str();
    }
    ASSERT_EQ(Run("table\n"), 0) << errors.str();
    EXPECT_EQ(out.str().find('x'), std::string::npos) << out.str();
}

// A dose that is not wholly a number is refused with a box that says so; the cell keeps its dose.
TEST_F(TableViewSession, ADoseThatIsNotWhollyANumberIsRefused) {
    ASSERT_EQ(Run("open-sample\nmenu \"Table View\"\ncell 1 A\nenter 2\ncell 1 A\n"
                  "answer-message ok \"A dose must be a number\"\nenter 1,5\ncells 1 A 1 A\ncopy\n"),
              0)
        << errors.str();
    EXPECT_EQ(out.str(), "2\n");
    // Without an answer for its box the step fails.
    EXPECT_EQ(Run("cell 1 A\nenter 1,5\n"), 1);
}

} // namespace
