#pragma once

// Where the SQLite backend keeps its stores (not on Windows).
//   current user:   $VELMORA_REGISTRY_DIR/registry.sqlite3, else
//                   $XDG_CONFIG_HOME/velmora/registry.sqlite3, else
//                   $HOME/.config/velmora/registry.sqlite3
//   local machine:  $VELMORA_REGISTRY_DIR/machine.sqlite3, else
//                   /etc/xdg/velmora/registry.sqlite3
// Empty variables count as unset; a relative XDG_CONFIG_HOME is ignored, as the XDG
// base directory rules ask.

#include <filesystem>
#include <string>

#include "settings/RegistryBackend.h"

namespace velmora::registry {

// The store file for `root`. Returns an empty path and sets `cause` when there is none
// (no home folder can be found).
std::filesystem::path SqliteStorePath(RegistryRoot root, std::string& cause);

}  // namespace velmora::registry
