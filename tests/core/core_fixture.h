// What the analysis-core tests share: a document over a recording of the stand-in host, streams in memory (one of
// them failing its writes), a table-view manager that keeps the column layout, and views that record what the
// document asks of them.
#pragma once

#include <gtest/gtest.h>

#include <objbase.h>
#include <win32_test_kernel.h>
#include <win32_test_user.h>

#include <map>
#include <string>
#include <vector>

#include "base/xqor.h"
#include "core/document.h"
#include "core/table_view_manager_factory.h"
#include "platform/velmora/host_test_objects.h"
#include "velmora_test.h"

namespace CoreTest {

// ---- Streams --------------------------------------------------------------------------------------------------

inline IStream* NewStream(const std::vector<BYTE>& bytes = {}) {
    IStream* stream = nullptr;
    EXPECT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
    if (!bytes.empty()) {
        ULONG written = 0;
        stream->Write(bytes.data(), ULONG(bytes.size()), &written);
        LARGE_INTEGER zero{};
        stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    }
    return stream;
}

inline std::vector<BYTE> BytesOf(IStream* stream) {
    STATSTG stat{};
    stream->Stat(&stat, STATFLAG_NONAME);
    std::vector<BYTE> bytes(size_t(stat.cbSize.QuadPart));
    LARGE_INTEGER zero{};
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    ULONG read = 0;
    if (!bytes.empty())
        stream->Read(bytes.data(), ULONG(bytes.size()), &read);
    return bytes;
}

// The offset of the first byte in which two streams differ (the shorter length when one is a prefix).
inline size_t FirstDifference(const std::vector<BYTE>& a, const std::vector<BYTE>& b) {
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    return i;
}

inline DWORD WordAt(const std::vector<BYTE>& b, size_t offset) {
    return DWORD(b[offset]) | DWORD(b[offset + 1]) << 8 | DWORD(b[offset + 2]) << 16 | DWORD(b[offset + 3]) << 24;
}

inline double DoubleAt(const std::vector<BYTE>& b, size_t offset) {
    double d = 0;
    memcpy(&d, b.data() + offset, 8);
    return d;
}

// A memory stream whose writes fail once `limit` bytes have been written.
class FailingStream : public IStream {
public:
    explicit FailingStream(size_t limit) : inner_(NewStream()), limit_(limit) {}
    ~FailingStream() { inner_->Release(); }
    HRESULT QueryInterface(REFIID, void** out) override {
        *out = this;
        return S_OK;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT Read(void* pv, ULONG cb, ULONG* read) override { return inner_->Read(pv, cb, read); }
    HRESULT Write(const void* pv, ULONG cb, ULONG* written) override {
        const ULONG room = written_ >= limit_ ? 0 : ULONG(std::min<size_t>(cb, limit_ - written_));
        ULONG done = 0;
        inner_->Write(pv, room, &done);
        written_ += done;
        if (written)
            *written = done;
        return done == cb ? S_OK : STG_E_MEDIUMFULL;
    }
    HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) override {
        return inner_->Seek(move, origin, position);
    }
    HRESULT SetSize(ULARGE_INTEGER size) override { return inner_->SetSize(size); }
    HRESULT CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override { return E_NOTIMPL; }
    HRESULT Commit(DWORD) override { return S_OK; }
    HRESULT Revert() override { return E_NOTIMPL; }
    HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT Stat(STATSTG* stat, DWORD flags) override { return inner_->Stat(stat, flags); }
    HRESULT Clone(IStream**) override { return E_NOTIMPL; }

private:
    IStream* inner_;
    size_t limit_;
    size_t written_ = 0;
};

// ---- The table-view manager -------------------------------------------------------------------------------------

// Keeps a column layout and writes and reads it in the manager's stream form: u32 version 2, n, the n order
// entries, the n stored widths, then 1337. Records the calls the document makes.
class LayoutManager final : public ITableViewManager {
public:
    LayoutManager() : order{0, 1, 2}, widths{100, 100, 100} {}
    HRESULT QueryInterface(REFIID iid, void** out) override {
        *out = nullptr;
        if (iid != __uuidof(IUnknown) && iid != __uuidof(ITableViewManager))
            return E_NOINTERFACE;
        *out = this;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ULONG(++refs); }
    ULONG Release() override { return ULONG(--refs); } // kept by the test registry, never deleted early
    HRESULT CreateView(ULONG, HWND, IDocumentFrame*, IMessageHandler*, ITableDataManager*, ITableStoredRowInfo*,
                       ITableUserActionHandler*, IListGenerator*) override {
        return E_NOTIMPL;
    }
    HRESULT MoveView(ULONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG) override { return E_NOTIMPL; }
    HRESULT DestroyView(ULONG) override { return S_OK; }
    HRESULT Refresh(ULONG) override {
        ++refreshes;
        return E_FAIL; // no window
    }
    HRESULT SetCurrentCell(ULONG, LONG, ULONG) override { return E_FAIL; }
    HRESULT SelectRows(ULONG flags, LONG first, LONG end) override {
        selectRows.push_back({LONG(flags), first, end});
        return E_FAIL;
    }
    HRESULT SelectCell(ULONG, ULONG, LONG, LONG) override { return E_FAIL; }
    HRESULT SetStyle(ULONG) override { return E_FAIL; }
    HRESULT AddToDataPad(ULONG) override { return E_FAIL; }
    HRESULT LoadLayout(ULONG, IBinInStream* in) override {
        ULONG version = 0, n = 0;
        in->ReadULong(&version);
        if (version > 2)
            throw XQor(QOR_E_NEWER_VERSION);
        order.clear();
        widths.clear();
        in->ReadULong(&n);
        for (ULONG i = 0; i < n && in->GetStatus() == S_OK; ++i) {
            ULONG v = 0;
            if (in->ReadULong(&v) == S_OK)
                order.push_back(v);
        }
        if (version > 1)
            for (ULONG i = 0; i < n && in->GetStatus() == S_OK; ++i) {
                ULONG v = 0;
                if (in->ReadULong(&v) == S_OK)
                    widths.push_back(v);
            }
        ULONG trailer = 0;
        in->ReadULong(&trailer);
        ++loads;
        return trailer == 1337 ? S_OK : E_FAIL;
    }
    HRESULT SaveLayout(ULONG, IBinOutStream* out) override {
        out->WriteULong(2);
        out->WriteULong(ULONG(order.size()));
        for (ULONG v : order)
            out->WriteULong(v);
        for (ULONG v : widths)
            out->WriteULong(v);
        out->WriteULong(1337);
        ++saves;
        return S_OK;
    }
    HRESULT Reserved(ULONG, ULONG, ULONG, ULONG) override { return E_NOTIMPL; }
    HRESULT ScrollToRow(ULONG, LONG) override { return E_FAIL; }
    HRESULT SetShowLatestRow(ULONG, VARIANT_BOOL) override { return E_FAIL; }
    HRESULT ExportCsv(ULONG, Qor::String*) override { return E_FAIL; }

    struct Rows {
        LONG flags, first, end;
    };
    int refs = 0;
    int refreshes = 0;
    int loads = 0;
    int saves = 0;
    std::vector<Rows> selectRows;
    std::vector<ULONG> order;
    std::vector<ULONG> widths;
};

// Every manager the document made since the last Clear, in order of making; they live until Clear.
std::vector<LayoutManager*>& Managers();
void ClearManagers();
ITableViewManager* MakeLayoutManager();

// ---- The host's command-state object --------------------------------------------------------------------------

class CommandState : public TestOwnedFaces<IVynCommandState> {
public:
    HRESULT SetText(IQorString*) override { return S_OK; }
    HRESULT SetEnabled(VARIANT_BOOL e) override {
        enabled = e;
        return S_OK;
    }
    HRESULT SetChecked(VARIANT_BOOL) override { return S_OK; }
    VARIANT_BOOL enabled = 0x1234; // not reported
};

// ---- Views ------------------------------------------------------------------------------------------------------

// What the views were asked, in order ("table:Refresh", "results:SetPlotClickPoint", ...).
std::vector<std::string>& ViewLog();
// WM_TIMER ids that each test window received.
std::map<HWND, std::vector<UINT_PTR>>& TimerLog();
HWND NewTestWindow();

class TestViewBase : public Tirova::DocumentViewFace {
public:
    explicit TestViewBase(const char* name) : name_(name), window_(NewTestWindow()) {}
    ~TestViewBase() override { DestroyWindow(window_); }
    HWND ViewWindow() const override { return window_; }
    void Refresh() override { Log("Refresh"); }
    DWORD CopyToClipboard() override {
        Log("CopyToClipboard");
        return 1;
    }
    DWORD PrintPreview() override {
        Log("PrintPreview");
        return 1;
    }
    DWORD Print() override {
        Log("Print");
        return 1;
    }
    void Log(const std::string& what) { ViewLog().push_back(name_ + ":" + what); }

private:
    std::string name_;
    HWND window_;
};

// A Table View as far as the document's calls go: its buttons send the module's messages through the document's
// sender, and its Mark Dose and Add Response run the document's operations for its current cell the way the Table
// View does (the run label without its default word and brackets, "(marked)" after a first mark).
class TestTableView : public TestViewBase, public Tirova::TableViewFace {
public:
    explicit TestTableView(Tirova::Document* doc) : TestViewBase("table"), doc_(doc) {}
    bool HasCurrentCell() const override { return row >= 0; }
    int CurrentChannel() const override { return channel; }
    bool CommentOffered() const override { return offered; }
    void SetCommentOffered(bool o) override { offered = o; }
    void SetCurrentCell(int r, int c) override {
        Log("SetCurrentCell " + std::to_string(r) + "," + std::to_string(c));
        row = r;
        column = c;
        if (doc_->cellAnalysis)
            doc_->cellAnalysis->Select(r, c);
    }
    void UpdateControls() override { Log("UpdateControls"); }
    void ApplyDoseComment(DoseCommentRef comment, bool earliest, bool reported, bool again) override {
        Log("ApplyDoseComment");
        offers.push_back({comment, earliest, reported, again, trazelViewUpdates});
    }
    void SetTrazelViewUpdates(bool on) override { trazelViewUpdates = on; }
    void OnMarkDoseClicked() override;
    void OnAddResponseClicked() override;
    void MarkDose(bool fromAddResponse) override;
    void AddResponse() override;
    bool ExportToText() override {
        Log("ExportToText");
        return exportAnswer;
    }
    void LastExportFailure(Qor::String& path, DWORD& error) const override {
        path = exportFailurePath;
        error = exportFailure;
    }
    Qor::String exportFailurePath;
    DWORD exportFailure = ERROR_SUCCESS;

    // The run label as the Table View writes it into a dose comment.
    Qor::String RunLabel() const;
    Qor::String DoseText() const;

    struct Offer {
        DoseCommentRef comment;
        bool earliest, reported, again;
        bool trazelViewUpdates; // the view's updates while the comment was offered
    };
    std::vector<Offer> offers;
    int row = -1;
    int column = -1;
    int channel = 0;
    bool offered = false;
    bool trazelViewUpdates = true;
    bool exportAnswer = true; // what the view's own text export reports
    int markDoseClicks = 0;
    int addResponseClicks = 0;

private:
    Tirova::Document* doc_;
};

class TestResultsPlot : public Tirova::ResultsPlotFace {
public:
    TestResultsPlot() : window_(NewTestWindow()) {}
    ~TestResultsPlot() override { DestroyWindow(window_); }
    HWND PlotWindow() const override { return window_; }
    void Refresh() override { ViewLog().push_back("plot:Refresh"); }

private:
    HWND window_;
};

class TestResultsView : public TestViewBase, public Tirova::ResultsViewFace {
public:
    TestResultsView() : TestViewBase("results") {}
    Tirova::ResultsPlotFace* ResultsPlot() override { return &plot; }
    void SetHalfAreaLayout(bool half) override { halfArea = half; }
    void SetPlotClickPoint(double x, double y) override {
        Log("SetPlotClickPoint");
        clickX = x;
        clickY = y;
    }
    void UpdateRunButtons(int, bool) override { Log("UpdateRunButtons"); }
    TestResultsPlot plot;
    bool halfArea = true;
    double clickX = 0, clickY = 0;
};

class TestAnalysisView : public TestViewBase, public Tirova::AnalysisViewFace {
public:
    TestAnalysisView() : TestViewBase("analysis") {}
    Tirova::AnalysisPlotFace* AnalysisPlot() override { return &plot; }
    void Refresh() override { Log(plot.rangeReset ? "Refresh reset" : "Refresh"); }
    Tirova::AnalysisPlotFace plot;
};

// ---- Recordings and documents -----------------------------------------------------------------------------------

// A recording of `channels` channels with records of the given sample intervals and lengths; sample i of channel
// c in record r is f(r, c, i).
template <class F>
VelmoraTest::RecordingDesc MakeRecording(int channels, const std::vector<std::pair<double, size_t>>& records, F f) {
    VelmoraTest::RecordingDesc d;
    d.title = L"Ileum";
    for (int c = 0; c < channels; ++c)
        d.channels.push_back({L"Tension " + std::to_wstring(c + 1), L"mN"});
    for (size_t r = 0; r < records.size(); ++r) {
        VelmoraTest::RecordDesc rec;
        rec.sampleInterval = records[r].first;
        rec.samples.resize(size_t(channels));
        for (int c = 0; c < channels; ++c)
            for (size_t i = 0; i < records[r].second; ++i)
                rec.samples[size_t(c)].push_back(f(int(r), c, i));
        d.records.push_back(rec);
    }
    return d;
}

// A started framework, a fresh user state, a document over a recording and, while attached, its three views.
class DocumentTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens the recording and a document on it (set up, and in the recording's message and notification routes).
    void Open(const VelmoraTest::RecordingDesc& desc);
    // A second document on the same recording, set up the same way.
    Tirova::Document* OpenAnother();
    void CloseDocument(Tirova::Document*& doc);
    void AttachViews(bool table = true, bool results = true, bool analysis = true);
    void DetachViews();

    // The Trazel View selection, in the recording and in the document (as the selection scan leaves it).
    void Select(RecordPosition start, RecordPosition end);
    // Texts of a column of the table, rows from `from`.
    std::vector<std::wstring> ColumnTexts(int column, int from = 0);
    std::wstring Text(int row, int column) { return doc->tableData->GetCell(row, column)->text.wstr(); }
    Tirova::TableViewElem& Cell(int row, int column) { return *doc->tableData->GetCell(row, column); }

    std::vector<BYTE> Save(Tirova::Document* d = nullptr);
    HRESULT Load(const std::vector<BYTE>& bytes, Tirova::Document* d = nullptr);

    VelmoraTest::Recording* rec = nullptr;
    Tirova::Document* doc = nullptr;
    std::vector<Tirova::Document*> others;
    TestTableView* table = nullptr;
    TestResultsView* results = nullptr;
    TestAnalysisView* analysis = nullptr;
};

} // namespace CoreTest
