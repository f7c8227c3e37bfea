/*
 * Turns a designer's JSON text into a checked TuneTarget, or into a message that names the faulty
 * key and the reason. The anonymous-namespace helpers test one value or object at a time and
 * report through a shared error string, and ParseTarget strings them together and stops at the
 * first failure. The order of the sections matters: the level count bounds the bands, and the
 * player names must be known before a band can refer to one. Results gather in a local target that
 * replaces the caller's at the very end, so a failed parse leaves the caller's target as it was.
 */
#include "tools/tune/tune_target.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <set>

namespace mf {

namespace {

using TargetJson = nlohmann::json;

// Returns false so that a caller can set the message and leave in a single return statement.
bool Fail(std::string& error, const std::string& where, const std::string& why) {
    error = where + ": " + why;
    return false;
}

// A misspelled optional key would otherwise pass for an absent one and its setting would be
// dropped silently, so an unknown key is an error. Callers check that the value is an object
// first.
bool KnownKeys(const TargetJson& object, const std::set<std::string>& known,
               const std::string& where, std::string& error) {
    for (const auto& item : object.items())
        if (!known.count(item.key()))
            return Fail(error, where, "unknown key \"" + item.key() + "\"");
    return true;
}

// Strings, booleans and null are refused rather than converted. The isfinite test keeps infinities
// out of the range comparisons that callers make next.
bool Number(const TargetJson& value, double& out) {
    if (!value.is_number()) return false;
    out = value.get<double>();
    return std::isfinite(out);
}

// Reads through a double, so 3.0 passes as 3 while 3.5 fails the floor test. The bounds are
// checked before the cast, so low and high must themselves fit in int32_t; out keeps its old value
// on failure.
bool WholeNumber(const TargetJson& value, int64_t low, int64_t high, int32_t& out) {
    double number = 0;
    if (!Number(value, number) || number != std::floor(number) || number < low || number > high)
        return false;
    out = static_cast<int32_t>(number);
    return true;
}

// [min, max], both numbers within [low, high] and in order.
bool ReadRange(const TargetJson& band, const char* key, double low, double high,
               std::optional<TuneRange>& out, const std::string& where, std::string& error) {
    // An absent key is a success that leaves out empty, which is how an optional goal stays unset.
    // The check must also come before band[key], because indexing a const JSON object needs the
    // key to exist.
    if (!band.contains(key)) return true;
    const TargetJson& value = band[key];
    const std::string at = where + "." + key;
    TuneRange range;
    if (!value.is_array() || value.size() != 2 || !Number(value[0], range.min) ||
        !Number(value[1], range.max))
        return Fail(error, at, "needs [min, max], two numbers");
    // With min known to be no greater than max, the next check needs just min against low and max
    // against high.
    if (range.min > range.max) return Fail(error, at, "min is above max");
    if (range.min < low || range.max > high)
        return Fail(
            error, at,
            "must lie within " + TargetJson(low).dump() + " and " + TargetJson(high).dump());
    out = range;
    return true;
}

}  // namespace

// Both ends count as inside. For a range of 2 to 4, a value of 1.5 gives 0.5, 4 gives 0 and 5
// gives 1, so the result is never negative.
double TuneRange::Distance(double value) const {
    if (value < min) return min - value;
    if (value > max) return value - max;
    return 0;
}

bool ParseTarget(const std::string& text, TuneTarget& target, std::string& error) {
    // The last argument turns exceptions off, so malformed text comes back as a discarded value to
    // test for.
    TargetJson root = TargetJson::parse(text, nullptr, false);
    if (root.is_discarded()) return Fail(error, "the target", "not JSON");
    if (!root.is_object()) return Fail(error, "the target", "needs a JSON object");
    if (!KnownKeys(root, {"levels", "players", "bands", "stat_growth", "stats"}, "the target",
                   error))
        return false;
    TuneTarget read;
    if (!root.contains("levels") || !WholeNumber(root["levels"], 1, 10000, read.levels))
        return Fail(error, "levels", "needs a whole number of levels, at least 1");

    if (!root.contains("players") || !root["players"].is_object() || root["players"].empty())
        return Fail(error, "players",
                    "needs an object of player models, e.g. {\"sensible\": {\"ads\": \"skip\"}}");
    // The JSON library keeps object keys sorted, so players end up in order of name, not in the
    // order the file lists them.
    for (const auto& [name, setup] : root["players"].items()) {
        const std::string at = "players." + name;
        if (!setup.is_object()) return Fail(error, at, "needs an object");
        if (!KnownKeys(setup, {"player", "ads", "retries"}, at, error)) return false;
        PlayerSetup player;
        player.name = name;
        // The label doubles as the model unless "player" overrides it: {"casual": {}} is enough,
        // but a label such as "patient" has to give "player" or the check below refuses it.
        player.model = name;
        if (setup.contains("player")) {
            if (!setup["player"].is_string())
                return Fail(error, at + ".player", "needs \"sensible\" or \"casual\"");
            player.model = setup["player"].get<std::string>();
        }
        if (player.model != "sensible" && player.model != "casual")
            return Fail(
                error, at + ".player",
                "\"" + player.model +
                    "\" is not a player model: give \"player\": \"sensible\" or \"casual\"");
        if (setup.contains("ads")) {
            if (!setup["ads"].is_string() || (setup["ads"] != "watch" && setup["ads"] != "skip"))
                return Fail(error, at + ".ads", "needs \"watch\" or \"skip\"");
            player.ads = setup["ads"].get<std::string>();
        }
        // Without the key the PlayerSetup default of 3 retries stands.
        if (setup.contains("retries") && !WholeNumber(setup["retries"], 1, 1000, player.retries))
            return Fail(error, at + ".retries", "needs a whole number from 1 to 1000");
        read.players.push_back(player);
    }

    if (!root.contains("bands") || !root["bands"].is_array() || root["bands"].empty())
        return Fail(error, "bands", "needs a list of bands of levels");
    for (size_t i = 0; i < root["bands"].size(); ++i) {
        const TargetJson& band = root["bands"][i];
        const std::string at = "bands[" + std::to_string(i) + "]";
        if (!band.is_object()) return Fail(error, at, "needs an object");
        if (!KnownKeys(band,
                       {"from", "to", "player", "tries", "lost_share", "battle_seconds",
                        "coins_held", "tries_at_most"},
                       at, error))
            return false;
        TargetBand read_band;
        if (!band.contains("from") || !WholeNumber(band["from"], 1, read.levels, read_band.from))
            return Fail(error, at + ".from",
                        "needs a level from 1 to " + std::to_string(read.levels));
        // A band without "to" covers a single level. When "to" is given, from is its lower bound,
        // so 5 to 3 is refused.
        read_band.to = read_band.from;
        if (band.contains("to") &&
            !WholeNumber(band["to"], read_band.from, read.levels, read_band.to))
            return Fail(error, at + ".to",
                        "needs a level from " + std::to_string(read_band.from) + " to " +
                            std::to_string(read.levels));
        if (!band.contains("player") || !band["player"].is_string())
            return Fail(error, at + ".player", "needs the name of a player model");
        read_band.player = band["player"].get<std::string>();
        bool known = false;
        // The match is on the player's label, not its model, so two labels that share one model
        // can have separate bands.
        for (const PlayerSetup& player : read.players) known |= player.name == read_band.player;
        if (!known)
            return Fail(error, at + ".player",
                        "\"" + read_band.player + "\" is not one of the target's players");
        if (!ReadRange(band, "tries", 1, 1000, read_band.tries, at, error) ||
            !ReadRange(band, "lost_share", 0, 1, read_band.lost_share, at, error) ||
            !ReadRange(band, "battle_seconds", 0, 86400, read_band.battle_seconds, at, error) ||
            !ReadRange(band, "coins_held", 0, 2147483647.0, read_band.coins_held, at, error))
            return false;
        if (band.contains("tries_at_most")) {
            int32_t most = 0;
            if (!WholeNumber(band["tries_at_most"], 1, 1000, most))
                return Fail(error, at + ".tries_at_most", "needs a whole number from 1 to 1000");
            read_band.tries_at_most = most;
        }
        // A band with no goal would constrain nothing, so at least one of the five must be set.
        if (!read_band.tries && !read_band.lost_share && !read_band.battle_seconds &&
            !read_band.coins_held && !read_band.tries_at_most)
            return Fail(error, at,
                        "wants nothing: give tries, lost_share, battle_seconds, coins_held or "
                        "tries_at_most");
        read.bands.push_back(read_band);
    }

    if (root.contains("stat_growth")) {
        const TargetJson& list = root["stat_growth"];
        if (!list.is_array() || list.empty() || list.size() > 9)
            return Fail(error, "stat_growth", "needs a list of 1 to 9 multipliers");
        // Drops the default multiplier of 1, so an explicit list that should also try the
        // unchanged growth has to include 1 itself.
        read.stat_growth.clear();
        for (const TargetJson& value : list) {
            double multiplier = 0;
            if (!Number(value, multiplier) || multiplier < 0.5 || multiplier > 2)
                return Fail(error, "stat_growth", "each multiplier lies within 0.5 and 2");
            read.stat_growth.push_back(multiplier);
        }
    }
    if (root.contains("stats")) {
        const TargetJson& stats = root["stats"];
        if (!stats.is_object()) return Fail(error, "stats", "needs an object");
        if (!KnownKeys(stats, {"animal_e1", "human_e1", "growth"}, "stats", error)) return false;
        StatShape shape;
        // Pairs each key with the shape fields it fills, so both kinds go through the same checks.
        const struct {
            const char* key;
            double* damage;
            double* hp;
        } rows[] = {{"animal_e1", &shape.animal_damage, &shape.animal_hp},
                    {"human_e1", &shape.human_damage, &shape.human_hp}};
        for (const auto& row : rows) {
            const std::string at = std::string("stats.") + row.key;
            if (!stats.contains(row.key) || !stats[row.key].is_object() ||
                !KnownKeys(stats[row.key], {"damage", "hp"}, at, error))
                return error.empty() ? Fail(error, at, "needs {\"damage\": D, \"hp\": H}") : false;
            const TargetJson& value = stats[row.key];
            // The order of the tests matters: Number writes straight into shape, and the
            // comparison with 1 reads that value once it has succeeded.
            if (!value.contains("damage") || !Number(value["damage"], *row.damage) ||
                *row.damage < 1 || !value.contains("hp") || !Number(value["hp"], *row.hp) ||
                *row.hp < 1)
                return Fail(error, at, "needs a damage and hp of 1 or more");
        }
        // Ten factors link eleven tiers, e1 to e11.
        if (!stats.contains("growth") || !stats["growth"].is_array() ||
            stats["growth"].size() != 10)
            return Fail(error, "stats.growth", "needs 10 factors, e1 to e2 first");
        // Ends as the product of all the factors, which is the e11 row over the e1 row.
        double top = 1;
        for (const TargetJson& value : stats["growth"]) {
            double factor = 0;
            if (!Number(value, factor) || factor < 1 || factor > 10)
                return Fail(error, "stats.growth", "each factor lies within 1 and 10");
            shape.growth.push_back(factor);
            top *= factor;
        }
        // A hit pays damage x both tier numbers (11 x 11 at most) as a 32-bit product.
        const double most = 2147483647.0 / 121;
        // No factor is below 1, so e11 is the largest row and checking it covers the others. The
        // damage limit is about 17.7 million: with ten factors of 2, top is 1024, so an e1 damage
        // of 20000 reaches 20480000 and is refused, while 20000 hit points would pass.
        if (std::max(shape.animal_damage, shape.human_damage) * top > most ||
            std::max(shape.animal_hp, shape.human_hp) * top > 2147483647.0)
            return Fail(error, "stats",
                        "the e11 rows pass the 32-bit range (damage x 121 or hit points)");
        read.stats = shape;
    }
    target = std::move(read);
    return true;
}

}  // namespace mf
