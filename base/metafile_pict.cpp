#include "base/metafile_pict.h"

#include <vector>

HGLOBAL MakeMetaFilePict(HENHMETAFILE metafile, HDC referenceDC) {
    if (!metafile)
        return nullptr;
    UINT size = ::GetWinMetaFileBits(metafile, 0, nullptr, MM_ANISOTROPIC, referenceDC);
    if (!size)
        return nullptr;
    std::vector<BYTE> bits(size);
    if (::GetWinMetaFileBits(metafile, size, bits.data(), MM_ANISOTROPIC, referenceDC) != size)
        return nullptr;
    HMETAFILE windowsMetafile = ::SetMetaFileBitsEx(size, bits.data());
    if (!windowsMetafile)
        return nullptr;

    ENHMETAHEADER header{};
    ::GetEnhMetaFileHeader(metafile, sizeof(header), &header);

    HGLOBAL block = ::GlobalAlloc(0, sizeof(METAFILEPICT));
    auto* picture = block ? static_cast<METAFILEPICT*>(::GlobalLock(block)) : nullptr;
    if (!picture) {
        if (block)
            ::GlobalFree(block);
        ::DeleteMetaFile(windowsMetafile);
        return nullptr;
    }
    picture->mm = MM_ANISOTROPIC;
    picture->xExt = header.rclFrame.right;
    picture->yExt = header.rclFrame.bottom;
    picture->hMF = windowsMetafile;
    ::GlobalUnlock(block);
    return block;
}
