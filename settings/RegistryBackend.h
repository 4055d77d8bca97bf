#pragma once

// The storage under TBriskRegistry: the Windows registry on Windows (WinRegistry.cpp),
// SQLite files everywhere else (SqliteRegistry.cpp). Exactly one of them is compiled in.

#include <cstdint>
#include <memory>
#include <string>

namespace velmora::registry {

enum class RegistryRoot { CurrentUser, LocalMachine };

enum class ValueKind { Text, ExpandText, Integer, Other };

struct StoredValue {
  ValueKind kind = ValueKind::Other;
  std::string text;          // Text and ExpandText, UTF-8
  std::int32_t integer = 0;  // Integer
  // Size of the data as the Windows registry counts it: UTF-16 text with its terminating
  // zero, 4 for an integer. Decides how a failed integer read is reported.
  std::uint64_t size = 0;
};

// An open key. Closed when destroyed; every change is committed before a call returns.
// Calls that fail return false and say why in `cause`.
class RegistryKey {
 public:
  virtual ~RegistryKey() = default;

  // Any failure counts as "no".
  virtual bool ValueExists(const std::string& name) = 0;
  // Fails when there is no such value, when the store cannot be read, and for a REG_DWORD
  // whose data is not a 32-bit integer. Any other type is returned as ValueKind::Other.
  virtual bool ReadValue(const std::string& name, StoredValue& out, std::string& cause) = 0;
  // Both replace a value of that name whatever its earlier type.
  virtual bool WriteText(const std::string& name, const std::string& value, std::string& cause) = 0;
  virtual bool WriteInteger(const std::string& name, std::int32_t value, std::string& cause) = 0;
};

class RegistryBackend {
 public:
  virtual ~RegistryBackend() = default;

  // Opens the key at `path` (backslash-separated, no empty components) below `root`,
  // creating it and any missing key above it. Returns nullptr and sets `cause` on failure.
  virtual std::unique_ptr<RegistryKey> OpenKey(RegistryRoot root, const std::string& path,
                                               std::string& cause) = 0;
};

// The backend of this platform. Stateless, shared by all callers.
RegistryBackend& PlatformRegistryBackend();

}  // namespace velmora::registry
