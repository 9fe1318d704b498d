// name BITMAP [flags] "file.bmp": the bitmap without its 14-byte file header, as Windows keeps RT_BITMAP
// resources (the BITMAPINFOHEADER, the colour table and the bits). PNG images are user-typed entries
// ("name PNG file"), read by the user-data parser.
#include <fstream>
#include <iterator>

#include "statements.h"

namespace QorRc {

void ParseBitmap(Parser& parser, const ResourceId& name, const Token& type) {
    parser.SkipMemoryFlags();
    Resource r = parser.MakeResource(ResourceId::Number(ResourceType::Bitmap), name, type);
    r.language = parser.LanguageOption(r.language);
    const Token& fileToken = parser.Peek();
    if (!parser.AtString())
        parser.Fail(fileToken, "bitmap file name expected");
    std::filesystem::path path = parser.ResolveFile(parser.String(), fileToken);
    std::ifstream in(path, std::ios::binary);
    if (!in)
        parser.Fail(fileToken, "cannot read '" + path.string() + "'");
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 14 + 12 || bytes[0] != 'B' || bytes[1] != 'M')
        parser.Fail(fileToken, "'" + path.string() + "' is not a bitmap file");
    r.data.assign(bytes.begin() + 14, bytes.end());
    parser.Script().Add(std::move(r));
}

} // namespace QorRc
