// TSystem: facts about the running system that OWL's drawing asks.
#pragma once

#include <owl/defs.h>

namespace owl {

class TSystem {
public:
    // Every supported system draws the 3D user-interface look.
    static bool Has3dUI() { return true; }
    static bool IsNT() { return true; }
};

} // namespace owl
