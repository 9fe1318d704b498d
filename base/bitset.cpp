#include "base/bitset.h"

#include <algorithm>
#include <bit>
#include <new>
#include <stdexcept>
#include <vector>

#include "base/bin_stream.h"
#include "base/xqor.h"

namespace Qor {

namespace {

constexpr ULONG kAllOnes = 0xFFFFFFFFu;
constexpr ULONG kStoredVersion = 1;
// Words read in one piece when the stream cannot tell how much it holds.
constexpr unsigned kReadPieceWords = 1u << 14;

ULONG NormalisedFill(ULONG f) { return f ? kAllOnes : 0; }

} // namespace

// ---- BitsetRep -------------------------------------------------------------------------------------------------

void* BitsetRep::operator new(std::size_t header, unsigned words) {
    return ::operator new(header + std::size_t(words) * sizeof(ULONG));
}
void BitsetRep::operator delete(void* block) { ::operator delete(block); }
void BitsetRep::operator delete(void* block, unsigned) { ::operator delete(block); }

BitsetRep::BitsetRep(unsigned words, ULONG fill) : m_wordCount(words), m_fill(fill) {
    std::fill_n(Words(), words, fill);
}

BitsetRep* BitsetRep::Create(unsigned words, ULONG fill) {
    words = std::max(words, kMinWords);
    BitsetRep* rep = new (words) BitsetRep(words, fill);
    rep->AddRef();
    return rep;
}

BitsetRep* BitsetRep::Copy(const BitsetRep& other, unsigned minWords) {
    BitsetRep* rep = Create(std::max(minWords, other.m_wordCount), other.m_fill);
    std::copy_n(other.Words(), other.m_wordCount, rep->Words());
    return rep;
}

HRESULT BitsetRep::Destroy() {
    if (m_refCount != 0)
        return E_FAIL;
    m_refCount = QorUnknownDetail::kDestroyedObjectCount;
    delete this;
    return S_OK;
}

HRESULT BitsetRep::GetWordCount(ULONG* count) {
    if (!count)
        return E_POINTER;
    *count = m_wordCount;
    return S_OK;
}

HRESULT BitsetRep::GetWords(ULONG capacity, ULONG* words, ULONG* fill) {
    const unsigned n = std::min<unsigned>(capacity, m_wordCount);
    if (words)
        std::copy_n(Words(), n, words);
    if (fill)
        *fill = m_fill;
    return n < m_wordCount ? S_FALSE : S_OK;
}

HRESULT BitsetRep::Clone(IQorBitset** copy) {
    if (!copy)
        return E_POINTER;
    *copy = Copy(*this);
    return S_OK;
}

// ---- Bitset ----------------------------------------------------------------------------------------------------

Bitset::Bitset() : m_rep(BitsetRep::Create(BitsetRep::kMinWords, 0)) {}

Bitset::Bitset(const Bitset& other) : m_rep(BitsetRep::Copy(*other.m_rep)) {}

Bitset& Bitset::operator=(const Bitset& other) {
    if (this != &other) {
        BitsetRep* copy = BitsetRep::Copy(*other.m_rep);
        ReleaseRep(m_rep);
        m_rep = copy;
    }
    return *this;
}

Bitset::~Bitset() { ReleaseRep(m_rep); }

void Bitset::ReleaseRep(BitsetRep* rep) {
    if (rep->DropReference() == 0)
        rep->Destroy();
}

ULONG& Bitset::WordRef(unsigned k) {
    if (k >= m_rep->WordCount()) {
        if (k == 0xFFFFFFFFu) // k + 1 words cannot be counted
            throw std::length_error("Qor::Bitset word index too big");
        BitsetRep* grown = BitsetRep::Copy(*m_rep, k + 1);
        ReleaseRep(m_rep);
        m_rep = grown;
    }
    return m_rep->Words()[k];
}

ULONG Bitset::GetWord(unsigned k) const { return k < m_rep->WordCount() ? m_rep->Words()[k] : m_rep->Fill(); }

void Bitset::Reset(unsigned bit) {
    const ULONG mask = 1u << (bit % 32);
    if (GetWord(bit / 32) & mask)
        WordRef(bit / 32) &= ~mask;
}

bool Bitset::IsEmpty() const {
    if (m_rep->Fill())
        return false;
    const ULONG* w = m_rep->Words();
    return std::all_of(w, w + m_rep->WordCount(), [](ULONG x) { return x == 0; });
}

void Bitset::SetFirstBits(unsigned, unsigned n) {
    if (n == 0)
        return;
    const unsigned full = n / 32;
    const unsigned rest = n % 32;
    WordRef(rest ? full : full - 1); // grow once to hold bit n - 1
    ULONG* w = m_rep->Words();
    std::fill_n(w, full, kAllOnes);
    if (rest)
        w[full] |= (1u << rest) - 1;
}

void Bitset::ClearRange(unsigned from, unsigned to) {
    unsigned long long end = to;
    // Past the stored words a zero fill has nothing to clear; an all-ones fill needs the words stored.
    if (m_rep->Fill() == 0)
        end = std::min<unsigned long long>(end, 32ull * m_rep->WordCount());
    if (from >= end)
        return;
    WordRef(unsigned((end - 1) / 32));
    ULONG* w = m_rep->Words();
    for (unsigned long long bit = from; bit < end;) {
        const unsigned k = unsigned(bit / 32);
        const unsigned lo = unsigned(bit % 32);
        const unsigned long long wordEnd = std::min(end, 32ull * k + 32);
        const unsigned hi = unsigned(wordEnd - 32ull * k); // 1 to 32: bits [lo, hi) of word k
        const ULONG mask = (hi == 32 ? kAllOnes : (1u << hi) - 1) & ~((1u << lo) - 1);
        w[k] &= ~mask;
        bit = wordEnd;
    }
}

int Bitset::Count() const {
    if (m_rep->Fill() != 0)
        return -1;
    int count = 0;
    const ULONG* w = m_rep->Words();
    for (unsigned k = 0; k < m_rep->WordCount(); ++k)
        count += std::popcount(w[k]);
    return count;
}

bool Bitset::operator==(const Bitset& other) const {
    const unsigned n = std::max(GetWordCount(), other.GetWordCount());
    for (unsigned k = 0; k < n; ++k)
        if (GetWord(k) != other.GetWord(k))
            return false;
    return (GetFill() != 0) == (other.GetFill() != 0);
}

Bitset& Bitset::operator|=(const Bitset& other) {
    const ULONG newFill = NormalisedFill(GetFill() | other.GetFill());
    // When the fill changes, the words this set does not store would read as the new fill: store them first.
    if (newFill != GetFill() && other.GetWordCount() > GetWordCount())
        WordRef(other.GetWordCount() - 1);
    const unsigned otherWords = other.GetWordCount();
    for (unsigned k = 0; k < otherWords; ++k) {
        const ULONG current = GetWord(k);
        const ULONG combined = current | other.m_rep->Words()[k];
        if (combined != current)
            WordRef(k) = combined;
    }
    for (unsigned k = otherWords; k < GetWordCount(); ++k)
        m_rep->Words()[k] |= other.GetFill();
    m_rep->SetFill(newFill);
    return *this;
}

Bitset& Bitset::operator^=(const Bitset& other) {
    const ULONG newFill = NormalisedFill(GetFill() ^ other.GetFill());
    if (newFill != GetFill() && other.GetWordCount() > GetWordCount())
        WordRef(other.GetWordCount() - 1);
    const unsigned otherWords = other.GetWordCount();
    for (unsigned k = 0; k < otherWords; ++k) {
        const ULONG current = GetWord(k);
        const ULONG combined = current ^ other.m_rep->Words()[k];
        if (combined != current)
            WordRef(k) = combined;
    }
    for (unsigned k = otherWords; k < GetWordCount(); ++k)
        m_rep->Words()[k] ^= other.GetFill();
    m_rep->SetFill(newFill);
    return *this;
}

HRESULT Bitset::Write(BinOStream& stream) const {
    const unsigned n = GetWordCount();
    stream.WriteUInt32(kStoredVersion);
    stream.WriteUInt32(GetFill());
    stream.WriteUInt32(n);
    stream.WriteUInt32(0u - n);
    const ULONG* w = m_rep->Words();
    for (unsigned k = 0; k < n && stream.IsGood(); ++k)
        stream.WriteUInt32(w[k]);
    return stream.IsGood() ? S_OK : E_FAIL;
}

HRESULT Bitset::Read(BinIStream& stream) {
    if (!stream.IsGood()) {
        m_rep->SetFill(0);
        return E_FAIL;
    }
    // A stream that ends inside the header fares as a failed one; a version read only in part is no version.
    auto failed = [&] {
        m_rep->SetFill(0);
        return E_FAIL;
    };
    const unsigned version = stream.ReadUInt32();
    if (!stream.IsGood())
        return failed();
    if (version >= 2)
        ThrowXQor(QOR_E_NEWER_VERSION);
    // The fill word is taken only once the header passes its checks, so that a refused set stays as it was.
    const ULONG fill = stream.ReadUInt32();
    const unsigned n = stream.ReadUInt32();
    const unsigned check = stream.ReadUInt32();
    if (unsigned(n + check) != 0)
        ThrowXQor(QOR_E_CORRUPT_DATA);
    if (!stream.IsGood())
        return failed();
    // Every stored set has words, and its fill word is 0 or all ones (the set operations rely on that); a
    // count that the stream cannot hold is corrupt data too.
    if (n == 0 || (fill != 0 && fill != kAllOnes))
        ThrowXQor(QOR_E_CORRUPT_DATA);
    stream.RequireBytesLeft(4ull * n);
    m_rep->SetFill(fill);

    // Read in pieces so the set grows only by the words that really arrive.
    std::vector<ULONG> piece;
    for (unsigned done = 0; done < n && stream.IsGood();) {
        const unsigned count = std::min(n - done, kReadPieceWords);
        piece.assign(count, 0);
        unsigned got = 0;
        for (; got < count; ++got) {
            const ULONG word = stream.ReadUInt32();
            if (!stream.IsGood())
                break;
            piece[got] = word;
        }
        if (got) {
            WordRef(done + got - 1);
            std::copy_n(piece.data(), got, m_rep->Words() + done);
        }
        done += got;
    }
    return stream.IsGood() ? S_OK : E_FAIL;
}

} // namespace Qor
