// The printout base: its operations for the host, the device contexts it builds for printing and preview, and a
// print through the host's print service that ends as a PDF.
#include "host_fixture.h"

#include <filesystem>
#include <cstdlib>
#include <fstream>

#include <unistd.h>

#include "host/vyn_printout.h"
#include "win32_test.h"

namespace {

// Draws a frame and the page number; counts what it was asked.
class TestPrintout : public VynPrintout {
public:
    TestPrintout(IUnknown* owner, const Qor::String& title, DWORD pages) : VynPrintout(owner, title), pages_(pages) {}
    using VynPrintout::GetPageCount;
    using VynPrintout::PrintPage;
    // This overload and the three-argument PrintPage would hide the base's host-facing ones,
    // GetPageCount(&count) and PrintPage(page, x), without the using declarations above.
    DWORD GetPageCount() override { return pages_; }
    void PrintPage(int page, owl::TDC& dc, DWORD) override {
        printed.push_back(page);
        lastDC = &dc;
        // The page is the rectangle passed to SetDCs. For one of 2000 by 3000 the frame runs from
        // 100,100 to 1900,2900.
        const RECT& r = PageRect();
        // The pen is a member because it stays selected in dc after this method returns and must
        // not be destroyed while in use there.
        dc.SelectObject(pen_);
        Rectangle(dc, r.left + 100, r.top + 100, r.right - 100, r.bottom - 100);
        // Pages are numbered from 0 inside and from 1 on paper: page 0 prints "Page 1".
        std::wstring text = L"Page " + std::to_wstring(page + 1);
        TextOutW(dc, r.left + 200, r.top + 200, text.c_str(), int(text.size()));
    }
    std::vector<int> printed;
    // Kept for comparison with DrawingDC and not owned.
    owl::TDC* lastDC = nullptr;

private:
    DWORD pages_;
    owl::TPen pen_{RGB(0, 0, 0), 12};
};

// A printout whose page count is the base's.
class OnePagePrintout : public VynPrintout {
public:
    using VynPrintout::PrintPage;
    using VynPrintout::VynPrintout;
    void PrintPage(int, owl::TDC&, DWORD) override { ++pages; }
    int pages = 0;
};

class Printouts : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        // Set up anew for each test, as one of them takes the printer away.
        Win32Test::SetPrinter(Win32Test::PrinterSetup{});
    }
    // Where the printed files go: TIROVA_HOST_OUTPUT when someone wants to keep them, else a folder of this run
    // under the test temp directory.
    static std::filesystem::path OutputDir() {
        static const std::filesystem::path path = [] {
            const char* dir = std::getenv("TIROVA_HOST_OUTPUT");
            // An unset and an empty variable both select the temporary folder; the process id
            // keeps runs at the same time apart. The lambda runs once, so the choice holds for the
            // whole run.
            std::filesystem::path p = dir && *dir ? std::filesystem::path(dir)
                                                  : std::filesystem::path(::testing::TempDir()) /
                                                        ("tirova_printouts_" + std::to_string(::getpid()));
            std::filesystem::create_directories(p);
            return p;
        }();
        return path;
    }
};

TEST_F(Printouts, InterfaceOperations) {
    TestOwned<IUnknown> owner;
    auto* p = new TestPrintout(&owner, Qor::String(L"Table"), 3);
    p->AddRef();
    DWORD value = 0;
    p->GetValue(&value);
    // The value is the page count, the same 3 that GetPageCount reports below.
    EXPECT_EQ(value, 3u);
    // Starts with an old text so that the check proves it was replaced.
    BSTR title = SysAllocString(L"old");
    p->GetTitle(&title);
    EXPECT_EQ(std::wstring(title), L"Table");
    SysFreeString(title);
    IUnknown* o = nullptr;
    p->GetOwner(&o);
    EXPECT_EQ(o, &owner);
    IUnknown* other = reinterpret_cast<IUnknown*>(1);
    EXPECT_EQ(p->QueryInterface(__uuidof(IVynPrintoutEx), (void**)&other), S_OK);
    other->Release();
    EXPECT_EQ(p->QueryInterface(__uuidof(IPersistStream), (void**)&other), E_NOINTERFACE);
    EXPECT_EQ(p->Op11(0, 0), E_NOTIMPL);

    DWORD count = 0;
    p->GetPageCount(&count);
    EXPECT_EQ(count, 3u);
    for (DWORD page : {0u, 1u, 2u})
        EXPECT_EQ(p->HasPage(page), S_OK) << page;
    // Three pages are numbered 0 to 2, so 3 is the first one past the end. S_FALSE still passes
    // SUCCEEDED, so a caller has to compare with S_OK.
    EXPECT_EQ(p->HasPage(3), S_FALSE);
    p->Release();

    auto* empty = new OnePagePrintout(nullptr, Qor::String());
    empty->AddRef();
    BSTR none = SysAllocString(L"old");
    empty->GetTitle(&none);
    EXPECT_EQ(none, nullptr) << "an empty title leaves the place null";
    empty->GetPageCount(&count);
    EXPECT_EQ(count, 1u) << "one page unless the printout says otherwise";
    empty->Release();
}

TEST_F(Printouts, PrintPageNeedsDeviceContexts) {
    auto* p = new TestPrintout(nullptr, Qor::String(L"T"), 1);
    p->AddRef();
    DWORD count = 0;
    // Asked first, so that the missing device context is the only reason left for the failure
    // below.
    p->GetPageCount(&count);
    EXPECT_EQ(p->PrintPage(0, 0), E_UNEXPECTED) << "nothing to draw on yet";
    EXPECT_TRUE(p->printed.empty());
    p->Release();
}

TEST_F(Printouts, SetDCsBuildsPrintAndPreviewContexts) {
    auto* p = new TestPrintout(nullptr, Qor::String(L"T"), 2);
    p->AddRef();
    HDC printer = CreateDCW(L"winspool", L"PDF Printer", L"FILE:", nullptr);
    HDC screen = CreateCompatibleDC(nullptr);
    RECT page{0, 0, 2000, 3000};

    // Without a third argument the second context is the one to print on.
    p->SetDCs(&page, printer, nullptr);
    ASSERT_NE(p->DrawingDC(), nullptr);
    EXPECT_EQ(p->DrawingDC()->GetHDC(), printer);
    EXPECT_EQ(p->PrinterDC(), nullptr) << "printing draws on the printer itself";
    EXPECT_EQ(p->PageRect().bottom, 3000);

    // The same printout is now switched to preview: the screen is drawn on and the printer serves
    // as the model for the page.
    p->SetDCs(&page, screen, printer);
    ASSERT_NE(p->PrinterDC(), nullptr);
    EXPECT_EQ(p->PrinterDC()->GetHDC(), printer);
    auto* preview = dynamic_cast<owl::TPrintPreviewDC*>(p->DrawingDC());
    ASSERT_NE(preview, nullptr) << "a preview draws the printer's page on the screen";
    // The preview reports the printer's width and not the screen's, so a page is laid out alike in
    // both.
    EXPECT_EQ(preview->GetDeviceCaps(HORZRES), GetDeviceCaps(printer, HORZRES));
    DWORD count = 0;
    p->GetPageCount(&count);
    EXPECT_EQ(p->PrintPage(1, 0), S_OK);
    EXPECT_EQ(p->lastDC, preview);
    p->Release(); // deletes its context objects, not the host's contexts
    // A nonzero width shows that the printer's handle still works, so deleting both contexts
    // remains the test's job.
    EXPECT_NE(GetDeviceCaps(printer, HORZRES), 0);
    DeleteDC(screen);
    DeleteDC(printer);
}

TEST_F(Printouts, HostPrintServiceWritesAPdfPagePerPage) {
    std::string pdf = (OutputDir() / "printout.pdf").string();
    // A file left by an earlier run, likely when the output folder is kept, could otherwise
    // satisfy the check of the PDF header.
    std::filesystem::remove(pdf);
    VelmoraTest::SetPrintOutput(pdf);
    auto* p = new TestPrintout(nullptr, Qor::String(L"Two pages"), 2);
    p->AddRef();
    IVynPrintService* service = nullptr;
    ITrazelApplication* app = nullptr;
    CoGetClassObject(CLSID_TrazelApplication, CLSCTX_ALL, nullptr, __uuidof(ITrazelApplication), (void**)&app);
    ASSERT_NE(app, nullptr);
    app->GetPrintService(&service);
    // The service has its own reference and stays usable after the application is released.
    app->Release();
    ASSERT_EQ(service->Print(p, 1), S_OK);
    service->Release();
    // Each page was asked for once and in order. The printer's own count, checked next, has to
    // agree.
    EXPECT_EQ(p->printed, (std::vector<int>{0, 1}));
    EXPECT_EQ(Win32Test::GetPrintedPageCount(), 2);
    ASSERT_EQ(VelmoraTest::PrintRequests().size(), 1u);
    EXPECT_EQ(VelmoraTest::PrintRequests()[0].output, pdf);
    EXPECT_EQ(VelmoraTest::PrintRequests()[0].title, L"Two pages");
    std::ifstream in(pdf, std::ios::binary);
    // Four characters are read and the fifth stays zero to end the string. A missing or shorter
    // file leaves zeros, and the comparison fails.
    char magic[5] = {};
    in.read(magic, 4);
    EXPECT_STREQ(magic, "%PDF");
    // Page 1 as a person sees it.
    Win32Test::RenderPrintedPagePng(0, (OutputDir() / "printout-page1.png").string(), 0.2);
    p->Release();
}

TEST_F(Printouts, PrintWithoutAPrinterFails) {
    Win32Test::PrinterSetup none;
    // Replaces the working printer that SetUp provided.
    none.present = false;
    Win32Test::SetPrinter(none);
    auto* p = new TestPrintout(nullptr, Qor::String(L"T"), 1);
    p->AddRef();
    IVynPrintService* service = nullptr;
    ITrazelApplication* app = nullptr;
    CoGetClassObject(CLSID_TrazelApplication, CLSCTX_ALL, nullptr, __uuidof(ITrazelApplication), (void**)&app);
    app->GetPrintService(&service);
    app->Release();
    // The failure comes before any page is drawn, yet the request is still recorded, with an empty
    // output path.
    EXPECT_EQ(service->Print(p, 1), E_FAIL);
    service->Release();
    EXPECT_TRUE(p->printed.empty());
    ASSERT_EQ(VelmoraTest::PrintRequests().size(), 1u);
    EXPECT_TRUE(VelmoraTest::PrintRequests()[0].output.empty());
    p->Release();
}

} // namespace
