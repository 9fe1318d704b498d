#pragma once

#include "unknwn.h"
#include "libloaderapi.h"
