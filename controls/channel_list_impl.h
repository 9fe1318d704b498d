// The grammar's actions (templates, so with their header).
#pragma once

namespace Qor {

template <class TBitset>
bool bitsetparser<TBitset>::Channel(const wchar_t* first, const wchar_t* last, unsigned& channel) const {
    unsigned long long value = 0;
    for (const wchar_t* p = first; p != last; ++p) {
        value = value * 10 + static_cast<unsigned>(*p - L'0');
        if (value > MaxChannel)
            return false; // no need to read on: too large
    }
    if (value < 1)
        return false;
    channel = static_cast<unsigned>(value);
    return true;
}

template <class TBitset> void bitsetparser<TBitset>::SetBit(unsigned position) const {
    if (position / 32 >= Target->GetWordCount() && Target->GetFill() != 0)
        return;
    Target->Set(position);
}

template <class TBitset>
void bitsetparser<TBitset>::set_bitpos(const wchar_t* first, const wchar_t* last, long long* position) const {
    unsigned channel = 0;
    if (!Channel(first, last, channel)) {
        if (position)
            *position = -1;
        return;
    }
    if (position)
        *position = channel - 1;
    SetBit(channel - 1);
}

template <class TBitset> void bitsetparser<TBitset>::set_range(const wchar_t* first, const wchar_t* last) const {
    // The matched text again: number, range separator, number.
    const wchar_t* p = first;
    while (p != last && *p >= L'0' && *p <= L'9')
        ++p;
    const wchar_t* secondFirst = p + RangeSeparator.Length();
    unsigned from = 0, to = 0;
    if (!Channel(first, p, from) || !Channel(secondFirst, last, to))
        return; // a range with an end outside the channels is refused whole
    long long low = -1, high = -1;
    set_bitpos(first, p, &low);
    set_bitpos(secondFirst, last, &high);
    for (long long bit = low + 1; bit < high; ++bit)
        SetBit(static_cast<unsigned>(bit));
}

} // namespace Qor
