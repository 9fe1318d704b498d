// Windows version tests, from version and system information fetched once per process.
#pragma once

#include <windows.h>

// The rules themselves, on a given version record.
bool IsWindowsXPOrLater(const OSVERSIONINFOEXW& version);
bool IsWindowsVistaOrLater(const OSVERSIONINFOEXW& version);

// On the running system (the record is read on first use and kept).
bool IsWindowsXPOrLater();
bool IsWindowsVistaOrLater();
const OSVERSIONINFOEXW& GetCachedVersionInfo();
const SYSTEM_INFO& GetCachedSystemInfo();
