// Ids of the module's resources (resources/tirova.rc).
#pragma once

// Controls that need no id of their own.
#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

// Version resource
#define VS_VERSION_INFO 1

// String table
#define IDS_MENU_AUTO_ANALYZE                 107
// Windows keeps strings in blocks of 16, in block id / 16 + 1, so 110 is entry 14 of block 7 and
// 112 opens block 8. A number far from the others adds a block that is padded with empty entries.
#define IDS_PROGRESS_STOP                     110
#define IDS_NOT_ENOUGH_SAMPLES_TITLE          111
#define IDS_NOT_ENOUGH_SAMPLES                112
#define IDS_HOTKEYS_UNASSIGNED_TITLE          113
#define IDS_HOTKEYS_UNASSIGNED                114
#define IDS_MENU_TABLE_VIEW                   115
// The numbering has gaps, here 116 and 117. LoadString returns 0 for an id without a string, so
// code should ask for strings by name and not loop over a range.
#define IDS_SETTINGS_HELP                     118
#define IDS_CONVERT_HELP                      119
#define IDS_MENU_RESULTS_VIEW                 120
#define IDS_MENU_EXPORT_XML                   123
#define IDS_MENU_EXPORT_TEXT                  126
#define IDS_AUTO_ANALYZE_HELP                 129
#define IDS_DOSE_COLUMN_TITLE                 130
#define IDS_XML_EXTENSION                     134
#define IDS_TEXT_FILTER                       135
#define IDS_TABLE_VIEW_TITLE                  136
#define IDS_ANY_CHANNEL                       138
#define IDS_TEXT_EXTENSION                    139
#define IDS_EXPORT_XML_TITLE                  140
#define IDS_EXPORT_TEXT_TITLE                 141
#define IDS_INTERVAL_FORMAT                   142
#define IDS_ALL_CHANNELS                      143
#define IDS_FIT_FAILED                        144
#define IDS_EXPORTING_TABLE_VIEW              145
// A title and its text are no fixed step apart: 146 goes with 149, 150 with 151 and 154 with 156.
// Code that shows such a pair has to name both ids, as title + 1 may be no string at all.
#define IDS_INVALID_SIGNIFICANT_FIGURES_TITLE 146
#define IDS_INVALID_SIGNIFICANT_FIGURES       149
#define IDS_INVALID_START_TITLE               150
#define IDS_INVALID_START                     151
#define IDS_INVALID_STOP_TITLE                154
#define IDS_INVALID_STOP                      156
#define IDS_COLUMN_NONE                       157
// The calculation names run from 158 to 162 without a gap. Numbers 163 to 166 are unnamed, which
// leaves room for four more before 167.
#define IDS_CALC_AVERAGE                      158
#define IDS_CALC_MAXIMUM                      159
#define IDS_CALC_MINIMUM                      160
#define IDS_CALC_MAX_MIN                      161
#define IDS_CALC_INTEGRAL                     162
#define IDS_ALREADY_COMMENTED_CAPTION         167
#define IDS_DOSE_COMMENT_FORMAT               168
#define IDS_ALREADY_COMMENTED                 169
#define IDS_NO_DOSE_COMMENTS_TITLE            170
#define IDS_NO_DOSE_COMMENTS                  171
#define IDS_DOSE_COMMENTS_FOUND               176
#define IDS_COPY_TABLE_VIEW                   177
#define IDS_XML_FILTER                        179
#define IDS_RECALCULATE_CAPTION               180
#define IDS_PRINT_TABLE_VIEW                  181
#define IDS_RECALCULATE                       183
#define IDS_WRONG_CHANNEL_CAPTION             184
#define IDS_WRONG_CHANNEL                     185
// In this pair and the next few the text comes before its caption, the reverse of 184 and 185 just
// above. Taking the order for granted would put the message in the title bar.
#define IDS_UPDATE_ROW_COMMENTS               186
#define IDS_UPDATE_ROW_COMMENTS_CAPTION       187
#define IDS_DELETE_DOSE_COMMENT               188
#define IDS_DELETE_DOSE_COMMENT_CAPTION       189
#define IDS_UPDATE_COLUMN_COMMENTS            190
#define IDS_UPDATE_COLUMN_COMMENTS_CAPTION    191
#define IDS_COPY_RESULTS_VIEW                 192
#define IDS_RESERVED_WORD                     193
#define IDS_RESERVED_WORD_CAPTION             194
#define IDS_DELETE_COLUMN_RESPONSES           195
#define IDS_DELETE_COLUMN_RESPONSES_CAPTION   196
#define IDS_MARKED                            197
#define IDS_RUN_LABEL_FORMAT                  198
#define IDS_ENTER_DOSE                        199
#define IDS_SELECT_CHANNEL                    200
#define IDS_MARK_DOSE_OR_ADD_RESPONSE         201
#define IDS_NO_SELECTION                      204
#define IDS_NO_SELECTION_CAPTION              206
#define IDS_MENU_ANALYSIS_VIEW                207
#define IDS_TABLE_EDIT_CAPTION                210
#define IDS_CLEAR_RESPONSES                   211
#define IDS_CLEAR_RESPONSES_CAPTION           212
#define IDS_MENU_CONVERT_COMMENTS             213
#define IDS_DOSE_COMMENT_FINDER               216
#define IDS_MANY                              217
#define IDS_STOP_BEFORE_START                 218
#define IDS_DELETE_SELECTION_COMMENTS         219
#define IDS_NOT_CONVERTED                     220
#define IDS_MENU_SETTINGS                     222
// These three fill 225 to 227 and 228 is taken, so a fourth cursor string could not follow on in
// the same run.
#define IDS_CURSOR_START                      225
#define IDS_CURSOR_STOP                       226
#define IDS_CURSOR_BASELINE                   227
// The matching text is 274, far from its caption: the caption lies in string block 15 and the text
// in block 18.
#define IDS_DOSE_NOT_POSITIVE_CAPTION         228
#define IDS_PRINT_RESULTS_VIEW                230
#define IDS_COPY_ANALYSIS_VIEW                231
#define IDS_PRINT_ANALYSIS_VIEW               232
#define IDS_REPEAT_FORMAT                     233
#define IDS_LABEL                             234
#define IDS_CHANGES_LOST                      235
#define IDS_CHANGES_LOST_CAPTION              236
#define IDS_DOSE_LABEL                        237
#define IDS_CELL_ERROR                        238
#define IDS_CELL_ERROR_CAPTION                239
#define IDS_FILE_NOT_WRITABLE                 246
#define IDS_FILE_NOT_WRITABLE_CAPTION         247
#define IDS_AUTO_ANALYZING                    248
#define IDS_CONVERTING_COMMENTS               249
#define IDS_DOSE_COMMENT_CHANGED              250
#define IDS_DOSE_COMMENT_CHANGED_CAPTION      251
#define IDS_SELECTIONS_NOT_ANALYZED           252
#define IDS_SELECTIONS_NOT_ANALYZED_CAPTION   253
#define IDS_NOTHING_SAVED                     254
#define IDS_NOTHING_SAVED_CAPTION             255
#define IDS_GRAPH_COPY_AS_IMAGE               257
#define IDS_GRAPH_PRINT_PREVIEW               258
#define IDS_GRAPH_PRINT                       259
#define IDS_CANNOT_ANALYZE                    261
#define IDS_CANNOT_ANALYZE_CAPTION            262
#define IDS_RESULTS_VIEW_TITLE                263
#define IDS_ANALYSIS_VIEW_TITLE               264
#define IDS_MODULE_NAME                       265
// This one stands apart from the graph strings at 257 to 259, so a test for that range misses it.
#define IDS_GRAPH_SHOW_LEGEND                 266
#define IDS_COPY_FITTED_PARAMETERS            267
#define IDS_SELECTIONS_LIMITED_CAPTION        268
#define IDS_SELECTIONS_LIMITED                269
#define IDS_DOSE_NOT_POSITIVE                 274
#define IDS_MENU_GROUP                        275
#define IDS_DELETE_SELECTION                  279
#define IDS_DOSE_NOT_MARKABLE                 280
#define IDS_TABLE_VIEW_HELP                   300
#define IDS_DATA_PAD_FAILED_CAPTION           301
#define IDS_DATA_PAD_FAILED                   302
#define IDS_COMMENTS_NOT_PLACED               303
// The button strings fill 304 to 310, and 311 already belongs to a message. One more button needs
// a number outside the run, which matters to code that would count up from the first.
#define IDS_TV_SETTINGS_BUTTON                304
#define IDS_TV_MARK_DOSE_BUTTON               305
#define IDS_TV_ADD_RESPONSE_BUTTON            306
#define IDS_TV_DELETE_BUTTON                  307
#define IDS_TV_RECALCULATE_BUTTON             308
#define IDS_TV_ADD_TO_DATA_PAD_BUTTON         309
#define IDS_TV_EXPORT_BUTTON                  310
#define IDS_RESPONSE_NOT_NUMBER               311
// This is the highest string id. A new string can take 326 or one of the unnamed numbers, such as
// 312 to 324.
#define IDS_DOSE_NOT_NUMBER                   325

// Bitmaps and PNG images of the control library
#define IDB_HELP_GLYPH       125 // the help buttons' question mark, on the button face's light grey
// Corner colours differ between the marks: green here and in 206 and 207, light grey in 208. A
// single transparent colour therefore cannot clear the corners of all four.
#define IDB_INVALID_SETTING  143 // the mark of invalid settings, pure green corners
// 206 is also IDS_NO_SELECTION_CAPTION. The two don't clash, because Windows finds a resource by
// its type and number together; a number has to be unique just within its type.
#define IDB_ERROR_MARK       206 // red circle, pure green corners
#define IDB_WARNING_MARK     207 // yellow triangle, pure green corners
#define IDB_INFORMATION_MARK 208 // blue circle, light grey corners
// These images carry alpha, so they have to be drawn with blending; a plain copy of the pixels
// would lose the soft edges.
#define IDP_SETTINGS         269 // menu and toolbar faces, 16 x 16 with alpha
#define IDP_TABLE_VIEW       270
#define IDP_ANALYSIS_VIEW    271
#define IDP_RESULTS_VIEW     272
// PNG images
#define IDP_GRID_LATEST_ROW                   1005

// Dialog templates
#define IDD_AUTO_ANALYZE      111
// Dialog numbers are a set of their own too: 157 is also IDS_COLUMN_NONE, and 158 is both the
// settings dialog and IDS_CALC_AVERAGE. Passing the wrong kind of id compiles without complaint,
// so the prefix is the guard.
#define IDD_SETTINGS_WARNING  157
#define IDD_SETTINGS          158
#define IDD_CONVERT_COMMENTS  168
#define IDD_COPY_RESULTS_VIEW 169

// Controls the dialogs share
#define IDC_DLG_HELP          1164 // the help button with the question-mark glyph

// Auto-Analyze Selection (111)
#define IDC_AA_SELECTION_GROUP 1173
// Numbers here don't follow the order of the lines, and they needn't: the tab order comes from the
// order of the controls in the dialog template, not from their ids.
#define IDC_AA_CHANNEL_LABEL   1176
#define IDC_AA_CHANNEL         1175
#define IDC_AA_COLUMN_LABEL    1177
#define IDC_AA_COLUMN          1178
#define IDC_AA_COUNT_MARK      1196
#define IDC_AA_COUNT           1179
#define IDC_AA_TIME_GROUP      1174
#define IDC_AA_START_LABEL     1180
// 1080 and 1081 lie outside the 1173 to 1196 of this dialog's other controls, so a range test over
// those misses both fields.
#define IDC_AA_START           1080
#define IDC_AA_START_UNITS     1183
#define IDC_AA_START_MARK      1194
#define IDC_AA_STOP_LABEL      1181
#define IDC_AA_STOP            1081
#define IDC_AA_STOP_UNITS      1184
#define IDC_AA_STOP_MARK       1195

// Settings Warning (157)
#define IDC_SW_ICON            1165
#define IDC_SW_MARK            1166

// Settings (158)
#define IDC_ST_GROUP           1186
// A control's number has to be unique within its own dialog, counting the shared help button's
// 1164 and the system's IDOK (1) and IDCANCEL (2).
#define IDC_ST_METHOD_LABEL    1188
#define IDC_ST_METHOD          1182
#define IDC_ST_FIGURES_LABEL   1190
#define IDC_ST_FIGURES         1193
#define IDC_ST_FIGURES_SPIN    1084
#define IDC_ST_FIGURES_MARK    1168
#define IDC_ST_SCIENTIFIC      1076
#define IDC_ST_BASELINE        1075
// 1207 and 1208 adjoin, so a call that takes a first and a last id, such as CheckRadioButton,
// covers exactly these two.
#define IDC_ST_DOWN            1207
#define IDC_ST_ACROSS          1208

// Convert Comments (168)
#define IDC_CC_GROUP           1174
// Many numbers below serve in other dialogs as well: 1175 is also IDC_AA_CHANNEL and 1182 is also
// IDC_ST_METHOD. GetDlgItem looks inside one given dialog, so they stay apart as long as handlers
// aren't shared between dialogs.
#define IDC_CC_SEARCH_LABEL    1204
#define IDC_CC_SEARCH          1175
#define IDC_CC_OUTPUT_LABEL    1182
#define IDC_CC_OUTPUT_PLACE    1183
#define IDC_CC_OUTPUT          1176
#define IDC_CC_RUN_LABEL_LABEL 1203
#define IDC_CC_RUN_LABEL       1201
#define IDC_CC_DOSE_LABEL      1181
#define IDC_CC_DOSE            1202
#define IDC_CC_SOURCE_LABEL    1177
#define IDC_CC_CONVERTED_LABEL 1178
#define IDC_CC_SOURCE_LIST     1170
#define IDC_CC_CONVERTED_LIST  1171
#define IDC_CC_ADD             1205
// 1165 is IDC_SW_ICON in the settings warning, so this number alone doesn't tell which control is
// meant.
#define IDC_CC_REMOVE          1165

// Copy Results View (169)
#define IDC_CR_IMAGE           1206
// A range from 1206 to 1208 would take in 1207, which is IDC_ST_DOWN in the settings dialog; 1208
// itself is IDC_ST_ACROSS there.
#define IDC_CR_PARAMETERS      1208
