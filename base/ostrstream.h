// Qor::basic_ostrstream: an output stream over a character array, either the caller's fixed array (never
// reallocated; a write past its end fails) or a dynamic one that grows by half its size, at least 32 characters.
#pragma once

#include <algorithm>
#include <cstring>
#include <ostream>
#include <streambuf>

namespace Qor {

template <class CharT, class Traits = std::char_traits<CharT>>
class basic_strstreambuf : public std::basic_streambuf<CharT, Traits> {
public:
    using int_type = typename Traits::int_type;
    using AllocFunction = void* (*)(std::size_t bytes);
    using FreeFunction = void (*)(void* block);

    // A dynamic buffer with room for initialSize characters to start with.
    explicit basic_strstreambuf(std::streamsize initialSize = 0) : m_initialSize(initialSize) {}
    basic_strstreambuf(AllocFunction allocate, FreeFunction release) : m_allocate(allocate), m_free(release) {}
    // The caller's array of size characters (size 0: up to its terminator; negative: unbounded is refused and
    // taken as 0). Writing starts at putStart, or at the array's start when putStart is null.
    basic_strstreambuf(CharT* array, std::streamsize size, CharT* putStart = nullptr) : m_dynamic(false) {
        if (size == 0)
            size = std::streamsize(Traits::length(array));
        if (size < 0)
            size = 0;
        CharT* begin = putStart ? putStart : array;
        this->setp(begin, array + size);
        m_start = array;
    }
    ~basic_strstreambuf() override {
        if (m_dynamic && !m_frozen)
            Release(m_start);
    }

    // Freezes the text: the caller owns a dynamic array from now on (until unfrozen).
    CharT* str() {
        m_frozen = true;
        return m_start;
    }
    void freeze(bool frozen = true) { m_frozen = frozen; }
    std::streamsize pcount() const { return this->pptr() ? std::streamsize(this->pptr() - this->pbase()) : 0; }

protected:
    int_type overflow(int_type c) override {
        if (Traits::eq_int_type(c, Traits::eof()))
            return Traits::not_eof(c);
        if (this->pptr() == this->epptr()) {
            if (!m_dynamic || m_frozen)
                return Traits::eof();
            const std::size_t used = m_start ? std::size_t(this->pptr() - m_start) : 0;
            const std::size_t old = m_start ? std::size_t(this->epptr() - m_start) : 0;
            std::size_t grown = old + std::max<std::size_t>(old / 2, 32);
            if (old == 0 && m_initialSize > 0)
                grown = std::size_t(m_initialSize);
            CharT* array = Allocate(grown);
            if (!array)
                return Traits::eof();
            if (used)
                Traits::copy(array, m_start, used);
            Release(m_start);
            m_start = array;
            this->setp(array, array + grown);
            this->pbump(int(used));
        }
        *this->pptr() = Traits::to_char_type(c);
        this->pbump(1);
        return c;
    }

private:
    CharT* Allocate(std::size_t count) {
        if (m_allocate)
            return static_cast<CharT*>(m_allocate(count * sizeof(CharT)));
        return new CharT[count];
    }
    void Release(CharT* array) {
        if (!array)
            return;
        // Memory from a caller's allocator without a free function is the caller's to keep.
        if (m_free)
            m_free(array);
        else if (!m_allocate)
            delete[] array;
    }

    bool m_dynamic = true;
    bool m_frozen = false;
    std::streamsize m_initialSize = 0;
    AllocFunction m_allocate = nullptr;
    FreeFunction m_free = nullptr;
    CharT* m_start = nullptr;
};

namespace detail {
template <class Buffer> struct BufferHolder {
    template <class... Args> explicit BufferHolder(Args&&... args) : m_buffer(std::forward<Args>(args)...) {}
    Buffer m_buffer;
};
} // namespace detail

template <class CharT, class Traits = std::char_traits<CharT>>
class basic_ostrstream : private detail::BufferHolder<basic_strstreambuf<CharT, Traits>>,
                         public std::basic_ostream<CharT, Traits> {
    using Holder = detail::BufferHolder<basic_strstreambuf<CharT, Traits>>;

public:
    basic_ostrstream() : Holder(), std::basic_ostream<CharT, Traits>(&this->m_buffer) {}
    // Over the caller's array of size characters; with ios_base::app writing starts at its terminator.
    basic_ostrstream(CharT* array, int size, std::ios_base::openmode mode = std::ios_base::out)
        : Holder(array, std::streamsize(size),
                 (mode & std::ios_base::app) ? array + Traits::length(array) : static_cast<CharT*>(nullptr)),
          std::basic_ostream<CharT, Traits>(&this->m_buffer) {}

    basic_strstreambuf<CharT, Traits>* rdbuf() const {
        return const_cast<basic_strstreambuf<CharT, Traits>*>(&this->m_buffer);
    }
    CharT* str() { return this->m_buffer.str(); }
    void freeze(bool frozen = true) { this->m_buffer.freeze(frozen); }
    std::streamsize pcount() const { return this->m_buffer.pcount(); }
};

using wostrstream = basic_ostrstream<wchar_t>;
using wstrstreambuf = basic_strstreambuf<wchar_t>;

} // namespace Qor
