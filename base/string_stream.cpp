#include "base/string_stream.h"

#include <algorithm>
#include <climits>
#include <locale>

#include "base/locale_info.h"
#include "base/num_put.h"

namespace Qor {

namespace {
// Largest capacity a buffer grows to, in characters.
constexpr std::size_t kMaxCapacity = 2147483647;

QorString::StringRep* RepOf(const String& s) {
    return QorString::StringRep::FromChars(const_cast<wchar_t*>(s.c_str()));
}
} // namespace

namespace detail {
bool UserLocaleReady() {
    LocaleInfo::Get();
    return true;
}
} // namespace detail

StringStreamBuf::StringStreamBuf(int mode) : m_mode(mode) {}

StringStreamBuf::StringStreamBuf(const String& initial, int mode) : m_mode(mode), m_string(initial) {}

std::size_t StringStreamBuf::Written() const {
    if (!pptr())
        return m_string.Length();
    return std::size_t(pptr() - m_string.c_str());
}

void StringStreamBuf::SetPutArea(wchar_t* chars, std::size_t capacity, std::size_t written) {
    // The last slot stays free for the terminator written when the text is handed out.
    setp(chars, chars + capacity - 1);
    pbump(int(written));
}

void StringStreamBuf::NoteHighWater() { m_highWater = std::max(m_highWater, Written()); }

void StringStreamBuf::AttachBuffer(wchar_t*& chars, std::size_t& capacity, std::size_t& used) {
    m_string.MakeUnique();
    chars = const_cast<wchar_t*>(m_string.c_str());
    capacity = m_string.Capacity();
    used = m_string.Length();
}

void StringStreamBuf::GrowBuffer(std::size_t written, std::size_t requested, wchar_t*& chars, std::size_t& capacity) {
    QorString::StringRep* rep = RepOf(m_string);
    rep->CharArray()[written] = 0;
    rep->m_length = uint32_t(written + 1);
    m_string.SetCapacity(int(std::min(requested, kMaxCapacity)));
    chars = const_cast<wchar_t*>(m_string.c_str());
    capacity = m_string.Capacity();
}

void StringStreamBuf::Reclaim(std::size_t minFree) {
    const std::size_t written = Written();
    const std::size_t capacity = m_string.Capacity();
    const std::size_t freeChars = capacity - 1 - written;
    const std::size_t wanted = freeChars < minFree ? std::min(2 * capacity, kMaxCapacity) : capacity;
    // The handed-out copy keeps the old representation untouched (its length and terminator are the hand-out's,
    // which already cover the written characters); a unique one of the wanted capacity stays as it is.
    if (!m_string.IsShared()) {
        QorString::StringRep* rep = RepOf(m_string);
        rep->CharArray()[written] = 0;
        rep->m_length = uint32_t(written + 1);
    }
    if (m_string.IsShared() || m_string.Capacity() != wanted)
        m_string.SetCapacity(int(wanted));
    else
        m_string.MakeUnique(); // already unique: its narrow copy no longer matches what follows
    m_handedOut = false;
    SetPutArea(const_cast<wchar_t*>(m_string.c_str()), m_string.Capacity(), written);
}

void StringStreamBuf::ReadyPutArea(std::size_t minFree) {
    if (!pptr()) {
        wchar_t* chars;
        std::size_t capacity, used;
        AttachBuffer(chars, capacity, used);
        m_handedOut = false;
        SetPutArea(chars, capacity, used);
    } else if (m_handedOut) {
        Reclaim(minFree);
    }
}

StringStreamBuf::int_type StringStreamBuf::overflow(int_type c) {
    if (!(m_mode & kModeOut))
        return traits_type::eof();
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    ReadyPutArea(8);
    if (pptr() == epptr()) {
        const std::size_t capacity = m_string.Capacity();
        const std::size_t requested = std::min(2 * capacity, kMaxCapacity);
        if (requested <= capacity)
            return traits_type::eof();
        const std::size_t written = Written();
        wchar_t* chars;
        std::size_t grown;
        GrowBuffer(written, requested, chars, grown);
        SetPutArea(chars, grown, written);
    }
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

StringStreamBuf::pos_type StringStreamBuf::seekoff(off_type off, std::ios_base::seekdir dir,
                                                   std::ios_base::openmode which) {
    if (!(which & std::ios_base::out) || !(m_mode & kModeOut))
        return pos_type(off_type(-1));
    ReadyPutArea(0);
    NoteHighWater();
    off_type base = 0;
    if (dir == std::ios_base::cur)
        base = off_type(Written());
    else if (dir == std::ios_base::end)
        base = off_type(m_highWater);
    const off_type target = base + off;
    if (target < 0 || target > off_type(m_highWater))
        return pos_type(off_type(-1));
    SetPutArea(const_cast<wchar_t*>(m_string.c_str()), m_string.Capacity(), std::size_t(target));
    return pos_type(target);
}

StringStreamBuf::pos_type StringStreamBuf::seekpos(pos_type pos, std::ios_base::openmode which) {
    return seekoff(off_type(pos), std::ios_base::beg, which);
}

void StringStreamBuf::HandOut() {
    if (pptr() && pptr() != m_string.c_str()) {
        const std::size_t written = Written();
        QorString::StringRep* rep = RepOf(m_string);
        wchar_t* chars = rep->CharArray();
        if (chars[written - 1] != 0) {
            chars[written] = 0;
            rep->m_length = uint32_t(written + 1);
        } else {
            rep->m_length = uint32_t(written);
        }
        // The text ends here now; what stood behind it (overwritten by the 0, or not copied when the text is
        // made unique again) can no longer be sought.
        m_highWater = written;
    } else if (pptr()) {
        NoteHighWater();
    }
    m_handedOut = true;
    // An empty put area: the next write comes through overflow, which first makes the text unique again.
    if (pptr()) {
        wchar_t* at = pptr();
        setp(at, at);
    }
}

String StringStreamBuf::str() {
    HandOut();
    return m_string;
}

const wchar_t* StringStreamBuf::c_str() {
    HandOut();
    return m_string.c_str();
}

void StringStreamBuf::Clear() {
    m_string.Clear();
    m_handedOut = false;
    m_highWater = 0;
    SetPutArea(const_cast<wchar_t*>(m_string.c_str()), m_string.Capacity(), 0);
}

OStringStream::OStringStream() : std::wostream(&m_buf) {}

OStringStream::~OStringStream() = default;

std::wostream& operator<<(std::wostream& stream, const String& text) { return stream << text.c_str(); }

namespace Automation {
ClassicOStringStream::ClassicOStringStream() { imbue(ClassicNumberLocale()); }
} // namespace Automation

} // namespace Qor

std::wostream& MakeEmptyWString(std::wostream& stream) { return stream << L""; }
