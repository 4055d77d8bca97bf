#pragma once

// Shared by the settings tests: a private store per test (a folder of SQLite files, or on
// Windows the program's keys, emptied before and after), a look into the SQLite file, and
// running registry_tool as a second process.

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sqlite3.h>
#endif

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "settings/BriskRegistry.h"

namespace registry_test {

// Sets an environment variable for the lifetime of the object (unset when value is nullopt).
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::optional<std::string>& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> saved_;
};

#ifdef _WIN32
// Each test starts and ends without the program's keys (Software\Norvanta) in either
// root. Under Wine the registry is the prefix's own, not a user's.
class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  TBriskRegistry registry_;
};

// The number of values in the key at path below the current user's root (true) or the
// local machine's; -1 when there is no such key.
int ValueCount(bool currentUser, const std::string& path);
#else
// Each test gets a fresh folder as VELMORA_REGISTRY_DIR, so nothing touches the real
// user's store, and the folder is removed afterwards.
class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::filesystem::path UserStore() const { return dir_ / "registry.sqlite3"; }
  std::filesystem::path MachineStore() const { return dir_ / "machine.sqlite3"; }

  std::filesystem::path dir_;
  std::optional<ScopedEnv> env_;
  TBriskRegistry registry_;
};

// Runs `sql` on the store file; returns the first column of every row, one per line.
// Fails the test on an SQLite error.
std::string Query(const std::filesystem::path& store, const std::string& sql);
#endif

std::string ReadFile(const std::filesystem::path& file);
void WriteFile(const std::filesystem::path& file, const std::string& bytes);

// registry_tool started with `args`; Finish() waits for it and returns its exit code
// and output.
class Tool {
 public:
  explicit Tool(const std::vector<std::string>& args);
  ~Tool();
  Tool(const Tool&) = delete;
  Tool& operator=(const Tool&) = delete;

  struct Result {
    int exitCode = -1;
    std::string output;
  };
  Result Finish();

 private:
#ifdef _WIN32
  void* process_ = nullptr;  // HANDLEs
  void* out_ = nullptr;
#else
  int pid_ = -1;
  int out_ = -1;
#endif
};

}  // namespace registry_test
