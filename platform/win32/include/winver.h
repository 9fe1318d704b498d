// Version resources: the fixed file information and VerQueryValueW over a VS_VERSIONINFO block.
#pragma once

#include "unknwn.h"

#define VS_VERSION_INFO 1
#define VS_USER_DEFINED 100

#define VS_FFI_SIGNATURE 0xFEEF04BDL
#define VS_FFI_STRUCVERSION 0x00010000L
#define VS_FFI_FILEFLAGSMASK 0x0000003FL

#define VS_FF_DEBUG 0x00000001L
#define VS_FF_PRERELEASE 0x00000002L
#define VS_FF_PATCHED 0x00000004L
#define VS_FF_PRIVATEBUILD 0x00000008L
#define VS_FF_INFOINFERRED 0x00000010L
#define VS_FF_SPECIALBUILD 0x00000020L

#define VOS_UNKNOWN 0x00000000L
#define VOS_NT 0x00040000L
#define VOS__WINDOWS32 0x00000004L
#define VOS_NT_WINDOWS32 0x00040004L

#define VFT_UNKNOWN 0x00000000L
#define VFT_APP 0x00000001L
#define VFT_DLL 0x00000002L
#define VFT_STATIC_LIB 0x00000007L
#define VFT2_UNKNOWN 0x00000000L

typedef struct tagVS_FIXEDFILEINFO {
    DWORD dwSignature;
    DWORD dwStrucVersion;
    DWORD dwFileVersionMS;
    DWORD dwFileVersionLS;
    DWORD dwProductVersionMS;
    DWORD dwProductVersionLS;
    DWORD dwFileFlagsMask;
    DWORD dwFileFlags;
    DWORD dwFileOS;
    DWORD dwFileType;
    DWORD dwFileSubtype;
    DWORD dwFileDateMS;
    DWORD dwFileDateLS;
} VS_FIXEDFILEINFO;

PLATFORM_VISIBLE_BEGIN

// pBlock is a VS_VERSIONINFO block (from LockResource of an RT_VERSION resource). lpSubBlock: "\" gives the
// VS_FIXEDFILEINFO; "\VarFileInfo\Translation" the binary value; "\StringFileInfo\<lang-codepage>\<name>" a
// text value as a terminated wide string (held by the stand-in for the life of the process, since the block
// stores UTF-16) with *puLen its length in characters, terminator included. FALSE when the path is absent.
BOOL VerQueryValueW(LPCVOID pBlock, LPCWSTR lpSubBlock, LPVOID* lplpBuffer, UINT* puLen);

// The version resource (RT_VERSION 1) of a library file, read without running its DllMain: the size of the
// block, 0 (with ERROR_RESOURCE_TYPE_NOT_FOUND, or ERROR_FILE_NOT_FOUND) when there is none; then the block
// itself, FALSE when it does not fit in dwLen bytes (ERROR_INSUFFICIENT_BUFFER). dwHandle is ignored.
DWORD GetFileVersionInfoSizeW(LPCWSTR lptstrFilename, LPDWORD lpdwHandle);
BOOL GetFileVersionInfoW(LPCWSTR lptstrFilename, DWORD dwHandle, DWORD dwLen, LPVOID lpData);

PLATFORM_VISIBLE_END
