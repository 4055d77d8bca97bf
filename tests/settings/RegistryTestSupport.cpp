#include "RegistryTestSupport.h"

#ifdef _WIN32
#include "model/WindowsApi.h"
#else
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <fstream>
#include <sstream>

#ifdef _WIN32

namespace registry_test {

namespace {

void SetEnv(const char* name, const char* value) { _putenv_s(name, value ? value : ""); }

// Removes the program's keys from both roots; none there is fine.
void RemoveProgramKeys() {
  for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    const LSTATUS rc = RegDeleteTreeW(root, L"Software\\Norvanta");
    if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND)
      ADD_FAILURE() << "cannot remove Software\\Norvanta: error " << rc;
  }
}

std::wstring Wide(const std::string& text) {
  const int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(units), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), units);
  return out;
}

// One argument of a command line as CommandLineToArgvW reads it back.
std::wstring Quoted(const std::wstring& arg) {
  std::wstring out = L"\"";
  std::size_t slashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++slashes;
    } else {
      if (c == L'"') out.append(slashes + 1, L'\\');
      slashes = 0;
    }
    out += c;
  }
  out.append(slashes, L'\\');
  return out + L"\"";
}

}  // namespace

ScopedEnv::ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
  if (const char* old = std::getenv(name)) saved_ = old;
  SetEnv(name, value ? value->c_str() : nullptr);
}

ScopedEnv::~ScopedEnv() { SetEnv(name_.c_str(), saved_ ? saved_->c_str() : nullptr); }

void RegistryTest::SetUp() { RemoveProgramKeys(); }
void RegistryTest::TearDown() { RemoveProgramKeys(); }

int ValueCount(bool currentUser, const std::string& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(currentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE, Wide(path).c_str(), 0, KEY_READ,
                    &key) != ERROR_SUCCESS)
    return -1;
  DWORD values = 0;
  const LSTATUS rc = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr,
                                      nullptr, nullptr, nullptr);
  RegCloseKey(key);
  return rc == ERROR_SUCCESS ? static_cast<int>(values) : -1;
}

Tool::Tool(const std::vector<std::string>& args) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE read = nullptr, write = nullptr;
  if (!CreatePipe(&read, &write, &inherit, 0)) {
    ADD_FAILURE() << "CreatePipe failed";
    return;
  }
  SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
  std::wstring command = Quoted(Wide(REGISTRY_TOOL));
  for (const std::string& arg : args) command += L" " + Quoted(Wide(arg));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = write;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION process{};
  const BOOL started =
      CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
  CloseHandle(write);
  if (!started) {
    ADD_FAILURE() << "cannot start " << REGISTRY_TOOL << ": error " << GetLastError();
    CloseHandle(read);
    return;
  }
  CloseHandle(process.hThread);
  process_ = process.hProcess;
  out_ = read;
}

Tool::Result Tool::Finish() {
  Result result;
  if (out_) {
    char buffer[4096];
    DWORD got = 0;
    while (::ReadFile(out_, buffer, sizeof buffer, &got, nullptr) && got > 0) result.output.append(buffer, got);
    CloseHandle(out_);
    out_ = nullptr;
  }
  if (process_) {
    DWORD code = 0;
    if (WaitForSingleObject(process_, INFINITE) == WAIT_OBJECT_0 && GetExitCodeProcess(process_, &code))
      result.exitCode = static_cast<int>(code);
    CloseHandle(process_);
    process_ = nullptr;
  }
  return result;
}

#else

extern char** environ;

namespace registry_test {

ScopedEnv::ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
  if (const char* old = std::getenv(name)) saved_ = old;
  if (value)
    setenv(name, value->c_str(), 1);
  else
    unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
  if (saved_)
    setenv(name_.c_str(), saved_->c_str(), 1);
  else
    unsetenv(name_.c_str());
}

void RegistryTest::SetUp() {
  std::string pattern = (std::filesystem::temp_directory_path() / "velmora-registry-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  dir_ = pattern;
  env_.emplace("VELMORA_REGISTRY_DIR", dir_.string());
}

void RegistryTest::TearDown() {
  env_.reset();
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

std::string Query(const std::filesystem::path& store, const std::string& sql) {
  sqlite3* db = nullptr;
  std::string out;
  if (sqlite3_open_v2(store.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << store << ": " << sqlite3_errmsg(db);
    sqlite3_close(db);
    return out;
  }
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
  } else {
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      const unsigned char* text = sqlite3_column_text(stmt, 0);
      if (!out.empty()) out += '\n';
      out += text ? reinterpret_cast<const char*>(text) : "NULL";
    }
    if (rc != SQLITE_DONE) ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return out;
}

#endif  // _WIN32

std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteFile(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
  ASSERT_TRUE(out.good()) << file;
}

#ifndef _WIN32

Tool::Tool(const std::vector<std::string>& args) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) {
    ADD_FAILURE() << "pipe failed";
    return;
  }
  std::vector<std::string> argv{REGISTRY_TOOL};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargv;
  for (auto& arg : argv) cargv.push_back(arg.data());
  cargv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, REGISTRY_TOOL, &actions, nullptr, cargv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  if (rc != 0) {
    ADD_FAILURE() << "cannot start " << REGISTRY_TOOL;
    close(pipeFds[0]);
    return;
  }
  pid_ = pid;
  out_ = pipeFds[0];
}

Tool::Result Tool::Finish() {
  Result result;
  if (out_ >= 0) {
    char buffer[4096];
    ssize_t got;
    while ((got = read(out_, buffer, sizeof buffer)) > 0) result.output.append(buffer, got);
    close(out_);
    out_ = -1;
  }
  if (pid_ > 0) {
    int status = 0;
    if (waitpid(pid_, &status, 0) == pid_ && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    pid_ = -1;
  }
  return result;
}

#endif  // !_WIN32

Tool::~Tool() { Finish(); }

}  // namespace registry_test
