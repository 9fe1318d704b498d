// The printer DC: each page is recorded, and EndDoc writes them as one PDF (one page per StartPage) to the
// path the test API chose. The recorded pages stay available for print preview.
#include <cairo-pdf.h>

#include "gdi_objects.h"
#include "gdi_settings.h"

namespace Win32Gdi {

PrintJob::~PrintJob() {
    for (auto* p : pages)
        DestroyRecording(p);
}

std::shared_ptr<PrintJob>& LastPrintJob() {
    static auto* job = new std::shared_ptr<PrintJob>;
    return *job;
}

namespace {
bool WritePdf(const DcObject& dc, const PrintJob& job) {
    double w = dc.physW * 72.0 / dc.dpiX, h = dc.physH * 72.0 / dc.dpiY;
    cairo_surface_t* pdf = cairo_pdf_surface_create(job.pdfPath.c_str(), w, h);
    if (cairo_surface_status(pdf) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(pdf);
        return false;
    }
    for (auto* page : job.pages) {
        cairo_t* cr = cairo_create(pdf);
        cairo_scale(cr, 72.0 / dc.dpiX, 72.0 / dc.dpiY);
        cairo_set_source_surface(cr, page, 0, 0);
        cairo_paint(cr);
        cairo_show_page(cr);
        cairo_destroy(cr);
    }
    cairo_surface_finish(pdf);
    bool ok = cairo_surface_status(pdf) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(pdf);
    return ok;
}
} // namespace

bool EndPrintJob(DcObject& dc, bool abort) {
    if (!dc.job)
        return false;
    if (dc.job->inPage) {
        dc.job->inPage = false;
        dc.recording = nullptr; // owned by the page list
    }
    bool written = !abort && WritePdf(dc, *dc.job);
    if (written)
        Settings().lastPdfPath = dc.job->pdfPath;
    LastPrintJob() = dc.job;
    dc.job = nullptr;
    return written;
}

} // namespace Win32Gdi

using namespace Win32Gdi;

namespace {
std::shared_ptr<DcObject> PrinterDc(HDC hdc) {
    auto dc = FindDc(hdc);
    return dc && dc->kind == DcKind::Printer ? dc : nullptr;
}
std::string Narrow(const std::wstring& w) {
    std::string s;
    for (wchar_t c : w) {
        if (c < 0x80) {
            s += (char)c;
        } else if (c < 0x800) {
            s += (char)(0xC0 | (c >> 6));
            s += (char)(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            s += (char)(0xE0 | (c >> 12));
            s += (char)(0x80 | ((c >> 6) & 0x3F));
            s += (char)(0x80 | (c & 0x3F));
        } else {
            s += (char)(0xF0 | (c >> 18));
            s += (char)(0x80 | ((c >> 12) & 0x3F));
            s += (char)(0x80 | ((c >> 6) & 0x3F));
            s += (char)(0x80 | (c & 0x3F));
        }
    }
    return s;
}
} // namespace

int StartDocW(HDC hdc, const DOCINFOW* lpdi) {
    auto dc = PrinterDc(hdc);
    if (!dc || dc->job)
        return SP_ERROR;
    auto job = std::make_shared<PrintJob>();
    if (lpdi && lpdi->lpszDocName)
        job->docName = lpdi->lpszDocName;
    // The output goes where the test set-up says; a caller's print-to-file name is used only without one.
    const std::string& configured = Settings().printer.pdfPath;
    if (!configured.empty())
        job->pdfPath = configured;
    else if (lpdi && lpdi->lpszOutput && *lpdi->lpszOutput)
        job->pdfPath = Narrow(lpdi->lpszOutput);
    else
        job->pdfPath = "printer.pdf";
    dc->job = job;
    static int nextJob = 1;
    return nextJob++;
}

int StartPage(HDC hdc) {
    auto dc = PrinterDc(hdc);
    if (!dc || !dc->job || dc->job->inPage)
        return SP_ERROR;
    cairo_surface_t* page = NewRecording(RECT{0, 0, dc->physW, dc->physH});
    // Paper is white.
    cairo_t* cr = cairo_create(page);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_rectangle(cr, 0, 0, dc->physW, dc->physH);
    cairo_fill(cr);
    cairo_destroy(cr);
    dc->job->pages.push_back(page);
    dc->job->pageLogs.emplace_back();
    dc->job->inPage = true;
    dc->recording = page;
    return 1;
}

int EndPage(HDC hdc) {
    auto dc = PrinterDc(hdc);
    if (!dc || !dc->job || !dc->job->inPage)
        return SP_ERROR;
    dc->job->inPage = false;
    dc->recording = nullptr;
    return 1;
}

int EndDoc(HDC hdc) {
    auto dc = PrinterDc(hdc);
    if (!dc || !dc->job)
        return SP_ERROR;
    return EndPrintJob(*dc, false) ? 1 : SP_ERROR;
}

int AbortDoc(HDC hdc) {
    auto dc = PrinterDc(hdc);
    if (!dc || !dc->job)
        return SP_ERROR;
    EndPrintJob(*dc, true);
    return 1;
}

int SetAbortProc(HDC hdc, ABORTPROC) { return PrinterDc(hdc) ? 1 : SP_ERROR; }
