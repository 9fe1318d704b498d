// Ids of the kernel tests' resource script, shared by the script and the tests.
#pragma once

#define IDS_GREETING 1
#define IDS_SECOND_BLOCK 17
#define IDS_ENGLISH_ONLY 18
#define IDS_NON_BMP 19
#define IDS_EMPTY_IN_GERMAN 20
#define IDS_COMPUTED (16 * 5 + 3)
#define IDR_BLOB 300
#define IDR_MANIFEST_NUMERIC 7
