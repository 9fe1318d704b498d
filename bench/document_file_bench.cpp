// Saving and opening a host document file whose module table has 100, 1,000 and 10,000 doses by 64 runs, beside
// a plain read and a plain copy of the same bytes, each pair timed in one iteration in alternating order.
// Targets: the open within 10 x the plain read ("ratio" of BM_OpenDocument), the save within 5 x the plain copy
// ("ratio" of BM_SaveDocument), and the peak memory of each at most 2 x the file's size ("peak_over_file"), at
// every size (linear). Peak memory is the peak resident growth of one open or save in a child process.
// "module_load_ms" and "module_save_ms" are the module's own Load and Save over a memory stream, for where the
// time goes.
#include <benchmark/benchmark.h>

#include "bench/bench_main.h"
#include "bench/peak_memory.h"

#include <objbase.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/document.h"
#include "core/table_view_manager_factory.h"
#include "core/table_view_matrix.h"
#include "host/host_accessors.h"
#include "host/tirova_document_class.h"
#include "tableview/table_view_mgr.h"
#include "velmora_test.h"

namespace {

constexpr unsigned kRuns = 64;

ITableViewManager* NewTableViewManager() {
    auto* manager = new TVF_TableViewMgr;
    manager->AddRef();
    return static_cast<ITableViewManager*>(manager);
}

// The module's document class, registered with the host as the module registers it.
ICustomDocClass* DocumentClass() {
    static ICustomDocClass* const cls = [] {
        VelmoraTest::StartFramework();
        Tirova::SetTableViewManagerFactory(&NewTableViewManager);
        auto* documentClass = new Tirova::DocumentClass;
        documentClass->AddRef();
        GetVynClassRegistry()->Register(documentClass->ClassFace());
        return documentClass->ClassFace();
    }();
    return cls;
}

// The object that saves and loads the document's module stream, as the host's file asks for it.
struct ModulePersist {
    ICustomDocument2* custom = nullptr;
    IPersistStream* persist = nullptr;
    explicit ModulePersist(IUnknown* document) {
        DWORD other = 0;
        document->QueryInterface(__uuidof(ICustomDocument2), (void**)&custom);
        custom->GetPersistObject(0, 2, &other, &persist);
    }
    ModulePersist(const ModulePersist&) = delete;
    ModulePersist& operator=(const ModulePersist&) = delete;
    ~ModulePersist() {
        persist->Release();
        custom->Release();
    }
};

// A saved document: a short recording and a table of `doses` doses by 64 runs, every response cell calculated.
class SavedDocument {
public:
    explicit SavedDocument(unsigned doses) {
        path_ = "/tmp/tirova_document_bench_" + std::to_string(getpid()) + "_" + std::to_string(doses) + ".vlm";
        VelmoraTest::RecordingDesc desc;
        desc.title = L"Bench";
        desc.channels = {{L"Tension", L"mN"}};
        desc.records.push_back({0.001, {std::vector<float>(1000, 1.0f)}});
        VelmoraTest::Recording* recording = VelmoraTest::OpenRecording(desc);
        Tirova::Document* doc = Tirova::DocumentOf(recording->OpenDocument(DocumentClass()));
        for (unsigned c = doc->matrix->GetColumnCount(); c < Tirova::TableViewMatrix::kFirstRunColumn + kRuns; ++c)
            doc->tableData->AppendColumn();
        while (doc->matrix->GetRowCount() < Tirova::TableViewMatrix::kFirstDataRow + doses)
            doc->matrix->AppendRow();
        for (unsigned d = 0; d < doses; ++d) {
            const unsigned row = Tirova::TableViewMatrix::kFirstDataRow + d;
            const double dose = 1e-9 * std::pow(10.0, 0.001 * d);
            doc->SetCellText(int(row), 1, Qor::String(std::to_wstring(dose)));
            for (unsigned run = 0; run < kRuns; ++run) {
                Tirova::TableViewElem* cell =
                    doc->matrix->GetCell(int(row), int(Tirova::TableViewMatrix::kFirstRunColumn + run));
                cell->channel = 0;
                cell->windowStart = RecordPosition(100 + d % 500, 0);
                cell->windowEnd = RecordPosition(200 + d % 500, 0);
                cell->doseMark = RecordPosition(100 + d % 500, 0);
                cell->result = 0.5 + 0.001 * d + 0.01 * run;
                cell->text = Qor::String(std::to_wstring(cell->result));
                cell->hasResponse = 1;
                cell->marked = 1;
            }
        }
        std::wstring error;
        if (!VelmoraTest::SaveDocumentFile(recording, path_, error))
            std::fprintf(stderr, "the document could not be saved\n");
        VelmoraTest::CloseRecording(recording);
        std::FILE* f = std::fopen(path_.c_str(), "rb");
        std::fseek(f, 0, SEEK_END);
        size_ = std::ftell(f);
        std::fclose(f);
    }
    ~SavedDocument() { std::remove(path_.c_str()); }
    const std::string& Path() const { return path_; }
    long long Size() const { return size_; }

private:
    std::string path_;
    long long size_ = 0;
};

const SavedDocument& DocumentOf(unsigned doses) {
    static std::map<unsigned, std::unique_ptr<SavedDocument>> documents;
    auto& d = documents[doses];
    if (!d)
        d = std::make_unique<SavedDocument>(doses);
    return *d;
}

// The plain read: the whole file into memory in one go.
std::vector<char> PlainRead(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    std::fseek(f, 0, SEEK_END);
    std::vector<char> bytes(size_t(std::ftell(f)));
    std::fseek(f, 0, SEEK_SET);
    if (std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size())
        bytes.clear();
    std::fclose(f);
    return bytes;
}

// The plain copy: the file's bytes read and written to another file, a block at a time.
bool PlainCopy(const std::string& from, const std::string& to) {
    std::FILE* in = std::fopen(from.c_str(), "rb");
    std::FILE* out = std::fopen(to.c_str(), "wb");
    std::vector<char> block(1 << 20);
    bool ok = in && out;
    for (size_t n; ok && (n = std::fread(block.data(), 1, block.size(), in)) > 0;)
        ok = std::fwrite(block.data(), 1, n, out) == n;
    if (in)
        std::fclose(in);
    if (out)
        ok = std::fclose(out) == 0 && ok;
    return ok;
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

template <class F> double Timed(F&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return Seconds(std::chrono::steady_clock::now() - start);
}

void BM_OpenDocument(benchmark::State& state) {
    const SavedDocument& saved = DocumentOf(unsigned(state.range(0)));
    double openTime = 0, readTime = 0;
    bool openFirst = true;
    auto open = [&] {
        std::wstring error;
        VelmoraTest::Recording* recording = VelmoraTest::OpenDocumentFile(saved.Path(), error);
        if (!recording || recording->OpenDocuments().empty()) {
            state.SkipWithError("the document did not open");
            return;
        }
        VelmoraTest::CloseRecording(recording);
    };
    auto read = [&] {
        if (PlainRead(saved.Path()).size() != size_t(saved.Size()))
            state.SkipWithError("the plain read failed");
    };
    for (auto _ : state) {
        double thisOpen = 0;
        if (openFirst) {
            thisOpen = Timed(open);
            readTime += Timed(read);
        } else {
            readTime += Timed(read);
            thisOpen = Timed(open);
        }
        openFirst = !openFirst;
        openTime += thisOpen;
        state.SetIterationTime(thisOpen);
    }
    const long long peak = TirovaBench::PeakResidentGrowth([&] {
        std::wstring error;
        benchmark::DoNotOptimize(VelmoraTest::OpenDocumentFile(saved.Path(), error));
    });
    // Where the time goes: the module's own Load from a memory stream holding its bytes, alone.
    {
        std::wstring error;
        VelmoraTest::Recording* recording = VelmoraTest::OpenDocumentFile(saved.Path(), error);
        double moduleLoad = 0;
        {
            const ModulePersist module(recording->OpenDocuments().front().document);
            IStream* stream = nullptr;
            CreateStreamOnHGlobal(nullptr, TRUE, &stream);
            module.persist->Save(stream, FALSE);
            moduleLoad = Timed([&] {
                LARGE_INTEGER start{};
                stream->Seek(start, STREAM_SEEK_SET, nullptr);
                module.persist->Load(stream);
            });
            stream->Release();
        }
        VelmoraTest::CloseRecording(recording);
        state.counters["module_load_ms"] = 1000.0 * moduleLoad;
    }
    state.counters["ratio"] = openTime / readTime;
    state.counters["read_ms"] = 1000.0 * readTime / double(state.iterations());
    state.counters["file_MB"] = double(saved.Size()) / 1e6;
    state.counters["peak_MB"] = double(peak) / 1e6;
    state.counters["peak_over_file"] = double(peak) / double(saved.Size());
}

void BM_SaveDocument(benchmark::State& state) {
    const SavedDocument& saved = DocumentOf(unsigned(state.range(0)));
    std::wstring error;
    VelmoraTest::Recording* recording = VelmoraTest::OpenDocumentFile(saved.Path(), error);
    if (!recording) {
        state.SkipWithError("the document did not open");
        return;
    }
    const std::string target = saved.Path() + ".again";
    const std::string copy = saved.Path() + ".copy";
    double saveTime = 0, copyTime = 0;
    bool saveFirst = true;
    auto save = [&] {
        std::wstring why;
        if (!VelmoraTest::SaveDocumentFile(recording, target, why))
            state.SkipWithError("the save failed");
    };
    auto plain = [&] {
        if (!PlainCopy(saved.Path(), copy))
            state.SkipWithError("the plain copy failed");
    };
    for (auto _ : state) {
        double thisSave = 0;
        if (saveFirst) {
            thisSave = Timed(save);
            copyTime += Timed(plain);
        } else {
            copyTime += Timed(plain);
            thisSave = Timed(save);
        }
        saveFirst = !saveFirst;
        saveTime += thisSave;
        state.SetIterationTime(thisSave);
    }
    const long long peak = TirovaBench::PeakResidentGrowth([&] {
        std::wstring why;
        VelmoraTest::SaveDocumentFile(recording, target, why);
    });
    // Where the time goes: the module's own Save into a memory stream, alone.
    double moduleSave = 0;
    {
        const ModulePersist module(recording->OpenDocuments().front().document);
        moduleSave = Timed([&] {
            IStream* stream = nullptr;
            CreateStreamOnHGlobal(nullptr, TRUE, &stream);
            module.persist->Save(stream, FALSE);
            stream->Release();
        });
    }
    state.counters["module_save_ms"] = 1000.0 * moduleSave;
    VelmoraTest::CloseRecording(recording);
    std::remove(target.c_str());
    std::remove(copy.c_str());
    state.counters["ratio"] = saveTime / copyTime;
    state.counters["copy_ms"] = 1000.0 * copyTime / double(state.iterations());
    state.counters["file_MB"] = double(saved.Size()) / 1e6;
    state.counters["peak_MB"] = double(peak) / 1e6;
    state.counters["peak_over_file"] = double(peak) / double(saved.Size());
}

void Sizes(benchmark::internal::Benchmark* b) {
    b->Arg(100)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_OpenDocument)->Apply(Sizes);
BENCHMARK(BM_SaveDocument)->Apply(Sizes);

} // namespace

int main(int argc, char** argv) {
    TirovaBench::ReturnLargeBlocksToTheSystem();
    return TirovaBench::RunBenchmarks(argc, argv);
}
