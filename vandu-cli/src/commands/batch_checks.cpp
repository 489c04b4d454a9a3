#include "commands/batch_checks.h"

#include <algorithm>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "app/staged_audit.h"
#include "util/json_text.h"
#include "vault/item_json.h"
#include "vault/vault_reads.h"

namespace vandu {
namespace {

struct EffectName {
  BatchEffect effect;
  std::string_view name;
};
constexpr EffectName kEffectNames[] = {
    {BatchEffect::Added, "added"}, {BatchEffect::Removed, "removed"}, {BatchEffect::Untagged, "untagged"}};

constexpr std::string_view kItemPresent = "SELECT 1 FROM vandus WHERE uid = ?1";

std::optional<BatchEffect> effect_named(std::string_view name) {
  for (const EffectName& known : kEffectNames)
    if (known.name == name) return known.effect;
  return std::nullopt;
}

std::optional<bool> present(VaultDb& db, const std::string& uid) {
  auto stmt = db.prepare(kItemPresent);
  if (!stmt || !stmt->bind(1, uid)) return std::nullopt;
  auto row = stmt->step();
  if (!row) return std::nullopt;
  return *row;
}

std::optional<bool> holds_tag(VaultDb& db, const std::string& uid, const std::string& tag) {
  auto item = get_item(db, uid);
  if (!item) return std::nullopt;
  if (!*item) return false;
  const auto has = [&](const std::vector<std::string>& tags) {
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
  };
  return has((*item)->tags) || has((*item)->user_tags);
}

// Whether the batch's effect shows on the item `uid`; nullopt when the
// vault cannot say now.
std::optional<bool> shows(VaultDb& db, BatchEffect effect, const std::string& uid, const std::string& tag) {
  switch (effect) {
    case BatchEffect::Added:
      return present(db, uid);
    case BatchEffect::Removed: {
      const auto there = present(db, uid);
      if (!there) return std::nullopt;
      return !*there;
    }
    case BatchEffect::Untagged: {
      const auto held = holds_tag(db, uid, tag);
      if (!held) return std::nullopt;
      return !*held;
    }
  }
  return std::nullopt;
}

std::optional<bool> committed(VaultDb& db, const UnsettledBatch& batch) {
  const nlohmann::json check = nlohmann::json::parse(batch.check, nullptr, false);
  // A check is read from a file that may have been torn or edited: a member
  // missing or of another type makes it no check of a committed batch.
  const auto member = [&](const char* name) {
    static const nlohmann::json kAbsent;
    const auto found = check.find(name);
    return found != check.end() ? std::cref(*found) : std::cref(kAbsent);
  };
  const nlohmann::json& effect_text = member("effect");
  const nlohmann::json& uids = member("uids");
  const nlohmann::json& tag_text = member("tag");
  if (!effect_text.is_string() || !uids.is_array()) return false;
  const auto effect = effect_named(effect_text.get<std::string>());
  if (!effect || (*effect == BatchEffect::Untagged && !tag_text.is_string())) return false;
  const std::string tag = tag_text.is_string() ? tag_text.get<std::string>() : std::string();
  // Added: one item there is enough (the app may have deleted others since).
  // Removed and Untagged: every item must show it (the app may have
  // deleted or untagged some items of an uncommitted batch, not all).
  bool any = false;
  bool all = true;
  for (const auto& uid : uids) {
    if (!uid.is_string()) continue;
    const auto seen = shows(db, *effect, uid.get<std::string>(), tag);
    if (!seen) return std::nullopt;
    any = any || *seen;
    all = all && *seen;
  }
  return *effect == BatchEffect::Added ? any : all && any;
}

}  // namespace

std::string batch_check(BatchEffect effect, const std::vector<std::string>& uids, const std::string& tag) {
  std::string_view name;
  for (const EffectName& known : kEffectNames)
    if (known.effect == effect) name = known.name;
  // The keys in the order the JSON library sorts them: effect, tag, uids.
  std::string check = "{\"effect\":\"" + std::string(name) + "\"";
  bool written = true;
  if (effect == BatchEffect::Untagged) {
    check += ",\"tag\":";
    written = append_json_string(check, tag);
  }
  check += ",\"uids\":";
  if (written && append_json_string_array(check, uids)) return check + "}";
  nlohmann::json mended{{"uids", uids}, {"effect", name}};
  if (effect == BatchEffect::Untagged) mended["tag"] = tag;
  return compact_json(mended);
}

void recover_unsettled_batches(VaultDb& db) {
  recover_unsettled_audit([&](const UnsettledBatch& batch) { return committed(db, batch); });
}

}  // namespace vandu
