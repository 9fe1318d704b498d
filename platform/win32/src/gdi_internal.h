// What the rest of libwin32 (windows, controls, dialogs, clipboard) needs from the GDI layer, beyond the public
// gdi32 calls: device contexts over a window's cairo surface, and the surfaces behind bitmaps, for painting,
// snapshots and icons. Not part of any public header.
#pragma once

#include <cairo.h>

#include <string>

#include "windows.h"

namespace Win32Gdi {

// A device context that paints into `surface` (an image surface owned by the caller, which must outlive the DC).
// The DC's device point (0,0) lies at (originX, originY) of the surface: a window's client origin inside its
// top-level raster. `systemClip`, when not null, is a region in the DC's device coordinates (client coordinates)
// outside which nothing is ever drawn, whatever the application selects (the update region, the window region,
// clipped children); the DC keeps its own copy. Without it, drawing is limited to the surface.
// `technology` is what GetDeviceCaps(TECHNOLOGY) answers (DT_RASDISPLAY for windows and the screen).
// Release with ReleaseSurfaceDC (or DeleteDC).
HDC CreateSurfaceDC(cairo_surface_t* surface, int originX, int originY, HRGN systemClip,
                    int technology = DT_RASDISPLAY);
void ReleaseSurfaceDC(HDC hdc);

// Replaces the system clip of a surface DC (for instance when BeginPaint narrows it). Null removes it.
void SetSystemClip(HDC hdc, HRGN systemClip);

// The surface a DC draws into (the selected bitmap's for a memory DC), or null. Not a new reference.
cairo_surface_t* GetDCSurface(HDC hdc);

// The image surface behind a bitmap (compatible bitmap, DIB section, loaded bitmap), or null. Not a new reference.
// For a bottom-up DIB section the surface is brought up to date with the caller's pixel memory first.
cairo_surface_t* GetBitmapSurface(HBITMAP hbm);

// A new bitmap holding a copy of `surface` (for icons and images made elsewhere in libwin32).
HBITMAP CreateBitmapFromSurface(cairo_surface_t* surface);

// Whether bytes start with the PNG signature.
bool IsPngData(const void* data, size_t size);
// The image in PNG bytes as a new image surface the caller destroys, or null when they do not decode.
cairo_surface_t* DecodePngData(const void* data, size_t size);

// Composites `src` onto `dst` with its top-left corner at (x, y) of `dst`, limited to `clip` (a region in `dst`
// coordinates; null = no limit). Used to put child windows' rasters into a parent's snapshot.
void CompositeSurface(cairo_surface_t* dst, int x, int y, cairo_surface_t* src, HRGN clip);

// Writes an image surface as PNG. False when the file cannot be written.
bool WriteSurfacePng(cairo_surface_t* surface, const std::string& path);

// True when h is a live GDI object of any kind (pen, brush, font, bitmap, region, DC, metafile).
bool IsGdiObject(HGDIOBJ h);

} // namespace Win32Gdi

namespace Win32Gdi {

// A bitmap from image bytes: a packed DIB (what a BITMAP resource holds), a .bmp file or a PNG file.
// Null when the bytes are none of these.
HBITMAP CreateBitmapFromImageBytes(const void* data, size_t size);

// The bitmap resource `name` (RT_BITMAP, or a PNG resource of type L"PNG") of a module; null when missing.
HBITMAP LoadBitmapResource(HINSTANCE instance, LPCWSTR name);

} // namespace Win32Gdi
