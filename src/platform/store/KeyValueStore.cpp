/*
 * Keeps settings in a SQLite database and goes on serving them when the file refuses a write.
 * Opening checks that the file is ours and sound: Unusable makes open() move it aside and start
 * afresh, while an Error makes it fall back to reading only. Each change goes through put(), which
 * records it in unsaved_ and then tries to store all of unsaved_ in one transaction; reads look in
 * unsaved_ before the database. The prepared statements are shared between calls, so each use has
 * to end with a reset.
 */
#include "platform/store/KeyValueStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <system_error>
#include <utility>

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
  // The struct does not derive from Error, so handlers for Error let it pass to those that deal
  // with a bad file.
  std::string why;
};

// Null until the first current() or setCurrent().
std::unique_ptr<KeyValueStore> gCurrent;
// Shared by all stores, so a subscriber hears refusals from whichever store had them.
Subject<std::string> gRefused;

// Leaves a statement ready for its next use however the current one ends.
struct Reset {
  sqlite3_stmt* s;
  ~Reset() {
    // A statement left on a row keeps its read transaction open. Clearing the bindings also drops
    // pointers to key and value texts that were bound without a copy.
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
  }
};

bool isDamage(int code) {
  // Extended result codes carry the primary code in their low byte: SQLITE_CORRUPT_VTAB is 267,
  // and 267 & 0xff is 11, SQLITE_CORRUPT.
  code &= 0xff;
  return code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
}

// Call it before anything else uses the connection, because sqlite3_errmsg describes the latest
// failed call only. Damage leaves as Unusable, every other failure as Error.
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
    // Copied out here because the text belongs to the statement, which is finalized on return. A
    // NULL column reads as empty, like a missing row.
    out = t ? reinterpret_cast<const char*>(t) : "";
  }
  check(db, rc, sql);
  return out;
}

void exec(sqlite3* db, const char* sql) { check(db, sqlite3_exec(db, sql, nullptr, nullptr, nullptr), sql); }

// A file: URI for the path, so that read-only opening can ask for no locks at all.
std::string fileUri(const fs::path& file, bool readOnly, bool immutable) {
  static const char* hex = "0123456789ABCDEF";
  std::string uri = "file:";
  for (unsigned char c : fs::absolute(file).string()) {
    // Everything else is percent-encoded, since a '?' or '#' in a folder name would end the path
    // part of the URI. A space, 0x20, becomes %20: the high four bits give the 2, the low four the
    // 0.
    if (std::isalnum(c) || std::strchr("/-._~", c)) {
      uri += char(c);
    } else {
      uri += '%';
      uri += hex[c >> 4];
      uri += hex[c & 15];
    }
  }
  if (readOnly) uri += "?mode=ro";
  // Continues the query that "?mode=ro" began, so immutable must only be asked for together with
  // readOnly.
  if (immutable) uri += "&immutable=1";
  return uri;
}

// The application id counts as well: a database without tables that carries another program's id
// is not taken for a new one.
bool isEmptyDatabase(sqlite3* db) {
  return queryText(db, "SELECT count(*) FROM sqlite_schema") == "0" &&
         queryText(db, "PRAGMA application_id") == "0";
}

// Sets up a new database or makes sure an existing one is ours and sound.
void prepareSchema(sqlite3* db, bool readOnly) {
  if (isEmptyDatabase(db)) {
    // An Error and not Unusable: an empty file is not damaged, it just cannot be given its table
    // here.
    if (readOnly) throw Error("no settings in it yet");
    // One transaction, so that a crash here leaves either nothing or a complete store; another
    // copy of the app may have made it meanwhile, so look again once the lock is ours.
    exec(db, "BEGIN IMMEDIATE");
    if (isEmptyDatabase(db)) {
      exec(db, ("PRAGMA application_id = " + std::to_string(kApplicationId)).c_str());
      exec(db, "PRAGMA user_version = 1");
      // The value column has no declared type, so SQLite keeps each value in the kind it was bound
      // with. The getters rely on this: a float 2.0 stays a float and does not turn into an
      // integer.
      exec(db, "CREATE TABLE entries (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID");
    }
    // If a step above throws, openChecked() closes the connection as it unwinds, and SQLite rolls
    // the open transaction back.
    exec(db, "COMMIT");
  }
  int appId = std::stoi(queryText(db, "PRAGMA application_id"));
  // Another program's database with tables but no id reads 0 here and is refused before its
  // contents are checked.
  if (appId != kApplicationId) throw Unusable{"not a Glimmerbox settings database"};
  // The quick form leaves out comparing indexes with their tables, which integrityCheck() does.
  // Only the first row is read: it is "ok" or the first problem found.
  std::string check = queryText(db, "PRAGMA quick_check");
  if (check != "ok") throw Unusable{"damaged: " + oneLine(check)};
  if (queryText(db, "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'entries'") != "1")
    throw Unusable{"the entries table is missing"};
}

// Local time in a form that sorts by age and suits a file name, such as 20250131-090507.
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
  // A second file moved within the same second gets "-2" after the timestamp, the next one "-3",
  // so an earlier one is not overwritten.
  for (int n = 2; fs::exists(dest, ec); ++n) dest = base + "-" + std::to_string(n);
  // The database goes first: if it cannot be moved, its log is still beside it and nothing has
  // changed.
  fs::rename(file, dest, ec);
  if (ec) throw Error(file.string() + ": damaged and cannot be moved aside: " + ec.message());
  for (const char* suffix : {"-wal", "-shm"}) {
    fs::path companion = file.string() + suffix;
    if (fs::exists(companion, ec)) {
      // The companions take the database's new name plus their suffix, so SQLite still finds the
      // log when the moved file is opened.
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
  // Statements go first, because sqlite3_close refuses to close a connection that still has some.
  // Those never prepared are null, which sqlite3_finalize accepts.
  for (sqlite3_stmt* s : {select_, upsert_, delete_, all_}) sqlite3_finalize(s);
  sqlite3_close(db_);
}

std::unique_ptr<KeyValueStore> KeyValueStore::openChecked(const fs::path& file, bool readOnly, bool immutable,
                                                         std::chrono::milliseconds busyTimeout) {
  // An empty path selects a private in-memory database; inMemory() relies on that, and the public
  // openers with a file argument reject it.
  bool memory = file.empty();
  sqlite3* db = nullptr;
  // NOMUTEX leaves out SQLite's own locking of the connection, so a store must not be used from
  // two threads at once. The URI flag makes SQLite read the "file:" name and its options.
  int flags = SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI |
              (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  std::string name = memory ? ":memory:" : fileUri(file, readOnly, immutable);
  int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
  // The store takes the handle before rc is looked at, since a failed open usually still returns
  // one that must be closed. From here on, any throw closes it through the destructor.
  std::unique_ptr<KeyValueStore> store(new KeyValueStore(db, file));
  if (rc != SQLITE_OK)
    throw Error(file.string() + ": cannot open: " + (db ? sqlite3_errmsg(db) : "out of memory"));
  store->busyTimeoutMs_ = int(busyTimeout.count());
  // Set before prepareSchema(), whose BEGIN IMMEDIATE may have to wait for another copy of the
  // app.
  sqlite3_busy_timeout(db, store->busyTimeoutMs_);
  store->readOnly_ = readOnly;
  try {
    // A file that only opened for reading would refuse every write: take it as read-only now.
    if (!readOnly && !memory && sqlite3_db_readonly(db, "main") == 1) throw Error("attempt to write a readonly database");
    prepareSchema(db, readOnly);
    if (!memory && !readOnly) {
      if (queryText(db, "PRAGMA journal_mode = WAL") != "wal") throw Error("WAL journal refused");
      exec(db, "PRAGMA synchronous = FULL");
    }
  } catch (Unusable& u) {
    // Caught by non-const reference, so the bare throw passes on the same object with the file
    // name added.
    u.why = file.string() + ": " + u.why;
    throw;
  } catch (const Error& e) {
    throw Error(file.string() + ": " + e.what());
  }
  // Preparing needs the entries table, so it has to follow prepareSchema().
  store->select_ = store->prepare("SELECT value FROM entries WHERE key = ?1");
  store->all_ = store->prepare("SELECT key, value FROM entries ORDER BY key");
  // A read-only store leaves these two null; put() returns before it could reach them.
  if (!readOnly) {
    store->upsert_ = store->prepare(
        "INSERT INTO entries (key, value) VALUES (?1, ?2) ON CONFLICT (key) DO UPDATE SET value = "
        "excluded.value");
    store->delete_ = store->prepare("DELETE FROM entries WHERE key = ?1");
  }
  return store;
}

std::unique_ptr<KeyValueStore> KeyValueStore::open(const fs::path& file, std::chrono::milliseconds busyTimeout) {
  if (file.empty()) throw Error("settings store: empty file name");
  std::string writeError;
  try {
    return openChecked(file, false, false, busyTimeout);
  } catch (const Unusable& u) {
    // The failed store was destroyed while the exception left openChecked(), so the database is
    // closed before its files are renamed.
    fs::path dest = moveAside(file);
    Log::error("settings store " + u.why + "; moved it to " + dest.string() + " and started a fresh one");
  } catch (const Error& e) {
    std::error_code ec;
    // With no file there is nothing to fall back on reading, so the caller gets the error.
    if (!fs::is_regular_file(file, ec)) throw;
    // Errors from openChecked() begin with the file name, so the text is not empty, and that is
    // what sends control past the second attempt to the read-only one.
    writeError = e.what();
  }
  if (writeError.empty()) {
    try {
      return openChecked(file, false, false, busyTimeout);
    } catch (const Unusable& u) {
      // One replacement per call: if the fresh file is unusable too, it stays in place and the
      // caller gets an Error.
      throw Error(u.why);
    }
  }
  auto store = openReadOnly(file);
  store->refusing_ = true;  // said here, once
  Log::error("settings store " + writeError + "; reading it as it is, changes are kept for this run only");
  return store;
}

std::unique_ptr<KeyValueStore> KeyValueStore::openReadOnly(const fs::path& file) {
  if (file.empty()) throw Error("settings store: empty file name");
  try {
    // The inner try is for the retry without locks. The outer one also catches Unusable thrown by
    // that retry, which a handler beside the inner one would miss.
    try {
      return openChecked(file, true, false, kBusyTimeout);
    } catch (const Error&) {
      // A WAL database in a folder we may not write: SQLite cannot share its index, so read the
      // file without locks; nothing of ours writes it anyway.
      return openChecked(file, true, true, kBusyTimeout);
    }
  } catch (const Unusable& u) {
    throw Error(u.why + " (and it cannot be written, so it stays where it is)");
  }
}

std::unique_ptr<KeyValueStore> KeyValueStore::inMemory() { return openChecked({}, false, false, kBusyTimeout); }

std::unique_ptr<KeyValueStore> KeyValueStore::openInDataFolder() {
  try {
    return open(DataFolder::path() / kFileName);
  } catch (const Error& e) {
    Log::error(std::string("settings will not be kept after this run: ") + e.what());
    auto store = inMemory();
    // Writes to the in-memory database succeed and empty unsaved_, so without this flag saved()
    // would claim that nothing can be lost.
    store->standIn_ = true;
    return store;
  }
}

EventStream<std::string>& KeyValueStore::writeRefused() { return gRefused; }

KeyValueStore& KeyValueStore::current() {
  if (!gCurrent) gCurrent = inMemory();
  return *gCurrent;
}

// Destroys the former store, so a reference taken earlier from current() must not be used
// afterwards.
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
  // Bound without a copy, so the key's text must last until the reset. On a hit the statement
  // stays on its row, and the caller has to read the columns and then reset it, which the getters
  // do through Reset.
  sqlite3_bind_text(select_, 1, key.data(), int(key.size()), SQLITE_STATIC);
  int rc = sqlite3_step(select_);
  if (rc == SQLITE_ROW) return select_;
  sqlite3_reset(select_);
  sqlite3_clear_bindings(select_);
  if (rc != SQLITE_DONE) fail("reading \"" + std::string(key) + "\" failed");
  return nullptr;
}

// Two kinds of nothing: nullptr means no write of this key is waiting, so ask the database; a
// pointer to an empty optional means a waiting deletion. The pointer is good only until unsaved_
// changes.
const std::optional<KeyValueStore::Value>* KeyValueStore::unsaved(std::string_view key) const {
  auto it = unsaved_.find(key);
  return it == unsaved_.end() ? nullptr : &it->second;
}

int KeyValueStore::getInt(std::string_view key, int fallback) const {
  // A waiting write decides alone: a deletion or a value of another kind gives the fallback
  // without asking the database, whose row is out of date.
  if (auto* kept = unsaved(key)) return *kept && std::holds_alternative<int>(**kept) ? std::get<int>(**kept) : fallback;
  sqlite3_stmt* s = lookup(key);
  if (!s) return fallback;
  Reset r{s};
  if (sqlite3_column_type(s, 0) != SQLITE_INTEGER) return fallback;
  sqlite3_int64 v = sqlite3_column_int64(s, 0);
  // SQLite integers have 64 bits. A stored 3000000000 gives the fallback instead of a wrapped
  // number.
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return fallback;
  return int(v);
}

float KeyValueStore::getFloat(std::string_view key, float fallback) const {
  if (auto* kept = unsaved(key))
    return *kept && std::holds_alternative<float>(**kept) ? std::get<float>(**kept) : fallback;
  sqlite3_stmt* s = lookup(key);
  if (!s) return fallback;
  Reset r{s};
  // Kinds are not converted: after setInt("volume", 1), getFloat("volume") gives its fallback.
  if (sqlite3_column_type(s, 0) != SQLITE_FLOAT) return fallback;
  return float(sqlite3_column_double(s, 0));
}

std::string KeyValueStore::getString(std::string_view key, std::string_view fallback) const {
  if (auto* kept = unsaved(key))
    return *kept && std::holds_alternative<std::string>(**kept) ? std::get<std::string>(**kept)
                                                                 : std::string(fallback);
  sqlite3_stmt* s = lookup(key);
  if (!s) return std::string(fallback);
  Reset r{s};
  if (sqlite3_column_type(s, 0) != SQLITE_TEXT) return std::string(fallback);
  auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
  // Built with the byte count, so a text with a zero byte inside comes back whole.
  return std::string(text, size_t(sqlite3_column_bytes(s, 0)));
}

bool KeyValueStore::hasKey(std::string_view key) const {
  if (auto* kept = unsaved(key)) return kept->has_value();
  sqlite3_stmt* s = lookup(key);
  if (!s) return false;
  // Nothing is read from the row, but the shared select must still be reset.
  Reset r{s};
  return true;
}

void KeyValueStore::setInt(std::string_view key, int value) { put(key, Value(value)); }
void KeyValueStore::setFloat(std::string_view key, float value) { put(key, Value(value)); }
void KeyValueStore::setString(std::string_view key, std::string_view value) { put(key, Value(std::string(value))); }
void KeyValueStore::deleteKey(std::string_view key) { put(key, std::nullopt); }

// The change is recorded before the file is tried, so reads see it however the attempt ends.
// Several waiting writes of one key collapse into the last. An empty value stands for a deletion,
// which has to be kept as well, or the old row would show through.
void KeyValueStore::put(std::string_view key, std::optional<Value> value) {
  auto it = unsaved_.find(key);
  if (it == unsaved_.end()) it = unsaved_.emplace(std::string(key), std::nullopt).first;
  it->second = std::move(value);
  if (readOnly_) return refused("opened read-only");
  std::string why;
  bool stored;
  if (refusing_) {
    // The lock outlasted the wait already: one try without waiting, or every change of the spell
    // would hold the app up for two whole busy timeouts.
    sqlite3_busy_timeout(db_, 0);
    stored = storeUnsaved(why);
    sqlite3_busy_timeout(db_, busyTimeoutMs_);
  } else {
    // Once more after a refusal: a lock or a checkpoint of another copy may have just ended.
    stored = storeUnsaved(why) || storeUnsaved(why);
  }
  if (stored) {
    // Logs only when this success ends a spell of refusals, not after each ordinary write.
    if (std::exchange(refusing_, false))
      Log::info("settings store " + file_.string() + ": the kept changes are saved now");
    return;
  }
  refused("\"" + std::string(key) + "\": " + why);
}

bool KeyValueStore::storeUnsaved(std::string& why) {
  // IMMEDIATE takes the write lock at once, so another writer is met here and not halfway through
  // the loop.
  int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  for (auto it = unsaved_.begin(); rc == SQLITE_OK && it != unsaved_.end(); ++it) {
    sqlite3_stmt* s = it->second ? upsert_ : delete_;
    Reset r{s};
    // The bindings point into unsaved_, which stays untouched until each statement has been reset.
    sqlite3_bind_text(s, 1, it->first.data(), int(it->first.size()), SQLITE_STATIC);
    if (it->second) {
      std::visit(
          [s](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, int>) sqlite3_bind_int64(s, 2, v);
            else if constexpr (std::is_same_v<T, float>) sqlite3_bind_double(s, 2, double(v));
            else sqlite3_bind_text(s, 2, v.data(), int(v.size()), SQLITE_STATIC);
          },
          *it->second);
    }
    // Any failure ends the loop through its condition, so COMMIT is reached only when every
    // waiting change went in.
    rc = sqlite3_step(s) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db_);
  }
  if (rc == SQLITE_OK) rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) {
    // Cleared only after the commit; after a failure all changes are still there for the next try.
    unsaved_.clear();
    return true;
  }
  // Read before the rollback, which would replace the message.
  why = sqlite3_errmsg(db_);
  // Autocommit is off only while a transaction is open. After a failed BEGIN there is none, and on
  // some errors, such as a full disk, SQLite may have rolled back already.
  if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  return false;
}

void KeyValueStore::refused(const std::string& why) {
  // One line per spell of refusals: the first says why, the app's message says the rest.
  if (!refusing_) {
    refusing_ = true;
    Log::error("settings store " + file_.string() + ": cannot save " + why +
               "; changes are kept for this run and saved at the next change that the file takes");
  }
  // Sent for each refused write, also when the log line above was left out.
  gRefused.emit(why);
}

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
        // Integers that getInt() would answer with its fallback are left out of the list too.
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
  if (unsaved_.empty()) return out;
  // Rows with a waiting write are dropped and the waiting values added, while deletions add
  // nothing. With a=1 and b=2 stored, b deleted and c=3 waiting, the list is a=1, c=3.
  std::erase_if(out, [this](const Entry& e) { return unsaved(e.key) != nullptr; });
  for (auto& [key, value] : unsaved_)
    if (value) out.push_back({key, *value});
  // The waiting entries were appended at the end. Strings compare by bytes, as SQLite's default
  // ordering does, so the order is the same with or without them.
  std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
  return out;
}

// Looks at the database only, not at changes waiting in unsaved_. A check that cannot run is
// logged and counts as failed instead of throwing.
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
