// The command lines and answer readings that the tests with several
// kontavista-invoke processes share.
#pragma once

#include <optional>
#include <string>

#include "common/json_value.hpp"
#include "desktop/commands/tests/driver.hpp"

namespace quorvel::testing {

// create_article for an article "Im Bestand" named `name`.
inline std::string create_call(const std::string& name) {
  return call("create_article", R"({"input":{"name":")" + name +
                                    R"(","category":"","platform":"Vinted","sourceUrl":"","sku":"","notes":"",)"
                                    R"("status":"Im Bestand","purchasedAt":"","listedAt":"","askingPriceCents":100,)"
                                    R"("purchasePriceCents":0,"purchaseShippingCents":0,"preparationCents":0,)"
                                    R"("packagingCents":0,"otherCostsCents":0}})");
}

// The value of an {"ok": ...} answer, or nullopt for any other answer.
inline std::optional<json::Value> answered(const std::string& answer) {
  auto v = json::parse_value(answer);
  if (!v.ok()) return std::nullopt;
  const json::Value* ok = v->find("ok");
  if (ok == nullptr) return std::nullopt;
  return *ok;
}

// The `id` of an {"ok": {...}} answer, or "" for any other answer.
inline std::string answered_id(const std::string& answer) {
  auto ok = answered(answer);
  const json::Value* id = ok ? ok->find("id") : nullptr;
  return id && id->is_string() ? id->as_string() : "";
}

// The text of an {"ok": "..."} answer, or "".
inline std::string answered_text(const std::string& answer) {
  auto ok = answered(answer);
  return ok && ok->is_string() ? ok->as_string() : "";
}

}  // namespace quorvel::testing
