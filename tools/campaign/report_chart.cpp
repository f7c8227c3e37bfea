/*
 * Turns a campaign report into one SVG document, built as a growing string. The Chart constructor
 * scans the levels once to fix both axis scales and the width each level gets; Draw then appends
 * heading, grid, bars, line and level axis, all placed through the same X and Y mappings. Bars
 * read against the coin scale on the left and dots against the seconds scale on the right. The
 * helpers for escaping, step choice and number shortening are also exported at the end through
 * report_chart.
 */
#include "tools/campaign/report_chart.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "tools/campaign/report_text.h"

namespace mf {
using report_text::IsControl;
using report_text::kTriesCounted;
using report_text::Seconds;
using report_text::Utf8Length;

namespace {

// Text and attribute values for XML: markup characters escaped, control characters and bytes
// that are not UTF-8 replaced, so that any text the bot wrote leaves the document well formed.
std::string Xml(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        // A length of 0 marks bytes that are not a UTF-8 character. One byte is then consumed and
        // replaced, so the loop advances on any input and picks up again at the next byte.
        const size_t length = Utf8Length(text, i);
        const std::string_view one = text.substr(i, std::max<size_t>(length, 1));
        i += one.size();
        // U+FFFE and U+FFFF are valid UTF-8, but XML 1.0 does not allow them in a document, not
        // even escaped.
        const bool non_character = one == "\xEF\xBF\xBE" || one == "\xEF\xBF\xBF";
        if (length == 0 || non_character) {
            out += "\xEF\xBF\xBD";
            continue;
        }
        switch (one[0]) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                out += IsControl(static_cast<unsigned char>(one[0])) ? " " : one;
        }
    }
    return out;
}

// The smallest step of 1, 2, 2.5 or 5 times a power of ten that is at least raw; whole
// numbers only for coins.
double NiceStep(double raw, bool whole) {
    // Written as a negation so that NaN takes this way out too; an axis with nothing on it gets
    // step 1.
    if (!(raw > 0)) return 1;
    // For raw 2.3 the power is 1 and the candidates are 1, 2, 2.5, 5 and 10: the result is 2.5, or
    // 5 when whole, because 2.5 is skipped there.
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        const double step = m * power;
        if (whole && (step < 1 || std::fmod(step, 1.0) != 0)) continue;
        // The tolerance absorbs rounding from the caller's division: a raw value a hair above 20
        // still gets 20 and not 25.
        if (step >= raw * (1 - 1e-9)) return step;
    }
    return 10 * power;
}

// Both axes share their grid lines: the same number of intervals, each with its own step.
struct Axes {
    int intervals = 5;
    double coin_step = 1;
    double second_step = 1;
};

Axes ChooseAxes(double max_coins, double max_seconds) {
    Axes best;
    double best_room = std::numeric_limits<double>::max();
    // The count that leaves the least empty room above the tallest bar and the highest dot.
    for (int intervals : {5, 4, 6}) {
        // For 400 coins and 40 seconds, 5 intervals take steps of 100 and 10 and score 1.25 +
        // 1.25; 4 intervals take the same steps, score 1 + 1 and win.
        const Axes axes{intervals, NiceStep(max_coins / intervals, true),
                        NiceStep(max_seconds / intervals, false)};
        // Each term is the axis top divided by the largest value, so 1 means no empty room. An
        // axis without values counts as 1, which avoids dividing by zero and leaves the choice to
        // the other axis.
        const double room = (max_coins > 0 ? axes.coin_step * intervals / max_coins : 1) +
                            (max_seconds > 0 ? axes.second_step * intervals / max_seconds : 1);
        // The margin makes a tie keep the earlier candidate, which is why 5, the preferred count,
        // is tried first.
        if (room < best_room - 1e-9) {
            best = axes;
            best_room = room;
        }
    }
    return best;
}

// A figure with at most two decimals, trailing zeros dropped.
std::string Short(double value) {
    // The fixed decimals guarantee a point in the text, and the loop stops there: 100 becomes
    // "100.00", then "100.", then "100", without losing the zeros of the number itself.
    std::string text = fmt::format("{:.2f}", value);
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    return text;
}

// Coins as a designer reads them on an axis: 950, 12K, 3.4M, 1.25B.
std::string Abbreviated(double coins) {
    // Must run from the largest unit down, as the first one reached is used; the other way round
    // 3400000 would come out as 3400K.
    constexpr std::pair<double, const char*> kUnits[] = {{1e9, "B"}, {1e6, "M"}, {1e3, "K"}};
    for (const auto& [unit, suffix] : kUnits)
        if (coins >= unit) return Short(coins / unit) + suffix;
    return Short(coins);
}

// The canvas: the plot sits inside these edges, the title above it, the level labels and the
// marks of lost levels below it.
constexpr double kWidth = 900, kHeight = 440;
// The plot area is 760 wide and 284 high. SVG's y grows downwards, so kTop is the smaller number.
constexpr double kLeft = 70, kRight = 830, kTop = 86, kBottom = 370;
// The legend has a row of its own: a seed of twenty digits makes the line above it long.
constexpr double kLegendY = 66;
constexpr const char* kWonColour = "#4e79a7";
constexpr const char* kLostColour = "#d62728";
constexpr const char* kLineColour = "#f28e2b";
constexpr const char* kTitle = "Campaign: coins held and battle time per level";

std::string Coord(double value) {
    return Short(value);
}

// Every how many levels a label stands: enough room for three digits between two labels.
int32_t LabelStep(double slot) {
    // Steps run 1, 2, 5, 10, 20, 50 and so on. With 50 levels a slot is 15.2 wide: 1 gives 15.2, 2
    // gives 30.4 and 5 gives 76, the first to reach 36. The limit of a million ends the search
    // however narrow the slot is.
    for (int32_t step = 1;; step *= 10)
        for (int32_t m : {1, 2, 5})
            if (slot * step * m >= 36 || step * m >= 1000000) return step * m;
}

// Holds the state of a single drawing: the scales fixed by the constructor and the text collected
// in out_. The report is kept by reference and must outlive the object.
class Chart {
public:
    explicit Chart(const CampaignReport& report) : report_(report) {
        // Starting from 0 keeps a negative balance from pulling the scale below the baseline.
        double max_coins = 0, max_seconds = 0;
        for (const LevelRecord& r : report.levels) {
            max_coins = std::max(max_coins, static_cast<double>(r.coins_held));
            max_seconds = std::max(max_seconds, Seconds(r.battle_seconds));
        }
        axes_ = ChooseAxes(max_coins, max_seconds);
        // An empty report counts as one slot, so the division holds; 10 levels get 76 each.
        slot_ = (kRight - kLeft) / static_cast<double>(std::max<size_t>(report.levels.size(), 1));
    }

    std::string Draw() {
        out_ += fmt::format(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{0}\" height=\"{1}\" "
            "viewBox=\"0 0 {0} {1}\" font-family=\"sans-serif\" font-size=\"12\">\n"
            "<title>{2}</title>\n"
            "<rect width=\"{0}\" height=\"{1}\" fill=\"#ffffff\"/>\n",
            kWidth, kHeight, kTitle);
        // SVG paints later elements over earlier ones, so this order puts the bars over the grid
        // and the battle line over the bars.
        Heading();
        Grid();
        Bars();
        Line();
        LevelAxis();
        if (report_.levels.empty())
            Text((kLeft + kRight) / 2, (kTop + kBottom) / 2, "no levels played",
                 "text-anchor=\"middle\" fill=\"#888888\" font-size=\"14\"");
        out_ += "</svg>\n";
        // A member is not moved from implicitly, hence the explicit move. It leaves out_ without
        // its text, so Draw is meant for one call per object.
        return std::move(out_);
    }

private:
    // Only the text is escaped. The attributes go in as they are, because they carry their own
    // quotes, so they must be markup built here and not text from the report.
    void Text(double x, double y, std::string_view text, std::string_view attributes) {
        out_ += fmt::format("<text x=\"{}\" y=\"{}\" {}>{}</text>\n", Coord(x), Coord(y),
                            attributes, Xml(text));
    }

    void Heading() {
        Text(kLeft, 28, kTitle, "font-size=\"18\" font-weight=\"bold\" fill=\"#222222\"");
        // The ads value is free text from the report; passing through Text gets it escaped.
        Text(kLeft, 48,
             fmt::format("seed {}, ads {}: {} of {} levels won, {} within {} tries{}", report_.seed,
                         report_.ads, report_.levels_won(), report_.levels.size(),
                         report_.levels_won_within(kTriesCounted), kTriesCounted, PassedOverNote()),
             "fill=\"#666666\"");
        struct Entry {
            double x;
            const char* colour;
            const char* text;
            bool line;
        };
        const Entry entries[] = {{480, kWonColour, "coins held, won", false},
                                 {600, kLostColour, "coins held, lost", false},
                                 {725, kLineColour, "battle seconds", true}};
        out_ += "<g class=\"legend\">\n";
        for (const Entry& e : entries) {
            // Both kinds of key centre on y = 62: the line runs there and a swatch spans 56 to 68,
            // beside text whose baseline is 66.
            if (e.line)
                out_ += fmt::format(
                    "<line x1=\"{0}\" y1=\"{3}\" x2=\"{1}\" y2=\"{3}\" stroke=\"{2}\" "
                    "stroke-width=\"2\"/><circle cx=\"{4}\" cy=\"{3}\" r=\"3\" fill=\"{2}\"/>\n",
                    Coord(e.x - 2), Coord(e.x + 16), e.colour, Coord(kLegendY - 4), Coord(e.x + 7));
            else
                out_ += fmt::format(
                    "<rect class=\"swatch\" x=\"{}\" y=\"{}\" width=\"12\" height=\"12\" "
                    "fill=\"{}\"/>\n",
                    Coord(e.x), Coord(kLegendY - 10), e.colour);
            Text(e.x + 20, kLegendY, e.text, "fill=\"#333333\"");
        }
        out_ += "</g>\n";
    }

    std::string PassedOverNote() const {
        const size_t passed = report_.passed_over().size();
        // Empty when nothing was passed over, so that the heading simply ends after "tries".
        return passed == 0 ? std::string() : fmt::format(", {} lost and passed over", passed);
    }

    // Maps 0 to the baseline and 1 to the top edge: 0.5 gives 370 - 142 = 228.
    double Y(double fraction) const { return kBottom - fraction * (kBottom - kTop); }
    // The centre of a level's slot, by its position in the report and not by its level number, so
    // a resumed campaign also starts at the left edge. With 10 levels, index 0 lies at 70 + 38 =
    // 108.
    double X(size_t index) const { return kLeft + (static_cast<double>(index) + 0.5) * slot_; }

    void Grid() {
        out_ += "<g class=\"grid\">\n";
        for (int i = 0; i <= axes_.intervals; ++i) {
            const double y = Y(static_cast<double>(i) / axes_.intervals);
            out_ +=
                fmt::format("<line x1=\"{0}\" y1=\"{2}\" x2=\"{1}\" y2=\"{2}\" stroke=\"{3}\"/>\n",
                            Coord(kLeft), Coord(kRight), Coord(y), i == 0 ? "#444444" : "#e6e6e6");
            // The offset of 4 lowers the text's baseline so that the figures sit about level with
            // their grid line.
            Text(kLeft - 8, y + 4, Abbreviated(i * axes_.coin_step),
                 fmt::format("text-anchor=\"end\" fill=\"{}\"", kWonColour));
            Text(kRight + 8, y + 4, Short(i * axes_.second_step),
                 fmt::format("fill=\"{}\"", kLineColour));
        }
        out_ += fmt::format(
            "<line x1=\"{0}\" y1=\"{2}\" x2=\"{0}\" y2=\"{3}\" stroke=\"#444444\"/>\n"
            "<line x1=\"{1}\" y1=\"{2}\" x2=\"{1}\" y2=\"{3}\" stroke=\"#444444\"/>\n",
            Coord(kLeft), Coord(kRight), Coord(kTop), Coord(kBottom));
        const double middle = (kTop + kBottom) / 2;
        // Placed at 0,0 because the transform does the positioning: other coordinates would be
        // rotated along with the text and land elsewhere.
        Text(0, 0, "coins held",
             fmt::format("transform=\"translate(22 {}) rotate(-90)\" text-anchor=\"middle\" "
                         "fill=\"{}\" font-size=\"13\"",
                         Coord(middle), kWonColour));
        Text(0, 0, "battle seconds",
             fmt::format("transform=\"translate(882 {}) rotate(90)\" text-anchor=\"middle\" "
                         "fill=\"{}\" font-size=\"13\"",
                         Coord(middle), kLineColour));
        out_ += "</g>\n";
    }

    void Bars() {
        const double coin_top = axes_.coin_step * axes_.intervals;
        // Leaves 30% of the slot as a gap; the cap matters for short campaigns, where 3 levels
        // would otherwise give bars 177 wide.
        const double width = std::min(slot_ * 0.7, 48.0);
        out_ += "<g class=\"bars\">\n";
        for (size_t i = 0; i < report_.levels.size(); ++i) {
            const LevelRecord& r = report_.levels[i];
            // A negative balance is drawn with height 0, as SVG does not accept a negative one.
            // 250 coins on an axis up to 500 give 142.
            const double height =
                std::max(0.0, static_cast<double>(r.coins_held)) / coin_top * (kBottom - kTop);
            // Browsers show the nested title when the pointer rests on the bar. It is escaped here
            // because this element does not go through Text, and the tooltip can contain the free
            // text of `lacked`.
            out_ += fmt::format(
                "<rect class=\"bar {}\" x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" "
                "fill=\"{}\"><title>{}</title></rect>\n",
                r.won ? "won" : "lost", Coord(X(i) - width / 2), Coord(kBottom - height),
                Coord(width), Coord(height), r.won ? kWonColour : kLostColour, Xml(Tooltip(r)));
        }
        out_ += "</g>\n";
    }

    static std::string Tooltip(const LevelRecord& r) {
        std::string text =
            fmt::format("level {}: {} after {} {}, {} coins held, {} earned, {:.1f} s of battle",
                        static_cast<int64_t>(r.level) + 1, r.won ? "won" : "lost", r.tries,
                        r.tries == 1 ? "try" : "tries", r.coins_held, r.coins_earned,
                        Seconds(r.battle_seconds));
        if (r.passed_over) text += "; passed over";
        if (!r.won && !r.lacked.empty()) text += "; lacked " + r.lacked;
        return text;
    }

    void Line() {
        if (report_.levels.empty()) return;
        // Dividing by the top of the seconds axis gives the fraction Y expects, just as the bars
        // do with coins; that lets the two scales share one set of grid lines.
        const double second_top = axes_.second_step * axes_.intervals;
        std::string points;
        for (size_t i = 0; i < report_.levels.size(); ++i)
            points += fmt::format("{}{},{}", i ? " " : "", Coord(X(i)),
                                  Coord(Y(Seconds(report_.levels[i].battle_seconds) / second_top)));
        out_ += "<g class=\"seconds\">\n";
        // A single point makes no line; its dot below still shows the value.
        if (report_.levels.size() > 1)
            out_ += fmt::format(
                "<polyline points=\"{}\" fill=\"none\" stroke=\"{}\" stroke-width=\"2\" "
                "stroke-linejoin=\"round\"/>\n",
                points, kLineColour);
        // Slots fall under 10 from 77 levels on, and smaller dots keep neighbours apart.
        const double radius = slot_ < 10 ? 2 : 3.5;
        for (size_t i = 0; i < report_.levels.size(); ++i)
            out_ += fmt::format(
                "<circle class=\"dot\" cx=\"{}\" cy=\"{}\" r=\"{}\" fill=\"{}\" "
                "stroke=\"#ffffff\" stroke-width=\"1\"/>\n",
                Coord(X(i)), Coord(Y(Seconds(report_.levels[i].battle_seconds) / second_top)),
                Coord(radius), kLineColour);
        out_ += "</g>\n";
    }

    void LevelAxis() {
        // With step 5 and a first level shown as 4, level 5 at index 1 gets no label, since 1 * 2
        // is less than 5; level 10 at index 6 gets one.
        const int32_t step = LabelStep(slot_);
        out_ += "<g class=\"levels\">\n";
        for (size_t i = 0; i < report_.levels.size(); ++i) {
            const LevelRecord& r = report_.levels[i];
            const int64_t shown = static_cast<int64_t>(r.level) + 1;
            // The first level is always labelled; the next label keeps its distance.
            const bool labelled =
                i == 0 || (shown % step == 0 && static_cast<int64_t>(i) * 2 >= step);
            out_ += fmt::format(
                "<line x1=\"{0}\" y1=\"{1}\" x2=\"{0}\" y2=\"{2}\" stroke=\"#444444\"/>\n",
                Coord(X(i)), Coord(kBottom), Coord(kBottom + (labelled ? 5 : 3)));
            if (labelled)
                Text(X(i), kBottom + 18, std::to_string(shown),
                     "text-anchor=\"middle\" fill=\"#333333\"");
            // A cross 8 wide, centred on the level and spanning y 396 to 404, between the label
            // above and the arrow that starts at 408.
            if (!r.won)
                out_ += fmt::format(
                    "<path class=\"lost-mark\" d=\"M{} {} l8 8 m0 -8 l-8 8\" fill=\"none\" "
                    "stroke=\"{}\" "
                    "stroke-width=\"2\"/>\n",
                    Coord(X(i) - 4), Coord(kBottom + 26), kLostColour);
            // The bot went on: an arrow to the next level under the cross.
            if (r.passed_over)
                out_ += fmt::format(
                    "<path class=\"passed-mark\" d=\"M{} {} l4 3 l-4 3\" fill=\"none\" "
                    "stroke=\"{}\" stroke-width=\"1.5\"/>\n",
                    Coord(X(i) - 2), Coord(kBottom + 38), kLostColour);
        }
        // The baseline at 428 clears the arrows, which end at 414.
        Text((kLeft + kRight) / 2, kHeight - 12, "level",
             "text-anchor=\"middle\" fill=\"#333333\" font-size=\"13\"");
        out_ += "</g>\n";
    }

    const CampaignReport& report_;
    Axes axes_;
    double slot_ = 1;
    std::string out_;
};

}  // namespace

std::string ReportChart(const CampaignReport& report) {
    return Chart(report).Draw();
}

namespace report_chart {
// The qualified name reaches the function in the unnamed namespace above. Without it the call
// would find this wrapper itself and recurse endlessly; the same goes for the two wrappers below.
std::string Xml(std::string_view text) {
    return ::mf::Xml(text);
}
double NiceStep(double raw, bool whole) {
    return ::mf::NiceStep(raw, whole);
}
std::string Abbreviated(double coins) {
    return ::mf::Abbreviated(coins);
}
}  // namespace report_chart

}  // namespace mf
