#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace gb {

// A JSON-shaped value: what scene files hold and what the state dump writes. Kept free of any
// JSON library so that component files can describe their fields without including one.
class Value {
 public:
  using Array = std::vector<Value>;
  using Object = std::map<std::string, Value>;

  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool b) : v_(b) {}
  Value(int i) : v_(double(i)) {}
  Value(int64_t i) : v_(double(i)) {}
  Value(uint64_t i) : v_(double(i)) {}
  Value(float f) : v_(double(f)) {}
  Value(double d) : v_(d) {}
  Value(const char* s) : v_(std::string(s)) {}
  Value(std::string s) : v_(std::move(s)) {}
  Value(Array a) : v_(std::make_shared<Array>(std::move(a))) {}
  Value(Object o) : v_(std::make_shared<Object>(std::move(o))) {}

  bool isNull() const { return v_.index() == 0; }
  bool isBool() const { return v_.index() == 1; }
  bool isNumber() const { return v_.index() == 2; }
  bool isString() const { return v_.index() == 3; }
  bool isArray() const { return v_.index() == 4; }
  bool isObject() const { return v_.index() == 5; }

  bool asBool() const { return std::get<bool>(v_); }
  double asNumber() const { return std::get<double>(v_); }
  const std::string& asString() const { return std::get<std::string>(v_); }
  const Array& asArray() const { return *std::get<std::shared_ptr<Array>>(v_); }
  const Object& asObject() const { return *std::get<std::shared_ptr<Object>>(v_); }

  const Value* find(const std::string& key) const;  // objects only; nullptr when absent
  const char* kindName() const;                     // "null", "bool", "number", ...

 private:
  std::variant<std::monostate, bool, double, std::string, std::shared_ptr<Array>, std::shared_ptr<Object>> v_;
};

// JSON text in and out; the only place that includes the JSON library.
Value parseJson(const std::string& text);  // throws gb::Error with line and column, or past kMaxJsonDepth
constexpr int kMaxJsonDepth = 200;         // lists and objects inside each other; a scene needs a few dozen
std::string toJson(const Value& v, int indent = -1);

}  // namespace gb
