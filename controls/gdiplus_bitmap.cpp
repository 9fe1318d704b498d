#include "controls/gdiplus_bitmap.h"

#include <objbase.h>

#include <cstring>

#include "controls/resource_instance.h"

TGdiPlusBitmapResource::~TGdiPlusBitmapResource() { Free(); }

void TGdiPlusBitmapResource::Free() {
    delete Bitmap;
    Bitmap = nullptr;
    if (Block) {
        ::GlobalUnlock(Block);
        ::GlobalFree(Block);
        Block = nullptr;
    }
}

bool TGdiPlusBitmapResource::Load(LPCWSTR name, LPCWSTR type, HINSTANCE instance) {
    Free();
    HRSRC resource = ::FindResourceW(instance, name, type);
    if (!resource)
        return false;
    const DWORD size = ::SizeofResource(instance, resource);
    if (!size)
        return false;
    HGLOBAL loaded = ::LoadResource(instance, resource);
    const void* bytes = loaded ? ::LockResource(loaded) : nullptr;
    if (!bytes)
        return false;
    Block = ::GlobalAlloc(GMEM_MOVEABLE, size);
    if (!Block)
        return false;
    // The block stays locked while the bitmap lives: the bitmap reads the image through a stream over it.
    void* copy = ::GlobalLock(Block);
    IStream* stream = nullptr;
    if (copy) {
        std::memcpy(copy, bytes, size);
        if (FAILED(::CreateStreamOnHGlobal(Block, FALSE, &stream)))
            stream = nullptr;
    }
    if (stream) {
        Bitmap = Gdiplus::Bitmap::FromStream(stream);
        stream->Release();
        // Reading the status clears it.
        if (Bitmap && Bitmap->GetLastStatus() == Gdiplus::Ok)
            return true;
    }
    Free();
    return false;
}

Gdiplus::Bitmap* LoadPngResourceBitmap(HINSTANCE instance, UINT resourceId) {
    TGdiPlusBitmapResource resource;
    if (!resource.Load(MAKEINTRESOURCEW(resourceId), L"PNG", instance))
        return nullptr;
    Gdiplus::Bitmap* loaded = resource.GetBitmap();
    const INT width = static_cast<INT>(loaded->GetWidth());
    const INT height = static_cast<INT>(loaded->GetHeight());
    auto* premultiplied = new Gdiplus::Bitmap(width, height, PixelFormat32bppPARGB);
    Gdiplus::Graphics graphics(premultiplied);
    graphics.DrawImage(loaded, 0, 0, width, height);
    return premultiplied;
}

Gdiplus::Bitmap* LoadPngResourceBitmap(UINT resourceId) {
    return LoadPngResourceBitmap(GetLibraryResourceInstance(), resourceId);
}
