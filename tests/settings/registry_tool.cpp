// Second process for the settings tests: runs one TBriskRegistry call from the command
// line and prints its result.
//   registry_tool user|machine write-string|write-integer|write-bool SECTION NAME VALUE
//   registry_tool user|machine read-string|read-integer|read-bool SECTION NAME DEFAULT
//   registry_tool user|machine exists SECTION NAME
//   registry_tool user|machine fill SECTION PREFIX COUNT
//        writes the integers 0..COUNT-1 as PREFIX0, PREFIX1, ...
// Booleans are "true" / "false". A failed call prints "error: <message>" and exits 1.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#ifdef _WIN32
#include "model/WindowsApi.h"
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#endif

#include "settings/BriskRegistry.h"

namespace {

int Usage() {
  std::fputs("usage: registry_tool user|machine OPERATION SECTION NAME [VALUE]\n", stderr);
  return 2;
}

std::string Bool(bool value) { return value ? "true" : "false"; }

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  // Arguments as UTF-8 (main's own are in the ANSI code page) and output without CR.
  _setmode(_fileno(stdout), _O_BINARY);
  std::vector<std::string> utf8;
  int count = 0;
  if (wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
    for (int i = 0; i < count; ++i) {
      const int size = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
      std::string arg(size > 0 ? size - 1 : 0, '\0');
      if (size > 1) WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, arg.data(), size, nullptr, nullptr);
      utf8.push_back(arg);
    }
    LocalFree(wide);
  }
  std::vector<char*> pointers;
  for (std::string& a : utf8) pointers.push_back(a.data());
  if (!pointers.empty()) {
    argc = static_cast<int>(pointers.size());
    argv = pointers.data();
  }
#endif
  if (argc < 5) return Usage();
  const std::string rootArg = argv[1], op = argv[2], section = argv[3], name = argv[4];
  if (rootArg != "user" && rootArg != "machine") return Usage();
  const bool user = rootArg == "user";
  const std::string value = argc > 5 ? argv[5] : "";
  if (op != "exists" && argc != 6) return Usage();

  TBriskRegistry registry;
  std::string out;
  try {
    if (op == "write-string") {
      registry.WriteString(user, section, name, value);
    } else if (op == "write-integer") {
      registry.WriteInteger(user, section, name, std::stoi(value));
    } else if (op == "write-bool") {
      registry.WriteBool(user, section, name, value == "true");
    } else if (op == "read-string") {
      out = registry.ReadString(user, section, name, value);
    } else if (op == "read-integer") {
      out = std::to_string(registry.ReadInteger(user, section, name, std::stoi(value)));
    } else if (op == "read-bool") {
      out = Bool(registry.ReadBool(user, section, name, value == "true"));
    } else if (op == "exists") {
      out = Bool(registry.ValueExists(user, section, name));
    } else if (op == "fill") {
      int count = std::stoi(value);
      for (int i = 0; i < count; ++i) registry.WriteInteger(user, section, name + std::to_string(i), i);
    } else {
      return Usage();
    }
  } catch (const ERegistryException& e) {
    std::printf("error: %s (%s)\n", e.what(), e.Cause().c_str());
    return 1;
  } catch (const std::logic_error&) {  // a number argument that is not a number
    return Usage();
  }
  std::printf("%s\n", out.c_str());
  return 0;
}
