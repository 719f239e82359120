#include "platform/store/KeyValueStore.h"

#include <sqlite3.h>

#include <cstdio>
#include <ctime>
#include <limits>
#include <system_error>

#include "platform/Error.h"
#include "platform/device/DataFolder.h"
#include "platform/device/LocalTime.h"
#include "platform/device/Log.h"

namespace gb {
namespace fs = std::filesystem;
namespace {
constexpr int kApplicationId = 0x474c4d42;  // "GLMB": tells our database from anyone else's

// The file is not a store of ours, or it is damaged: it goes aside and a fresh one is made.
struct Unusable {
  std::string why;
};

std::unique_ptr<KeyValueStore> gCurrent;

// Leaves a statement ready for its next use however the current one ends.
struct Reset {
  sqlite3_stmt* s;
  ~Reset() {
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
  }
};

bool isDamage(int code) {
  code &= 0xff;
  return code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
}

void check(sqlite3* db, int rc, const std::string& what) {
  if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW) return;
  std::string msg = what + ": " + sqlite3_errmsg(db);
  if (isDamage(rc)) throw Unusable{msg};
  throw Error(msg);
}

struct Finalize {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};

// One-row pragma or query result as text; empty when there is no row.
std::string queryText(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* raw = nullptr;
  check(db, sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr), sql);
  std::unique_ptr<sqlite3_stmt, Finalize> s(raw);
  std::string out;
  int rc = sqlite3_step(s.get());
  if (rc == SQLITE_ROW) {
    const unsigned char* t = sqlite3_column_text(s.get(), 0);
    out = t ? reinterpret_cast<const char*>(t) : "";
  }
  check(db, rc, sql);
  return out;
}

void exec(sqlite3* db, const char* sql) { check(db, sqlite3_exec(db, sql, nullptr, nullptr, nullptr), sql); }

// Sets up a new database or makes sure an existing one is ours and sound.
void prepareSchema(sqlite3* db) {
  std::string tables = queryText(db, "SELECT count(*) FROM sqlite_schema");
  int appId = std::stoi(queryText(db, "PRAGMA application_id"));
  if (tables == "0" && appId == 0) {
    // One transaction, so that a crash here leaves either nothing or a complete store.
    exec(db, "BEGIN IMMEDIATE");
    exec(db, ("PRAGMA application_id = " + std::to_string(kApplicationId)).c_str());
    exec(db, "PRAGMA user_version = 1");
    exec(db, "CREATE TABLE entries (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID");
    exec(db, "COMMIT");
    return;
  }
  if (appId != kApplicationId) throw Unusable{"not a Glimmerbox settings database"};
  std::string check = queryText(db, "PRAGMA quick_check");
  if (check != "ok") throw Unusable{"damaged: " + check};
  if (queryText(db, "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'entries'") != "1")
    throw Unusable{"the entries table is missing"};
}

std::string timestamp() {
  LocalDateTime t = LocalTime::at(std::time(nullptr));
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  return buf;
}

// Moves the file and its WAL companions aside; returns where the database went.
fs::path moveAside(const fs::path& file) {
  std::string base = file.string() + ".broken-" + timestamp();
  fs::path dest = base;
  std::error_code ec;
  for (int n = 2; fs::exists(dest, ec); ++n) dest = base + "-" + std::to_string(n);
  fs::rename(file, dest, ec);
  if (ec) throw Error(file.string() + ": damaged and cannot be moved aside: " + ec.message());
  for (const char* suffix : {"-wal", "-shm"}) {
    fs::path companion = file.string() + suffix;
    if (fs::exists(companion, ec)) {
      fs::rename(companion, dest.string() + suffix, ec);
      // A stale log next to a fresh database would be replayed into it.
      if (ec) fs::remove(companion, ec);
    }
  }
  return dest;
}
}  // namespace

KeyValueStore::KeyValueStore(sqlite3* db, fs::path file) : db_(db), file_(std::move(file)) {}

KeyValueStore::~KeyValueStore() {
  for (sqlite3_stmt* s : {select_, upsert_, delete_, all_}) sqlite3_finalize(s);
  sqlite3_close(db_);
}

std::unique_ptr<KeyValueStore> KeyValueStore::openChecked(const fs::path& file) {
  bool memory = file.empty();
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(memory ? ":memory:" : file.c_str(), &db,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  std::unique_ptr<KeyValueStore> store(new KeyValueStore(db, file));
  if (rc != SQLITE_OK)
    throw Error(file.string() + ": cannot open: " + (db ? sqlite3_errmsg(db) : "out of memory"));
  try {
    prepareSchema(db);
    if (!memory) {
      if (queryText(db, "PRAGMA journal_mode = WAL") != "wal") throw Error("WAL journal refused");
      exec(db, "PRAGMA synchronous = FULL");
    }
  } catch (Unusable& u) {
    u.why = file.string() + ": " + u.why;
    throw;
  } catch (const Error& e) {
    throw Error(file.string() + ": " + e.what());
  }
  store->select_ = store->prepare("SELECT value FROM entries WHERE key = ?1");
  store->upsert_ = store->prepare(
      "INSERT INTO entries (key, value) VALUES (?1, ?2) ON CONFLICT (key) DO UPDATE SET value = "
      "excluded.value");
  store->delete_ = store->prepare("DELETE FROM entries WHERE key = ?1");
  store->all_ = store->prepare("SELECT key, value FROM entries ORDER BY key");
  return store;
}

std::unique_ptr<KeyValueStore> KeyValueStore::open(const fs::path& file) {
  if (file.empty()) throw Error("settings store: empty file name");
  try {
    return openChecked(file);
  } catch (const Unusable& u) {
    fs::path dest = moveAside(file);
    Log::error("settings store " + u.why + "; moved it to " + dest.string() + " and started a fresh one");
  }
  try {
    return openChecked(file);
  } catch (const Unusable& u) {
    throw Error(u.why);
  }
}

std::unique_ptr<KeyValueStore> KeyValueStore::inMemory() { return openChecked({}); }

std::unique_ptr<KeyValueStore> KeyValueStore::openInDataFolder() {
  try {
    return open(DataFolder::path() / kFileName);
  } catch (const Error& e) {
    Log::error(std::string("settings will not be kept after this run: ") + e.what());
    return inMemory();
  }
}

KeyValueStore& KeyValueStore::current() {
  if (!gCurrent) gCurrent = inMemory();
  return *gCurrent;
}

void KeyValueStore::setCurrent(std::unique_ptr<KeyValueStore> store) { gCurrent = std::move(store); }

sqlite3_stmt* KeyValueStore::prepare(const char* sql) {
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK)
    fail(std::string("cannot prepare \"") + sql + "\"");
  return s;
}

void KeyValueStore::fail(const std::string& what) const {
  throw Error((file_.empty() ? std::string("in-memory settings") : file_.string()) + ": " + what + ": " +
              sqlite3_errmsg(db_));
}

sqlite3_stmt* KeyValueStore::lookup(std::string_view key) const {
  sqlite3_reset(select_);
  sqlite3_bind_text(select_, 1, key.data(), int(key.size()), SQLITE_STATIC);
  int rc = sqlite3_step(select_);
  if (rc == SQLITE_ROW) return select_;
  sqlite3_reset(select_);
  sqlite3_clear_bindings(select_);
  if (rc != SQLITE_DONE) fail("reading \"" + std::string(key) + "\" failed");
  return nullptr;
}

int KeyValueStore::getInt(std::string_view key, int fallback) const {
  sqlite3_stmt* s = lookup(key);
  if (!s) return fallback;
  Reset r{s};
  if (sqlite3_column_type(s, 0) != SQLITE_INTEGER) return fallback;
  sqlite3_int64 v = sqlite3_column_int64(s, 0);
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return fallback;
  return int(v);
}

float KeyValueStore::getFloat(std::string_view key, float fallback) const {
  sqlite3_stmt* s = lookup(key);
  if (!s) return fallback;
  Reset r{s};
  if (sqlite3_column_type(s, 0) != SQLITE_FLOAT) return fallback;
  return float(sqlite3_column_double(s, 0));
}

std::string KeyValueStore::getString(std::string_view key, std::string_view fallback) const {
  sqlite3_stmt* s = lookup(key);
  if (!s) return std::string(fallback);
  Reset r{s};
  if (sqlite3_column_type(s, 0) != SQLITE_TEXT) return std::string(fallback);
  auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
  return std::string(text, size_t(sqlite3_column_bytes(s, 0)));
}

bool KeyValueStore::hasKey(std::string_view key) const {
  sqlite3_stmt* s = lookup(key);
  if (!s) return false;
  Reset r{s};
  return true;
}

void KeyValueStore::write(sqlite3_stmt* s, std::string_view key) const {
  Reset r{s};
  sqlite3_bind_text(s, 1, key.data(), int(key.size()), SQLITE_STATIC);
  if (sqlite3_step(s) != SQLITE_DONE) fail("writing \"" + std::string(key) + "\" failed");
}

void KeyValueStore::setInt(std::string_view key, int value) {
  sqlite3_bind_int64(upsert_, 2, value);
  write(upsert_, key);
}

void KeyValueStore::setFloat(std::string_view key, float value) {
  sqlite3_bind_double(upsert_, 2, double(value));
  write(upsert_, key);
}

void KeyValueStore::setString(std::string_view key, std::string_view value) {
  sqlite3_bind_text(upsert_, 2, value.data(), int(value.size()), SQLITE_STATIC);
  write(upsert_, key);
}

void KeyValueStore::deleteKey(std::string_view key) { write(delete_, key); }

std::vector<KeyValueStore::Entry> KeyValueStore::keys() const {
  std::vector<Entry> out;
  Reset r{all_};
  int rc;
  while ((rc = sqlite3_step(all_)) == SQLITE_ROW) {
    auto* k = reinterpret_cast<const char*>(sqlite3_column_text(all_, 0));
    std::string key(k ? k : "", size_t(sqlite3_column_bytes(all_, 0)));
    switch (sqlite3_column_type(all_, 1)) {
      case SQLITE_INTEGER: {
        sqlite3_int64 v = sqlite3_column_int64(all_, 1);
        if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
          out.push_back({std::move(key), int(v)});
        break;
      }
      case SQLITE_FLOAT:
        out.push_back({std::move(key), float(sqlite3_column_double(all_, 1))});
        break;
      case SQLITE_TEXT: {
        auto* t = reinterpret_cast<const char*>(sqlite3_column_text(all_, 1));
        out.push_back({std::move(key), std::string(t, size_t(sqlite3_column_bytes(all_, 1)))});
        break;
      }
      default:
        break;  // values no setter makes are unreadable through this interface too
    }
  }
  if (rc != SQLITE_DONE) fail("listing the entries failed");
  return out;
}

bool KeyValueStore::integrityCheck() const {
  try {
    return queryText(db_, "PRAGMA integrity_check") == "ok";
  } catch (const Unusable& u) {
    Log::error("settings store integrity check: " + u.why);
  } catch (const Error& e) {
    Log::error(std::string("settings store integrity check: ") + e.what());
  }
  return false;
}

}  // namespace gb
