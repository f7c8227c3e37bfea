#pragma once

#include <string>

#include "tools/campaign/campaign_report.h"

namespace mf {

// An SVG chart a browser opens: coins held and battle seconds per level, on two axes.
std::string ReportChart(const CampaignReport& report);

}  // namespace mf
