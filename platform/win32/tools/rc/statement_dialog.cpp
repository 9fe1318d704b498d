// DIALOGEX (and DIALOG, compiled to the same extended layout):
//   name DIALOGEX x, y, cx, cy [, helpId]
//     [STYLE s] [EXSTYLE s] [CAPTION "t"] [FONT points, "face" [, weight, italic, charset]] [CLASS c] [MENU m]
//     [LANGUAGE l, s] [CHARACTERISTICS n] [VERSION n]
//   BEGIN controls END
// Controls: CONTROL "text"|id, id, class, style, x, y, cx, cy [, exstyle [, helpId]] and the standard statements
// (LTEXT, RTEXT, CTEXT, PUSHBUTTON, DEFPUSHBUTTON, CHECKBOX, AUTOCHECKBOX, STATE3, AUTO3STATE, RADIOBUTTON,
// AUTORADIOBUTTON, GROUPBOX, EDITTEXT, COMBOBOX, LISTBOX, SCROLLBAR, ICON) with their default styles.
// The output is DLGTEMPLATEEX followed by DWORD-aligned DLGITEMTEMPLATEEX records.
#include "statements.h"

namespace QorRc {

namespace {

// Window and control style bits the defaults use (their Windows values).
constexpr uint32_t kChild = 0x40000000, kVisible = 0x10000000, kPopup = 0x80000000, kBorder = 0x00800000,
                   kSysMenu = 0x00080000, kCaption = 0x00C00000, kTabStop = 0x00010000, kGroup = 0x00020000,
                   kSetFont = 0x40;

// One row per control statement whose class is fixed by its keyword. StandardControl tells ICON
// from the text statements by class 0x82 with a style of exactly 0x0003, so another row with that
// pair would be parsed with ICON's argument order.
struct Standard {
    const char* keyword;
    uint16_t classOrdinal; // 0x80 Button, 0x81 Edit, 0x82 Static, 0x83 ListBox, 0x84 ScrollBar, 0x85 ComboBox
    // The low bits pick the variant within the class, the high ones add tab stop, group or border.
    // PUSHBUTTON ends up as 0x40000000 | 0x10000000 | 0x00010000 = 0x50010000.
    uint32_t style;        // default style besides WS_CHILD | WS_VISIBLE
    // False means that the statement starts directly with the id, as in "EDITTEXT id, x, y, cx,
    // cy"; the written text is then empty.
    bool hasText;
};

const Standard kStandard[] = {
    {"LTEXT", 0x82, 0x0000 | kGroup, true},
    {"RTEXT", 0x82, 0x0002 | kGroup, true},
    {"CTEXT", 0x82, 0x0001 | kGroup, true},
    {"PUSHBUTTON", 0x80, 0x0000 | kTabStop, true},
    {"DEFPUSHBUTTON", 0x80, 0x0001 | kTabStop, true},
    {"CHECKBOX", 0x80, 0x0002 | kTabStop, true},
    {"AUTOCHECKBOX", 0x80, 0x0003 | kTabStop, true},
    {"STATE3", 0x80, 0x0005 | kTabStop, true},
    {"AUTO3STATE", 0x80, 0x0006 | kTabStop, true},
    {"RADIOBUTTON", 0x80, 0x0004, true},
    {"AUTORADIOBUTTON", 0x80, 0x0009, true},
    {"GROUPBOX", 0x80, 0x0007, true},
    {"EDITTEXT", 0x81, kBorder | kTabStop, false},
    {"COMBOBOX", 0x85, 0x0001 | kTabStop, false},
    {"LISTBOX", 0x83, 0x0001 | kBorder, false},
    {"SCROLLBAR", 0x84, 0x0000, false},
    {"ICON", 0x82, 0x0003, true},
};

// One parsed control, held until the whole block is read, because the template header carries the
// control count in front of the first record.
struct Item {
    uint32_t helpId = 0, exStyle = 0, style = 0;
    uint16_t x = 0, y = 0, cx = 0, cy = 0;
    uint32_t id = 0;
    // A nonzero ordinal wins over className when the record is written; zero means that the class
    // goes out by name.
    uint16_t classOrdinal = 0;
    std::u32string className;
    // Selects which of textOrdinal and text is written. A separate flag is needed because 0 is an
    // accepted text number.
    bool textIsOrdinal = false;
    uint16_t textOrdinal = 0;
    std::u32string text;
};

// Maps a predefined class name, in whatever letter case, to its ordinal. Zero means "not
// predefined", which is also what makes WriteNameOrOrdinal fall back to the name.
uint16_t KnownClass(const std::u32string& name) {
    std::string n = Narrow(name);
    for (char& c : n)
        c = char(std::toupper((unsigned char)c));
    if (n == "BUTTON")
        return 0x80;
    if (n == "EDIT")
        return 0x81;
    if (n == "STATIC")
        return 0x82;
    if (n == "LISTBOX")
        return 0x83;
    if (n == "SCROLLBAR")
        return 0x84;
    if (n == "COMBOBOX")
        return 0x85;
    return 0;
}

// Accepts the signed and the unsigned 16-bit range together and keeps the low 16 bits, so -1 and
// 65535 both become 0xFFFF, while 65536 fails.
uint16_t Coordinate(Parser& parser) {
    const Token& at = parser.Peek();
    long v = long(parser.Number());
    if (v < -32768 || v > 65535)
        parser.Fail(at, "dialog coordinate out of range");
    return uint16_t(v);
}

// The text of a control: a string, or a number naming a resource (an image of a static, for instance).
void Text(Parser& parser, Item& item) {
    if (parser.AtString()) {
        item.text = parser.String();
    } else {
        const Token& at = parser.Peek();
        unsigned long v = parser.Number();
        if (v > 0xFFFF)
            parser.Fail(at, "control text id out of range");
        // The flag makes ParseDialog write 0xFFFF and the number in place of a terminated string.
        item.textIsOrdinal = true;
        item.textOrdinal = uint16_t(v);
    }
}

void Rectangle(Parser& parser, Item& item) {
    item.x = Coordinate(parser);
    parser.ExpectPunct(",");
    item.y = Coordinate(parser);
    parser.ExpectPunct(",");
    item.cx = Coordinate(parser);
    parser.ExpectPunct(",");
    item.cy = Coordinate(parser);
}

// The optional trailing ", style [, exstyle [, helpId]]".
void Tail(Parser& parser, Item& item, bool styleReplaces) {
    if (parser.AcceptPunct(",")) {
        uint32_t style = uint32_t(parser.Number());
        // With styleReplaces false the given bits are added to the defaults: LTEXT with style 0x1
        // gives 0x50020000 | 0x1 = 0x50020001, and no default bit can be cleared this way.
        item.style = styleReplaces ? style : (item.style | style);
        if (parser.AcceptPunct(",")) {
            item.exStyle = uint32_t(parser.Number());
            if (parser.AcceptPunct(","))
                item.helpId = uint32_t(parser.Number());
        }
    }
}

// Parses the general CONTROL form. Its style is mandatory and stands before the rectangle, so only
// the extended style and the help id are left for the end and Tail does not fit here.
Item Control(Parser& parser) {
    Item item;
    Text(parser, item);
    parser.ExpectPunct(",");
    item.id = uint32_t(parser.Number());
    parser.ExpectPunct(",");
    if (parser.AtString()) {
        item.className = parser.String();
        // A quoted name that is not predefined is kept as it is, with ordinal 0, so that a dialog
        // can use window classes registered by the program.
        item.classOrdinal = KnownClass(item.className);
    } else if (!parser.AtEnd() && parser.Peek().kind == TokenKind::Identifier) {
        const Token& t = parser.Next();
        item.className = std::u32string(t.text.begin(), t.text.end());
        item.classOrdinal = KnownClass(item.className);
        // An unquoted word must be a predefined class. A custom class has to be quoted, which lets
        // a misspelt bare word fail here instead of turning into a class name.
        if (!item.classOrdinal)
            parser.Fail(t, "unknown control class '" + t.text + "'");
    } else {
        const Token& at = parser.Peek();
        unsigned long v = parser.Number();
        if (v > 0xFFFF)
            parser.Fail(at, "control class out of range");
        item.classOrdinal = uint16_t(v);
    }
    parser.ExpectPunct(",");
    item.style = kChild | kVisible | uint32_t(parser.Number());
    parser.ExpectPunct(",");
    Rectangle(parser, item);
    if (parser.AcceptPunct(",")) {
        item.exStyle = uint32_t(parser.Number());
        if (parser.AcceptPunct(","))
            item.helpId = uint32_t(parser.Number());
    }
    return item;
}

// Starts from the row's class and default style, then reads the arguments in the order the keyword
// calls for.
Item StandardControl(Parser& parser, const Standard& kind) {
    Item item;
    item.classOrdinal = kind.classOrdinal;
    item.style = kChild | kVisible | kind.style;
    if (kind.hasText) {
        Text(parser, item);
        parser.ExpectPunct(",");
    }
    item.id = uint32_t(parser.Number());
    parser.ExpectPunct(",");
    // Only the ICON row matches: LTEXT, RTEXT and CTEXT share class 0x82, but their styles also
    // carry kGroup.
    if (kind.classOrdinal == 0x82 && kind.style == 0x0003) {
        // ICON text, id, x, y [, cx, cy [, style]]
        item.x = Coordinate(parser);
        parser.ExpectPunct(",");
        item.y = Coordinate(parser);
        // The size is optional for an icon. Without it cx and cy stay 0, and no style can follow,
        // since Tail is reached only behind a size.
        if (parser.AcceptPunct(",")) {
            item.cx = Coordinate(parser);
            parser.ExpectPunct(",");
            item.cy = Coordinate(parser);
            Tail(parser, item, false);
        }
        return item;
    }
    Rectangle(parser, item);
    Tail(parser, item, false);
    return item;
}

// Writes the variable field used for menu and class: 0xFFFF and a number, or a terminated UTF-16
// string. With ordinal 0 and an empty name just the terminator word 0 goes out, which in the
// dialog header means no menu or the default dialog class.
void WriteNameOrOrdinal(ByteWriter& w, uint16_t ordinal, const std::u32string& name) {
    if (ordinal) {
        w.U16(0xFFFF);
        w.U16(ordinal);
    } else {
        w.Utf16(name, true);
    }
}

} // namespace

// Reads the whole statement first and writes the template afterwards, since the header needs the
// final style and the number of controls. The writing order below is the binary layout and must
// not change.
void ParseDialog(Parser& parser, const ResourceId& name, const Token& type) {
    parser.SkipMemoryFlags();
    Resource r = parser.MakeResource(ResourceId::Number(ResourceType::Dialog), name, type);
    uint16_t x = Coordinate(parser);
    parser.ExpectPunct(",");
    uint16_t y = Coordinate(parser);
    parser.ExpectPunct(",");
    uint16_t cx = Coordinate(parser);
    parser.ExpectPunct(",");
    uint16_t cy = Coordinate(parser);
    uint32_t helpId = 0;
    if (parser.AcceptPunct(","))
        helpId = uint32_t(parser.Number());

    // Used only without a STYLE option, which replaces this value completely. The default comes to
    // 0x80880000.
    uint32_t style = kPopup | kBorder | kSysMenu, exStyle = 0;
    bool captionGiven = false, fontGiven = false;
    std::u32string caption, face, className, menuName;
    uint16_t classOrdinal = 0, menuOrdinal = 0;
    uint16_t points = 8, weight = 0;
    uint8_t italic = 0, charset = 1;
    // Options may come in different orders, and a repeated one overwrites the earlier value. The
    // first token that is no option ends the loop and must then open the control block.
    for (;;) {
        if (parser.Peek().IsKeyword("LANGUAGE") || parser.Peek().IsKeyword("CHARACTERISTICS") ||
            parser.Peek().IsKeyword("VERSION")) {
            r.language = parser.LanguageOption(r.language);
            continue;
        }
        if (parser.AcceptKeyword("STYLE")) {
            style = uint32_t(parser.Number());
        } else if (parser.AcceptKeyword("EXSTYLE")) {
            exStyle = uint32_t(parser.Number());
        } else if (parser.AcceptKeyword("CAPTION")) {
            caption = parser.String();
            captionGiven = true;
        } else if (parser.AcceptKeyword("FONT")) {
            points = uint16_t(parser.Number());
            parser.ExpectPunct(",");
            face = parser.String();
            fontGiven = true;
            if (parser.AcceptPunct(",")) {
                weight = uint16_t(parser.Number());
                if (parser.AcceptPunct(",")) {
                    italic = uint8_t(parser.Number());
                    if (parser.AcceptPunct(","))
                        charset = uint8_t(parser.Number());
                }
            }
        } else if (parser.AcceptKeyword("CLASS")) {
            if (parser.AtString())
                className = parser.String();
            else
                classOrdinal = uint16_t(parser.Number());
        } else if (parser.AcceptKeyword("MENU")) {
            ResourceId m = parser.NameOrId();
            if (m.isNumber)
                menuOrdinal = m.number;
            else
                menuName = m.name;
        } else {
            break;
        }
    }
    // Added after the loop so that a STYLE placed behind CAPTION or FONT cannot drop these bits.
    // The default 0x80880000 becomes 0x80C80000 with a caption and 0x80C80040 with a font as well.
    if (captionGiven)
        style |= kCaption;
    if (fontGiven)
        style |= kSetFont;

    std::vector<Item> items;
    parser.ExpectBegin();
    while (!parser.AtEndOfBlock()) {
        const Token& keyword = parser.Next();
        if (keyword.IsKeyword("CONTROL")) {
            items.push_back(Control(parser));
            continue;
        }
        const Standard* kind = nullptr;
        for (const Standard& s : kStandard)
            if (keyword.IsKeyword(s.keyword))
                kind = &s;
        if (!kind)
            parser.Fail(keyword, "unknown dialog control statement '" + keyword.text + "'");
        items.push_back(StandardControl(parser, *kind));
    }
    parser.ExpectEndOfBlock();
    // The count field of the header has 16 bits; a larger number would be cut and disagree with
    // the records that follow.
    if (items.size() > 0xFFFF)
        parser.Fail(type, "too many controls");

    ByteWriter w;
    // Version 1 followed by 0xFFFF marks the extended template; a plain DLGTEMPLATE starts with
    // its style instead.
    w.U16(1);
    w.U16(0xFFFF);
    w.U32(helpId);
    w.U32(exStyle);
    w.U32(style);
    w.U16(uint16_t(items.size()));
    w.U16(x);
    w.U16(y);
    w.U16(cx);
    w.U16(cy);
    WriteNameOrOrdinal(w, menuOrdinal, menuName);
    WriteNameOrOrdinal(w, classOrdinal, className);
    w.Utf16(caption, true);
    // Tests the style bit and not fontGiven, because the bit is what tells a reader that font
    // fields follow. A STYLE that contains 0x40 without a FONT option therefore writes 8 points
    // and an empty face name.
    if (style & kSetFont) {
        w.U16(points);
        w.U16(weight);
        w.U8(italic);
        w.U8(charset);
        w.Utf16(face, true);
    }
    for (const Item& it : items) {
        // The strings before each record have varying lengths, so the padding is needed ahead of
        // every record, the first one included.
        w.Align4();
        w.U32(it.helpId);
        w.U32(it.exStyle);
        w.U32(it.style);
        w.U16(it.x);
        w.U16(it.y);
        w.U16(it.cx);
        w.U16(it.cy);
        w.U32(it.id);
        WriteNameOrOrdinal(w, it.classOrdinal, it.className);
        if (it.textIsOrdinal) {
            w.U16(0xFFFF);
            w.U16(it.textOrdinal);
        } else {
            w.Utf16(it.text, true);
        }
        // The count of extra bytes is part of each record even when it is 0; leaving it out would
        // shift all the records behind it.
        w.U16(0); // no creation data
    }
    r.data = w.Take();
    parser.Script().Add(std::move(r));
}

} // namespace QorRc
