// Case folding, cell numbers and text replacement.
#include "core/text_helpers.h"

#include <locale>
#include <sstream>
#include <string>

#include "base/number_text.h"

namespace Tirova {

Qor::String Lowered(const Qor::String& text) {
    Qor::String copy(text);
    copy.MakeLower();
    return copy;
}

bool ContainsLowered(const Qor::String& text, const Qor::String& lowerPart) {
    return Lowered(text).wstr().find(lowerPart.wstr()) != std::wstring::npos;
}

double StringToDouble(const Qor::String& text) {
    double value = 0.0;
    return ParseLocaleDouble(text, value) ? value : 0.0;
}

int StringToInt(const char* text) {
    int value = -2147483647;
    if (!text)
        return value;
    std::istringstream stream(text);
    stream.imbue(std::locale::classic());
    int read = 0;
    if (stream >> read)
        value = read;
    return value;
}

Qor::String ReplaceAll(const Qor::String& text, const Qor::String& find, const Qor::String& replacement) {
    if (find.IsEmpty())
        return text;
    std::wstring s = text.wstr();
    const std::wstring f = find.wstr(), r = replacement.wstr();
    for (size_t at = s.find(f); at != std::wstring::npos; at = s.find(f, at + r.size()))
        s.replace(at, f.size(), r);
    return Qor::String(s);
}

} // namespace Tirova
