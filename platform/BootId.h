// Which boot of the machine this is. Bytes written into a file but not yet
// synced live in the page cache, which survives the end of any process but
// not a restart of the machine; a record of such bytes made in another boot
// may claim bytes the disk never received.
//
// Thread-safe; any thread.
#pragma once

#include <string>

namespace platform {

// An identifier that stays the same until the machine restarts; empty when
// the system does not say (then no two boots can be told apart).
std::string bootId();

}  // namespace platform
