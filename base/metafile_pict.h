// Conversion of an enhanced metafile into a clipboard metafile picture.
#pragma once

#include <windows.h>

// A global block (GlobalAlloc with flags 0) holding a METAFILEPICT {MM_ANISOTROPIC, frame right, frame bottom
// (0.01 mm), a Windows metafile made from the enhanced one}. The block and the metafile belong to the caller.
// Null when the metafile cannot be converted or the block cannot be allocated; nothing is left behind then.
HGLOBAL MakeMetaFilePict(HENHMETAFILE metafile, HDC referenceDC);
