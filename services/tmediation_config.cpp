/*
 * Keeps the mediation settings as one record in memory and mirrors it to a JSON file. Serialize
 * and Parse translate between the two, and ReadConfig fills `_config` from the file. Getters and
 * setters go through Held, which reads the file only when no record is held yet. The setters all
 * end in Update, which changes the held record and then writes the whole file again, so an edit to
 * one member also rewrites the others from memory.
 */
#include "services/tmediation_config.h"

#include <utility>

#include "platform/files.h"
#include "platform/json_value.h"

namespace mf {
namespace {

// The file holds a dozen short keys.
constexpr files::FileKind kConfigFile{.what = "the mediation config", .max_bytes = 64u << 10};

// A string member into `out`; absent keeps the default, another type is an error.
bool ReadString(const JsonValue& object, std::string_view key, std::string& out,
                std::string& error) {
    // Returning true for an absent key leaves `out` untouched, which is how the defaults of a
    // fresh record survive a file that lacks the key.
    const JsonValue* value = object.Find(key);
    if (value == nullptr) return true;
    if (!value->is_string()) {
        error = "config: " + std::string(key) + " is not a string";
        return false;
    }
    out = value->string_value();
    return true;
}

bool ReadObject(const JsonValue& object, std::string_view key, const JsonValue*& out,
                std::string& error) {
    // An absent section gives true with a null `out`, so the caller has to test the pointer before
    // reading from it.
    out = object.Find(key);
    if (out == nullptr || out->is_object()) return true;
    error = "config: " + std::string(key) + " is not an object";
    return false;
}

}  // namespace

// The key names here are the ones Parse looks up: renaming one on a single side makes Parse treat
// it as absent and quietly fall back to the default.
std::string TMediation_Config::Serialize(const TMediation_ConfigRecord& record) {
    JsonValue ironsource = JsonValue::Object();
    ironsource.Add("ironsource_key_android",
                   JsonValue::String(record.ironsource.ironsource_key_android));
    ironsource.Add("ironsource_key_ios", JsonValue::String(record.ironsource.ironsource_key_ios));
    const TMediation_MaxConfig& m = record.max;
    JsonValue max = JsonValue::Object();
    max.Add("MaxSdkKey", JsonValue::String(m.MaxSdkKey));
    max.Add("InterstitialAdUnitId", JsonValue::String(m.InterstitialAdUnitId));
    max.Add("RewardedAdUnitId", JsonValue::String(m.RewardedAdUnitId));
    max.Add("RewardedInterstitialAdUnitId", JsonValue::String(m.RewardedInterstitialAdUnitId));
    max.Add("BannerAdUnitId", JsonValue::String(m.BannerAdUnitId));
    max.Add("MRecAdUnitId", JsonValue::String(m.MRecAdUnitId));
    JsonValue root = JsonValue::Object();
    root.Add("tmediationVersion", JsonValue::String(record.tmediationVersion));
    root.Add("enableLogData4Game", JsonValue::Bool(record.enableLogData4Game));
    // Moved in only once the section is complete; `ironsource` and `max` are not to be used after
    // these lines.
    root.Add("ironsource", std::move(ironsource));
    root.Add("max", std::move(max));
    return root.Dump();
}

// Fills a fresh record and returns it whole or not at all, so a bad member never yields a
// half-read result. Keys it does not look up are ignored, and since Serialize writes only the
// known ones, they are gone after the next write.
std::optional<TMediation_ConfigRecord> TMediation_Config::Parse(std::string_view text,
                                                                std::string& error) {
    JsonParseResult parsed = JsonValue::Parse(text);
    if (!parsed.ok) {
        error = "config: " + parsed.error;
        return std::nullopt;
    }
    // Refers into `parsed`, which therefore has to stay alive until the last member is read.
    const JsonValue& root = parsed.value;
    if (!root.is_object()) {
        error = "config: not a JSON object";
        return std::nullopt;
    }
    TMediation_ConfigRecord record;
    if (!ReadString(root, "tmediationVersion", record.tmediationVersion, error))
        return std::nullopt;
    // Absent keeps the default false, but a present value of another kind, such as 1 or "true", is
    // an error rather than being converted.
    if (const JsonValue* log = root.Find("enableLogData4Game")) {
        if (log->kind() != JsonValue::Kind::Bool) {
            error = "config: enableLogData4Game is not a boolean";
            return std::nullopt;
        }
        record.enableLogData4Game = log->bool_value();
    }
    const JsonValue* ironsource = nullptr;
    const JsonValue* max = nullptr;
    // The `||` stops at the first failure, so `error` describes the first bad section and is not
    // overwritten by the second.
    if (!ReadObject(root, "ironsource", ironsource, error) || !ReadObject(root, "max", max, error))
        return std::nullopt;
    bool ok = true;
    if (ironsource) {
        TMediation_IronsourceConfig& i = record.ironsource;
        // Each read runs only while `ok` holds, so the first failure skips the rest and keeps its
        // message. A numeric MaxSdkKey, for example, gives "config: MaxSdkKey is not a string" and
        // the ad unit ids after it are not read.
        ok = ok &&
             ReadString(*ironsource, "ironsource_key_android", i.ironsource_key_android, error);
        ok = ok && ReadString(*ironsource, "ironsource_key_ios", i.ironsource_key_ios, error);
    }
    if (max) {
        TMediation_MaxConfig& m = record.max;
        ok = ok && ReadString(*max, "MaxSdkKey", m.MaxSdkKey, error);
        ok = ok && ReadString(*max, "InterstitialAdUnitId", m.InterstitialAdUnitId, error);
        ok = ok && ReadString(*max, "RewardedAdUnitId", m.RewardedAdUnitId, error);
        ok = ok && ReadString(*max, "RewardedInterstitialAdUnitId", m.RewardedInterstitialAdUnitId,
                              error);
        ok = ok && ReadString(*max, "BannerAdUnitId", m.BannerAdUnitId, error);
        ok = ok && ReadString(*max, "MRecAdUnitId", m.MRecAdUnitId, error);
    }
    if (!ok) return std::nullopt;
    return record;
}

// Goes to the file on every call, even when a record is already held, so this is the way to pick
// up a file changed from outside.
std::optional<TMediation_ConfigRecord> TMediation_Config::ReadConfig(std::string& error) {
    std::string whole;
    files::ReadResult read = files::ReadWhole(configPath, kConfigFile, whole);
    if (!read.ok) {
        error = "config: " + read.error;
        return std::nullopt;
    }
    if (whole.empty()) {
        // Stored first because WriteConfig serializes `_config`. Only a file of zero length comes
        // here; one holding just spaces goes on to Parse.
        _config = TMediation_ConfigRecord{};
        if (!WriteConfig(error)) return std::nullopt;
        return _config;
    }
    std::optional<TMediation_ConfigRecord> record = Parse(whole, error);
    if (!record) return std::nullopt;
    // Reached only after a successful parse, so an unreadable or malformed file leaves the record
    // held before in place.
    _config = record;
    return _config;
}

bool TMediation_Config::WriteConfig(std::string& error) {
    if (!_config) return true;
    // Kept apart from `error` so that the final message can wrap the reason together with the
    // path.
    std::string why;
    if (!files::ReplaceWhole(configPath, Serialize(*_config), why)) {
        error = "config: cannot write " + configPath + " (" + why + ")";
        return false;
    }
    return true;
}

// On true `_config` has a value, which is what lets the callers dereference it without a check of
// their own. A held record short-circuits the read, so later changes to the file are not noticed
// here.
bool TMediation_Config::Held(std::string& error) {
    return _config.has_value() || ReadConfig(error).has_value();
}

std::optional<TMediation_IronsourceConfig> TMediation_Config::GetIronsourceConfig(
    std::string& error) {
    if (!Held(error)) return std::nullopt;
    // Returns a copy: changing it affects neither the held record nor the file until it is passed
    // to SetIronsourceConfig.
    return _config->ironsource;
}

std::optional<TMediation_MaxConfig> TMediation_Config::GetMaxConfig(std::string& error) {
    if (!Held(error)) return std::nullopt;
    return _config->max;
}

// Shared path of the setters. When no record can be read it returns false before `change` runs, so
// nothing is written over a file that failed to parse. `change` runs inside this call, so the
// setters' lambdas may capture their arguments by reference.
template <class Change>
bool TMediation_Config::Update(Change change, std::string& error) {
    if (!Held(error)) return false;
    change(*_config);
    return WriteConfig(error);
}

bool TMediation_Config::SetLogData4Game(bool enable, std::string& error) {
    return Update([&](TMediation_ConfigRecord& r) { r.enableLogData4Game = enable; }, error);
}

bool TMediation_Config::SetIronsourceConfig(const TMediation_IronsourceConfig& ironsource,
                                            std::string& error) {
    // Replaces the section as a whole; to alter a single key, start from the result of
    // GetIronsourceConfig.
    return Update([&](TMediation_ConfigRecord& r) { r.ironsource = ironsource; }, error);
}

bool TMediation_Config::SetMaxConfig(const TMediation_MaxConfig& max, std::string& error) {
    return Update([&](TMediation_ConfigRecord& r) { r.max = max; }, error);
}

bool TMediation_Config::SetSdkVersion(std::string_view version, std::string& error) {
    return Update([&](TMediation_ConfigRecord& r) { r.tmediationVersion = version; }, error);
}

bool TMediation_Config::ConfigIronsource(std::string_view ironsource_key_android,
                                         std::string_view ironsource_key_ios, std::string& error) {
    // Both keys are overwritten, so an empty argument stores an empty key instead of keeping the
    // old one.
    return SetIronsourceConfig(
        {std::string(ironsource_key_android), std::string(ironsource_key_ios)}, error);
}

bool TMediation_Config::ConfigMAX(std::string_view MaxSdkKey, std::string_view InterstitialAdUnitId,
                                  std::string_view RewardedAdUnitId,
                                  std::string_view RewardedInterstitialAdUnitId,
                                  std::string_view BannerAdUnitId, std::string_view MRecAdUnitId,
                                  std::string& error) {
    // Filled by position, so the order has to follow the member declarations of
    // TMediation_MaxConfig. All six are strings, and a swapped pair would still compile and store
    // ids under the wrong keys.
    return SetMaxConfig({std::string(MaxSdkKey), std::string(InterstitialAdUnitId),
                         std::string(RewardedAdUnitId), std::string(RewardedInterstitialAdUnitId),
                         std::string(BannerAdUnitId), std::string(MRecAdUnitId)},
                        error);
}

}  // namespace mf
