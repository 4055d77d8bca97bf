#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

// Raised by every TBriskRegistry operation that fails. what() is the message meant for
// the user ("Failed to set data for 'Width'"); Cause() is what the store itself reported
// (an SQLite or Windows error, a folder that cannot be created), empty when nothing more
// is known.
class ERegistryException : public std::runtime_error {
 public:
  ERegistryException(const std::string& message, std::string cause);

  const std::string& Cause() const noexcept { return cause_; }

 private:
  std::string cause_;
};

// Typed named values under Software\Norvanta\Quillon\1.0\<section>, in the current user's
// store (currentUser true) or the local machine's (false). Sections the program uses:
// "Settings", "Window", "Layout", "Font".
//
// Every read takes a default. When the value is missing, the default is written under the
// same section and name and returned, so after a first run the store holds every value
// the program reads.
//
// Holds no state: create one for a group of calls and drop it afterwards. Each call opens
// the store and commits and closes it before returning, so another running copy of the
// program sees the change at once. Failures are not caught here; they reach the caller as
// ERegistryException.
class TBriskRegistry {
 public:
  void WriteString(bool currentUser, const std::string& section, const std::string& name,
                   const std::string& value) const;
  void WriteInteger(bool currentUser, const std::string& section, const std::string& name,
                    std::int32_t value) const;
  // Stored as the integer 1 or 0.
  void WriteBool(bool currentUser, const std::string& section, const std::string& name,
                 bool value) const;

  // Whether a value of that name exists, whatever its type. Creates the section's key.
  // Never fails: a store that cannot be opened answers false.
  bool ValueExists(bool currentUser, const std::string& section, const std::string& name) const;

  // Plain or expandable text; expandable text comes back as stored, unexpanded.
  std::string ReadString(bool currentUser, const std::string& section, const std::string& name,
                         const std::string& defaultValue) const;
  std::int32_t ReadInteger(bool currentUser, const std::string& section, const std::string& name,
                           std::int32_t defaultValue) const;
  // True for any stored integer other than 0.
  bool ReadBool(bool currentUser, const std::string& section, const std::string& name,
                bool defaultValue) const;
};
