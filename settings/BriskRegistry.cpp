/*
 * Turns typed reads and writes of named settings into calls on the platform's registry backend.
 * Each public method builds a key path from the section, opens that key, does one operation and
 * lets the key close on return. Reads check for existence first: a missing value is written
 * through the matching write method, a present one is fetched through a second open. Backend calls
 * report failure by return value and a cause string, which Fail turns into ERegistryException;
 * ValueExists alone swallows them.
 */
#include "settings/BriskRegistry.h"

#include <string_view>
#include <utility>

#include "settings/RegistryBackend.h"

using velmora::registry::PlatformRegistryBackend;
using velmora::registry::RegistryKey;
using velmora::registry::RegistryRoot;
using velmora::registry::StoredValue;
using velmora::registry::ValueKind;

ERegistryException::ERegistryException(const std::string& message, std::string cause)
    : std::runtime_error(message), cause_(std::move(cause)) {}

namespace {

// Ends in a backslash so that KeyPath can append the section directly.
constexpr std::string_view kProgramKey = "Software\\Norvanta\\Quillon\\1.0\\";

// These prefixes open a quote that Fail closes after the value's name.
constexpr std::string_view kInvalidType = "Invalid data type for '";
constexpr std::string_view kGetFailed = "Failed to get data for '";
constexpr std::string_view kSetFailed = "Failed to set data for '";

// Being noreturn lets StoredInteger end in a call to this without a return statement.
[[noreturn]] void Fail(std::string_view message, const std::string& name, std::string cause) {
  std::string text(message);
  text += name;
  text += '\'';
  throw ERegistryException(text, std::move(cause));
}

// The program's key followed by the section. Empty components (a leading, trailing or
// doubled backslash in the section) name no key of their own and are dropped, so
// "Settings\" and "Settings" are the same key.
std::string KeyPath(const std::string& section) {
  std::string full(kProgramKey);
  full += section;
  std::string path;
  std::size_t start = 0;
  // With "Window\" appended, the last backslash leaves start equal to full.size(); that pass finds
  // an empty component, adds nothing and moves start past the end, which stops the loop.
  while (start <= full.size()) {
    std::size_t end = full.find('\\', start);
    if (end == std::string::npos) end = full.size();
    if (end > start) {
      if (!path.empty()) path += '\\';
      path.append(full, start, end - start);
    }
    start = end + 1;
  }
  return path;
}

std::unique_ptr<RegistryKey> OpenKey(bool currentUser, const std::string& section,
                                     std::string& cause) {
  return PlatformRegistryBackend().OpenKey(
      currentUser ? RegistryRoot::CurrentUser : RegistryRoot::LocalMachine, KeyPath(section),
      cause);
}

StoredValue ReadStored(bool currentUser, const std::string& section, const std::string& name) {
  std::string cause;
  StoredValue value;
  auto key = OpenKey(currentUser, section, cause);
  // The short circuit keeps a null key from being used, and cause then holds the reason from
  // whichever step failed.
  if (!key || !key->ReadValue(name, value, cause)) Fail(kGetFailed, name, std::move(cause));
  return value;
}

std::int32_t StoredInteger(bool currentUser, const std::string& section, const std::string& name) {
  StoredValue value = ReadStored(currentUser, section, name);
  if (value.kind == ValueKind::Integer) return value.integer;
  // As a registry read into a 4-byte buffer reports it: data too large for the buffer
  // cannot be fetched at all; data that fits is simply of the wrong type.
  std::string cause = "value of " + std::to_string(value.size) + " bytes is not a 32-bit integer";
  // Text "7" counts as 4 bytes with its terminating zero, so it gives the invalid type message;
  // "123" counts as 8 and gives the failed get message.
  Fail(value.size <= 4 ? kInvalidType : kGetFailed, name, std::move(cause));
}

}  // namespace

void TBriskRegistry::WriteString(bool currentUser, const std::string& section,
                                 const std::string& name, const std::string& value) const {
  std::string cause;
  auto key = OpenKey(currentUser, section, cause);
  if (!key || !key->WriteText(name, value, cause)) Fail(kSetFailed, name, std::move(cause));
}

void TBriskRegistry::WriteInteger(bool currentUser, const std::string& section,
                                  const std::string& name, std::int32_t value) const {
  std::string cause;
  auto key = OpenKey(currentUser, section, cause);
  if (!key || !key->WriteInteger(name, value, cause)) Fail(kSetFailed, name, std::move(cause));
}

void TBriskRegistry::WriteBool(bool currentUser, const std::string& section,
                               const std::string& name, bool value) const {
  WriteInteger(currentUser, section, name, value ? 1 : 0);
}

bool TBriskRegistry::ValueExists(bool currentUser, const std::string& section,
                                 const std::string& name) const {
  std::string cause;
  auto key = OpenKey(currentUser, section, cause);
  return key && key->ValueExists(name);
}

std::string TBriskRegistry::ReadString(bool currentUser, const std::string& section,
                                       const std::string& name,
                                       const std::string& defaultValue) const {
  // A store that cannot be opened also lands here. The write then opens it again and throws if
  // that fails too, so the default is returned only once it has been stored.
  if (!ValueExists(currentUser, section, name)) {
    WriteString(currentUser, section, name, defaultValue);
    return defaultValue;
  }
  StoredValue value = ReadStored(currentUser, section, name);
  // Unlike StoredInteger, a wrong type gives the same message here whatever its size.
  if (value.kind != ValueKind::Text && value.kind != ValueKind::ExpandText)
    Fail(kInvalidType, name, "value is not text");
  // A member of a local is not moved implicitly, so without std::move the text would be copied.
  return std::move(value.text);
}

std::int32_t TBriskRegistry::ReadInteger(bool currentUser, const std::string& section,
                                         const std::string& name,
                                         std::int32_t defaultValue) const {
  // A value of another type counts as existing, so the default never replaces it; StoredInteger
  // throws instead.
  if (!ValueExists(currentUser, section, name)) {
    WriteInteger(currentUser, section, name, defaultValue);
    return defaultValue;
  }
  return StoredInteger(currentUser, section, name);
}

bool TBriskRegistry::ReadBool(bool currentUser, const std::string& section,
                              const std::string& name, bool defaultValue) const {
  if (!ValueExists(currentUser, section, name)) {
    WriteBool(currentUser, section, name, defaultValue);
    return defaultValue;
  }
  // Goes through StoredInteger, so stored text such as "true" throws and is not taken as a
  // boolean.
  return StoredInteger(currentUser, section, name) != 0;
}
