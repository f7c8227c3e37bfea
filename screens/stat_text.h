#pragma once

#include <cstdint>

namespace mf {

class Text;

// Writes a statistic as prices read ("12K") on the text and on its first child's text, the
// caption's shadow, so that the two never disagree. Nothing for an empty text.
void ShowStat(Text* text, int32_t value);

}  // namespace mf
