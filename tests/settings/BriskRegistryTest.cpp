/*
 * Runs calls against the registry class and then looks straight into the SQLite store with SQL, so
 * that both the returned result and the rows left behind are checked. Most tests are tables: a
 * case names its starting state, the call and the expected outcome, and a parameterized test seeds
 * the store, makes the call and compares. Values are tested first, then the key tree, stores that
 * cannot be used, folder creation and the choice of the store's path. Tests on the shared fixture
 * find the store through VELMORA_REGISTRY_DIR, so a test that changes this variable must do so
 * before its first registry call.
 */
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "RegistryTestSupport.h"
#include "settings/BriskRegistry.h"
#include "settings/SqliteRegistry.h"

namespace registry_test {
namespace {

// The path as the keys table holds it: no root name, with the section as its last part. It is
// pasted into SQL between single quotes, where SQLite gives backslashes no special meaning.
const std::string kSettingsKey = "Software\\Norvanta\\Quillon\\1.0\\Settings";

// One call against the section "Settings"; returns its result as text.
using Call = std::function<std::string(const TBriskRegistry&, const std::string& name)>;

// The builders capture their arguments by value, because the closures sit in a static table and
// run long after the builder has returned.
Call ReadInteger(std::int32_t def) {
  return [=](const TBriskRegistry& r, const std::string& name) {
    return std::to_string(r.ReadInteger(true, "Settings", name, def));
  };
}
Call ReadBool(bool def) {
  return [=](const TBriskRegistry& r, const std::string& name) {
    return std::string(r.ReadBool(true, "Settings", name, def) ? "true" : "false");
  };
}
Call ReadString(std::string def) {
  return [=](const TBriskRegistry& r, const std::string& name) {
    return r.ReadString(true, "Settings", name, def);
  };
}
// A write has no result of its own, so "done" shows that it returned; a throw is reported by
// ValueTest as "error: ..." instead.
Call WriteString(std::string value) {
  return [=](const TBriskRegistry& r, const std::string& name) {
    r.WriteString(true, "Settings", name, value);
    return std::string("done");
  };
}
Call WriteInteger(std::int32_t value) {
  return [=](const TBriskRegistry& r, const std::string& name) {
    r.WriteInteger(true, "Settings", name, value);
    return std::string("done");
  };
}
Call ValueExists() {
  return [](const TBriskRegistry& r, const std::string& name) {
    return std::string(r.ValueExists(true, "Settings", name) ? "true" : "false");
  };
}
// The same call under another spelling of the name.
Call Named(std::string other, Call call) {
  // Drops the case's own name and passes the other one. ValueTest still seeds and checks the row
  // under the case's name, so "WIDTH" must reach the row stored as "Width".
  return [=](const TBriskRegistry& r, const std::string&) { return call(r, other); };
}
Call Then(Call first, Call second) {
  return [=](const TBriskRegistry& r, const std::string& name) {
    // The first call needs a statement of its own: C++ does not fix the order in which the
    // operands of + are evaluated, and a read that stores its default changes what the next read
    // returns.
    std::string a = first(r, name);
    return a + " / " + second(r, name);
  };
}

struct ValueCase {
  const char* label;
  const char* name;
  const char* storedType;  // value present before the call, nullptr for none
  // Pasted into the INSERT without added quotes, so the literal picks SQLite's storage class
  // itself: 7, '12', x'0102' or NULL. Not used when storedType is nullptr.
  const char* storedData;  // as an SQL literal
  Call call;
  const char* result;  // the call's result, or "error: " and the exception's message
  const char* row;     // the stored value afterwards as "type|quote(data)", "" when absent
};
// gtest finds this overload through the parameter's type and shows the label in failure messages
// instead of the struct's raw bytes.
void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.label; }

// Takes WithParamInterface rather than TestWithParam, since RegistryTest already brings in gtest's
// Test base and a second one would be ambiguous.
class ValueTest : public RegistryTest, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(ValueTest, CallGivesResultAndLeavesStore) {
  const ValueCase& c = GetParam();
  if (c.storedType) {
    // The INSERT below looks up the key's id by path; without this call there would be no such key
    // and the subselect would give NULL.
    ASSERT_FALSE(registry_.ValueExists(true, "Settings", c.name));  // creates the key
    Query(UserStore(), "INSERT INTO vals (key_id, name, type, data) VALUES ((SELECT id FROM keys "
                       "WHERE path = '" + kSettingsKey + "'), '" + c.name + "', '" +
                           c.storedType + "', " + c.storedData + ")");
  }
  std::string result;
  // Turning the exception into text lets one comparison cover success and failure. Other exception
  // types are not caught here and so fail the test.
  try {
    result = c.call(registry_, c.name);
  } catch (const ERegistryException& e) {
    result = std::string("error: ") + e.what();
    EXPECT_FALSE(e.Cause().empty());
  }
  EXPECT_EQ(result, c.result);
  // quote() keeps the number 7 apart from the text '7' and turns NULL into the word NULL; a bare
  // NULL would make the whole concatenation NULL. Checked after errors too, where the seeded row
  // must be unchanged.
  EXPECT_EQ(Query(UserStore(), "SELECT type || '|' || quote(data) FROM registry WHERE path = '" +
                                   kSettingsKey + "' AND name = '" + c.name + "'"),
            c.row);
}

// Integers are 32 bits wide: 4294967295 has all 32 bits set and reads as -1, while 4294967296
// needs a 33rd bit and fails. For an integer read of another type the size decides the message:
// four bytes fit the integer and are refused for their type, eight do not fit and give "Failed to
// get data". A read that finds nothing stores its default, so in SecondReadGetsStoredValue the
// second call returns 42 and not its own 7. Text whose data is NULL reads as empty, not as the
// default.
const ValueCase kValueCases[] = {
    // Integers
    {"MissingIntegerStoresDefault", "Width", nullptr, nullptr, ReadInteger(42), "42", "REG_DWORD|42"},
    {"SecondReadGetsStoredValue", "Width", nullptr, nullptr, Then(ReadInteger(42), ReadInteger(7)),
     "42 / 42", "REG_DWORD|42"},
    {"StoredIntegerWins", "Width", "REG_DWORD", "7", ReadInteger(42), "7", "REG_DWORD|7"},
    {"NegativeInteger", "Left", "REG_DWORD", "-120", ReadInteger(0), "-120", "REG_DWORD|-120"},
    {"UnsignedDwordData", "Left", "REG_DWORD", "4294967295", ReadInteger(0), "-1",
     "REG_DWORD|4294967295"},
    {"DwordBeyond32Bits", "Left", "REG_DWORD", "4294967296", ReadInteger(0),
     "error: Failed to get data for 'Left'", "REG_DWORD|4294967296"},
    {"DwordHoldingText", "Left", "REG_DWORD", "'12'", ReadInteger(0),
     "error: Failed to get data for 'Left'", "REG_DWORD|'12'"},
    {"NameIgnoresCase", "Width", "REG_DWORD", "3", Named("WIDTH", ReadInteger(9)), "3", "REG_DWORD|3"},
    // Booleans
    {"BoolOfFive", "Maximized", "REG_DWORD", "5", ReadBool(false), "true", "REG_DWORD|5"},
    {"BoolOfZero", "Maximized", "REG_DWORD", "0", ReadBool(true), "false", "REG_DWORD|0"},
    {"MissingBoolStoresOne", "Maximized", nullptr, nullptr, ReadBool(true), "true", "REG_DWORD|1"},
    {"MissingBoolStoresZero", "Maximized", nullptr, nullptr, ReadBool(false), "false", "REG_DWORD|0"},
    {"NameWithBlank", "Auto Generate", nullptr, nullptr, Then(ReadBool(true), ReadBool(false)),
     "true / true", "REG_DWORD|1"},
    // Text
    {"MissingStringStoresDefault", "Caption", nullptr, nullptr, ReadString("Quillon"), "Quillon",
     "REG_SZ|'Quillon'"},
    {"StoredUtf8String", "Caption", "REG_SZ", "'Grüße ✓'", ReadString("x"), "Grüße ✓",
     "REG_SZ|'Grüße ✓'"},
    {"ExpandableTextAsStored", "Folder", "REG_EXPAND_SZ", "'%HOME%\\out'", ReadString(""),
     "%HOME%\\out", "REG_EXPAND_SZ|'%HOME%\\out'"},
    {"TextWithoutData", "Caption", "REG_SZ", "NULL", ReadString("x"), "", "REG_SZ|NULL"},
    // Reads of the wrong type
    {"StringReadOfInteger", "Width", "REG_DWORD", "7", ReadString("x"),
     "error: Invalid data type for 'Width'", "REG_DWORD|7"},
    {"StringReadOfBinary", "Blob", "REG_BINARY", "x'0102'", ReadString("x"),
     "error: Invalid data type for 'Blob'", "REG_BINARY|X'0102'"},
    {"IntegerReadOfFourBytes", "Blob", "REG_BINARY", "x'01020304'", ReadInteger(0),
     "error: Invalid data type for 'Blob'", "REG_BINARY|X'01020304'"},
    {"IntegerReadOfEightBytes", "Blob", "REG_BINARY", "x'0102030405060708'", ReadInteger(0),
     "error: Failed to get data for 'Blob'", "REG_BINARY|X'0102030405060708'"},
    {"BoolReadOfEightBytes", "Blob", "REG_BINARY", "x'0102030405060708'", ReadBool(true),
     "error: Failed to get data for 'Blob'", "REG_BINARY|X'0102030405060708'"},
    // One letter is 4 bytes as UTF-16 with its terminator; three are 8.
    {"IntegerReadOfShortText", "Caption", "REG_SZ", "'a'", ReadInteger(0),
     "error: Invalid data type for 'Caption'", "REG_SZ|'a'"},
    {"IntegerReadOfLongerText", "Caption", "REG_SZ", "'100'", ReadInteger(0),
     "error: Failed to get data for 'Caption'", "REG_SZ|'100'"},
    // Writes and existence
    {"StringReplacesInteger", "Width", "REG_DWORD", "7", WriteString("wide"), "done", "REG_SZ|'wide'"},
    {"IntegerReplacesText", "Caption", "REG_SZ", "'x'", WriteInteger(-3), "done", "REG_DWORD|-3"},
    {"ExistsOfMissingValue", "Width", nullptr, nullptr, ValueExists(), "false", ""},
    {"ExistsOfAnyType", "Blob", "REG_BINARY", "x'00'", ValueExists(), "true", "REG_BINARY|X'00'"},
};

// The label becomes part of the test's name, so it must be unique in its table and consist of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Values, ValueTest, ::testing::ValuesIn(kValueCases),
                         [](const auto& info) { return std::string(info.param.label); });

// ValueExists creates the section's key and every key above it, each a row of its own.
struct KeyCase {
  const char* label;
  bool currentUser;
  // May name several levels separated by backslashes.
  const char* section;
  const char* root;
  const char* keys;  // every key as "path <- parent path"
};
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.label; }

class KeyTest : public RegistryTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyTest, ValueExistsCreatesKeys) {
  const KeyCase& c = GetParam();
  EXPECT_FALSE(registry_.ValueExists(c.currentUser, c.section, "Splitter"));
  auto store = c.currentUser ? UserStore() : MachineStore();
  // Each root has a file of its own, and using one must not create the other.
  EXPECT_FALSE(std::filesystem::exists(c.currentUser ? MachineStore() : UserStore()));
  EXPECT_EQ(Query(store, "SELECT DISTINCT root FROM keys"), c.root);
  // The LEFT JOIN keeps the topmost key, which has no parent, and ifnull gives it an empty parent
  // path. Sorting by path puts a parent before its children, since its path is a prefix of theirs.
  EXPECT_EQ(Query(store, "SELECT k.path || ' <- ' || ifnull(p.path, '') FROM keys k "
                         "LEFT JOIN keys p ON p.id = k.parent ORDER BY k.path"),
            c.keys);
  // Asking for a value creates keys but stores nothing, unlike a read, which writes its default.
  EXPECT_EQ(Query(store, "SELECT count(*) FROM vals"), "0");
}

const KeyCase kKeyCases[] = {
    {"UserSection", true, "Layout", "HKEY_CURRENT_USER",
     "Software <- \n"
     "Software\\Norvanta <- Software\n"
     "Software\\Norvanta\\Quillon <- Software\\Norvanta\n"
     "Software\\Norvanta\\Quillon\\1.0 <- Software\\Norvanta\\Quillon\n"
     "Software\\Norvanta\\Quillon\\1.0\\Layout <- Software\\Norvanta\\Quillon\\1.0"},
    {"MachineNestedSection", false, "Window\\\\Main\\", "HKEY_LOCAL_MACHINE",
     "Software <- \n"
     "Software\\Norvanta <- Software\n"
     "Software\\Norvanta\\Quillon <- Software\\Norvanta\n"
     "Software\\Norvanta\\Quillon\\1.0 <- Software\\Norvanta\\Quillon\n"
     "Software\\Norvanta\\Quillon\\1.0\\Window <- Software\\Norvanta\\Quillon\\1.0\n"
     "Software\\Norvanta\\Quillon\\1.0\\Window\\Main <- Software\\Norvanta\\Quillon\\1.0\\Window"},
};

INSTANTIATE_TEST_SUITE_P(Keys, KeyTest, ::testing::ValuesIn(kKeyCases),
                         [](const auto& info) { return std::string(info.param.label); });

// A store that cannot be used: every write fails, every read fails on writing its default,
// ValueExists answers false, and what is on disk stays as it was.
struct BrokenCase {
  const char* label;
  // Breaks the store below `dir`; returns the file whose bytes must not change.
  std::function<std::filesystem::path(const std::filesystem::path& dir)> breakStore;
};
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.label; }

// Gives the same bytes on each run: 13, 151, 38 and so on, since 7919 leaves 138 when divided by
// 251. The first byte already differs from the "S" that starts an SQLite file header.
std::string Garbage(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7919 + 13) % 251);
  return bytes;
}

class BrokenStoreTest : public RegistryTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenStoreTest, OperationsFailWithTheirMessages) {
  // Must come before the first use of registry_, as a case may replace the store file or point the
  // environment elsewhere.
  std::filesystem::path kept = GetParam().breakStore(dir_);
  const std::string before = ReadFile(kept);
  // Kept to notice files left behind by failed calls; only the number of entries is compared, not
  // their names.
  const std::vector<std::filesystem::path> filesBefore{std::filesystem::directory_iterator(dir_),
                                                       {}};

  const TBriskRegistry& r = registry_;
  const std::function<void()> calls[] = {
      [&] { r.WriteString(true, "Settings", "Width", "x"); },
      [&] { r.WriteInteger(true, "Settings", "Width", 1); },
      [&] { r.WriteBool(true, "Settings", "Width", true); },
      [&] { r.ReadString(true, "Settings", "Width", "x"); },
      [&] { r.ReadInteger(true, "Settings", "Width", 1); },
      [&] { r.ReadBool(true, "Settings", "Width", true); },
  };
  for (std::size_t i = 0; i < std::size(calls); ++i) {
    try {
      calls[i]();
      // Reached only when the call returned normally. It records the failure without ending the
      // test, so the remaining calls still run.
      ADD_FAILURE() << "call " << i << " did not fail";
    } catch (const ERegistryException& e) {
      EXPECT_STREQ(e.what(), "Failed to set data for 'Width'") << "call " << i;
      EXPECT_FALSE(e.Cause().empty()) << "call " << i;
    }
  }
  // An unusable store is not an exception here, so a caller cannot tell it from a missing value.
  EXPECT_FALSE(r.ValueExists(true, "Settings", "Width"));

  EXPECT_EQ(ReadFile(kept), before);
  const std::vector<std::filesystem::path> filesAfter{std::filesystem::directory_iterator(dir_), {}};
  EXPECT_EQ(filesAfter.size(), filesBefore.size());
}

const BrokenCase kBrokenCases[] = {
    {"NotADatabase",
     [](const std::filesystem::path& dir) {
       WriteFile(dir / "registry.sqlite3", Garbage(8192));
       return dir / "registry.sqlite3";
     }},
    {"DamagedPages",
     [](const std::filesystem::path& dir) {
       // A real store, then everything after its first page overwritten.
       TBriskRegistry().WriteInteger(true, "Settings", "Height", 1);
       // The first page, with the database header, is kept so that the file still looks like
       // SQLite and the damage lies further in. The subtraction needs a file longer than that
       // page.
       std::string bytes = ReadFile(dir / "registry.sqlite3");
       EXPECT_GT(bytes.size(), 4096u);
       WriteFile(dir / "registry.sqlite3", bytes.substr(0, 4096) + Garbage(bytes.size() - 4096));
       return dir / "registry.sqlite3";
     }},
    {"FolderCannotBeCreated",
     [](const std::filesystem::path& dir) {
       // A folder below a regular file cannot be made, not even by root.
       WriteFile(dir / "file", "x");
       // The returned file is the one standing in the way; it must keep its single byte.
       setenv("VELMORA_REGISTRY_DIR", (dir / "file" / "sub").c_str(), 1);
       return dir / "file";
     }},
};

INSTANTIATE_TEST_SUITE_P(Broken, BrokenStoreTest, ::testing::ValuesIn(kBrokenCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(RegistryTest, WriteCreatesMissingPrivateFolders) {
  std::filesystem::path folder = dir_ / "a" / "b";
  // Takes effect although registry_ already exists, because the location is not fixed when the
  // object is constructed.
  ScopedEnv env("VELMORA_REGISTRY_DIR", folder.string());
  registry_.WriteInteger(true, "Window", "Top", 10);
  EXPECT_EQ(registry_.ReadInteger(true, "Window", "Top", 0), 10);
  for (const auto& f : {dir_ / "a", folder}) {
    struct stat info {};
    ASSERT_EQ(stat(f.c_str(), &info), 0) << f;
    // The mask drops the file type bits from st_mode. Both new levels must be open to the owner
    // only, not just the innermost one.
    EXPECT_EQ(info.st_mode & 0777, 0700u) << f;
  }
  EXPECT_TRUE(std::filesystem::is_regular_file(folder / "registry.sqlite3"));
}

// Where the stores live, by environment. Only works out the path; touches no file.
struct LocationCase {
  const char* label;
  bool currentUser;
  // An empty string and nullopt are both used in the table, and both make the lookup move on to
  // the next choice.
  std::optional<std::string> registryDir, configHome, home;
  const char* path;
};
void PrintTo(const LocationCase& c, std::ostream* os) { *os << c.label; }

class LocationTest : public ::testing::TestWithParam<LocationCase> {};

TEST_P(LocationTest, StorePath) {
  const LocationCase& c = GetParam();
  // All three variables are set for each case, so the environment of whoever runs the tests cannot
  // change the outcome.
  ScopedEnv dir("VELMORA_REGISTRY_DIR", c.registryDir);
  ScopedEnv config("XDG_CONFIG_HOME", c.configHome);
  ScopedEnv home("HOME", c.home);
  std::string cause;
  using velmora::registry::RegistryRoot;
  auto path = velmora::registry::SqliteStorePath(
      c.currentUser ? RegistryRoot::CurrentUser : RegistryRoot::LocalMachine, cause);
  EXPECT_EQ(path.string(), c.path);
}

// VELMORA_REGISTRY_DIR wins for both roots and is used as it is, without a velmora folder.
// Otherwise the user's store goes below XDG_CONFIG_HOME if that is an absolute path, else below
// .config in HOME: "rel" is skipped and /h/.config is taken. The machine's store ignores both of
// these and stays in /etc/xdg, even with XDG_CONFIG_HOME set to /x.
const LocationCase kLocationCases[] = {
    {"UserInRegistryDir", true, "/r", "/x", "/h", "/r/registry.sqlite3"},
    {"MachineInRegistryDir", false, "/r", "/x", "/h", "/r/machine.sqlite3"},
    {"UserInConfigHome", true, "", "/x", "/h", "/x/velmora/registry.sqlite3"},
    {"UserInHome", true, std::nullopt, "", "/h", "/h/.config/velmora/registry.sqlite3"},
    {"RelativeConfigHomeIgnored", true, std::nullopt, "rel", "/h",
     "/h/.config/velmora/registry.sqlite3"},
    {"MachineDefault", false, std::nullopt, "/x", "/h", "/etc/xdg/velmora/registry.sqlite3"},
};

INSTANTIATE_TEST_SUITE_P(Locations, LocationTest, ::testing::ValuesIn(kLocationCases),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace registry_test
