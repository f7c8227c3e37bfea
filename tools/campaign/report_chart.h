#pragma once

#include <string>
#include <string_view>

#include "tools/campaign/campaign_report.h"

namespace mf {

// An SVG chart a browser opens: coins held and battle seconds per level, on two axes.
std::string ReportChart(const CampaignReport& report);

// The chart's pieces, for other charts of the balance tools (the tuner's).
namespace report_chart {
// Text made safe for SVG text and attribute values.
std::string Xml(std::string_view text);
// The smallest step of 1, 2, 2.5 or 5 times a power of ten at least raw (whole: at least 1).
double NiceStep(double raw, bool whole);
// Coins as an axis shows them: 950, 12K, 3.4M, 1.25B.
std::string Abbreviated(double coins);
}  // namespace report_chart

}  // namespace mf
