#pragma once

#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/rect_transform.h"
#include "platform/text.h"

namespace mf {

// What a host draws over everything the game shows (the window's ad overlay): rounded
// blocks, then lines of text, in screen pixels with the origin bottom-left. It is the host's
// own state, not the game's, so the renderer still reads nothing of the game for it.
struct ScreenLayer {
    struct Block {
        Rect rect;
        float radius = 0;
        Color color;
    };
    struct Line {
        std::string text;
        Rect rect;
        float pixels = 32;
        TextAlign align = TextAlign::Center;
        Color color;
    };

    std::vector<Block> blocks;
    std::vector<Line> lines;

    bool empty() const { return blocks.empty() && lines.empty(); }
    void Clear() {
        blocks.clear();
        lines.clear();
    }
};

}  // namespace mf
