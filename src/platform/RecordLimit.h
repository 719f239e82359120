#pragma once
#include <cstddef>
#include <utility>
#include <vector>

namespace gb {

// Records kept for tests and the state dump (calls, intents, gallery entries, ad loads, opened
// addresses) are bounded like the log's lines: past kMaxRecords the older half goes, so a run of
// any length keeps at most that many, the newest.
inline constexpr size_t kMaxRecords = 10000;

template <class T>
void keepRecord(std::vector<T>& records, T record) {
  if (records.size() >= kMaxRecords) records.erase(records.begin(), records.begin() + kMaxRecords / 2);
  records.push_back(std::move(record));
}

}  // namespace gb
