#pragma once

#include <string>
#include <vector>

#include "tools/campaign/campaign_report.h"

namespace mf {

// A table a terminal shows in 80 columns: one row per level, totals at the end.
std::string ReportTable(const CampaignReport& report);
std::string SpreadTable(const std::vector<LevelSpread>& spread);

}  // namespace mf
