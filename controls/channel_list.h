// The channel-list grammar (Qor::bitsetparser: lists such as "1-4,7" into a bit set, bit n - 1 for channel n) and
// ChannelListComboBox, a check combo box whose edit field holds such a list, parsed two seconds after the last
// keystroke or at once when the list drops down or the focus leaves.
#pragma once

#include <boost/spirit/include/classic_core.hpp>

#include "base/bitset.h"
#include "base/qor_string.h"
#include "controls/owner_draw_lists.h"

namespace Qor {

// Channel numbers run from 1 to this, unless the caller knows the recording's channel count.
inline constexpr unsigned MaxChannelNumber = 1024;

// The grammar of a channel list: number = one or more digits; item = number, range separator, number, or else a
// number; list = item, then any number of (list separator, item). Characters are matched exactly (no space is
// skipped) and the parse stops where the text stops fitting, so every item before that has set its bits.
// A channel outside 1 to maxChannel, or a range with such an end, sets nothing: it is refused without growing
// the set for it or looping over it.
template <class TBitset> class bitsetparser : public boost::spirit::classic::grammar<bitsetparser<TBitset>> {
public:
    bitsetparser(TBitset& target, const Qor::String& listSeparator, const Qor::String& rangeSeparator,
                 unsigned maxChannel = MaxChannelNumber)
        : Target(&target), ListSeparator(listSeparator), RangeSeparator(rangeSeparator), MaxChannel(maxChannel) {}

    // Sets the bit of one number (channel n is bit n - 1); the bit it set, or -1 when the number was refused,
    // goes to `position` when one is given.
    void set_bitpos(const wchar_t* first, const wchar_t* last, long long* position = nullptr) const;
    // Sets the bits of a range "a-b": both ends, then those between them (only the ends when a >= b).
    void set_range(const wchar_t* first, const wchar_t* last) const;

    template <class ScannerT> struct definition {
        explicit definition(const bitsetparser& self) {
            using namespace boost::spirit::classic;
            number = +digit_p;
            item =
                (number >> str_p(self.RangeSeparator.c_str()) >> number)[RangeAction{&self}] | number[BitAction{&self}];
            list = item >> *(str_p(self.ListSeparator.c_str()) >> item);
        }
        const boost::spirit::classic::rule<ScannerT>& start() const { return list; }
        boost::spirit::classic::rule<ScannerT> number, item, list;
    };

private:
    struct BitAction {
        const bitsetparser* Parser;
        void operator()(const wchar_t* first, const wchar_t* last) const { Parser->set_bitpos(first, last); }
    };
    struct RangeAction {
        const bitsetparser* Parser;
        void operator()(const wchar_t* first, const wchar_t* last) const { Parser->set_range(first, last); }
    };
    // The decimal value of the digits; false when it is outside 1 to MaxChannel (read no further than needed).
    bool Channel(const wchar_t* first, const wchar_t* last, unsigned& channel) const;
    // The bit, unless it lies past the stored words of a set whose unstored bits already read as set.
    void SetBit(unsigned position) const;

    TBitset* Target;
    Qor::String ListSeparator;
    Qor::String RangeSeparator;
    unsigned MaxChannel;
};

// The channels of a list text: every channel when the text holds the every-channel word anywhere (in any letter
// case), else what the grammar reads with "-" and the user's list separator.
Bitset ParseChannelList(const Qor::String& text, const Qor::String& everyChannelWord,
                        unsigned maxChannel = MaxChannelNumber);

} // namespace Qor

class ChannelListComboBox : public CheckComboBox {
public:
    ChannelListComboBox(owl::TWindow* parent, int id, int x, int y, int w, int h, owl::TModule* module = nullptr);
    ChannelListComboBox(owl::TWindow* parent, int resourceId, owl::TModule* module = nullptr);

    // The word that means every channel: "All" of the module's string table.
    virtual Qor::String GetEveryChannelWord() const;
    // The selection, and the check marks of the channel items after it.
    void SetSelection(const Qor::Bitset& selection);
    const Qor::Bitset& GetSelection() const { return Selection; }
    // Reads the edit text as a channel list, takes it as the selection and tells the parent (notification 0x300).
    void ParseEditText();

    // Item i shows channel i - first + 1; items before it are not channels.
    void SetFirstChannelItem(int item) { FirstChannelItem = item; }
    // The channel numbers the box accepts (the recording's channel count when known).
    void SetChannelCount(unsigned count) { ChannelCount = count; }
    bool IsEditPending() const { return EditPending; }

    static constexpr UINT SelectionChanged = 0x300;

protected:
    void EvEditChange();
    void EvDropDownOrKillFocus();
    void EvTimer(UINT timerId);

private:
    Qor::Bitset Selection;
    int FirstChannelItem = 0;
    INT_PTR EditTimer = -1;
    bool EditPending = false;
    unsigned ChannelCount = Qor::MaxChannelNumber;

    DECLARE_RESPONSE_TABLE(ChannelListComboBox);
};

#include "controls/channel_list_impl.h"
