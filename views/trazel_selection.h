// What the dialogs ask of the Trazel View selection.
#pragma once

namespace Tirova {

class Document;

// The one channel that the Trazel View selection covers, or -1 when it covers none or several.
int SingleSelectedChannel(Document& document);

} // namespace Tirova
