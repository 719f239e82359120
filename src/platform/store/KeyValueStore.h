#pragma once
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/rx/Subject.h"

struct sqlite3;
struct sqlite3_stmt;

namespace gb {

// The app's persistent settings: integers, floats and texts under text keys, in one SQLite
// database. A write is committed and durable when it returns (WAL, synchronous=FULL). A write
// the file refuses (locked beyond the busy timeout, read-only, a full disk) is tried once more,
// then kept in memory: reads see it for the rest of the run, every later write tries to store
// it again (without waiting on a lock that outlasted the wait once), and writeRefused() tells
// the app. A read of a missing key, or of a key that holds
// another kind, gives the default. Main loop only.
class KeyValueStore {
 public:
  using Value = std::variant<int, float, std::string>;
  struct Entry {
    std::string key;
    Value value;
  };

  // Long enough for another copy of the app (or a database browser) to finish its write.
  static constexpr std::chrono::milliseconds kBusyTimeout{3000};

  // Opens or creates the database file. A damaged or foreign file is moved aside to
  // "<file>.broken-<timestamp>" with one log line, and a fresh store takes its place. A file
  // that can be read but not written is opened read-only, with one log line. Throws gb::Error
  // when the file can be neither written nor read.
  static std::unique_ptr<KeyValueStore> open(const std::filesystem::path& file,
                                             std::chrono::milliseconds busyTimeout = kBusyTimeout);
  // The file as it is, never written; every write is kept in memory and reported.
  static std::unique_ptr<KeyValueStore> openReadOnly(const std::filesystem::path& file);
  static std::unique_ptr<KeyValueStore> inMemory();
  // settings.db in the data folder; an in-memory store with one log line when that fails.
  static std::unique_ptr<KeyValueStore> openInDataFolder();

  // Emits the reason each time a store keeps a write in memory because its file refused it.
  static EventStream<std::string>& writeRefused();

  // The store the app's services use; an in-memory one until the program sets its own.
  static KeyValueStore& current();
  static void setCurrent(std::unique_ptr<KeyValueStore> store);

  ~KeyValueStore();
  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;

  int getInt(std::string_view key, int fallback = 0) const;
  float getFloat(std::string_view key, float fallback = 0) const;
  std::string getString(std::string_view key, std::string_view fallback = {}) const;
  void setInt(std::string_view key, int value);
  void setFloat(std::string_view key, float value);
  void setString(std::string_view key, std::string_view value);
  bool hasKey(std::string_view key) const;
  void deleteKey(std::string_view key);
  std::vector<Entry> keys() const;  // every entry, by key

  bool integrityCheck() const;                                 // SQLite's integrity check reports "ok"
  const std::filesystem::path& file() const { return file_; }  // empty for an in-memory store
  bool readOnly() const { return readOnly_; }                  // opened so: no write reaches the file
  // Every write so far is in the file (or the store lives in memory): nothing would be lost
  // if the run ended now.
  bool saved() const { return !readOnly_ && !standIn_ && unsaved_.empty(); }

  static constexpr const char* kFileName = "settings.db";

 private:
  using Unsaved = std::map<std::string, std::optional<Value>, std::less<>>;  // no value: deleted

  KeyValueStore(sqlite3* db, std::filesystem::path file);
  // Throws on damage; `readOnly` opens the file as it is, `immutable` without even the locks
  // (for a folder where SQLite cannot make its shared-memory file).
  static std::unique_ptr<KeyValueStore> openChecked(const std::filesystem::path& file, bool readOnly,
                                                    bool immutable, std::chrono::milliseconds busyTimeout);
  sqlite3_stmt* prepare(const char* sql);
  sqlite3_stmt* lookup(std::string_view key) const;  // the select, stepped onto the key's row or reset
  const std::optional<Value>* unsaved(std::string_view key) const;  // a kept write of the key, if any
  void put(std::string_view key, std::optional<Value> value);       // keeps it, then tries to store all kept
  bool storeUnsaved(std::string& why);  // one transaction; false with the reason when refused
  void refused(const std::string& why);
  [[noreturn]] void fail(const std::string& what) const;

  sqlite3* db_;
  std::filesystem::path file_;
  bool readOnly_ = false;
  bool standIn_ = false;   // in memory in place of a file that could not be opened
  bool refusing_ = false;  // the last write was refused; logged once per spell
  int busyTimeoutMs_ = 0;  // how long a write waits on another connection's lock, outside a spell
  Unsaved unsaved_;  // writes the file has not taken yet, by key
  sqlite3_stmt* select_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* delete_ = nullptr;
  sqlite3_stmt* all_ = nullptr;
};

}  // namespace gb
