#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mf {

struct TMediation_IronsourceConfig {
    std::string ironsource_key_android;
    std::string ironsource_key_ios;
    bool operator==(const TMediation_IronsourceConfig&) const = default;
};

struct TMediation_MaxConfig {
    std::string MaxSdkKey;
    std::string InterstitialAdUnitId;
    std::string RewardedAdUnitId;
    std::string RewardedInterstitialAdUnitId;
    std::string BannerAdUnitId;
    std::string MRecAdUnitId;
    bool operator==(const TMediation_MaxConfig&) const = default;
};

struct TMediation_ConfigRecord {
    std::string tmediationVersion = "v2.6";
    // Nothing in the running game reads it.
    bool enableLogData4Game = false;
    TMediation_IronsourceConfig ironsource;
    TMediation_MaxConfig max;
    bool operator==(const TMediation_ConfigRecord&) const = default;
};

// The mediation layer's config file, one compact JSON object, for set-up tooling: the running
// game never reads it. The caller names the file (the tooling's is kConfigPath, relative to
// its project); nothing here builds a path from what the file holds. Failures come back as
// text, never as exceptions; a file that cannot be read or parsed is left as it is.
class TMediation_Config {
public:
    static constexpr std::string_view kConfigPath =
        "Assets/1TovariMediationSDK/Resources/tovari_mediation_config.txt";

    explicit TMediation_Config(std::string path) : configPath(std::move(path)) {}

    // The record in the file; an empty file gets the default record written into it. Nothing,
    // with the reason in `error`, when the file is missing, unreadable or not a record.
    std::optional<TMediation_ConfigRecord> ReadConfig(std::string& error);
    std::optional<TMediation_ConfigRecord> ValidateConfig(std::string& error) {
        return ReadConfig(error);
    }
    // Writes the record in memory over the file; does nothing (true) when none is held.
    bool WriteConfig(std::string& error);

    static std::string GetIronsourceVersion() { return "none"; }
    std::optional<TMediation_IronsourceConfig> GetIronsourceConfig(std::string& error);
    std::optional<TMediation_MaxConfig> GetMaxConfig(std::string& error);

    // Each reads the file first when no record is held, changes one member and writes the file.
    bool SetLogData4Game(bool enable, std::string& error);
    bool SetIronsourceConfig(const TMediation_IronsourceConfig& ironsource, std::string& error);
    bool SetMaxConfig(const TMediation_MaxConfig& max, std::string& error);
    bool SetSdkVersion(std::string_view version, std::string& error);
    bool ConfigIronsource(std::string_view ironsource_key_android,
                          std::string_view ironsource_key_ios, std::string& error);
    bool ConfigMAX(std::string_view MaxSdkKey, std::string_view InterstitialAdUnitId,
                   std::string_view RewardedAdUnitId, std::string_view RewardedInterstitialAdUnitId,
                   std::string_view BannerAdUnitId, std::string_view MRecAdUnitId,
                   std::string& error);

    // The record as the file holds it, and back; nothing when the text is not a record.
    static std::string Serialize(const TMediation_ConfigRecord& record);
    static std::optional<TMediation_ConfigRecord> Parse(std::string_view text, std::string& error);

    const std::string configPath;

private:
    bool Held(std::string& error);
    template <class Change>
    bool Update(Change change, std::string& error);

    std::optional<TMediation_ConfigRecord> _config;
};

}  // namespace mf
