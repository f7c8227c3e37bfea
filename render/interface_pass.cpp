#include "render/interface_pass.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "platform/button.h"
#include "platform/camera.h"
#include "platform/canvas.h"
#include "platform/image.h"
#include "platform/model_view.h"
#include "platform/scene_object.h"
#include "platform/world.h"
#include "platform/world_bar.h"
#include "platform/world_text.h"

namespace mf {
namespace {

// Corners rounded a little, never past a fifth of the shorter side (thin bars stay bars).
constexpr float kCornerRadius = 14;  // reference pixels
constexpr float kCornerShare = 0.2f;
constexpr float kIconOutlineShare = 0.06f;

float CornerRadius(const Rect& rect, float scale) {
    const Vec2 size = rect.size();
    return std::min(kCornerRadius * scale, kCornerShare * std::min(size.x, size.y));
}

// The image's look in screen pixels. A button shows pressed while the pointer that pressed
// it is still on it, as long as it can be pressed.
SpriteStyle StyleOf(const Image& image, const Button* button, const Rect& rect, float scale) {
    SpriteStyle style;
    style.icon = static_cast<int>(image.shape);
    style.radius =
        image.corner_radius < 0 ? CornerRadius(rect, scale) : image.corner_radius * scale;
    style.shade = image.shade;
    style.outline = image.outline;
    style.outline_width = std::max(image.outline_width, 0.0f) * scale;
    // A small icon keeps most of its strokes for its colour.
    if (image.shape != Image::Shape::Block)
        style.outline_width = std::min(style.outline_width,
                                       kIconOutlineShare * std::min(rect.size().x, rect.size().y));
    style.lip = std::max(image.lip, 0.0f) * scale;
    style.pressed = button && button->interactable && button->pressed() && button->pointer_inside();
    return style;
}

// Drawing order over units: the depth to a millimetre, then how deep in the hierarchy.
int64_t Key(float depth, const SceneObject& object);

int Depth(const SceneObject* object) {
    int depth = 0;
    for (; object->parent(); object = object->parent()) ++depth;
    return depth;
}

int64_t Key(float depth, const SceneObject& object) {
    return static_cast<int64_t>(std::llround(depth * 1000)) * 256 + std::min(Depth(&object), 255);
}

// As the interface decides what lies on top: a parent before its children, siblings in
// their order.
bool DrawnBefore(const SceneObject* a, const SceneObject* b) {
    int depth_a = Depth(a);
    int depth_b = Depth(b);
    for (; depth_a > depth_b; --depth_a) {
        a = a->parent();
        if (a == b) return false;
    }
    for (; depth_b > depth_a; --depth_b) {
        b = b->parent();
        if (b == a) return true;
    }
    if (a == b) return false;
    while (a->parent() != b->parent()) {
        a = a->parent();
        b = b->parent();
    }
    return a->sibling_index() < b->sibling_index();
}

// The canvas the element belongs to: the nearest one up the chain, itself included.
const Canvas* CanvasOf(const SceneObject& element) {
    for (const SceneObject* at = &element; at; at = at->parent())
        if (const Canvas* canvas = at->GetComponent<Canvas>()) return canvas;
    return nullptr;
}

}  // namespace

void TextPainter::Line(std::string_view text, const Rect& rect, float pixels, TextAlign align,
                       Color color, SpriteBatch& batch) {
    if (text.empty() || pixels <= 0 || color.a <= 0) return;
    const float scale = pixels / atlas_.pixel_height();
    const float width = atlas_.Measure(text, scale);
    float x = rect.min.x;
    if (align == TextAlign::Center) x = rect.center().x - width * 0.5f;
    if (align == TextAlign::Right) x = rect.max.x - width;
    const float baseline = rect.center().y - atlas_.cap_height() * scale * 0.5f;
    atlas_.Layout(text, x, 0, scale, glyphs_);
    for (const GlyphQuad& quad : glyphs_) batch.Glyph(quad, baseline, color);
}

float TextPainter::Width(std::string_view text, float pixels) const {
    return pixels > 0 ? atlas_.Measure(text, pixels / atlas_.pixel_height()) : 0;
}

void TextPainter::OutlinedLine(std::string_view text, const Rect& rect, float pixels,
                               TextAlign align, Color color, Color outline, float width,
                               SpriteBatch& batch) {
    if (width <= 0 || outline.a <= 0) return Line(text, rect, pixels, align, color, batch);
    // Four copies pushed out to the corners make the rim, the letters go over them: on a
    // software renderer every glyph copy is paid in pixels, and four close the rim as well as
    // eight at these widths.
    static constexpr Vec2 kRim[] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
    for (Vec2 d : kRim) {
        const Vec2 shift = d * width;
        Line(text, {rect.min + shift, rect.max + shift}, pixels, align, outline, batch);
    }
    Line(text, rect, pixels, align, color, batch);
}

void WorldOverlays::Add(const World& world, const CameraView& view, float scale, TextPainter& text,
                        SpriteBatch& batch) {
    const Camera& camera = *view.camera;
    const float near = camera.def.near_clip_plane;
    // Far ones first, so that a nearer bar or text lies over a farther one. At one depth
    // (to a millimetre) the deeper in the hierarchy goes first: a text's shadow kept as its
    // child lies under it.
    bars_.clear();
    for (const WorldBar* bar : world.ActiveComponents<WorldBar>()) {
        const Vec3 at = camera.WorldToScreenPoint(bar->anchor_position());
        if (at.z > near) bars_.push_back({bar, at, Key(at.z, bar->object())});
    }
    texts_.clear();
    for (const WorldText* label : world.ActiveComponents<WorldText>()) {
        if (label->text.empty()) continue;
        const Vec3 at = camera.WorldToScreenPoint(label->anchor_position());
        if (at.z <= near) continue;
        float size = label->font_size * scale;
        if (label->scale_reference > 0)
            size *= std::clamp(label->transform().lossy_scale().x / label->scale_reference, 0.25f,
                               2.0f);
        texts_.push_back(
            {label, at, Key(at.z, label->object()), size, label->transform().local_position().y});
    }
    Stack(text);
    auto farther = [](const auto& a, const auto& b) { return a.key > b.key; };
    std::sort(bars_.begin(), bars_.end(), farther);
    std::sort(texts_.begin(), texts_.end(), farther);
    for (const Placed<WorldBar>& placed : bars_) AddBar(*placed.item, placed.at, scale, batch);
    for (const Placed<WorldText>& placed : texts_) {
        const WorldText& label = *placed.item;
        // A shadow lies a little below and to the right of the text it is under.
        const float shift = label.behind_parent ? 2.5f * scale : 0;
        const Rect spot{{placed.at.x + shift, placed.at.y - shift},
                        {placed.at.x + shift, placed.at.y - shift}};
        text.OutlinedLine(label.text, spot, placed.pixels, TextAlign::Center, label.color,
                          label.outline_color, label.outline_size * scale, batch);
    }
}

// The parent text a shadow belongs to, among this frame's texts; a few dozen at most.
const WorldOverlays::Placed<WorldText>* WorldOverlays::ParentOf(
    const Placed<WorldText>& shadow) const {
    const SceneObject* parent = shadow.item->object().parent();
    if (!shadow.item->behind_parent || parent == nullptr) return nullptr;
    for (const Placed<WorldText>& placed : texts_)
        if (&placed.item->object() == parent) return &placed;
    return nullptr;
}

// Youngest first, each keeps its place unless it would cover one placed before it; then it
// goes up over that one. Only the screen spot moves: the texts' objects stay where they are.
void WorldOverlays::Stack(const TextPainter& text) {
    stacking_.clear();
    for (Placed<WorldText>& placed : texts_)
        if (placed.item->stack && !placed.item->behind_parent) stacking_.push_back(&placed);
    if (stacking_.empty()) return;
    std::sort(stacking_.begin(), stacking_.end(), [](const auto* a, const auto* b) {
        if (a->rise != b->rise) return a->rise < b->rise;
        return a->item->serial() < b->item->serial();
    });
    stacked_.clear();
    for (Placed<WorldText>* placed : stacking_) {
        const float half_w =
            0.5f * text.Width(placed->item->text, placed->pixels) + placed->item->outline_size;
        const float half_h = 0.55f * placed->pixels;
        Rect box{{placed->at.x - half_w, placed->at.y - half_h},
                 {placed->at.x + half_w, placed->at.y + half_h}};
        // Each move lifts it over one box below it, so as many passes as boxes settle it.
        for (std::size_t pass = 0; pass <= stacked_.size(); ++pass) {
            bool moved = false;
            for (const Rect& other : stacked_) {
                const bool apart = box.max.x <= other.min.x || box.min.x >= other.max.x ||
                                   box.max.y <= other.min.y || box.min.y >= other.max.y;
                if (apart) continue;
                const float lift = other.max.y - box.min.y;
                box.min.y += lift;
                box.max.y += lift;
                moved = true;
            }
            if (!moved) break;
        }
        placed->at.y = box.center().y;
        stacked_.push_back(box);
    }
    for (Placed<WorldText>& placed : texts_)
        if (const Placed<WorldText>* parent = ParentOf(placed)) {
            placed.at.x = parent->at.x;
            placed.at.y = parent->at.y;
        }
}

void WorldOverlays::AddBar(const WorldBar& bar, Vec3 at, float scale, SpriteBatch& batch) {
    const Vec2 half = bar.size * (0.5f * scale);
    const Rect back{{at.x - half.x, at.y - half.y}, {at.x + half.x, at.y + half.y}};
    batch.Block(back, half.y, bar.back_color);
    // The fill inside a thin rim of the back.
    const float rim = std::min(2 * scale + 0.5f, half.y * 0.4f);
    const Rect inner{{back.min.x + rim, back.min.y + rim}, {back.max.x - rim, back.max.y - rim}};
    Rect part = inner;
    part.max.x =
        inner.min.x + (inner.max.x - inner.min.x) * std::clamp(bar.fill_amount, 0.0f, 1.0f);
    batch.BlockPart(inner, part, half.y - rim, bar.fill_color);
}

bool InterfacePass::ListsChanged(const World& world) {
    scratch_.clear();
    // A component by its address, its object's and its serial: serials are never reused
    // within a world, and the addresses tell one world's components from another's.
    auto put = [&](const Component& c) {
        scratch_.push_back(reinterpret_cast<uintptr_t>(&c));
        scratch_.push_back(reinterpret_cast<uintptr_t>(&c.object()));
        scratch_.push_back(c.serial());
    };
    scratch_.push_back(reinterpret_cast<uintptr_t>(&world));
    for (const Canvas* canvas : world.ActiveComponents<Canvas>()) {
        put(*canvas);
        scratch_.push_back(static_cast<uint64_t>(static_cast<int64_t>(canvas->sort_order)));
    }
    scratch_.push_back(~uint64_t{0});
    for (const Image* image : world.ActiveComponents<Image>()) put(*image);
    scratch_.push_back(~uint64_t{0});
    for (const Text* text : world.ActiveComponents<Text>()) put(*text);
    scratch_.push_back(~uint64_t{0});
    for (const ModelView* model : world.ActiveComponents<ModelView>()) put(*model);
    if (scratch_ == signature_) return false;
    signature_.swap(scratch_);
    return true;
}

void InterfacePass::BuildOrder(const World& world) {
    ++order_builds_;
    ComponentList<Canvas> canvases = world.ActiveComponents<Canvas>();
    canvases_.assign(canvases.begin(), canvases.end());
    // Lower orders first, ties in scene order: an insertion sort, stable and in place (the
    // library's stable sort takes a buffer from the heap on every call, and a coin burst
    // changes the lists several times a second).
    for (std::size_t i = 1; i < canvases_.size(); ++i)
        for (std::size_t j = i; j > 0 && canvases_[j - 1]->sort_order > canvases_[j]->sort_order;
             --j)
            std::swap(canvases_[j - 1], canvases_[j]);
    auto rank = [&](const SceneObject& object) {
        const Canvas* canvas = CanvasOf(object);
        auto at = std::find(canvases_.begin(), canvases_.end(), canvas);
        return at == canvases_.end() ? -1 : static_cast<int>(at - canvases_.begin());
    };
    order_.clear();
    for (const Image* image : world.ActiveComponents<Image>()) {
        const int r = rank(image->object());
        if (r >= 0)
            order_.push_back({&image->object(), canvases_[r], image, nullptr, r,
                              image->object().GetComponent<Button>()});
    }
    for (const Text* text : world.ActiveComponents<Text>()) {
        const int r = rank(text->object());
        if (r < 0) continue;
        // An object with an image and a text is one element: the text over its image.
        auto same = std::find_if(order_.begin(), order_.end(),
                                 [&](const Element& e) { return e.object == &text->object(); });
        if (same != order_.end() && same->text == nullptr) {
            same->text = text;
            continue;
        }
        order_.push_back({&text->object(), canvases_[r], nullptr, text, r, nullptr});
    }
    for (const ModelView* model : world.ActiveComponents<ModelView>()) {
        const int r = rank(model->object());
        if (r >= 0)
            order_.push_back({&model->object(), canvases_[r], nullptr, nullptr, r, nullptr, model});
    }
    // A text drawn behind its parent (a caption's shadow) takes its parent's place in the
    // order, just before it.
    auto behind = [](const Element& e) {
        return e.text && e.text->behind_parent && e.object->parent() != nullptr;
    };
    auto place = [&](const Element& e) { return behind(e) ? e.object->parent() : e.object; };
    std::sort(order_.begin(), order_.end(), [&](const Element& a, const Element& b) {
        if (a.canvas_rank != b.canvas_rank) return a.canvas_rank < b.canvas_rank;
        const SceneObject* pa = place(a);
        const SceneObject* pb = place(b);
        // On one object: a shadow text, then its image and text, then its model.
        if (pa == pb) return behind(a) ? !behind(b) : (a.model == nullptr && b.model != nullptr);
        return DrawnBefore(pa, pb);
    });
}

void InterfacePass::Add(const World& world, TextPainter& text, SpriteBatch& batch,
                        ModelViewSink* models) {
    if (ListsChanged(world)) BuildOrder(world);
    for (const Element& element : order_) AddElement(element, text, batch, models);
}

void InterfacePass::AddElement(const Element& element, TextPainter& text, SpriteBatch& batch,
                               ModelViewSink* models) const {
    const RectTransform* rect_transform = element.object->GetComponent<RectTransform>();
    if (rect_transform == nullptr) return;
    const Rect rect = rect_transform->ScreenRect();
    if (element.model) {
        if (models) models->Model(*element.model, rect, batch);
        return;
    }
    const float scale = element.canvas->scale_factor();
    if (const Image* image = element.image; image && image->color.a > 0) {
        const SpriteStyle style = StyleOf(*image, element.button, rect, scale);
        const float fill = std::clamp(image->fill_amount, 0.0f, 1.0f);
        Rect part = rect;
        switch (image->fill_method) {
            case Image::FillMethod::Horizontal:
                part.max.x = rect.min.x + rect.size().x * fill;
                batch.Styled(rect, part, style, image->color);
                break;
            case Image::FillMethod::Vertical:
                part.max.y = rect.min.y + rect.size().y * fill;
                batch.Styled(rect, part, style, image->color);
                break;
            case Image::FillMethod::Radial:
                batch.StyledRadial(rect, fill, style, image->color);
                break;
        }
    }
    if (const Text* label = element.text) {
        // The chain's scale shows in the type as in the rectangle (a pressed button shrinks).
        const float pixels =
            label->font_size * scale * std::fabs(element.object->transform().lossy_scale().y);
        text.Line(label->text, rect, pixels, label->align, label->color, batch);
    }
}

}  // namespace mf
