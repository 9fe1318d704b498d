// A picture check of the OWL layer: a dialog from a template with several controls painted to a PNG, a page
// printed to a PDF, and a metafile recorded and played back into a bitmap. The files land beside the test
// program (or in OWL_DEMO_OUTPUT) so they can be looked at.
#include "dialog_template_builder.h"
#include "owl_fixture.h"

#include <owl/button.h>
#include <owl/checkbox.h>
#include <owl/combobox.h>
#include <owl/dialog.h>
#include <owl/edit.h>
#include <owl/gadgetwi.h>
#include <owl/btntextg.h>
#include <owl/listbox.h>
#include <owl/radiobut.h>
#include <owl/static.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

// Where the pictures go: OWL_DEMO_OUTPUT when someone asks to keep them, else a folder of this run under the
// temporary directory (never the sources, the build tree or the working directory).
std::filesystem::path OutputDir() {
    static const std::filesystem::path path = [] {
        const char* dir = std::getenv("OWL_DEMO_OUTPUT");
        std::filesystem::path p =
            dir && *dir ? std::filesystem::path(dir)
                        : std::filesystem::path(::testing::TempDir()) / ("owl_demo_" + std::to_string(::getpid()));
        std::filesystem::create_directories(p);
        return p;
    }();
    return path;
}

class DemoDialog : public owl::TDialog {
public:
    DemoDialog(const DLGTEMPLATE& tmpl) : TDialog(nullptr, tmpl, owl::NoAutoDelete) {
        Dose = new owl::TEdit(this, 201, 20);
        Dose->SetValidator(new owl::TFilterValidator(owl::TCharSet(L"-+eE0-9.")));
        Method = new owl::TComboBox(this, 202);
        Runs = new owl::TListBox(this, 203);
        Scientific = new owl::TCheckBox(this, 204);
        Down = new owl::TRadioButton(this, 205);
        Across = new owl::TRadioButton(this, 206);
    }
    void SetupWindow() override {
        TDialog::SetupWindow();
        for (const wchar_t* m : {L"Average", L"Maximum", L"Minimum", L"Max-Min", L"Integral"})
            Method->AddString(m);
        Method->SetSelIndex(3);
        for (const wchar_t* r : {L"Run 1  ch1", L"Run 2  ch2", L"Run 3  ch1"})
            Runs->AddString(r);
        Dose->SetText(L"0.125");
        Scientific->Check();
        Down->Check();
    }
    owl::TEdit* Dose;
    owl::TComboBox* Method;
    owl::TListBox* Runs;
    owl::TCheckBox* Scientific;
    owl::TRadioButton* Down;
    owl::TRadioButton* Across;
};

using OwlDemo = OwlTestBase;

TEST_F(OwlDemo, DialogFromTemplatePaintsToPng) {
    DialogTemplateBuilder b(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_MODALFRAME, 20, 20, 230, 150,
                            L"Tirova Settings");
    b.Item(0x80, 210, BS_GROUPBOX, 7, 5, 216, 60, L"Table View options")
        .Item(0x82, 211, SS_LEFT, 14, 19, 70, 8, L"&Calculation method:")
        .Item(0x85, 202, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 90, 17, 90, 60)
        .Item(0x82, 212, SS_LEFT, 14, 35, 70, 8, L"&Dose:")
        .Item(0x81, 201, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 90, 33, 60, 12)
        .Item(0x80, 204, BS_AUTOCHECKBOX | WS_TABSTOP, 14, 49, 160, 10, L"&Use scientific notation for numbers")
        .Item(0x80, 205, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 14, 70, 90, 10, L"D&own (next dose)")
        .Item(0x80, 206, BS_AUTORADIOBUTTON, 110, 70, 100, 10, L"Acro&ss (next channel)")
        .Item(0x83, 203, LBS_NOTIFY | WS_BORDER | WS_VSCROLL, 14, 84, 120, 40)
        .Item(0x80, IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 118, 130, 50, 14, L"OK")
        .Item(0x80, IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 173, 130, 50, 14, L"Cancel");
    DemoDialog dialog(*b.Get());
    ASSERT_TRUE(dialog.Create());
    dialog.Dose->SetFocus();
    dialog.Dose->SetSelection(5, 5);
    Win32Test::TypeText(L"5x");
    EXPECT_EQ(dialog.Dose->GetText(), L"0.1255"); // typed at the end; the letter x is filtered out
    dialog.Invalidate();
    Win32Test::PumpUntilIdle();
    auto png = OutputDir() / "owl_demo_dialog.png";
    ASSERT_TRUE(Win32Test::SaveWindowPng(dialog.GetHandle(), png.string()));
    EXPECT_GT(std::filesystem::file_size(png), 1000u);
    dialog.Destroy(IDCANCEL);
}

TEST_F(OwlDemo, GadgetWindowPaintsToPng) {
    auto* frame = new owl::TWindow(static_cast<owl::TWindow*>(nullptr), L"toolbar");
    frame->Attr.Style = WS_POPUP | WS_VISIBLE;
    frame->Attr.W = 320;
    frame->Attr.H = 60;
    auto* bar = new owl::TGadgetWindow(frame);
    bar->Attr.W = 320;
    for (const wchar_t* text : {L"Mark Dose", L"Add Response", L"Delete"}) {
        auto* g = new owl::TButtonTextGadget(static_cast<int>(bar->GetNumGadgets()) + 1, owl::TResId(),
                                             owl::TButtonTextGadget::sText, owl::TButtonGadget::Command, true);
        g->SetText(text);
        bar->Insert(*g);
    }
    bar->Insert(*new owl::TSeparatorGadget(8));
    auto* status = new owl::TTextGadget(0, owl::TGadget::Recessed, owl::TTextGadget::Left, 12, L"Ready");
    status->WideAsPossible = true;
    bar->Insert(*status);
    frame->Create();
    Win32Test::PumpUntilIdle();
    auto png = OutputDir() / "owl_demo_gadgets.png";
    ASSERT_TRUE(Win32Test::SaveWindowPng(frame->GetHandle(), png.string()));
    delete frame;
}

void DrawSample(owl::TDC& dc, int scale) {
    owl::TPen pen(owl::TColor(0, 0, 192), scale);
    owl::TBrush brush(owl::TColor(255, 255, 160));
    dc.SelectObject(pen);
    dc.SelectObject(brush);
    dc.Rectangle(10 * scale, 10 * scale, 190 * scale, 90 * scale);
    owl::TPen red(owl::TColor(200, 0, 0), scale);
    dc.SelectObject(red);
    dc.MoveTo(20 * scale, 80 * scale);
    for (int i = 1; i <= 16; ++i)
        dc.LineTo((20 + i * 10) * scale, (80 - (i * i) / 4) * scale);
    owl::TFont font(L"MS Shell Dlg 2", 14 * scale);
    dc.SelectObject(font);
    dc.SetBkMode(TRANSPARENT);
    dc.TextOut(25 * scale, 15 * scale, L"Dose-response");
    dc.RestoreObjects();
}

TEST_F(OwlDemo, PrintsOnePageToPdf) {
    Win32Test::PrinterSetup setup = Win32Test::GetPrinter();
    setup.pdfPath = (OutputDir() / "owl_demo_print.pdf").string();
    Win32Test::SetPrinter(setup);
    {
        owl::TPrintDC printer(L"winspool", L"PDF Printer");
        ASSERT_GT(printer.StartDoc(L"OWL demo"), 0);
        printer.StartPage();
        DrawSample(printer, 8);
        printer.TextOut(200, 900, L"Printed by the OWL print device context");
        printer.EndPage();
        printer.EndDoc();
    }
    EXPECT_EQ(Win32Test::GetPrintedPageCount(), 1);
    EXPECT_TRUE(std::filesystem::exists(setup.pdfPath));
}

TEST_F(OwlDemo, MetafilePlaysBackIntoABitmap) {
    owl::TScreenDC screen;
    owl::TRect frame(0, 0, 200 * 2646 / 100, 100 * 2646 / 100); // 0.01 mm at 96 dpi
    HENHMETAFILE metafile;
    {
        owl::TMetaFileDC recorder(screen, nullptr, &frame, nullptr);
        DrawSample(recorder, 1);
        metafile = recorder.CloseEnh();
    }
    ASSERT_NE(metafile, nullptr);
    owl::TBitmap bitmap(screen, 400, 200);
    {
        owl::TMemoryDC memory(screen);
        memory.SelectObject(bitmap);
        owl::TBrush white(owl::TColor::White);
        memory.FillRect(owl::TRect(0, 0, 400, 200), white);
        RECT target{0, 0, 400, 200}; // twice the recorded size
        ASSERT_TRUE(::PlayEnhMetaFile(memory, metafile, &target));
        // The rectangle's yellow fill, scaled by two.
        EXPECT_EQ(memory.GetPixel(300, 150), RGB(255, 255, 160));
    }
    ASSERT_TRUE(Win32Test::SaveBitmapPng(bitmap, (OutputDir() / "owl_demo_metafile.png").string()));
    ::DeleteEnhMetaFile(metafile);
}

} // namespace
