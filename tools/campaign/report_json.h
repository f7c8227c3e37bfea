#pragma once

#include <string>
#include <vector>

#include "tools/campaign/campaign_report.h"

namespace mf {

// The report as JSON text (pretty, for a designer's eyes and for tools), and back; false with
// the reason for text that is not such a report.
std::string ReportJson(const CampaignReport& report);
bool ParseReport(const std::string& text, CampaignReport& report, std::string& error);
// Several runs: each report, and the spread.
std::string RunsJson(const std::vector<CampaignReport>& runs);

}  // namespace mf
