#include "platform/scene/Value.h"

#include <nlohmann/json.hpp>

#include "platform/Error.h"

namespace gb {

const Value* Value::find(const std::string& key) const {
  if (!isObject()) return nullptr;
  auto& o = asObject();
  auto it = o.find(key);
  return it == o.end() ? nullptr : &it->second;
}

const char* Value::kindName() const {
  static const char* names[] = {"null", "bool", "number", "text", "list", "object"};
  return names[v_.index()];
}

namespace {

Value fromJson(const nlohmann::json& j) {
  switch (j.type()) {
    case nlohmann::json::value_t::boolean: return Value(j.get<bool>());
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float: return Value(j.get<double>());
    case nlohmann::json::value_t::string: return Value(j.get<std::string>());
    case nlohmann::json::value_t::array: {
      Value::Array a;
      a.reserve(j.size());
      for (auto& e : j) a.push_back(fromJson(e));
      return Value(std::move(a));
    }
    case nlohmann::json::value_t::object: {
      Value::Object o;
      for (auto it = j.begin(); it != j.end(); ++it) o.emplace(it.key(), fromJson(it.value()));
      return Value(std::move(o));
    }
    default: return Value();
  }
}

nlohmann::ordered_json toNlohmann(const Value& v) {
  if (v.isBool()) return v.asBool();
  if (v.isNumber()) {
    double d = v.asNumber();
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
    for (auto& [k, e] : v.asObject()) o[k] = toNlohmann(e);
    return o;
  }
  return nullptr;
}

}  // namespace

Value parseJson(const std::string& text) {
  // Checked as the parser goes: what is built from the result (and taken apart again) recurses.
  auto depthLimit = [](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
    if (depth >= kMaxJsonDepth &&
        (event == nlohmann::json::parse_event_t::object_start || event == nlohmann::json::parse_event_t::array_start))
      throw Error("invalid JSON: lists and objects nest more than " + std::to_string(kMaxJsonDepth) + " deep");
    return true;
  };
  try {
    return fromJson(nlohmann::json::parse(text, depthLimit));
  } catch (const nlohmann::json::exception& e) {
    throw Error("invalid JSON: " + oneLine(e.what()));
  }
}

std::string toJson(const Value& v, int indent) {
  return toNlohmann(v).dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace gb
