#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace gb {

// The app's persistent settings: integers, floats and texts under text keys, in one SQLite
// database. Every write is committed and durable when it returns (WAL, synchronous=FULL). A
// read of a missing key, or of a key that holds another kind, gives the default. Main loop only.
class KeyValueStore {
 public:
  using Value = std::variant<int, float, std::string>;
  struct Entry {
    std::string key;
    Value value;
  };

  // Opens or creates the database file. A damaged or foreign file is moved aside to
  // "<file>.broken-<timestamp>" with one log line, and a fresh store takes its place. Throws
  // gb::Error when even a fresh database cannot be made there.
  static std::unique_ptr<KeyValueStore> open(const std::filesystem::path& file);
  static std::unique_ptr<KeyValueStore> inMemory();
  // settings.db in the data folder; an in-memory store with one log line when that fails.
  static std::unique_ptr<KeyValueStore> openInDataFolder();

  // The store the app's services use; an in-memory one until the program sets its own.
  static KeyValueStore& current();
  static void setCurrent(std::unique_ptr<KeyValueStore> store);

  ~KeyValueStore();
  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;

  int getInt(std::string_view key, int fallback = 0) const;
  float getFloat(std::string_view key, float fallback = 0) const;
  std::string getString(std::string_view key, std::string_view fallback = {}) const;
  void setInt(std::string_view key,
              int value);  // the set* and deleteKey throw gb::Error when the write fails
  void setFloat(std::string_view key, float value);
  void setString(std::string_view key, std::string_view value);
  bool hasKey(std::string_view key) const;
  void deleteKey(std::string_view key);
  std::vector<Entry> keys() const;  // every entry, by key

  bool integrityCheck() const;                                 // SQLite's integrity check reports "ok"
  const std::filesystem::path& file() const { return file_; }  // empty for an in-memory store

  static constexpr const char* kFileName = "settings.db";

 private:
  KeyValueStore(sqlite3* db, std::filesystem::path file);
  static std::unique_ptr<KeyValueStore> openChecked(const std::filesystem::path& file);  // throws on damage
  sqlite3_stmt* prepare(const char* sql);
  sqlite3_stmt* lookup(std::string_view key) const;  // the select, stepped onto the key's row or reset
  void write(sqlite3_stmt* stmt, std::string_view key) const;  // steps and resets a bound write
  [[noreturn]] void fail(const std::string& what) const;

  sqlite3* db_;
  std::filesystem::path file_;
  sqlite3_stmt* select_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* delete_ = nullptr;
  sqlite3_stmt* all_ = nullptr;
};

}  // namespace gb
