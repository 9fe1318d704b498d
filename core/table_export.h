// The exports of the doses-by-channels table: the XML of the graphing product's version 5 format and the text of
// tab-separated lines, and the cell writer that the Table View's own text export shares.
#pragma once

#include <windows.h>

#include <ostream>

#include "base/qor_string.h"

namespace Tirova {

class Document;
class TableViewData;

// The xmlns of the XML files: the graphing product's namespace.
inline constexpr const wchar_t* kPrismNamespace = L"http://graphpad.com/prism/Prism.htm";

// The text of a cell, then a tab, or after the last column (index = count - 1) the line end.
void WriteTabSeparatedCell(std::wostream& out, unsigned index, unsigned count, const Qor::String& text,
                           const wchar_t* lineEnd);

// The exports write a new file beside the old one and put it in place only when complete: a failed export leaves
// the old file as it was. On failure `error` (when given) receives the system's reason.

// The XML of the table (UTF-8, CR LF). False when the file could not be opened or written.
bool WritePrismXml(TableViewData* table, const Qor::String& fileName, DWORD* error = nullptr);

// The text export: tab-separated lines of the rows and columns from 1, channel cells as channel titles, prompts
// empty. Written with a progress window; Stop deletes the file (and is no failure). The bytes are one per
// character while every character fits, else UTF-16LE behind a byte-order mark. False when the file could not be
// opened or written.
bool WriteTableText(Document* document, const Qor::String& fileName, DWORD* error = nullptr);

// The bytes of a text file of the exports: one byte a character up to U+00FF, else UTF-16LE with a byte-order
// mark, so that no character is lost.
std::string TextFileBytes(const std::wstring& text);

} // namespace Tirova
