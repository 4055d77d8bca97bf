// The settings store as an SQLite file, for every platform but Windows. It keeps the
// registry's shape so the two behave alike:
//
//   keys(id, root, path, parent)      one row per key, e.g.
//        root 'HKEY_CURRENT_USER', path 'Software\Norvanta\Quillon\1.0\Settings'
//   vals(key_id, name, type, data)    one row per value; type is 'REG_SZ', 'REG_EXPAND_SZ',
//        'REG_DWORD' (data an integer) or anything else (e.g. 'REG_BINARY' with a blob)
//   registry(root, path, name, type, data)   the two joined, for people reading the file
//
// Key paths and value names compare without regard to ASCII case, as in the registry.
// Several copies of the program may use one file at once: WAL mode, a busy timeout,
// every change a single committed statement.

#ifndef _WIN32

#include "settings/SqliteRegistry.h"

#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace velmora::registry {
namespace {

// Another copy of the program may hold the write lock for a moment; wait for it, not fail.
constexpr int kBusyTimeoutMs = 5000;

constexpr std::string_view kSchema = R"sql(
CREATE TABLE IF NOT EXISTS keys (
  id     INTEGER PRIMARY KEY,
  root   TEXT NOT NULL,
  path   TEXT NOT NULL COLLATE NOCASE,
  parent INTEGER REFERENCES keys(id),
  UNIQUE (root, path)
);
CREATE TABLE IF NOT EXISTS vals (
  key_id INTEGER NOT NULL REFERENCES keys(id),
  name   TEXT NOT NULL COLLATE NOCASE,
  type   TEXT NOT NULL,
  data,
  PRIMARY KEY (key_id, name)
) WITHOUT ROWID;
CREATE VIEW IF NOT EXISTS registry AS
  SELECT k.root, k.path, v.name, v.type, v.data
  FROM vals v JOIN keys k ON k.id = v.key_id
  ORDER BY k.root, k.path, v.name;
PRAGMA user_version = 1;
)sql";

const char* RootName(RegistryRoot root) {
  return root == RegistryRoot::CurrentUser ? "HKEY_CURRENT_USER" : "HKEY_LOCAL_MACHINE";
}

std::optional<std::string> Env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

std::optional<std::string> HomeFolder() {
  if (auto home = Env("HOME")) return home;
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_dir && *found->pw_dir)
    return std::string(found->pw_dir);
  return std::nullopt;
}

std::string ErrnoText(int error) { return std::generic_category().message(error); }

// mkdir -p; new folders get `mode` (less the umask).
bool EnsureFolder(const std::filesystem::path& folder, mode_t mode, std::string& cause) {
  std::filesystem::path partial;
  for (const auto& part : folder) {
    partial /= part;
    if (part.empty()) continue;
    if (::mkdir(partial.c_str(), mode) == 0) continue;
    int error = errno;
    struct stat info {};
    if (error == EEXIST && ::stat(partial.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) continue;
    cause = "cannot create folder '" + partial.string() + "': " +
            ErrnoText(error == EEXIST ? ENOTDIR : error);
    return false;
  }
  return true;
}

// Number of bytes `text` takes as UTF-16 with a terminating zero, as the registry counts
// a REG_SZ. Bytes that are not valid UTF-8 count as one unit each.
std::uint64_t Utf16Size(std::string_view text) {
  std::uint64_t units = 1;
  for (unsigned char byte : text) {
    if ((byte & 0xC0) == 0x80) continue;  // continuation byte
    units += byte >= 0xF0 ? 2 : 1;        // four-byte sequences need a surrogate pair
  }
  return units * 2;
}

class Database {
 public:
  Database() = default;
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;
  ~Database() { sqlite3_close_v2(db_); }

  bool Open(const std::filesystem::path& file, std::string& cause) {
    file_ = file.string();
    int rc = sqlite3_open_v2(file_.c_str(), &db_,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) return Failed(cause);
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    return true;
  }

  sqlite3* get() const { return db_; }

  // SQLite's quick check of the whole file: a store cut short or overwritten in part
  // reads as damaged here, instead of answering with defaults for the values it lost.
  // Reads only: the file is left as it is.
  bool QuickCheck(std::string& cause) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, "PRAGMA quick_check(1)", -1, &stmt, nullptr) != SQLITE_OK) return Failed(cause);
    std::string verdict;
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
      const unsigned char* text = sqlite3_column_text(stmt, 0);
      verdict = text ? reinterpret_cast<const char*>(text) : "";
      rc = sqlite3_step(stmt);
    }
    if (rc != SQLITE_DONE) Failed(cause);  // before finalize, which may clear the message
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) {
      if (lastError_ == SQLITE_CORRUPT || lastError_ == SQLITE_NOTADB || (lastError_ & 0xff) == SQLITE_CORRUPT)
        cause = file_ + ": the settings store is damaged (" + cause.substr(file_.size() + 2) +
                "); it is left as it is: move it away to start with default settings";
      return false;
    }
    if (verdict == "ok") return true;
    // SQLite's report may run over lines ("*** in database main ***\n..."): one line here.
    for (char& c : verdict)
      if (c == '\n' || c == '\r') c = ' ';
    cause = file_ + ": the settings store is damaged (" + verdict +
            "); it is left as it is: move it away to start with default settings";
    lastError_ = SQLITE_CORRUPT;
    return false;
  }

  // Records the connection's last error in `cause`; returns false for convenience.
  bool Failed(std::string& cause) {
    cause = file_ + ": " + (db_ ? sqlite3_errmsg(db_) : "out of memory");
    lastError_ = db_ ? sqlite3_errcode(db_) : SQLITE_NOMEM;
    return false;
  }

  // Whether the last recorded failure was another connection's lock.
  bool FailedBusy() const { return lastError_ == SQLITE_BUSY || lastError_ == SQLITE_LOCKED; }

  // Runs constant SQL (several statements, no parameters).
  bool Run(std::string_view sql, std::string& cause) {
    const char* next = sql.data();
    const char* end = sql.data() + sql.size();
    while (next < end) {
      sqlite3_stmt* stmt = nullptr;
      const char* tail = nullptr;
      if (sqlite3_prepare_v2(db_, next, static_cast<int>(end - next), &stmt, &tail) != SQLITE_OK)
        return Failed(cause);
      next = tail;
      if (stmt == nullptr) continue;  // only blanks or a comment left
      int rc;
      while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      }
      if (rc != SQLITE_DONE) Failed(cause);  // before finalize, which may clear the message
      sqlite3_finalize(stmt);
      if (rc != SQLITE_DONE) return false;
    }
    return true;
  }

 private:
  sqlite3* db_ = nullptr;
  std::string file_;
  int lastError_ = SQLITE_OK;
};

// SQLite answers "busy" at once, without calling the busy handler, where waiting could
// deadlock: a connection that already reads and then asks for the write lock. Switching a
// brand-new file to WAL does exactly that, so two copies starting on a missing store can
// meet it. Such attempts are repeated from the start until the busy timeout has passed.
template <typename Attempt>
auto RetryWhileBusy(Attempt attempt) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
  auto pause = std::chrono::milliseconds(2);
  for (;;) {
    bool busy = false;
    auto result = attempt(busy);
    if (result || !busy || Clock::now() + pause > deadline) return result;
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(100));
  }
}

class Statement {
 public:
  Statement(Database& db, std::string_view sql) {
    if (sqlite3_prepare_v2(db.get(), sql.data(), static_cast<int>(sql.size()), &stmt_,
                           nullptr) != SQLITE_OK)
      stmt_ = nullptr;
  }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement() { sqlite3_finalize(stmt_); }

  bool ok() const { return stmt_ != nullptr; }
  sqlite3_stmt* get() const { return stmt_; }

  void Bind(int index, std::string_view text) {
    sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  }
  void Bind(int index, std::int64_t value) { sqlite3_bind_int64(stmt_, index, value); }
  void BindNull(int index) { sqlite3_bind_null(stmt_, index); }

  // SQLITE_ROW, SQLITE_DONE or an error code.
  int Step() { return stmt_ ? sqlite3_step(stmt_) : SQLITE_ERROR; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

// The id of the key, or nullopt when it is missing or the store cannot be read.
std::optional<std::int64_t> FindKey(Database& db, const char* root, const std::string& path) {
  Statement find(db, "SELECT id FROM keys WHERE root = ?1 AND path = ?2");
  if (!find.ok()) return std::nullopt;
  find.Bind(1, root);
  find.Bind(2, path);
  if (find.Step() != SQLITE_ROW) return std::nullopt;
  return sqlite3_column_int64(find.get(), 0);
}

// Creates the key and every key above it.
bool InsertKeys(Database& db, const char* root, const std::string& path, std::string& cause) {
  Statement insert(db,
                   "INSERT INTO keys (root, path, parent) "
                   "VALUES (?1, ?2, (SELECT id FROM keys WHERE root = ?1 AND path = ?3)) "
                   "ON CONFLICT (root, path) DO NOTHING");
  if (!insert.ok()) return db.Failed(cause);
  std::size_t end = 0;
  do {
    end = path.find('\\', end + 1);
    std::string_view key(path.data(), end == std::string::npos ? path.size() : end);
    std::size_t cut = key.rfind('\\');
    sqlite3_reset(insert.get());
    insert.Bind(1, root);
    insert.Bind(2, key);
    if (cut == std::string_view::npos)
      insert.BindNull(3);
    else
      insert.Bind(3, key.substr(0, cut));
    if (insert.Step() != SQLITE_DONE) return db.Failed(cause);
  } while (end != std::string::npos);
  return true;
}

// Creates the tables if needed, then the key, in one transaction. BEGIN IMMEDIATE takes
// the write lock up front, so two copies starting at once queue on the busy timeout
// instead of failing.
std::optional<std::int64_t> CreateKey(Database& db, const char* root, const std::string& path,
                                      std::string& cause) {
  if (!db.Run("BEGIN IMMEDIATE", cause)) return std::nullopt;
  std::optional<std::int64_t> id;
  if (db.Run(kSchema, cause) && InsertKeys(db, root, path, cause)) {
    id = FindKey(db, root, path);
    if (!id) db.Failed(cause);
  }
  if (id && db.Run("COMMIT", cause)) return id;
  std::string ignored;
  db.Run("ROLLBACK", ignored);
  return std::nullopt;
}

class SqliteKey final : public RegistryKey {
 public:
  SqliteKey(std::unique_ptr<Database> db, std::int64_t id) : db_(std::move(db)), id_(id) {}

  bool ValueExists(const std::string& name) override {
    Statement find(*db_, "SELECT 1 FROM vals WHERE key_id = ?1 AND name = ?2");
    if (!find.ok()) return false;
    find.Bind(1, id_);
    find.Bind(2, name);
    return find.Step() == SQLITE_ROW;
  }

  bool ReadValue(const std::string& name, StoredValue& out, std::string& cause) override {
    Statement read(*db_, "SELECT type, data FROM vals WHERE key_id = ?1 AND name = ?2");
    if (!read.ok()) return db_->Failed(cause);
    read.Bind(1, id_);
    read.Bind(2, name);
    int rc = read.Step();
    if (rc == SQLITE_DONE) {
      cause = "no value named '" + name + "'";
      return false;
    }
    if (rc != SQLITE_ROW) return db_->Failed(cause);

    sqlite3_stmt* row = read.get();
    const unsigned char* typeText = sqlite3_column_text(row, 0);
    std::string_view type = typeText ? reinterpret_cast<const char*>(typeText) : "";
    int storage = sqlite3_column_type(row, 1);

    if (type == "REG_SZ" || type == "REG_EXPAND_SZ") {
      out.kind = type == "REG_SZ" ? ValueKind::Text : ValueKind::ExpandText;
      const unsigned char* text = sqlite3_column_text(row, 1);  // NULL data: empty text
      out.text.assign(text ? reinterpret_cast<const char*>(text) : "",
                      static_cast<std::size_t>(sqlite3_column_bytes(row, 1)));
      out.size = Utf16Size(out.text);
      return true;
    }
    if (type == "REG_DWORD") {
      std::int64_t value = sqlite3_column_int64(row, 1);
      if (storage != SQLITE_INTEGER || value < std::numeric_limits<std::int32_t>::min() ||
          value > std::numeric_limits<std::uint32_t>::max()) {
        cause = "REG_DWORD value '" + name + "' holds no 32-bit integer";
        return false;
      }
      out.kind = ValueKind::Integer;
      out.integer = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
      out.size = 4;
      return true;
    }
    out.kind = ValueKind::Other;
    if (storage == SQLITE_NULL)
      out.size = 0;
    else if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT)
      out.size = 8;
    else
      out.size = static_cast<std::uint64_t>(sqlite3_column_bytes(row, 1));
    return true;
  }

  bool WriteText(const std::string& name, const std::string& value, std::string& cause) override {
    Statement write(*db_, kUpsert);
    if (!write.ok()) return db_->Failed(cause);
    write.Bind(3, "REG_SZ");
    write.Bind(4, value);
    return Finish(write, name, cause);
  }

  bool WriteInteger(const std::string& name, std::int32_t value, std::string& cause) override {
    Statement write(*db_, kUpsert);
    if (!write.ok()) return db_->Failed(cause);
    write.Bind(3, "REG_DWORD");
    write.Bind(4, static_cast<std::int64_t>(value));
    return Finish(write, name, cause);
  }

 private:
  // One statement, committed on its own: a concurrent writer of another name loses nothing.
  static constexpr std::string_view kUpsert =
      "INSERT INTO vals (key_id, name, type, data) VALUES (?1, ?2, ?3, ?4) "
      "ON CONFLICT (key_id, name) DO UPDATE SET type = excluded.type, data = excluded.data";

  bool Finish(Statement& write, const std::string& name, std::string& cause) {
    write.Bind(1, id_);
    write.Bind(2, name);
    return RetryWhileBusy([&](bool& busy) {
      sqlite3_reset(write.get());
      if (write.Step() == SQLITE_DONE) return true;
      db_->Failed(cause);
      busy = db_->FailedBusy();
      return false;
    });
  }

  std::unique_ptr<Database> db_;
  std::int64_t id_;
};

class SqliteBackend final : public RegistryBackend {
 public:
  std::unique_ptr<RegistryKey> OpenKey(RegistryRoot root, const std::string& path,
                                       std::string& cause) override {
    std::filesystem::path file = SqliteStorePath(root, cause);
    if (file.empty()) return nullptr;
    // The user's settings are private; the machine's folder is readable by everyone.
    bool privateFolder = root == RegistryRoot::CurrentUser || Env("VELMORA_REGISTRY_DIR");
    if (!EnsureFolder(file.parent_path(), privateFolder ? 0700 : 0755, cause)) return nullptr;

    const char* rootName = RootName(root);
    return RetryWhileBusy([&](bool& busy) -> std::unique_ptr<RegistryKey> {
      auto db = std::make_unique<Database>();
      if (!db->Open(file, cause)) return nullptr;
      // Fails on a file that is not a database or is damaged, before anything is
      // written to it.
      std::optional<std::int64_t> id;
      if (db->QuickCheck(cause) && db->Run("PRAGMA journal_mode = WAL", cause)) {
        id = FindKey(*db, rootName, path);
        if (!id) id = CreateKey(*db, rootName, path, cause);
      }
      if (!id) {
        busy = db->FailedBusy();
        return nullptr;
      }
      return std::make_unique<SqliteKey>(std::move(db), *id);
    });
  }
};

}  // namespace

std::filesystem::path SqliteStorePath(RegistryRoot root, std::string& cause) {
  if (auto dir = Env("VELMORA_REGISTRY_DIR"))
    return std::filesystem::path(*dir) /
           (root == RegistryRoot::CurrentUser ? "registry.sqlite3" : "machine.sqlite3");
  if (root == RegistryRoot::LocalMachine) return "/etc/xdg/velmora/registry.sqlite3";
  auto config = Env("XDG_CONFIG_HOME");
  if (config && std::filesystem::path(*config).is_absolute())
    return std::filesystem::path(*config) / "velmora" / "registry.sqlite3";
  if (auto home = HomeFolder())
    return std::filesystem::path(*home) / ".config" / "velmora" / "registry.sqlite3";
  cause = "no home folder for the user's settings (HOME is not set)";
  return {};
}

RegistryBackend& PlatformRegistryBackend() {
  static SqliteBackend backend;
  return backend;
}

}  // namespace velmora::registry

#endif  // !_WIN32
