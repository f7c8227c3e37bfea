#pragma once

#include <string>
#include <string_view>

#include "data/current_team.h"

namespace mf {

// The text of the saved team under the key "current_team": compact JSON, members in a fixed
// order, e.g. {"positions":[{"type":0,"evolution":0,"index_pos":2}]}.
class TeamText {
public:
    enum class Outcome {
        Exact,       // the text is exactly what Serialize writes for the team
        Repaired,    // parsed, but entries were dropped or the text was not in its written form
        Unreadable,  // not a saved team at all: read as "no team saved"
    };

    struct Parsed {
        Outcome outcome = Outcome::Exact;
        current_team team;
        int dropped_entries = 0;
    };

    static std::string Serialize(const current_team& team);
    // Keeps the valid entries in their order; drops an entry that is not an object of three
    // integers, has a kind, tier or cell out of range, or stands on a cell taken before it.
    static Parsed Parse(std::string_view text);
};

}  // namespace mf
