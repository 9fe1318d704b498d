// Everything a module sees of Velmora and its Vyn framework.
#pragma once

#include "velmora_ids.h"
#include "vyn_framework.h"
#include "vyn_services.h"
#include "trazel_application.h"
#include "trazel_document.h"
#include "trazel_acquisition.h"
#include "vyn_docview.h"
#include "host_notifications.h"
#include "drag_scale.h"
