#pragma once
// For tests of compact and repair: a hook called at the points where a failure or a killed process
// must leave the original database whole. Returning false makes the operation fail there.
#include <functional>

namespace cellarix::db::testing {

enum class UpkeepStep {
    Copying,   // the new file is being written (called once, part-way)
    Written,   // the new file is whole, the original not yet replaced
};

using UpkeepHook = std::function<bool(UpkeepStep)>;

// Installs the hook (an empty one removes it); returns the one it replaces.
UpkeepHook setUpkeepHook(UpkeepHook hook);

}  // namespace cellarix::db::testing
