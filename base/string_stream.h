// Wide stream buffers and streams that write straight into a Qor::String's own characters, so that handing
// the text out copies nothing until the stream is written again.
#pragma once

#include <ostream>
#include <streambuf>

#include "base/qor_string.h"

namespace Qor {

// A wide stream buffer over one growable character array, with the three operations a derived buffer supplies.
class MemStreamBufBase : public std::wstreambuf {
public:
    using std::wstreambuf::int_type;
    using std::wstreambuf::traits_type;

protected:
    // Gives the initial buffer: its characters, capacity and the characters already used.
    virtual void AttachBuffer(wchar_t*& chars, std::size_t& capacity, std::size_t& used) = 0;
    // Records written characters as used, reallocates to the requested capacity, gives the new buffer.
    virtual void GrowBuffer(std::size_t written, std::size_t requested, wchar_t*& chars, std::size_t& capacity) = 0;
    // Nothing to do for the buffers of this library.
    virtual void Reserved() {}
};

// The put area is the character array of its Qor::String; the last slot of the array stays free for the
// terminator that a hand-out writes.
class StringStreamBuf : public MemStreamBufBase {
public:
    // Open mode bits as the standard's: in 1, out 2 (8 marks append).
    static constexpr int kModeIn = 1;
    static constexpr int kModeOut = 2;
    static constexpr int kModeAppend = 8;

    explicit StringStreamBuf(int mode = kModeIn | kModeOut);
    explicit StringStreamBuf(const String& initial, int mode = kModeIn | kModeOut);

    // The text written so far, shared with the buffer until the next write.
    String str();
    // The same as a character pointer, valid while the buffer lives and is not written again.
    const wchar_t* c_str();
    // Empties the text, keeping a unique representation of the same capacity, and resets the put position.
    void Clear();

    bool HandedOut() const { return m_handedOut; }

protected:
    int_type overflow(int_type c) override;
    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override;
    pos_type seekpos(pos_type pos, std::ios_base::openmode which) override;

    void AttachBuffer(wchar_t*& chars, std::size_t& capacity, std::size_t& used) override;
    void GrowBuffer(std::size_t written, std::size_t requested, wchar_t*& chars, std::size_t& capacity) override;

private:
    // Characters written (put position relative to the start of the text).
    std::size_t Written() const;
    // Makes the string unique again after a hand-out, at twice the capacity when fewer than minFree
    // characters remain free; reinstates the put area at the written position.
    void Reclaim(std::size_t minFree);
    // Before a write or seek: attaches the text at the first one, reclaims it (as above) after a hand-out.
    void ReadyPutArea(std::size_t minFree);
    void SetPutArea(wchar_t* chars, std::size_t capacity, std::size_t written);
    void NoteHighWater();
    void HandOut();

    int m_mode;
    String m_string;
    bool m_handedOut = false;
    std::size_t m_highWater = 0; // furthest character written, for seeking
};

namespace detail {
// Builds LocaleInfo when it does not exist yet, so that a stream made now takes the user's global locale.
bool UserLocaleReady();

// Holds the buffer so that it is built before the stream that uses it (and the user's locale before both).
struct StringStreamBufHolder {
    bool m_localeReady = UserLocaleReady();
    StringStreamBuf m_buf;
};
} // namespace detail

// A wide output stream that writes into a Qor::String, in the user's notation: the stream's locale is the global
// one, which LocaleInfo (built first if need be) installs.
class OStringStream : private detail::StringStreamBufHolder, public std::wostream {
public:
    OStringStream();
    ~OStringStream() override;
    String str() { return m_buf.str(); }
    // Terminates the text and returns its characters, valid while the stream lives and is not written again.
    const wchar_t* c_str() { return m_buf.c_str(); }
    StringStreamBuf* rdbuf() { return &m_buf; }
};

namespace Automation {
// An OStringStream in the classic locale (with the module's number forms), for texts that must not follow the
// user's notation.
class ClassicOStringStream : public OStringStream {
public:
    ClassicOStringStream();
};
} // namespace Automation

// Writes the text (up to its terminator) into any wide stream.
std::wostream& operator<<(std::wostream& stream, const String& text);

} // namespace Qor

// Writes the empty text into a wide stream and returns the stream.
std::wostream& MakeEmptyWString(std::wostream& stream);
