// The dialogs that the document's commands open: Settings, Auto-Analyze Selection and Convert Comments. The views
// provide them; the document reaches each through the function installed here, so that the core does not depend
// on the dialogs' windows.
#pragma once

namespace owl {
class TWindow;
}

namespace Tirova {

class Document;
class DocSettings;

// A dialog runs modally over `parent` on its own copy of `live` and assigns the copy to `live` only when it is
// closed with OK; it answers IDOK or IDCANCEL. The Convert Comments dialog also fills the document's
// commentsToConvert and convertedTexts, entry by entry.
using DocumentDialog = int (*)(owl::TWindow* parent, Document& document, DocSettings& live);

struct DocumentDialogs {
    DocumentDialog settings = nullptr;        // template 158
    DocumentDialog autoAnalyze = nullptr;     // template 111
    DocumentDialog convertComments = nullptr; // template 168
};

// Installed once by the module; a dialog that is not installed answers IDCANCEL.
void SetDocumentDialogs(const DocumentDialogs& dialogs);
const DocumentDialogs& GetDocumentDialogs();

} // namespace Tirova
