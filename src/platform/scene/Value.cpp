/*
 * Turns JSON text into Value trees and back. parseJson runs the library's event parser over a
 * ValueBuilder, which keeps one entry in open_ for each list or object not yet closed and hands
 * every finished value to the one around it. toJson goes the other way: it copies the tree
 * recursively into an ordered_json and dumps that.
 */
#include "platform/scene/Value.h"

#include <nlohmann/json.hpp>

#include "platform/Error.h"

namespace gb {

// The pointer goes into the map this Value shares, so it must not outlive that object.
const Value* Value::find(const std::string& key) const {
  if (!isObject()) return nullptr;
  auto& o = asObject();
  auto it = o.find(key);
  return it == o.end() ? nullptr : &it->second;
}

const char* Value::kindName() const {
  // Indexed by the variant's alternative, so the order must match that of v_ in Value.h.
  static const char* names[] = {"null", "bool", "number", "text", "list", "object"};
  return names[v_.index()];
}

namespace {

// Builds Values straight from the parser's events: a start-up parses every scene file, and a
// document of the library's own, taken apart again into Values, cost twice the parsing.
class ValueBuilder {
 public:
  using Json = nlohmann::json;
  Value result() { return std::move(result_); }

  bool null() { return put(Value()); }
  bool boolean(bool b) { return put(Value(b)); }
  // Whole numbers become doubles too, so beyond 2^53 neighbours merge: 9007199254740993 is kept as
  // 9007199254740992.
  bool number_integer(Json::number_integer_t n) { return put(Value(double(n))); }
  bool number_unsigned(Json::number_unsigned_t n) { return put(Value(double(n))); }
  bool number_float(Json::number_float_t n, const Json::string_t&) { return put(Value(double(n))); }
  bool string(Json::string_t& s) { return put(Value(std::move(s))); }
  bool binary(Json::binary_t&) { return put(Value()); }  // JSON text holds none
  bool start_object(std::size_t) { return open(true); }
  bool key(Json::string_t& k) {
    open_.back().key = std::move(k);
    return true;
  }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(false); }
  bool end_array() { return close(); }
  // Throws rather than returning false, which is why parseJson can ignore what sax_parse returns.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
    throw Error("invalid JSON: " + oneLine(e.what()));
  }

 private:
  struct Open {
    bool object;
    Value::Object members;
    Value::Array items;
    std::string key;  // of the member whose value comes next
  };
  // The 200th nested level still finds 199 entries and passes; the 201st throws.
  bool open(bool object) {
    // Checked as the parser goes: what is built from the result (and taken apart again) recurses.
    if (open_.size() >= size_t(kMaxJsonDepth))
      throw Error("invalid JSON: lists and objects nest more than " + std::to_string(kMaxJsonDepth) + " deep");
    open_.push_back(Open{object, {}, {}, {}});
    return true;
  }
  bool close() {
    Open done = std::move(open_.back());
    // Popped before put(), so that the finished container lands in its parent and not in itself.
    open_.pop_back();
    return put(done.object ? Value(std::move(done.members)) : Value(std::move(done.items)));
  }
  bool put(Value v) {
    if (open_.empty()) result_ = std::move(v);
    else if (Open& o = open_.back(); o.object) o.members.insert_or_assign(std::move(o.key), std::move(v));  // the last of a repeated key
    else o.items.push_back(std::move(v));
    return true;
  }
  std::vector<Open> open_;
  Value result_;
};

nlohmann::ordered_json toNlohmann(const Value& v) {
  if (v.isBool()) return v.asBool();
  if (v.isNumber()) {
    double d = v.asNumber();
    // Whole numbers are written as integers: 3.0 comes out as 3, while 2.5 stays as it is.
    if (d == double(int64_t(d)) && d > -1e15 && d < 1e15) return int64_t(d);
    return d;
  }
  if (v.isString()) return v.asString();
  if (v.isArray()) {
    auto a = nlohmann::ordered_json::array();
    for (auto& e : v.asArray()) a.push_back(toNlohmann(e));
    return a;
  }
  if (v.isObject()) {
    auto o = nlohmann::ordered_json::object();
    // The map iterates by key, so members are written sorted by name, not in the order they were
    // read.
    for (auto& [k, e] : v.asObject()) o[k] = toNlohmann(e);
    return o;
  }
  return nullptr;
}

}  // namespace

Value parseJson(const std::string& text) {
  ValueBuilder builder;
  try {
    nlohmann::json::sax_parse(text, &builder);
  } catch (const nlohmann::json::exception& e) {
    throw Error("invalid JSON: " + oneLine(e.what()));
  }
  return builder.result();
}

std::string toJson(const Value& v, int indent) {
  // Bytes that are not valid UTF-8 become the replacement character instead of making dump()
  // throw; a negative indent gives a single line.
  return toNlohmann(v).dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace gb
