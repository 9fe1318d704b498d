#include "base/format_stream.h"

#include <climits>
#include <cwchar>

namespace Qor {

OFormatStream::OFormatStream(const String& format) : m_format(format) {
    init(nullptr);
    for (int& entry : m_argMap)
        entry = -1;
}

OFormatStream::~OFormatStream() = default;

void OFormatStream::ParseFormat(std::wstreambuf* target) {
    rdbuf(target);
    m_cursor = m_format.c_str();
    m_end = m_cursor + m_format.Length();
    const wchar_t* begin = m_cursor;
    bool literal = false;
    const wchar_t* p = begin;
    while (p < m_end && *p) {
        p = std::wcschr(p, L'%');
        if (!p || p >= m_end)
            break;
        if (p[1] == L'%') {
            // "%%" is one percent sign: step onto the second and past it.
            literal = true;
            p += 2;
            continue;
        }
        wchar_t* digitsEnd = nullptr;
        const long number = std::wcstol(p + 1, &digitsEnd, 10);
        if (digitsEnd == p + 1 || number == 0) {
            ++p; // ordinary text
            continue;
        }
        // A backslash right behind the digits belongs to the placeholder, so that a digit may follow it.
        const wchar_t* behind = digitsEnd + (*digitsEnd == L'\\' ? 1 : 0);
        if (number > m_argCount)
            m_argCount = number > INT_MAX ? INT_MAX : int(number);
        if (number >= 1 && number <= kMaxPlaces && m_placeCount < unsigned(kMaxPlaces)) {
            // A number that occurs again takes its argument at its last place only.
            m_argMap[number - 1] = int(m_placeCount);
            m_places[m_placeCount] = Place{p, behind, 0, 0, literal};
            ++m_placeCount;
            literal = false;
        }
        p = behind;
    }
    m_tailLiteral = literal;
    if (m_placeCount == 0) {
        // Nothing to fill in: the format is the message, as it stands ("%%" included).
        Put(begin, std::size_t(m_end - begin));
        m_written = true;
    }
}

void OFormatStream::NextArg() {
    if (m_received >= m_argCount)
        return; // beyond the expected arguments: captured, never written
    const std::size_t position = std::size_t(std::streamoff(m_capture.tellp()));
    const int current = m_received + 1;
    if (current <= kMaxPlaces && m_argMap[current - 1] >= 0)
        m_places[m_argMap[current - 1]].argLength = position - m_argStart;
    ++m_received;
    const int next = m_received + 1;
    if (m_received < m_argCount && next <= kMaxPlaces && m_argMap[next - 1] >= 0)
        m_places[m_argMap[next - 1]].argStart = position;
    if (m_received == m_argCount && !m_written) {
        WriteMessage();
        m_written = true;
    }
    m_argStart = position;
}

void OFormatStream::WriteMessage() {
    const std::wstring captured = m_capture.str();
    const wchar_t* previous = m_format.c_str();
    for (unsigned i = 0; i < m_placeCount; ++i) {
        const Place& place = m_places[i];
        WriteLiteral(previous, place.percent, place.literal);
        if (place.argLength && place.argStart + place.argLength <= captured.size())
            Put(captured.data() + place.argStart, place.argLength);
        previous = place.behind;
    }
    WriteLiteral(previous, m_end, m_tailLiteral);
}

void OFormatStream::WriteLiteral(const wchar_t* from, const wchar_t* to, bool literal) {
    if (!literal) {
        Put(from, std::size_t(to - from));
        return;
    }
    // A stretch that holds "%%": each "%" is dropped and the character after it written as it is.
    while (from < to) {
        if (*from == L'%') {
            ++from;
            if (from >= to)
                break;
        }
        const wchar_t* run = from + 1;
        while (run < to && *run != L'%')
            ++run;
        Put(from, std::size_t(run - from));
        from = run;
    }
}

void OFormatStream::Put(const wchar_t* text, std::size_t count) {
    if (!count)
        return;
    std::wstreambuf* target = rdbuf();
    if (!target || target->sputn(text, std::streamsize(count)) != std::streamsize(count))
        setstate(std::ios_base::badbit);
}

OFormatStringStream::OFormatStringStream(const String& format) : OFormatStream(format) { ParseFormat(&m_buf); }

OFormatStringStream::~OFormatStringStream() = default;

} // namespace Qor
