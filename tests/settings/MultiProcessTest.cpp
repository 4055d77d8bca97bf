// Several copies of the program share one store: what one writes, the next reads, and
// writers running at the same time lose nothing.

#include <chrono>
#include <string>
#include <thread>

#include "RegistryTestSupport.h"
#include "settings/BriskRegistry.h"

namespace registry_test {
namespace {

struct SharedCase {
  const char* label;
  bool currentUser;
  const char* kind;  // "string", "integer" or "bool", as registry_tool names them
  const char* section;
  const char* name;
  const char* value;
  const char* otherDefault;  // a default that differs from value
};
void PrintTo(const SharedCase& c, std::ostream* os) { *os << c.label; }

std::string Write(const TBriskRegistry& r, const SharedCase& c, const std::string& name) {
  const std::string kind = c.kind;
  if (kind == "string") r.WriteString(c.currentUser, c.section, name, c.value);
  if (kind == "integer") r.WriteInteger(c.currentUser, c.section, name, std::stoi(c.value));
  if (kind == "bool") r.WriteBool(c.currentUser, c.section, name, std::string(c.value) == "true");
  return c.value;
}

std::string Read(const TBriskRegistry& r, const SharedCase& c, const std::string& name) {
  const std::string kind = c.kind;
  if (kind == "integer")
    return std::to_string(r.ReadInteger(c.currentUser, c.section, name, std::stoi(c.otherDefault)));
  if (kind == "bool")
    return r.ReadBool(c.currentUser, c.section, name, std::string(c.otherDefault) == "true")
               ? "true"
               : "false";
  return r.ReadString(c.currentUser, c.section, name, c.otherDefault);
}

class SharedStoreTest : public RegistryTest, public ::testing::WithParamInterface<SharedCase> {};

TEST_P(SharedStoreTest, OtherProcessSeesValue) {
  const SharedCase& c = GetParam();
  const std::string root = c.currentUser ? "user" : "machine";
  const std::string kind = c.kind;

  // This process writes, another reads.
  Write(registry_, c, c.name);
  auto read = Tool({root, "read-" + kind, c.section, c.name, c.otherDefault}).Finish();
  EXPECT_EQ(read.exitCode, 0);
  EXPECT_EQ(read.output, std::string(c.value) + "\n");

  // Another process writes, this one reads.
  const std::string other = std::string(c.name) + " 2";
  auto written = Tool({root, "write-" + kind, c.section, other, c.value}).Finish();
  EXPECT_EQ(written.exitCode, 0) << written.output;
  EXPECT_EQ(Read(registry_, c, other), c.value);

  // A default written back by one process is what the next one reads.
  const std::string fresh = std::string(c.name) + " 3";
  EXPECT_EQ(Read(registry_, c, fresh), c.otherDefault);
  auto again = Tool({root, "read-" + kind, c.section, fresh, c.value}).Finish();
  EXPECT_EQ(again.output, std::string(c.otherDefault) + "\n");
}

const SharedCase kSharedCases[] = {
    {"UserString", true, "string", "Settings", "Output Folder", "C:\\Units\\Grüße", "none"},
    {"UserInteger", true, "integer", "Window", "Left", "-120", "0"},
    {"UserBool", true, "bool", "Layout", "Auto Generate", "true", "false"},
    {"MachineString", false, "string", "Font", "Name", "Consolas", "Courier"},
};

INSTANTIATE_TEST_SUITE_P(Shared, SharedStoreTest, ::testing::ValuesIn(kSharedCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(RegistryTest, ConcurrentWritersLoseNothing) {
  constexpr int kCount = 1000;
  // Both start on a store that does not exist yet, so they also race to create it.
  Tool first({"user", "fill", "Settings", "A", std::to_string(kCount)});
  Tool second({"user", "fill", "Settings", "B", std::to_string(kCount)});
  auto a = first.Finish();
  auto b = second.Finish();
  EXPECT_EQ(a.exitCode, 0) << a.output;
  EXPECT_EQ(b.exitCode, 0) << b.output;

#ifdef _WIN32
  // Each value is the number in its name: A0 = 0 ... B999 = 999; nothing else is there.
  for (const char* prefix : {"A", "B"})
    for (int i = 0; i < kCount; ++i)
      ASSERT_EQ(registry_.ReadInteger(true, "Settings", prefix + std::to_string(i), -1), i) << prefix << i;
  EXPECT_EQ(ValueCount(true, "Software\\Norvanta\\Quillon\\1.0\\Settings"), 2 * kCount);
#else
  const std::string inSettings =
      "FROM registry WHERE path = 'Software\\Norvanta\\Quillon\\1.0\\Settings'";
  EXPECT_EQ(Query(UserStore(), "SELECT count(*) " + inSettings), std::to_string(2 * kCount));
  // Each value is the number in its name: A0 = 0 ... B999 = 999.
  EXPECT_EQ(Query(UserStore(), "SELECT count(*) " + inSettings +
                                   " AND type = 'REG_DWORD' AND name = substr(name, 1, 1) || data"),
            std::to_string(2 * kCount));
  EXPECT_EQ(registry_.ReadInteger(true, "Settings", "B999", -1), kCount - 1);
#endif
}

#ifndef _WIN32
// A copy that finds the brand-new store still write-locked by another copy creating it
// waits for it: SQLite refuses the switch to WAL at once there, without the busy timeout.
TEST_F(RegistryTest, NewStoreStillLockedByItsCreatorIsWaitedFor) {
  sqlite3* creator = nullptr;
  ASSERT_EQ(sqlite3_open(UserStore().c_str(), &creator), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(creator, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  std::thread release([creator] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    sqlite3_exec(creator, "COMMIT", nullptr, nullptr, nullptr);
  });
  try {
    registry_.WriteInteger(true, "Settings", "Width", 640);
  } catch (const ERegistryException& e) {
    ADD_FAILURE() << e.what() << ": " << e.Cause();
  }
  release.join();
  sqlite3_close(creator);
  EXPECT_EQ(registry_.ReadInteger(true, "Settings", "Width", -1), 640);
}
#endif  // !_WIN32

}  // namespace
}  // namespace registry_test
