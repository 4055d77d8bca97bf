// The settings store in the Windows registry (under Wine, the prefix's registry): the
// cases of BriskRegistryTest.cpp with values put in and looked at through the registry
// API itself, the keys ValueExists creates, and keys the store cannot use.

#include "model/WindowsApi.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "RegistryTestSupport.h"
#include "settings/BriskRegistry.h"

namespace registry_test {
namespace {

// Puts values straight into the Windows registry, makes one call on the store, and compares both
// the call's answer and what the registry holds afterwards. Store() writes a RawValue under this
// key, a Call wraps the store method under test, and Row() reads the value back as text, so a case
// is one table line. Two further suites look at the keys ValueExists makes and at names the
// registry refuses. The cases share one real registry, so they rely on the RegistryTest fixture
// emptying the program's keys before and after each test.
const std::wstring kSettingsKey = L"Software\\Norvanta\\Quillon\\1.0\\Settings";

// Asks for the length first, then converts into a string of that size. The length is passed
// explicitly, so no terminating zero is counted and out.size() is the number of UTF-16 units.
// Empty text makes the first call return 0 and gives an empty string.
std::wstring Wide(const std::string& text) {
  const int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(units), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), units);
  return out;
}

// Reverse of Wide(), with the same measure-then-convert pair. Row() uses it so that expectations
// can be written as UTF-8 literals.
std::string Utf8(const std::wstring& text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                       nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
  return out;
}

// A value as the registry holds it: its type and its data bytes.
struct RawValue {
  DWORD type;
  // Raw bytes, not text: zeros inside count, and size() is the exact length handed to the
  // registry.
  std::string data;
};

// Copies the number's own bytes in memory order, so 7 becomes 07 00 00 00 on little-endian
// Windows.
RawValue Dword(std::uint32_t value) {
  return {REG_DWORD, std::string(reinterpret_cast<const char*>(&value), sizeof value)};
}
// Text as stored by RegSetValueExW: UTF-16 with its terminating zero.
RawValue Text(DWORD type, const std::string& utf8) {
  const std::wstring wide = Wide(utf8);
  // The +1 takes in the zero that c_str() guarantees after the text: "12" is (2 + 1) * 2 = 6
  // bytes, the X'310032000000' of the DwordHoldingText case.
  return {type, std::string(reinterpret_cast<const char*>(wide.c_str()), (wide.size() + 1) * sizeof(wchar_t))};
}
// Takes the data as given, for values that Dword() and Text() cannot form, such as text without a
// terminator or a REG_DWORD of 8 bytes.
RawValue Bytes(DWORD type, std::string data) { return {type, std::move(data)}; }

// Returns void because the ASSERT macros need it. A failed assertion leaves only this helper, not
// the test that called it.
void Store(const std::string& name, const RawValue& v) {
  HKEY key = nullptr;
  // Creates missing parent keys as well, which matters because the fixture has just removed the
  // whole tree.
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  const LSTATUS rc = RegSetValueExW(key, Wide(name).c_str(), 0, v.type,
                                    reinterpret_cast<const BYTE*>(v.data.data()), static_cast<DWORD>(v.data.size()));
  // Closes the key before the result is asserted, since a failing ASSERT returns at once and would
  // leak the handle.
  RegCloseKey(key);
  ASSERT_EQ(rc, ERROR_SUCCESS) << name;
}

std::string TypeName(DWORD type) {
  switch (type) {
    case REG_SZ: return "REG_SZ";
    case REG_EXPAND_SZ: return "REG_EXPAND_SZ";
    case REG_DWORD: return "REG_DWORD";
    case REG_BINARY: return "REG_BINARY";
    // Shows other types by number, so an unexpected type still appears in the failure message.
    default: return "type " + std::to_string(type);
  }
}

// The value afterwards as "type|data": text quoted, a 4-byte REG_DWORD as a signed
// number, other data as X'hex'; "" when there is no such value.
std::string Row(const std::string& name) {
  HKEY key = nullptr;
  // A missing key reads the same as a missing value, so a case expecting "" also passes when the
  // call created no key.
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return "";
  DWORD type = 0;
  DWORD size = 0;
  const std::wstring wname = Wide(name);
  std::string data;
  // Without a buffer this call reports only the type and the size in bytes.
  LSTATUS rc = RegQueryValueExW(key, wname.c_str(), nullptr, &type, nullptr, &size);
  if (rc == ERROR_SUCCESS) {
    data.resize(size);
    rc = RegQueryValueExW(key, wname.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size);
    // The second query sets size to the bytes really delivered; the string is fitted to that.
    data.resize(size);
  }
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS) return "";
  std::string out = TypeName(type) + "|";
  // An odd number of bytes cannot be UTF-16, so such text falls through to the hex form below.
  if ((type == REG_SZ || type == REG_EXPAND_SZ) && data.size() % 2 == 0) {
    std::wstring text(reinterpret_cast<const wchar_t*>(data.data()), data.size() / 2);
    while (!text.empty() && text.back() == L'\0') text.pop_back();
    // With the trailing zeros gone, text stored with and without a terminator looks alike: the
    // four bytes of TextWithoutTerminator come out as 'ok'.
    return out + "'" + Utf8(text) + "'";
  }
  // The length is checked too, so a REG_DWORD holding 8 bytes is shown as hex and not cut to its
  // first half.
  if (type == REG_DWORD && data.size() == 4) {
    std::int32_t value;
    // Copying into a signed number makes the stored 4294967295 read as -1, the form ReadInteger
    // returns.
    std::memcpy(&value, data.data(), 4);
    return out + std::to_string(value);
  }
  out += "X'";
  // The unsigned type keeps bytes from 80 upwards positive; a negative char would be widened and
  // print more than two digits.
  for (unsigned char c : data) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", c);
    out += hex;
  }
  return out + "'";
}

// One call against the section "Settings"; returns its result as text.
using Call = std::function<std::string(const TBriskRegistry&, const std::string& name)>;

// The default is captured by copy, since the returned Call sits in a static table and runs long
// after this function has ended.
Call ReadInteger(std::int32_t def) {
  return [=](const TBriskRegistry& r, const std::string& name) {
    // The argument true selects the current user's root, the one Store() and Row() work on.
    return std::to_string(r.ReadInteger(true, "Settings", name, def));
  };
}
Call ReadBool(bool def) {
  return [=](const TBriskRegistry& r, const std::string& name) {
    return std::string(r.ReadBool(true, "Settings", name, def) ? "true" : "false");
  };
}
Call ReadString(std::string def) {
  return [=](const TBriskRegistry& r, const std::string& name) { return r.ReadString(true, "Settings", name, def); };
}
Call WriteString(std::string value) {
  return [=](const TBriskRegistry& r, const std::string& name) {
    r.WriteString(true, "Settings", name, value);
    // A write has no result of its own; "done" shows that it returned without an exception.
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
// Ignores the name from the table and uses other instead. Store() and Row() still use the table's
// name, so the pair shows that "WIDTH" reaches the value stored as "Width".
Call Named(std::string other, Call call) {
  return [=](const TBriskRegistry& r, const std::string&) { return call(r, other); };
}
Call Then(Call first, Call second) {
  return [=](const TBriskRegistry& r, const std::string& name) {
    // Kept in a variable because the operands of + may be evaluated in either order, and the
    // second read has to see what the first one stored.
    std::string a = first(r, name);  // first, then second
    return a + " / " + second(r, name);
  };
}

struct ValueCase {
  const char* label;
  const char* name;
  // With nullopt the test stores nothing, and the call meets a registry without the value.
  std::optional<RawValue> stored;  // present before the call
  Call call;
  const char* result;  // the call's result, or "error: " and the exception's message
  const char* row;     // the value afterwards (see Row)
};
// Found by GoogleTest through argument lookup; a failing case is then printed by its label and not
// as raw bytes.
void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.label; }

class WinValueTest : public RegistryTest, public ::testing::WithParamInterface<ValueCase> {};

// The registry is compared after failing calls too, so a read that throws must also leave the
// stored value untouched.
TEST_P(WinValueTest, CallGivesResultAndLeavesRegistry) {
  const ValueCase& c = GetParam();
  if (c.stored) Store(c.name, *c.stored);
  std::string result;
  try {
    result = c.call(registry_, c.name);
  } catch (const ERegistryException& e) {
    result = std::string("error: ") + e.what();
    // The cause is only required to be present; its wording is not compared.
    EXPECT_FALSE(e.Cause().empty());
  }
  EXPECT_EQ(result, c.result);
  EXPECT_EQ(Row(c.name), c.row);
}

// One more than 32 bits can hold; in memory its low half is zero, hence X'0000000001000000' in the
// table.
const std::uint64_t kBeyond32Bits = 4294967296ull;

// For integer and boolean reads the size decides the message: four bytes of another type give
// "Invalid data type", while 6 or 8 bytes give "Failed to get data", even when the type is
// REG_DWORD. Reads of a missing value store their default, which the last column shows.
const ValueCase kValueCases[] = {
    // Integers
    {"MissingIntegerStoresDefault", "Width", std::nullopt, ReadInteger(42), "42", "REG_DWORD|42"},
    {"SecondReadGetsStoredValue", "Width", std::nullopt, Then(ReadInteger(42), ReadInteger(7)), "42 / 42",
     "REG_DWORD|42"},
    {"StoredIntegerWins", "Width", Dword(7), ReadInteger(42), "7", "REG_DWORD|7"},
    {"NegativeInteger", "Left", Dword(static_cast<std::uint32_t>(-120)), ReadInteger(0), "-120", "REG_DWORD|-120"},
    {"UnsignedDwordData", "Left", Dword(4294967295u), ReadInteger(0), "-1", "REG_DWORD|-1"},
    {"DwordBeyond32Bits", "Left",
     Bytes(REG_DWORD, std::string(reinterpret_cast<const char*>(&kBeyond32Bits), 8)), ReadInteger(0),
     "error: Failed to get data for 'Left'", "REG_DWORD|X'0000000001000000'"},
    {"DwordHoldingText", "Left", Text(REG_DWORD, "12"), ReadInteger(0), "error: Failed to get data for 'Left'",
     "REG_DWORD|X'310032000000'"},
    {"NameIgnoresCase", "Width", Dword(3), Named("WIDTH", ReadInteger(9)), "3", "REG_DWORD|3"},
    // Booleans
    {"BoolOfFive", "Maximized", Dword(5), ReadBool(false), "true", "REG_DWORD|5"},
    {"BoolOfZero", "Maximized", Dword(0), ReadBool(true), "false", "REG_DWORD|0"},
    {"MissingBoolStoresOne", "Maximized", std::nullopt, ReadBool(true), "true", "REG_DWORD|1"},
    {"MissingBoolStoresZero", "Maximized", std::nullopt, ReadBool(false), "false", "REG_DWORD|0"},
    {"NameWithBlank", "Auto Generate", std::nullopt, Then(ReadBool(true), ReadBool(false)), "true / true",
     "REG_DWORD|1"},
    // Text
    {"MissingStringStoresDefault", "Caption", std::nullopt, ReadString("Quillon"), "Quillon", "REG_SZ|'Quillon'"},
    {"StoredUtf8String", "Caption", Text(REG_SZ, "Grüße ✓"), ReadString("x"), "Grüße ✓", "REG_SZ|'Grüße ✓'"},
    {"ExpandableTextAsStored", "Folder", Text(REG_EXPAND_SZ, "%HOME%\\out"), ReadString(""), "%HOME%\\out",
     "REG_EXPAND_SZ|'%HOME%\\out'"},
    {"TextWithoutData", "Caption", Bytes(REG_SZ, ""), ReadString("x"), "", "REG_SZ|''"},
    {"TextWithoutTerminator", "Caption", Bytes(REG_SZ, std::string("o\0k\0", 4)), ReadString("x"), "ok",
     "REG_SZ|'ok'"},
    // Reads of the wrong type
    {"StringReadOfInteger", "Width", Dword(7), ReadString("x"), "error: Invalid data type for 'Width'",
     "REG_DWORD|7"},
    {"StringReadOfBinary", "Blob", Bytes(REG_BINARY, "\x01\x02"), ReadString("x"),
     "error: Invalid data type for 'Blob'", "REG_BINARY|X'0102'"},
    {"IntegerReadOfFourBytes", "Blob", Bytes(REG_BINARY, "\x01\x02\x03\x04"), ReadInteger(0),
     "error: Invalid data type for 'Blob'", "REG_BINARY|X'01020304'"},
    {"IntegerReadOfEightBytes", "Blob", Bytes(REG_BINARY, "\x01\x02\x03\x04\x05\x06\x07\x08"), ReadInteger(0),
     "error: Failed to get data for 'Blob'", "REG_BINARY|X'0102030405060708'"},
    {"BoolReadOfEightBytes", "Blob", Bytes(REG_BINARY, "\x01\x02\x03\x04\x05\x06\x07\x08"), ReadBool(true),
     "error: Failed to get data for 'Blob'", "REG_BINARY|X'0102030405060708'"},
    // One letter is 4 bytes as UTF-16 with its terminator; three are 8.
    {"IntegerReadOfShortText", "Caption", Text(REG_SZ, "a"), ReadInteger(0),
     "error: Invalid data type for 'Caption'", "REG_SZ|'a'"},
    {"IntegerReadOfLongerText", "Caption", Text(REG_SZ, "100"), ReadInteger(0),
     "error: Failed to get data for 'Caption'", "REG_SZ|'100'"},
    // Writes and existence
    {"StringReplacesInteger", "Width", Dword(7), WriteString("wide"), "done", "REG_SZ|'wide'"},
    {"IntegerReplacesText", "Caption", Text(REG_SZ, "x"), WriteInteger(-3), "done", "REG_DWORD|-3"},
    {"Utf8TextIsUtf16InTheRegistry", "Caption", std::nullopt, WriteString("Größe ✓"), "done", "REG_SZ|'Größe ✓'"},
    {"ExistsOfMissingValue", "Width", std::nullopt, ValueExists(), "false", ""},
    {"ExistsOfAnyType", "Blob", Bytes(REG_BINARY, std::string(1, '\0')), ValueExists(), "true", "REG_BINARY|X'00'"},
};

// Labels become part of the test names, so they have to be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Values, WinValueTest, ::testing::ValuesIn(kValueCases),
                         [](const auto& info) { return std::string(info.param.label); });

// ValueExists creates the section's key and every key above it, in its root only.
struct KeyCase {
  const char* label;
  bool currentUser;
  const char* section;
  // Keys that must exist afterwards, as full paths below the root.
  std::vector<std::wstring> keys;
};
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.label; }

class WinKeyTest : public RegistryTest, public ::testing::WithParamInterface<KeyCase> {};

// Any failure to open counts as absent, not just a missing key.
bool KeyExists(HKEY root, const std::wstring& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

TEST_P(WinKeyTest, ValueExistsCreatesKeys) {
  const KeyCase& c = GetParam();
  const HKEY root = c.currentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
  const HKEY other = c.currentUser ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
  // This call does the work under test: the answer is false, yet the keys are created on the way.
  EXPECT_FALSE(registry_.ValueExists(c.currentUser, c.section, "Splitter"));
  for (const std::wstring& key : c.keys) {
    EXPECT_TRUE(KeyExists(root, key)) << Utf8(key);
    // Zero means the key is there and empty; ValueCount() gives -1 for a missing key.
    EXPECT_EQ(ValueCount(c.currentUser, Utf8(key)), 0) << Utf8(key);
  }
  // Looking at the topmost key is enough, as every other key of the program lies below it.
  EXPECT_FALSE(KeyExists(other, L"Software\\Norvanta"));
}

const KeyCase kKeyCases[] = {
    {"UserSection", true, "Layout",
     {L"Software\\Norvanta", L"Software\\Norvanta\\Quillon", L"Software\\Norvanta\\Quillon\\1.0",
      L"Software\\Norvanta\\Quillon\\1.0\\Layout"}},
    {"MachineNestedSection", false, "Window\\\\Main\\",
     {L"Software\\Norvanta\\Quillon\\1.0\\Window", L"Software\\Norvanta\\Quillon\\1.0\\Window\\Main"}},
};

INSTANTIATE_TEST_SUITE_P(Keys, WinKeyTest, ::testing::ValuesIn(kKeyCases),
                         [](const auto& info) { return std::string(info.param.label); });

// Keys the store cannot use: every write fails, every read fails on writing its default,
// ValueExists answers false, and the registry stays as it was.
struct BrokenCase {
  const char* label;
  const char* section;
  const char* name;
  // Prepares the registry; nullptr when nothing needs preparing.
  std::function<void()> prepare;
};
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.label; }

class WinBrokenTest : public RegistryTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(WinBrokenTest, OperationsFailWithTheirMessages) {
  const BrokenCase& c = GetParam();
  if (c.prepare) c.prepare();
  const TBriskRegistry& r = registry_;
  const std::function<void()> calls[] = {
      [&] { r.WriteString(true, c.section, c.name, "x"); },
      [&] { r.WriteInteger(true, c.section, c.name, 1); },
      [&] { r.WriteBool(true, c.section, c.name, true); },
      [&] { r.ReadString(true, c.section, c.name, "x"); },
      [&] { r.ReadInteger(true, c.section, c.name, 1); },
      [&] { r.ReadBool(true, c.section, c.name, true); },
  };
  // Each call is caught by itself, and ADD_FAILURE does not stop the test, so all six are tried
  // even when one misbehaves.
  for (std::size_t i = 0; i < std::size(calls); ++i) {
    try {
      calls[i]();
      ADD_FAILURE() << "call " << i << " did not fail";
    } catch (const ERegistryException& e) {
      // Reads are expected to give the same "set" message as writes, because they fail while
      // storing the default.
      EXPECT_EQ(e.what(), "Failed to set data for '" + std::string(c.name) + "'") << "call " << i;
      EXPECT_FALSE(e.Cause().empty()) << "call " << i;
    }
  }
  EXPECT_FALSE(r.ValueExists(true, c.section, c.name));
  // A prepared key must still be there with 0 values; without preparation -1 says that no such key
  // has appeared.
  EXPECT_EQ(ValueCount(true, "Software\\Norvanta\\Quillon\\1.0\\Settings"), c.prepare ? 0 : -1);
}

// The registry's own bounds: a key name of at most 255 characters, a value name of at
// most 16383.
const std::string kLongSection(300, 'k');
// Both long strings stand above the table because its entries keep only their c_str() pointers:
// they must be built first and live as long as the table.
const std::string kLongName(20000, 'n');

// Leaves the key without values, so only the bad value name can make the calls fail and the count
// afterwards is 0.
void CreateSettingsKey() {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey.c_str(), 0, nullptr, 0, KEY_READ, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

// FF occurs nowhere in UTF-8, and C3 needs a continuation byte where "(" follows. The cases with a
// bad value name prepare the key; those with a bad section name have no key to prepare.
const BrokenCase kBrokenCases[] = {
    // Names are UTF-8 in the program; bytes that are none cannot become a registry name.
    {"NameNotUtf8", "Settings", "Wid\xFF", CreateSettingsKey},
    {"SectionNotUtf8", "Sett\xC3(ings", "Width", nullptr},
    {"SectionNameTooLong", kLongSection.c_str(), "Width", nullptr},
    {"ValueNameTooLong", "Settings", kLongName.c_str(), CreateSettingsKey},
};

INSTANTIATE_TEST_SUITE_P(Broken, WinBrokenTest, ::testing::ValuesIn(kBrokenCases),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace registry_test
