// The module's nine commands as message classes, and their registration with the host's message factory.
#pragma once

#include <windows.h>

// Hands every message-class object of the list, from its head (the object built last first), to the host's
// message factory. E_FAIL when the framework has no message factory.
HRESULT RegisterMessageClasses();
