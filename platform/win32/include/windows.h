// The umbrella header, as on Windows.
#pragma once

#include "windef.h"
#include "winerror.h"
#include "guiddef.h"
#include "unknwn.h"
#include "winbase.h"
#include "winnls.h"
#include "oleauto.h"
#include "objidl.h"
#include "objbase.h"
#include "winuser.h"
#include "wingdi.h"
#include "winver.h"
// As on Windows, the umbrella also brings the common dialogs and the shell API.
#include "commdlg.h"
#include "shellapi.h"
