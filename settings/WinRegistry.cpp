// The settings store in the Windows registry: HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE,
// REG_SZ / REG_EXPAND_SZ / REG_DWORD values. Strings are UTF-8 in the program and UTF-16
// in the registry; they are converted here and nowhere else.

#ifdef _WIN32

#include "settings/RegistryBackend.h"

#include "model/WindowsApi.h"

#include <climits>
#include <string>
#include <system_error>
#include <vector>

namespace velmora::registry {
namespace {

std::string ErrorText(LSTATUS code) {
  return std::system_category().message(static_cast<int>(code));
}

// Converts in two passes: the first call, given no buffer, returns the number of UTF-16 units, the
// second fills a string of that size. "é", two bytes, gives one unit, as the explicit length
// leaves out the terminator.
bool ToUtf16(const std::string& text, std::wstring& out, std::string& cause) {
  out.clear();
  // MultiByteToWideChar fails on a length of 0, which below would read as invalid UTF-8.
  if (text.empty()) return true;
  if (text.size() > INT_MAX) {
    cause = "text too long for the registry";
    return false;
  }
  int size = static_cast<int>(text.size());
  // MB_ERR_INVALID_CHARS makes malformed bytes fail here instead of being replaced silently.
  int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
  if (units <= 0) {
    cause = "text is not valid UTF-8";
    return false;
  }
  out.resize(static_cast<std::size_t>(units));
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, out.data(), units);
  return true;
}

// A key or value name: as above, and it must not hold a zero, which would end it early.
bool NameToUtf16(const std::string& name, std::wstring& out, std::string& cause) {
  if (!ToUtf16(name, out, cause)) return false;
  if (out.find(L'\0') != std::wstring::npos) {
    cause = "name contains a zero character";
    return false;
  }
  return true;
}

// This direction reports no failure: an unpaired surrogate becomes U+FFFD, as no error flag is
// passed, and a failed conversion gives an empty string.
std::string ToUtf8(const wchar_t* text, std::size_t units) {
  if (units == 0) return {};
  int count = static_cast<int>(units);
  int size = WideCharToMultiByte(CP_UTF8, 0, text, count, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  if (size > 0) WideCharToMultiByte(CP_UTF8, 0, text, count, out.data(), size, nullptr, nullptr);
  return out;
}

// Owns the open key handle and closes it when destroyed; copying is deleted because two copies
// would close the same handle twice.
class WinKey final : public RegistryKey {
 public:
  explicit WinKey(HKEY key) : key_(key) {}
  WinKey(const WinKey&) = delete;
  WinKey& operator=(const WinKey&) = delete;
  ~WinKey() override { RegCloseKey(key_); }

  // Any failure counts as absent, be it a name that can't be converted or a denied query; the
  // cause is dropped.
  bool ValueExists(const std::string& name) override {
    std::wstring wname;
    std::string cause;
    if (!NameToUtf16(name, wname, cause)) return false;
    return RegQueryValueExW(key_, wname.c_str(), nullptr, nullptr, nullptr, nullptr) ==
           ERROR_SUCCESS;
  }

  // Asks for type and size first, then fetches the data in a way suited to the type. A type other
  // than text or REG_DWORD still succeeds, as ValueKind::Other with its size but without its data.
  bool ReadValue(const std::string& name, StoredValue& out, std::string& cause) override {
    std::wstring wname;
    if (!NameToUtf16(name, wname, cause)) return false;
    DWORD type = 0;
    DWORD size = 0;
    LSTATUS rc = RegQueryValueExW(key_, wname.c_str(), nullptr, &type, nullptr, &size);
    if (rc != ERROR_SUCCESS) {
      cause = ErrorText(rc);
      return false;
    }
    out.size = size;
    if (type == REG_SZ || type == REG_EXPAND_SZ) return ReadText(wname, size, out, cause);
    if (type == REG_DWORD) {
      DWORD value = 0;
      DWORD got = sizeof value;
      // A size other than four bytes skips this query and leaves rc at ERROR_SUCCESS, so the cause
      // becomes the fixed text below. Type and size are checked again afterwards, since another
      // program may replace the value between the queries.
      if (size == sizeof value)
        rc = RegQueryValueExW(key_, wname.c_str(), nullptr, &type,
                              reinterpret_cast<BYTE*>(&value), &got);
      if (size != sizeof value || rc != ERROR_SUCCESS || type != REG_DWORD ||
          got != sizeof value) {
        cause = rc != ERROR_SUCCESS ? ErrorText(rc) : "REG_DWORD value holds no 32-bit integer";
        return false;
      }
      out.kind = ValueKind::Integer;
      // Keeps the bit pattern, so 0xFFFFFFFF reads as -1, the reverse of the cast in WriteInteger.
      out.integer = static_cast<std::int32_t>(value);
      return true;
    }
    out.kind = ValueKind::Other;
    return true;
  }

  // The value becomes REG_SZ even if it was REG_EXPAND_SZ before, since the type is written with
  // the data.
  bool WriteText(const std::string& name, const std::string& value, std::string& cause) override {
    std::wstring wname;
    std::wstring wvalue;
    if (!NameToUtf16(name, wname, cause) || !ToUtf16(value, wvalue, cause)) return false;
    // The terminating zero is part of a REG_SZ's data.
    if (wvalue.size() >= MAXDWORD / sizeof(wchar_t)) {
      cause = "text too long for the registry";
      return false;
    }
    // "abc" takes (3 + 1) * 2 = 8 bytes. The check above keeps the largest product, 4294967294,
    // within a DWORD.
    DWORD bytes = static_cast<DWORD>((wvalue.size() + 1) * sizeof(wchar_t));
    return Done(RegSetValueExW(key_, wname.c_str(), 0, REG_SZ,
                               reinterpret_cast<const BYTE*>(wvalue.c_str()), bytes),
                cause);
  }

  bool WriteInteger(const std::string& name, std::int32_t value, std::string& cause) override {
    std::wstring wname;
    if (!NameToUtf16(name, wname, cause)) return false;
    DWORD data = static_cast<DWORD>(value);
    return Done(RegSetValueExW(key_, wname.c_str(), 0, REG_DWORD,
                               reinterpret_cast<const BYTE*>(&data), sizeof data),
                cause);
  }

 private:
  static bool Done(LSTATUS rc, std::string& cause) {
    if (rc == ERROR_SUCCESS) return true;
    cause = ErrorText(rc);
    return false;
  }

  // `size` is the byte count from the first query. Another program may change the value
  // in between; then the query reports the new size and is tried again, a few times.
  bool ReadText(const std::wstring& wname, DWORD size, StoredValue& out, std::string& cause) {
    std::vector<wchar_t> buffer;
    DWORD type = 0;
    DWORD got = 0;
    // Starts as ERROR_MORE_DATA so that the loop is entered; if it is still the result after four
    // tries, it is reported as the failure.
    LSTATUS rc = ERROR_MORE_DATA;
    for (int attempt = 0; attempt < 4 && rc == ERROR_MORE_DATA; ++attempt) {
      // One spare unit, so text stored without its terminating zero still fits.
      buffer.assign(size / sizeof(wchar_t) + 2, L'\0');
      got = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
      rc = RegQueryValueExW(key_, wname.c_str(), nullptr, &type,
                            reinterpret_cast<BYTE*>(buffer.data()), &got);
      if (rc == ERROR_MORE_DATA) size = got;
    }
    if (rc != ERROR_SUCCESS) {
      cause = ErrorText(rc);
      return false;
    }
    if (type != REG_SZ && type != REG_EXPAND_SZ) {
      cause = "value changed type while it was read";
      return false;
    }
    // The division drops an odd last byte and the loop strips trailing zeros: "ab" stored with its
    // terminator is 6 bytes, 3 units, of which 2 remain.
    std::size_t units = got / sizeof(wchar_t);
    while (units > 0 && buffer[units - 1] == L'\0') --units;
    out.kind = type == REG_SZ ? ValueKind::Text : ValueKind::ExpandText;
    out.text = ToUtf8(buffer.data(), units);
    out.size = got;
    return true;
  }

  HKEY key_;
};

class WinBackend final : public RegistryBackend {
 public:
  std::unique_ptr<RegistryKey> OpenKey(RegistryRoot root, const std::string& path,
                                       std::string& cause) override {
    std::wstring wpath;
    if (!NameToUtf16(path, wpath, cause)) return nullptr;
    HKEY hive = root == RegistryRoot::CurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
    HKEY key = nullptr;
    // Opens the key or creates it, missing parents included, so a key wanted just for reading
    // exists afterwards. Write access is requested too; a user without it gets null and a cause.
    LSTATUS rc = RegCreateKeyExW(hive, wpath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                 KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key, nullptr);
    if (rc != ERROR_SUCCESS) {
      cause = ErrorText(rc);
      return nullptr;
    }
    return std::make_unique<WinKey>(key);
  }
};

}  // namespace

RegistryBackend& PlatformRegistryBackend() {
  // Built on the first call, which the language makes thread-safe, and kept until the program
  // ends; callers borrow the reference.
  static WinBackend backend;
  return backend;
}

}  // namespace velmora::registry

#endif  // _WIN32
