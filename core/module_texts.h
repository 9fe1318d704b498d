// The module's instance handle and its user-visible texts: each string-table text is loaded once, with the brand
// words replaced, in the host's user-interface language first.
#pragma once

#include <windows.h>

#include "base/qor_string.h"
#include "resources/resource.h"

namespace Tirova {

// Texts of the module that are not in its string table.
inline constexpr const wchar_t* kHotkeyCategory = L"Tirova";
inline constexpr const wchar_t* kMarkDoseHotkeyName = L"Mark Dose";
inline constexpr const wchar_t* kAddResponseHotkeyName = L"Add Response";
inline constexpr const wchar_t* kNoChannelText = L"-1";

// The module that holds this code (the module library, or a program that links the core directly).
HINSTANCE ModuleInstance();

// Text `id` of the module's string table, loaded at its first use and kept for the process.
const Qor::String& ModuleText(UINT id);

// Shows a message box owned by the document's owner window; returns the box's answer.
int ShowModuleMessage(UINT textId, UINT captionId, UINT style);

// The error box of a file that could not be written: the file and the system's reason, then the module's advice.
void ShowFileNotWritable(const Qor::String& path, DWORD error);

} // namespace Tirova
