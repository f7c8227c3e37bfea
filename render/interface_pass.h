#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/rect_transform.h"
#include "platform/text.h"
#include "render/font_atlas.h"
#include "render/mesh_pass.h"
#include "render/sprite_batch.h"

namespace mf {

class Button;
class Canvas;
class WorldBar;
class WorldText;
class Image;
class ModelView;
class SceneObject;
class World;

// Lines of text onto a batch, from one atlas, reusing one list of glyphs.
class TextPainter {
public:
    explicit TextPainter(const FontAtlas& atlas) : atlas_(atlas) {}
    // The line in `pixels` high type, aligned across `rect` and centred on it from top to
    // bottom (the capitals' middle on the rectangle's middle).
    void Line(std::string_view text, const Rect& rect, float pixels, TextAlign align, Color color,
              SpriteBatch& batch);
    // The same with a rim of `outline` colour `width` pixels wide, drawn under the letters.
    void OutlinedLine(std::string_view text, const Rect& rect, float pixels, TextAlign align,
                      Color color, Color outline, float width, SpriteBatch& batch);
    // Width in pixels of the line in `pixels` high type.
    float Width(std::string_view text, float pixels) const;

private:
    const FontAtlas& atlas_;
    std::vector<GlyphQuad> glyphs_;
};

// The bars and texts that stand over units, projected by the main camera; those level with
// or behind the camera are not drawn. Sizes are in reference pixels, times `scale`.
class WorldOverlays {
public:
    void Add(const World& world, const CameraView& view, float scale, TextPainter& text,
             SpriteBatch& batch);

private:
    template <class T>
    struct Placed {
        const T* item;
        Vec3 at;           // screen pixels, and the depth in z
        int64_t key;       // larger first
        float pixels = 0;  // type height
        float rise = 0;    // how far it has risen from its place: its age, for stacking
    };
    static void AddBar(const WorldBar& bar, Vec3 at, float scale, SpriteBatch& batch);
    void Stack(const TextPainter& text);
    const Placed<WorldText>* ParentOf(const Placed<WorldText>& shadow) const;

    std::vector<Placed<WorldBar>> bars_;
    std::vector<Placed<WorldText>> texts_;
    std::vector<Placed<WorldText>*> stacking_;
    std::vector<Rect> stacked_;
};

// Where the interface pass hands each model view at its place in the drawing order, with its
// rectangle in screen pixels: the renderer draws what the batch holds so far, then the model,
// and the pass carries on into an emptied batch.
class ModelViewSink {
public:
    virtual void Model(const ModelView& view, const Rect& rect, SpriteBatch& batch) = 0;

protected:
    ~ModelViewSink() = default;
};

// Every active canvas from the lowest sort order to the highest (ties in scene order), and
// within one its images and texts in drawing order: a parent before its children, siblings
// in order. The order is kept and worked out again only when the lists of canvases,
// images or texts change.
class InterfacePass {
public:
    // Model views go to `models`; without one they are left out.
    void Add(const World& world, TextPainter& text, SpriteBatch& batch,
             ModelViewSink* models = nullptr);
    // How many times the drawing order was worked out, for tests and the benchmark.
    uint64_t order_builds() const { return order_builds_; }

private:
    struct Element {
        const SceneObject* object;
        const Canvas* canvas;
        const Image* image;                // null when it has only a text
        const Text* text;                  // null when it has only an image
        int canvas_rank;                   // its canvas's place in drawing order
        const Button* button;              // the button on the same object, whose press shows
        const ModelView* model = nullptr;  // a model view is an element of its own
    };
    bool ListsChanged(const World& world);
    void BuildOrder(const World& world);
    void AddElement(const Element& element, TextPainter& text, SpriteBatch& batch,
                    ModelViewSink* models) const;

    std::vector<uint64_t> signature_;
    std::vector<uint64_t> scratch_;
    std::vector<Element> order_;
    std::vector<const Canvas*> canvases_;
    uint64_t order_builds_ = 0;
};

}  // namespace mf
