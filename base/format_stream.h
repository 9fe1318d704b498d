// Positional format streams: a format text with the placeholders %1 to %20 (%% stands for one percent sign),
// so that translated texts may put their arguments in any order.
#pragma once

#include <iomanip>
#include <ios>
#include <sstream>
#include <type_traits>
#include <string>

#include "base/qor_string.h"
#include "base/string_stream.h"

namespace Qor {

class OFormatStream : public virtual std::wios {
public:
    static constexpr int kMaxPlaces = 20;

    // Stores the format (shared, not copied); a derived stream then calls ParseFormat with its target.
    explicit OFormatStream(const String& format);
    ~OFormatStream() override;

    // Makes target the stream's buffer and scans the format; a format without places is written at once.
    void ParseFormat(std::wstreambuf* target);
    // Called after each inserted argument; the last expected one writes the whole message to the target.
    void NextArg();

    // The stream that receives the arguments; format them here (precision, flags) before inserting.
    std::wostringstream& Capture() { return m_capture; }
    int ArgumentsReceived() const { return m_received; }
    int ArgumentCount() const { return m_argCount; }
    bool Written() const { return m_written; }

private:
    struct Place {
        const wchar_t* percent; // the placeholder's "%"
        const wchar_t* behind;  // first character behind the placeholder
        std::size_t argStart;   // its argument's text in the capture
        std::size_t argLength;
        bool literal; // the literal stretch before it holds "%%"
    };

    void WriteMessage();
    void WriteLiteral(const wchar_t* from, const wchar_t* to, bool literal);
    void Put(const wchar_t* text, std::size_t count);

    bool m_localeReady = detail::UserLocaleReady(); // before the capture takes the global locale
    String m_format;
    const wchar_t* m_cursor = nullptr;
    const wchar_t* m_end = nullptr;
    std::wostringstream m_capture;
    std::size_t m_argStart = 0;
    int m_received = 0;
    int m_argCount = 0;
    unsigned m_placeCount = 0;
    Place m_places[kMaxPlaces] = {};
    int m_argMap[kMaxPlaces];
    bool m_tailLiteral = false;
    bool m_written = false;
};

namespace detail {
// The standard's manipulators with a parameter (their types are the library's own): they change the capture's
// formatting and insert nothing.
template <class T>
inline constexpr bool kIsFormatManipulator =
    std::is_same_v<T, decltype(std::setprecision(0))> || std::is_same_v<T, decltype(std::setw(0))> ||
    std::is_same_v<T, decltype(std::setfill(L' '))> || std::is_same_v<T, decltype(std::setbase(0))> ||
    std::is_same_v<T, decltype(std::setiosflags(std::ios_base::fmtflags()))> ||
    std::is_same_v<T, decltype(std::resetiosflags(std::ios_base::fmtflags()))>;
} // namespace detail

// Arguments go into the capture with its own formatting, then count as the next argument.
template <class T> OFormatStream& operator<<(OFormatStream& stream, const T& value) {
    stream.Capture() << value;
    if constexpr (!detail::kIsFormatManipulator<T>)
        stream.NextArg();
    return stream;
}
inline OFormatStream& operator<<(OFormatStream& stream, const String& value) {
    stream.Capture() << value.c_str();
    stream.NextArg();
    return stream;
}
inline OFormatStream& operator<<(OFormatStream& stream, const wchar_t* value) {
    stream.Capture() << (value ? value : L"");
    stream.NextArg();
    return stream;
}
inline OFormatStream& operator<<(OFormatStream& stream, const std::wstring& value) {
    stream.Capture() << value;
    stream.NextArg();
    return stream;
}
// Manipulators such as std::hex or std::fixed change the capture's formatting and are no argument.
inline OFormatStream& operator<<(OFormatStream& stream, std::ios_base& (*manipulator)(std::ios_base&)) {
    stream.Capture() << manipulator;
    return stream;
}

// The common form: the message goes into a Qor::String.
class OFormatStringStream : private detail::StringStreamBufHolder, public OFormatStream {
public:
    explicit OFormatStringStream(const String& format);
    ~OFormatStringStream() override;
    // The message (empty until the last expected argument has arrived), shared with the buffer.
    String str() { return m_buf.str(); }
    const wchar_t* c_str() { return m_buf.c_str(); }
};

// Builds a message from a format and its arguments in one call: Format(text, a, b) is text with %1 = a, %2 = b.
template <class... Args> String Format(const String& format, const Args&... args) {
    OFormatStringStream stream(format);
    ((stream << args), ...);
    return stream.str();
}

} // namespace Qor
