// The printer DC: each page is recorded, and EndDoc writes them as one PDF (one page per StartPage) to the
// path the test API chose. The recorded pages stay available for print preview.
#include <cairo-pdf.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "gdi_objects.h"
#include "gdi_settings.h"

// After the Windows headers, whose names some POSIX macros would shadow.
#include <sys/stat.h>
#include <unistd.h>

namespace Win32Gdi {

// The job owns its page recordings, so they live as long as some shared_ptr still holds the job.
// After EndPrintJob the holder is LastPrintJob, until a later job takes its place.
PrintJob::~PrintJob() {
    for (auto* p : pages)
        DestroyRecording(p);
}

// The holder is allocated once and not deleted, so no destructor tears down the last job's
// surfaces at program exit. It returns a reference because EndPrintJob assigns through it.
std::shared_ptr<PrintJob>& LastPrintJob() {
    static auto* job = new std::shared_ptr<PrintJob>;
    return *job;
}

namespace {

// Passed to cairo as the closure of WriteToPdfFile, so that WritePdf can read the errno
// afterwards; cairo itself keeps only a status.
struct PdfFile {
    int fd = -1;
    int error = 0; // errno of the first failed write
};

// Cairo calls this for each chunk of PDF output. One write may take only part of the chunk, so the
// loop moves on by what was taken until nothing is left.
cairo_status_t WriteToPdfFile(void* closure, const unsigned char* data, unsigned int length) {
    auto* file = static_cast<PdfFile*>(closure);
    while (length > 0) {
        const ssize_t n = ::write(file->fd, data, length);
        if (n < 0) {
            // A signal came before anything was written, so the same bytes are tried again.
            if (errno == EINTR)
                continue;
            file->error = errno;
            return CAIRO_STATUS_WRITE_ERROR;
        }
        data += n;
        length -= (unsigned int)n;
    }
    return CAIRO_STATUS_SUCCESS;
}

// Errors not listed, such as EIO, become ERROR_WRITE_FAULT.
DWORD Win32ErrorOf(int error) {
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
        return ERROR_ACCESS_DENIED;
    case ENOENT:
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EFBIG:
    case ENOSPC:
    case EDQUOT:
        return ERROR_DISK_FULL;
    default:
        return ERROR_WRITE_FAULT;
    }
}

// The pages go to a temporary file beside the PDF, which replaces the old file only when it is complete: a print
// that fails leaves what was there and says why.
bool WritePdf(const DcObject& dc, const PrintJob& job, std::string& failure) {
    const std::string& path = job.pdfPath;
    auto fail = [&](int error) {
        failure = path + ": " + std::strerror(error);
        SetLastError(Win32ErrorOf(error));
        return false;
    };
    // mkstemp fills in the six X in place. Being in the same directory keeps the later rename
    // within one file system.
    std::string temp = path + ".XXXXXX";
    PdfFile file;
    file.fd = ::mkstemp(temp.data());
    if (file.fd < 0)
        return fail(errno);
    // The umask can only be read by setting it, hence the set and restore. mkstemp creates the
    // file for its owner alone; this gives it the usual mode, 0644 for a mask of 022.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(file.fd, 0666 & ~mask);
    // PDF sizes are in points, 72 to the inch: 4960 pixels at 600 dpi make 595.2 points.
    double w = dc.physW * 72.0 / dc.dpiX, h = dc.physH * 72.0 / dc.dpiY;
    cairo_surface_t* pdf = cairo_pdf_surface_create_for_stream(WriteToPdfFile, &file, w, h);
    bool ok = cairo_surface_status(pdf) == CAIRO_STATUS_SUCCESS;
    for (auto* page : job.pages) {
        if (!ok)
            break;
        cairo_t* cr = cairo_create(pdf);
        // The recordings are in device pixels, so the same ratio scales them to points.
        cairo_scale(cr, 72.0 / dc.dpiX, 72.0 / dc.dpiY);
        cairo_set_source_surface(cr, page, 0, 0);
        cairo_paint(cr);
        cairo_show_page(cr);
        cairo_destroy(cr);
        ok = cairo_surface_status(pdf) == CAIRO_STATUS_SUCCESS;
    }
    // Finishing still sends output through WriteToPdfFile, so the descriptor must be open here and
    // the status is checked again afterwards.
    cairo_surface_finish(pdf);
    ok = ok && cairo_surface_status(pdf) == CAIRO_STATUS_SUCCESS && file.error == 0;
    cairo_surface_destroy(pdf);
    // A cairo failure without a failed write has no errno, so it is reported as EIO.
    int error = file.error ? file.error : (ok ? 0 : EIO);
    // The data must reach the disk before the rename lets it replace the old file.
    if (ok && ::fsync(file.fd) != 0) {
        ok = false;
        error = errno;
    }
    // The descriptor is closed in any case, but its error counts only when nothing failed earlier,
    // so the first cause is the one reported.
    if (::close(file.fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return fail(error);
    }
    failure.clear();
    return true;
}
} // namespace

// Common end of EndDoc and AbortDoc. True means that the PDF was written, so an abort returns
// false as well. The job leaves the DC either way, and a new one can start.
bool EndPrintJob(DcObject& dc, bool abort) {
    if (!dc.job)
        return false;
    // A document ended inside a page: the page is already in the list, so it is printed too.
    if (dc.job->inPage) {
        dc.job->inPage = false;
        dc.recording = nullptr; // owned by the page list
    }
    std::string failure;
    bool written = !abort && WritePdf(dc, *dc.job, failure);
    if (written)
        Settings().lastPdfPath = dc.job->pdfPath;
    // An abort leaves the previous failure text alone, while a successful print clears it.
    if (!abort)
        Settings().lastPrintFailure = failure;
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
// Encodes each character as UTF-8 in one to four bytes: 0xE9 becomes 0xC3 0xA9.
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
    // Job numbers run across all printer DCs and start at 1; a refused call uses none up.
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
    // From here the job owns the surface, and dc->recording only borrows it. pageLogs grows in
    // step with pages.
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

// The file is written only now. If that fails the job is still over, and WritePdf has set the last
// error.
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
