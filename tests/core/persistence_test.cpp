// The document's stream inside the host's file: the settings record with its version gates, the table data and
// the column layout; byte-identical round trips, older versions, damaged data that leaves the document as it was,
// failed writes, the reduced save and the host's change notices.
#include "core_fixture.h"

#include <cmath>

#include "base/bin_stream.h"
#include "core/module_texts.h"
#include "host/msg_id.h"

using namespace Tirova;
using CoreTest::WordAt;

namespace {

// Saves and loads the document's stream through a live document and compares it byte by byte, word
// by word and field by field. The stream is a settings record up to byte 250, then the table
// closed by an end marker, then the column layout. FillTable gives the document content that
// differs from the defaults; Save and Load carry it through memory, and the tests patch, cut or
// rebuild those bytes at fixed offsets. A successful save clears the dirty flag, so tests that
// check the flag afterwards set it again first. A change to the record's layout moves the offsets
// used here.
VelmoraTest::RecordingDesc Recording() {
    return CoreTest::MakeRecording(2, {{0.001, 2000}},
                                   [](int, int c, size_t i) { return float(c + 1) * float(std::sin(0.01 * i)); });
}

class Persistence : public CoreTest::DocumentTest {
protected:
    // The base fixture has to be set up before a recording can be opened in it.
    void SetUp() override {
        DocumentTest::SetUp();
        Open(Recording());
    }
    // Doses, a run label and channel, a marked cell with a response, another with an explicit baseline, and a
    // column layout of the grid that differs from the default.
    void FillTable() {
        // Differs from the default of 4, so a load that skips this field shows.
        doc->settings->record.significantFigures = 5;
        doc->SetCellText(4, 1, L"0.5");
        doc->SetCellText(5, 1, L"1");
        doc->SetCellText(1, 2, L"Agonist");
        doc->SetCellText(3, 2, L"0");
        Select({100, 0}, {200, 0});
        // The dose and label passed here repeat the cell texts set above; the selection made just
        // before is what gets marked.
        ASSERT_TRUE(doc->MarkDose(L"0.5", L"Agonist", 0, 4, 2, false, false));
        doc->AddResponse(4, 2, 0, L"0.5");
        Select({700, 0}, {900, 0});
        ASSERT_TRUE(doc->MarkDose(L"1", L"Agonist", 0, 5, 2, false, false));
        doc->AddResponse(5, 2, 0, L"1");
        // The response was already calculated without this baseline, so it is calculated and shown
        // again; otherwise the stored text would not match the stored baseline.
        Cell(5, 2).explicitBaseline = BaselineLine{1, 0.25, -0.5};
        doc->CalculateResponse(5, 2);
        doc->ShowCellResult(5, 2);
        // Run 40 does not fit into a single 32-bit word, so the stored set has to carry more than
        // one word.
        doc->settings->record.shownRuns.Set(40);
        // Four columns in a mixed order, where a new document has three in sequence. The test of
        // damaged streams works out where the layout starts from this count of four.
        CoreTest::Managers().front()->order = {3, 0, 2, 1};
        CoreTest::Managers().front()->widths = {110, 100, 250, 90};
    }
};

// A byte offset into the stream and the 32-bit word expected there.
struct Field {
    size_t offset;
    DWORD word;
};

} // namespace

TEST_F(Persistence, ANewDocumentWritesTheDefaultRecordTableAndLayout) {
    const std::vector<BYTE> b = Save();
    // Strings and the run set store a count followed by its negative as a check word. The string
    // count at 70 is 8, with 0xFFFFFFF8 at 74; its 16 bytes of text start at 78, so the next field
    // is at 94. The one character behind the count at 36 puts the following double at 46, off any
    // 4-byte boundary.
    const Field fields[] = {
        {0, 0x5514AAAA},   {4, 9},   {8, 0},           {20, 0},  {24, 0xFFFFFFFE},  {28, 0},
        {32, 0x80000001},  {36, 1},  {40, 0xFFFFFFFF}, {62, 0},  {66, 0x80000001},  {70, 8},
        {74, 0xFFFFFFF8},  {94, 0},  {98, 0},          {102, 0}, {106, 4},          {110, 0xFFFFFFFE},
        {114, 0},          {118, 1}, {122, 0},         {126, 2}, {130, 0xFFFFFFFE}, {134, 1},
        {138, 0},          {142, 0}, {146, 0},         {150, 0}, {154, 1},          {158, 0xFFFFFFFF},
        {162, 0xFFFFFFFF}, {182, 1}, {250, 4},         {254, 3}, {258, 5},
    };
    for (const Field& f : fields)
        EXPECT_EQ(WordAt(b, f.offset), f.word) << "offset " << f.offset;
    EXPECT_EQ(CoreTest::DoubleAt(b, 46), 1.0);
    EXPECT_EQ(CoreTest::DoubleAt(b, 54), 5.0);
    // Eight doubles from 186 fill the record up to 250, where the table begins with its version,
    // column count and row count.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(CoreTest::DoubleAt(b, 186 + 8 * size_t(i)), i % 2 ? 1.0 : -1.0);
    // Behind the table's end marker, the grid's layout.
    const DWORD layout[] = {123456, 2, 3, 0, 1, 2, 100, 100, 100, 1337};
    // Counted from the end of the stream, because the length of the cells in front of it is not
    // fixed. The first word, 123456, is the table's end marker; the layout proper starts behind
    // it.
    const size_t tail = b.size() - sizeof layout;
    for (size_t i = 0; i < std::size(layout); ++i)
        EXPECT_EQ(WordAt(b, tail + 4 * i), layout[i]) << i;
}

TEST_F(Persistence, SaveLoadSaveGivesTheSameBytes) {
    FillTable();
    const std::vector<BYTE> first = Save();
    // A separate document has none of the table's content beforehand, so whatever it saves must
    // have come from the stream.
    Document* second = OpenAnother();
    ASSERT_EQ(Load(first, second), S_OK);
    // The stream carries the Trazel View selection; the host reports the same one to the second document.
    second->selection[0] = doc->selection[0];
    second->selection[1] = doc->selection[1];
    const std::vector<BYTE> again = Save(second);
    EXPECT_EQ(again, first) << "first difference at " << CoreTest::FirstDifference(again, first);
    EXPECT_EQ(second->tableData->GetCell(4, 2)->text, Cell(4, 2).text);
    EXPECT_TRUE(second->tableData->GetCell(5, 2)->explicitBaseline.set);
    EXPECT_EQ(static_cast<CoreTest::LayoutManager*>(second->tableManager)->order, (std::vector<ULONG>{3, 0, 2, 1}));
    // Loading over existing content has to replace it completely; cells or settings left from
    // before would show up as extra or different bytes.
    ASSERT_EQ(Load(first), S_OK) << "loading into the document that wrote it";
    const std::vector<BYTE> same = Save();
    EXPECT_EQ(same, first) << "first difference at " << CoreTest::FirstDifference(same, first);
}

TEST_F(Persistence, OlderRecordVersionsKeepTheFieldsTheyDoNotCarry) {
    // The table and layout of a saved document, behind records of older versions written field by field.
    const std::vector<BYTE> saved = Save();
    // Byte 250 is where the table starts in a record of the current version. Table and layout have
    // versions of their own, so the current ones can follow an older record.
    const std::string tableAndLayout(saved.begin() + 250, saved.end());
    // Writes the fields in stream order, with values that differ from the defaults where the test
    // looks. The gates add fields as versions rise: the current row from 5, the saved selection
    // from 6, the run set in place of a single word from 7 and advanceAfterAdd from 8. The axis
    // ranges are in none of these versions.
    auto streamOf = [&](unsigned version) {
        std::stringbuf buffer;
        Qor::BinOStream out(&buffer);
        out.WriteUInt32(version);
        for (unsigned flag : {0u, 1u, 0u, 0u})
            out.WriteUInt32(flag);
        out.WriteUInt32(1);
        out.WriteUInt32(0);
        out.WriteString(Qor::String(L"t"));
        out.WriteDouble(2.0);
        out.WriteDouble(6.0);
        out.WriteUInt32(3);
        out.WriteString(Qor::String(L"Max-Min"));
        out.WriteUInt32(1);
        out.WriteUInt32(1);
        out.WriteUInt32(1);
        out.WriteUInt32(6);
        out.WriteUInt32(1);
        out.WriteUInt32(2);
        // The two forms name different runs, so mixing them up shows: the set holds run 1, while
        // the single word 5 is binary 101 and means runs 0 and 2.
        if (version >= 7) {
            Qor::Bitset runs;
            runs.Set(1);
            runs.Write(out);
        } else {
            out.WriteUInt32(5);
        }
        for (int i = 0; i < 4; ++i)
            out.WriteUInt32(1);
        if (version >= 5) {
            out.WriteUInt32(4);
            out.WriteUInt32(2);
        }
        // The order is record, sample for each end: 0, 10, 0, 20 loads as sample 10 and sample 20
        // of record 0.
        if (version >= 6)
            for (unsigned w : {0u, 10u, 0u, 20u})
                out.WriteUInt32(w);
        if (version >= 8)
            out.WriteUInt32(0);
        std::string bytes = buffer.str() + tableAndLayout;
        return std::vector<BYTE>(bytes.begin(), bytes.end());
    };
    for (unsigned version : {4u, 6u, 7u, 8u}) {
        DocSettings& r = doc->settings->record;
        // Starts each round from the defaults. Otherwise a field loaded in the round before, such
        // as the current row 4, could pass for one the older version keeps.
        r = DocSettings();
        doc->savedSelection[0] = doc->savedSelection[1] = RecordPosition(0, 0);
        ASSERT_EQ(Load(streamOf(version)), S_OK) << version;
        EXPECT_TRUE(doc->settings->optionA);
        EXPECT_EQ(r.method, 3);
        EXPECT_EQ(r.methodName.wstr(), L"Max-Min");
        EXPECT_TRUE(r.scientific);
        EXPECT_EQ(r.significantFigures, 6);
        EXPECT_EQ(r.convertOutputChannel, 2);
        EXPECT_FALSE(r.axisRangesLoaded);
        EXPECT_EQ(r.axisRanges[3], 1.0);
        if (version < 7) {
            EXPECT_TRUE(r.shownRuns.Test(0) && r.shownRuns.Test(2) && !r.shownRuns.Test(1)) << "one word of runs";
            EXPECT_EQ(r.shownRuns.GetFill(), 0u);
        } else {
            EXPECT_TRUE(r.shownRuns.Test(1) && !r.shownRuns.Test(0));
        }
        // Version 4 carries no current row and keeps the default -1; the same pattern holds for
        // the selection before 6 and for advanceAfterAdd, which stays true before 8.
        EXPECT_EQ(r.currentRow, version >= 5 ? 4 : -1);
        EXPECT_EQ(doc->savedSelection[1], version >= 6 ? RecordPosition(20, 0) : RecordPosition(0, 0));
        EXPECT_EQ(r.advanceAfterAdd, version < 8);
    }
}

TEST_F(Persistence, AVersionOneStreamIsRefusedWithItsMessage) {
    FillTable();
    Win32Test::QueueMessageBoxAnswer(IDOK, L"Alpha 1 Demo");
    std::vector<BYTE> v1 = Save();
    // The version is a little-endian word at byte 4, and its current value 9 fits the low byte, so
    // changing that one byte turns it into version 1.
    v1[4] = 1;
    EXPECT_EQ(Load(v1), E_FAIL);
    EXPECT_EQ(Win32Test::UnexpectedPromptCount(), 0u);
    // Unlike the damaged streams below, this refusal does not bring back the old content: the dose
    // 0.5 typed by FillTable is gone.
    EXPECT_EQ(Text(4, 1), L"<Enter Dose>") << "the document keeps an empty table";
}

TEST_F(Persistence, DamagedStreamsAreRefusedAndLeaveTheDocumentAsItWas) {
    FillTable();
    const std::vector<BYTE> good = Save();
    // The document as loaded from the good stream: what every refused load must leave.
    ASSERT_EQ(Load(good), S_OK);
    // Without this edit the document would equal the good stream, and a damaged load that went
    // through in part could leave the expected bytes behind.
    doc->SetCellText(2, 1, L"edited"); // dirty, and different from the stream
    const std::vector<BYTE> before = Save();
    // The save just above cleared the flag, and the loop checks that a refused load leaves it set.
    doc->settings->dirty = true;
    // The layout of four columns closes the stream: version, count, four entries, four widths, trailer.
    const size_t table = 250, layout = good.size() - 4 * (3 + 2 * 4);
    // Overwrites one little-endian word in a fresh copy; with(4, 10) writes 0A 00 00 00 over the
    // record's version.
    auto with = [&](size_t offset, DWORD word) {
        std::vector<BYTE> b = good;
        for (int i = 0; i < 4; ++i)
            b[offset + size_t(i)] = BYTE(word >> (8 * i));
        return b;
    };
    // A count with its matching check word, so that only the count itself is wrong.
    auto withCount = [&](size_t offset, DWORD count) {
        std::vector<BYTE> b = with(offset, count);
        // For a count of 0x100000 the check word is 0xFFF00000. The pair passes the check, so the
        // load has to notice by itself that the stream is too short for it.
        for (int i = 0; i < 4; ++i)
            b[offset + 4 + size_t(i)] = BYTE(DWORD(0u - count) >> (8 * i));
        return b;
    };
    auto cut = [&](size_t n) { return std::vector<BYTE>(good.begin(), good.begin() + ptrdiff_t(n)); };
    // The label, the bytes and the expected result. Versions one above the current ones (9 for the
    // record, 1 for the run set, 4 for the table, 2 for the layout) must give the code for a newer
    // version, and all other damage the code for corrupt data.
    struct Case {
        const char* what;
        std::vector<BYTE> bytes;
        HRESULT hr;
    } cases[] = {
        {"empty", {}, QOR_E_CORRUPT_DATA},
        {"header only", cut(4), QOR_E_CORRUPT_DATA},
        {"cut in the record", cut(100), QOR_E_CORRUPT_DATA},
        {"cut before the table", cut(table), QOR_E_CORRUPT_DATA},
        {"cut in the cells", cut(table + 400), QOR_E_CORRUPT_DATA},
        {"no end marker", cut(layout - 4), QOR_E_CORRUPT_DATA},
        {"cut in the layout", cut(good.size() - 8), QOR_E_CORRUPT_DATA},
        {"string check word", with(40, 0x12345678), QOR_E_CORRUPT_DATA},
        {"string beyond the stream", withCount(36, 0x100000), QOR_E_CORRUPT_DATA},
        {"run set count beyond the stream", withCount(126, 0x4000000), QOR_E_CORRUPT_DATA},
        {"first method past Integral", with(62, 5), QOR_E_CORRUPT_DATA},
        {"unknown method", with(62, 7), QOR_E_CORRUPT_DATA},
        {"negative method", with(62, 0xFFFFFFFF), QOR_E_CORRUPT_DATA},
        {"no significant figures", with(106, 0), QOR_E_CORRUPT_DATA},
        {"too many significant figures", with(106, 11), QOR_E_CORRUPT_DATA},
        {"column count beyond the stream", with(table + 4, 0x10000), QOR_E_CORRUPT_DATA},
        {"row count beyond the stream", with(table + 8, 0x7FFFFFFF), QOR_E_CORRUPT_DATA},
        {"wrong end marker", with(layout - 4, 123457), QOR_E_CORRUPT_DATA},
        {"wrong layout trailer", with(good.size() - 4, 1336), QOR_E_CORRUPT_DATA},
        {"newer record", with(4, 10), QOR_E_NEWER_VERSION},
        {"newer run set", with(118, 2), QOR_E_NEWER_VERSION},
        {"newer table", with(table, 5), QOR_E_NEWER_VERSION},
        {"newer layout", with(layout, 3), QOR_E_NEWER_VERSION},
    };
    // Taken before the loop, so that the comparison after it counts only managers made by the
    // refused loads.
    const size_t managers = CoreTest::Managers().size();
    for (const Case& c : cases) {
        EXPECT_EQ(Load(c.bytes), c.hr) << c.what;
        EXPECT_EQ(doc->settings->IsDirty(), S_OK) << c.what;
        // This save is also what clears the flag, which is why it is set again before the next
        // case.
        EXPECT_EQ(Save(), before) << c.what;
        doc->settings->dirty = true;
    }
    EXPECT_GT(CoreTest::Managers().size(), managers)
        << "the refused loads read their layouts into managers of their own";
    // The last method, Integral, is a setting like any other.
    ASSERT_EQ(Load(with(62, 4)), S_OK);
    EXPECT_EQ(doc->settings->record.method, 4);
}

TEST_F(Persistence, AFailedWriteIsNeverReportedAsSaved) {
    FillTable();
    const size_t size = Save().size();
    doc->settings->dirty = true;
    // The limits fall at different stages: nothing written, inside the first word, one byte short
    // of the table, further on, and everything but the last byte. The flag is set only once before
    // the loop, so each round also relies on the failed save before it having left the flag alone.
    for (size_t limit : {size_t(0), size_t(3), size_t(249), size_t(1500), size - 1}) {
        CoreTest::FailingStream stream(limit);
        const HRESULT hr = doc->settings->Save(&stream, TRUE);
        EXPECT_TRUE(FAILED(hr)) << "limit " << limit;
        EXPECT_EQ(doc->settings->IsDirty(), S_OK) << "a failed save leaves the document dirty";
    }
    // Room for exactly the full size must be enough, which shows that the failures above come from
    // the limit.
    CoreTest::FailingStream enough(size);
    EXPECT_EQ(doc->settings->Save(&enough, TRUE), S_OK);
    EXPECT_EQ(doc->settings->IsDirty(), S_FALSE);
}

TEST_F(Persistence, AReducedSaveIsAskedForAndHoldsForOneSaveOnly) {
    FillTable();
    const std::vector<BYTE> full = Save();
    const DWORD reducedMessage = VelmoraTest::IdOf(GUID_FA80FC3E, 2);

    // A plain save asks nothing and writes everything.
    EXPECT_EQ(doc->CheckBeforeSave(0, 0, 0, 0, 0), S_OK);
    EXPECT_EQ(Win32Test::PromptLog().size(), 0u);

    // The host's reduced save kind: asked, Yes, one reduced save, then full saves again.
    Win32Test::QueueMessageBoxAnswer(IDYES, L"No Tirova data will be saved");
    // The 2 in the third argument is the reduced kind. The check itself writes nothing; it
    // arranges for the next save to leave data out.
    EXPECT_EQ(doc->CheckBeforeSave(0, 0, 2, 0, 0), S_OK);
    const std::vector<BYTE> reduced = Save();
    EXPECT_NE(reduced, full);
    EXPECT_EQ(WordAt(reduced, 20), 1u) << "the save after the check says so";
    Document* other = OpenAnother();
    ASSERT_EQ(Load(reduced, other), S_OK);
    // The reduced stream still loads as a normal one: the dose text is there, the response is not.
    EXPECT_FALSE(other->tableData->GetCell(4, 2)->hasResponse);
    EXPECT_EQ(other->tableData->GetCell(4, 1)->text.wstr(), L"0.5");
    std::vector<BYTE> again = Save();
    EXPECT_EQ(WordAt(again, 20), 0u);
    // Clears the low byte of the word at 20, so that this comparison speaks for the other bytes
    // and the check above for that word.
    again[20] = 0;
    EXPECT_EQ(again, full) << "the next save without a check is complete";

    // A save that the host's message makes reduced asks as well; No cancels it and leaves the next save complete.
    Win32Test::QueueMessageBoxAnswer(IDNO, L"No Tirova data will be saved");
    try {
        // The kind is 0 here, and the message in the fourth argument alone makes the save a
        // reduced one. No arrives as an exception with the cancel code, not as a return value.
        doc->CheckBeforeSave(0, 0, 0, reducedMessage, 0);
        ADD_FAILURE() << "not cancelled";
    } catch (const XQor& e) {
        EXPECT_EQ(e.GetHResult(), QOR_E_CANCELLED);
    }
    std::vector<BYTE> afterNo = Save();
    afterNo[20] = 0;
    EXPECT_EQ(afterNo, full);
    EXPECT_EQ(Win32Test::UnexpectedPromptCount(), 0u);
}

TEST_F(Persistence, ChangesAreReportedToTheHostAlsoAfterALoad) {
    EXPECT_EQ(doc->settings->IsDirty(), S_FALSE);
    doc->SetCellText(1, 2, L"Agonist");
    EXPECT_EQ(doc->settings->IsDirty(), S_OK);
    // Remembers the number of notices before the load, so that the later comparison needs at least
    // one new one.
    const size_t notices = rec->StreamChanges().size();
    EXPECT_GT(notices, 0u);
    ASSERT_EQ(Load(Save()), S_OK);
    EXPECT_EQ(doc->settings->IsDirty(), S_FALSE);
    EXPECT_TRUE(doc->settings->loaded);
    doc->SetCellText(1, 2, L"Antagonist");
    EXPECT_GT(rec->StreamChanges().size(), notices) << "the host learns of the change";
    doc->SetCellText(1, 2, L"ANTAGONIST");
    EXPECT_EQ(doc->settings->IsDirty(), S_OK);
}

TEST_F(Persistence, ThePersistenceObjectIsHandedOutForKindZeroWithFlagsTwoOnly) {
    // One pair with the wrong kind and two with the right kind but other flags.
    const std::pair<DWORD, DWORD> refused[] = {{1, 2}, {0, 0}, {0, 3}};
    for (const auto& [kind, flags] : refused) {
        // Both outputs start with values that are neither null nor 0, so the checks prove that a
        // refusal clears them too.
        IPersistStream* p = reinterpret_cast<IPersistStream*>(1);
        DWORD other = 5;
        EXPECT_EQ(doc->GetPersistObject(kind, flags, &other, &p), S_FALSE);
        EXPECT_EQ(p, nullptr);
        EXPECT_EQ(other, 0u);
    }
    IPersistStream* p = nullptr;
    DWORD other = 5;
    ASSERT_EQ(doc->GetPersistObject(0, 2, &other, &p), S_OK);
    IPersistStream* persist = nullptr;
    ASSERT_EQ(p->QueryInterface(__uuidof(IPersistStream), (void**)&persist), S_OK);
    CLSID id{};
    persist->GetClassID(&id);
    EXPECT_EQ(id, TirovaDocumentGUID);
    EXPECT_EQ(persist->GetSizeMax(nullptr), E_NOTIMPL);
    persist->Release();
    p->Release();
}

// A host built to the interface calls the persistence query by slot: the first operation of the document
// interface after its base's six, with (kind, flags, u32* other, IPersistStream** out). Called that way, the
// module's stream saves and loads through what it returns.
TEST_F(Persistence, TheQueryCalledBySlotInTheHostsArgumentOrderSavesAndLoadsTheStream) {
    FillTable();
    ICustomDocument2* face = nullptr;
    ASSERT_EQ(doc->QueryInterface(__uuidof(ICustomDocument2), (void**)&face), S_OK);
    // Spells out the call as the host makes it, with `self` as an explicit first argument. A
    // change to the order or width of the parameters in the interface would no longer fit it.
    typedef HRESULT(STDMETHODCALLTYPE * QueryProc)(void* self, DWORD kind, DWORD flags, DWORD* other, void** out);
    const size_t kSlot = 3 + 6; // IUnknown, then ICustomDocument's six
    // The first pointer in a COM interface is its table of methods. IUnknown takes slots 0 to 2
    // and the base's six take 3 to 8, so this query is at 9.
    QueryProc query = (*reinterpret_cast<QueryProc**>(face))[kSlot];

    DWORD other = 0xDEADBEEF;
    void* out = reinterpret_cast<void*>(1);
    ASSERT_EQ(query(face, 0, 2, &other, &out), S_OK);
    EXPECT_EQ(other, 0u) << "the third argument is the 32-bit word, cleared";
    ASSERT_NE(out, nullptr) << "the fourth argument receives the stream object";
    // A plain cast without QueryInterface: the pointer handed out must itself be an
    // IPersistStream. It carries one reference, released at the end.
    IPersistStream* persist = static_cast<IPersistStream*>(out);
    CLSID id{};
    ASSERT_EQ(persist->GetClassID(&id), S_OK);
    EXPECT_EQ(id, TirovaDocumentGUID);

    IStream* stream = CoreTest::NewStream();
    ASSERT_EQ(persist->Save(stream, TRUE), S_OK);
    const std::vector<BYTE> saved = CoreTest::BytesOf(stream);
    EXPECT_EQ(saved, Save()) << "the same bytes as the settings object's own save";
    stream->Release();

    // Changes the label after saving, so that finding Agonist again proves the load really
    // replaced the content.
    doc->SetCellText(1, 2, L"Changed");
    stream = CoreTest::NewStream(saved);
    ASSERT_EQ(persist->Load(stream), S_OK);
    stream->Release();
    EXPECT_EQ(Text(1, 2), L"Agonist");
    EXPECT_EQ(Text(4, 1), L"0.5");
    EXPECT_EQ(doc->settings->record.significantFigures, 5);

    other = 7;
    out = reinterpret_cast<void*>(1);
    EXPECT_EQ(query(face, 1, 2, &other, &out), S_FALSE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(other, 0u);
    persist->Release();
    face->Release();
}

TEST_F(Persistence, SettingsRecordsCompareTheirTimesWithinATolerance) {
    DocSettings a, b;
    EXPECT_EQ(a, b);
    b.autoAnalyzeStart += 1e-16;
    EXPECT_EQ(a, b);
    // The next double above 1.0, about 2.2e-16 away, already makes the records differ, so the axis
    // ranges get no tolerance.
    b.axisRanges[5] = std::nextafter(1.0, 2.0);
    EXPECT_NE(a, b);
    b = a;
    b.shownRuns.Set(3);
    EXPECT_NE(a, b);
    b = a;
    // Both records hold NaN in the same place, and they still count as different.
    b.axisRanges[0] = std::nan("");
    a.axisRanges[0] = std::nan("");
    EXPECT_NE(a, b) << "NaN never equals";
}

TEST_F(Persistence, EachLoadReplacesTheTableInTheHostsChildDataList) {
    // The host keeps the document's table as child data: a load must not leave the table it replaced there.
    auto childCount = [&] {
        // Checked with EXPECT, since ASSERT cannot be used in a lambda that returns a value. List
        // and object are released on every call, so counting leaves no references behind.
        ITrazelDataObject* object = nullptr;
        EXPECT_EQ(rec->DataObject()->QueryInterface(__uuidof(ITrazelDataObject), (void**)&object), S_OK);
        ITrazelChildDataList* list = nullptr;
        EXPECT_EQ(object->GetChildDataList(&list), S_OK);
        DWORD count = 0;
        list->GetCount(&count);
        list->Release();
        object->Release();
        return count;
    };
    const DWORD before = childCount();
    const std::vector<BYTE> saved = Save();
    // Several loads in a row, so that a table left behind by each of them would add up in the
    // count.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(Load(saved), S_OK);
    EXPECT_EQ(childCount(), before);
    EXPECT_EQ(Save(), saved);
}

TEST_F(Persistence, ALoadShowsOnlyTheRunsItsSettingsStored) {
    // Runs shown in the settings loaded before must not stay shown behind the stored set's words.
    const std::vector<BYTE> fewRuns = Save();
    doc->settings->record.shownRuns.Set(3);
    // Run 700 needs far more words than the set in fewRuns has. After the second load, run 3 must
    // be cleared inside the stored words and run 700 beyond them.
    doc->settings->record.shownRuns.Set(700);
    const std::vector<BYTE> manyRuns = Save();
    ASSERT_EQ(Load(manyRuns), S_OK);
    ASSERT_EQ(Load(fewRuns), S_OK);
    EXPECT_FALSE(doc->settings->record.shownRuns.Test(700));
    EXPECT_FALSE(doc->settings->record.shownRuns.Test(3));
    EXPECT_EQ(Save(), fewRuns);
}
