// The notifications that a recording sends to the observers of its documents, and their data blocks. Words that
// carry an object are pointer-sized; every record is what the observer's notify receives as its data.
#pragma once

#include "trazel_document.h"

// Numbers n of the notification classes: id = (index of the class GUID << 16) | n.
enum TrazelDocumentNotification : DWORD { // GUID_4EC14960, "class A"
    TRAZEL_A_0 = 0,
    TRAZEL_A_MARKING_BLOCK = 2, // VynNotifyBool: marking possible (true) or blocked (false)
    TRAZEL_A_3 = 3,
    TRAZEL_A_8 = 8,
    TRAZEL_A_13 = 13,
    TRAZEL_A_SELECT_END = 15, // VynNotifyWord: the selection goes behind the last record
    TRAZEL_A_RESCAN = 16,     // VynNotifyWord: scan the selection again
};

enum TrazelRecordingNotification : DWORD { // GUID_3A7D80F0, "class B"
    TRAZEL_B_SELECTION = 0,                // no data: the selection or the active point changed
    TRAZEL_B_EDIT_DONE = 4,                // no data
    TRAZEL_B_CHANGED = 7,                  // VynNotifyWord
    TRAZEL_B_VIEW_CHANGED = 8,             // no data
    TRAZEL_B_COMMENT_TEXT_CHANGING = 9,    // VynNotifyCommentText
    TRAZEL_B_COMMENTS_REMOVED = 11,        // VynNotifyCommentsRemoved
    TRAZEL_B_EDIT_BEGIN = 13,              // VynNotifyEditAt
    TRAZEL_B_EDIT_FINISH = 14,             // VynNotifyWords4
    TRAZEL_B_BEFORE_EDIT_AT = 15,          // VynNotifyEditAt
    TRAZEL_B_AFTER_EDIT_AT = 16,           // VynNotifyEditAt
    TRAZEL_B_BEFORE_EDIT_AT_1 = 17,        // VynNotifyEditAt1
    TRAZEL_B_AFTER_EDIT_AT_1 = 18,         // VynNotifyEditAt1
    TRAZEL_B_BEFORE_WHOLE_EDIT = 19,       // VynNotifyWord
    TRAZEL_B_AFTER_WHOLE_EDIT = 20,        // VynNotifyWord
    TRAZEL_B_BEFORE_WHOLE_EDIT_2 = 21,     // VynNotifyWord
    TRAZEL_B_AFTER_WHOLE_EDIT_2 = 22,      // VynNotifyWord
    TRAZEL_B_OFFER_COMMENT = 31,           // VynNotifyOfferComment
    TRAZEL_B_COMMENT_MOVED = 35,           // VynNotifyCommentMoved
};

struct VynNotifyBool {
    bool value;
};

struct VynNotifyWord {
    DWORD word;
};

struct VynNotifyWords2 {
    DWORD word1;
    DWORD word2;
};

struct VynNotifyWords4 {
    DWORD word[4];
};

struct VynNotifyObjectWord {
    IUnknown* object;
    DWORD word;
};

struct VynNotifyCommentText {
    ITrazelComment* comment;
    IQorString* newText;
    DWORD word;
};

struct VynNotifyCommentsRemoved {
    DWORD count;
    ITrazelComment** comments;
    DWORD word;
};

struct VynNotifyEditAt {
    TrazelPosition position;
    DWORD word1;
    DWORD word2;
};

struct VynNotifyEditAt1 {
    TrazelPosition position;
    DWORD word;
};

struct VynNotifyOfferComment {
    DWORD word[5];
    ITrazelComment* comment;
    DWORD word7;
    DWORD word8;
};

struct VynNotifyCommentMoved {
    ITrazelComment* comment;
    TrazelPosition oldPosition;
    TrazelPosition newPosition;
    DWORD word;
};
