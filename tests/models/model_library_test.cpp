/*
 * Checks the meshes handed out for units and scenery, and the solids a mesh builder makes, by
 * their geometry rather than by drawing them. Units are looked up by side, kind and tier, scenery
 * by theme, and their bounds, colours, triangle counts and addresses are compared. The library's
 * meshes are shared for the life of the process, so tests may find models already built by earlier
 * ones and must not count on an empty library. Library and builder meshes go through the same
 * drawable check, which covers structure and winding.
 */
#include "models/model_library.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/evolution.h"
#include "models/mesh_builder.h"

namespace mf {
namespace {

// The side and kind that select a unit's model; the tier is supplied by the loops that walk this
// table.
struct Look {
    bool player_side;
    animal_type kind;
    const char* name;
};
constexpr Look kLooks[] = {
    {true, animal_type::animal, "ally animal"},
    {true, animal_type::human, "ally human"},
    {false, animal_type::animal, "enemy animal"},
    {false, animal_type::human, "enemy human"},
};

// Every stored triangle faces the way its normal says, so a renderer that culls back faces
// shows the outside of every part.
void ExpectWindingFollowsNormals(const Mesh& mesh) {
    // Adding 2 to `t` rather than subtracting from the size keeps an empty mesh from underflowing
    // the unsigned count.
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const Vec3 a = mesh.positions[mesh.indices[t]];
        const Vec3 b = mesh.positions[mesh.indices[t + 1]];
        const Vec3 c = mesh.positions[mesh.indices[t + 2]];
        // With a = (0,0,0), b = (1,0,0), c = (0,1,0) the cross product is (0,0,1), which agrees
        // with a normal of +z; swapping b and c turns it negative. The strict comparison also
        // fails a triangle without area, whose cross product is zero. The normal is read from the
        // first corner alone.
        ASSERT_GT(Dot(Cross(b - a, c - a), mesh.normals[mesh.indices[t]]), 0)
            << mesh.name << " triangle " << t / 3;
    }
}

// A failed ASSERT leaves only this helper, so the caller runs on and must check for null itself
// before using the mesh.
void ExpectDrawable(const MeshPtr& mesh, const std::string& what) {
    ASSERT_NE(mesh, nullptr) << what;
    std::string error;
    EXPECT_TRUE(mesh->WellFormed(error)) << what << ": " << error;
    ExpectWindingFollowsNormals(*mesh);
}

float Height(const Mesh& m) {
    return m.bounds_max().y - m.bounds_min().y;
}
// The larger of the x and z extents, so a model long in one direction is measured by its long
// side.
float Width(const Mesh& m) {
    return std::max(m.bounds_max().x - m.bounds_min().x, m.bounds_max().z - m.bounds_min().z);
}

// At a scale of 0.8 a width of 2.4 comes to 1.92, inside the cell's 2. The height limit is in
// unscaled model units, as the health bar's height is.
TEST(ModelLibrary, EveryUnitModelIsDrawableStandsOnTheGroundAndFitsItsCell) {
    for (const Look& look : kLooks)
        for (int tier = 0; tier < kEvolutionCount; ++tier) {
            const std::string what = std::string(look.name) + " e" + std::to_string(tier + 1);
            const MeshPtr& mesh = ModelLibrary::Unit(look.player_side, look.kind, tier);
            ExpectDrawable(mesh, what);
            if (!mesh) continue;
            EXPECT_NEAR(mesh->bounds_min().y, 0, 1e-4f) << what;
            // A unit is scaled to about 0.8 and stands on a 2 by 2 cell; its health bar
            // floats 2.2 model units up (the shipped layout's hp_bar_height).
            EXPECT_LT(Width(*mesh), 2.4f) << what;
            EXPECT_LT(Height(*mesh), 2.2f) << what;
        }
}

// Each tier is compared with the one below, which orders the whole row. Size may stay equal
// between tiers, but the triangle count must rise.
TEST(ModelLibrary, AHigherTierIsAtLeastAsTallAndWideAndLooksOtherwise) {
    for (const Look& look : kLooks)
        for (int tier = 1; tier < kEvolutionCount; ++tier) {
            const std::string what = std::string(look.name) + " e" + std::to_string(tier + 1);
            // The reference outlives the pointer expression it comes from, so it relies on the
            // library keeping the mesh alive.
            const Mesh& lower = *ModelLibrary::Unit(look.player_side, look.kind, tier - 1);
            const Mesh& higher = *ModelLibrary::Unit(look.player_side, look.kind, tier);
            EXPECT_GE(Height(higher), Height(lower)) << what;
            EXPECT_GE(Width(higher), Width(lower)) << what;
            // Props that grow with the tier: more faces, never the same mesh.
            EXPECT_GT(higher.triangle_count(), lower.triangle_count()) << what;
        }
}

TEST(ModelLibrary, TheTwoSidesAndTheTwoKindsOfOneTierDiffer) {
    for (int tier = 0; tier < kEvolutionCount; ++tier) {
        const Mesh& ally = *ModelLibrary::Unit(true, animal_type::animal, tier);
        const Mesh& enemy = *ModelLibrary::Unit(false, animal_type::animal, tier);
        const Mesh& archer = *ModelLibrary::Unit(true, animal_type::human, tier);
        // Sides are told apart by colour, so they may share a shape; kinds are told apart by
        // shape, in the last check.
        EXPECT_NE(ally.colors, enemy.colors) << "e" << tier + 1;
        EXPECT_NE(ModelLibrary::Unit(true, animal_type::human, tier)->colors,
                  ModelLibrary::Unit(false, animal_type::human, tier)->colors)
            << "e" << tier + 1;
        EXPECT_NE(ally.positions, archer.positions) << "e" << tier + 1;
    }
}

// Asks for every model the library has, in a fixed order.
std::vector<const Mesh*> EveryModel() {
    std::vector<const Mesh*> all;
    for (const Look& look : kLooks)
        for (int tier = 0; tier < kEvolutionCount; ++tier)
            all.push_back(ModelLibrary::Unit(look.player_side, look.kind, tier).get());
    for (int theme = 0; theme < ModelLibrary::kMapThemes; ++theme) {
        for (PropKind kind : {PropKind::rock, PropKind::tree, PropKind::bush})
            all.push_back(ModelLibrary::Prop(kind, theme).get());
        all.push_back(ModelLibrary::Ground(theme).get());
    }
    for (bool side : {true, false}) all.push_back(ModelLibrary::Arrow(side).get());
    // Addresses of the returned pointers are taken, so these three accessors must return
    // references to stored pointers, not temporaries.
    for (const MeshPtr* mesh :
         {&ModelLibrary::Tile(), &ModelLibrary::LitTile(), &ModelLibrary::Gift()})
        all.push_back(mesh->get());
    return all;
}

TEST(ModelLibrary, EachModelIsBuiltOnceAndSharedAfterwards) {
    const std::vector<const Mesh*> first = EveryModel();
    // Read after the first pass, when every listed model exists. The count is a running total,
    // hence a lower bound below and an exact match only between the two passes.
    const int built = ModelLibrary::built_count();
    EXPECT_GE(built, static_cast<int>(first.size()));
    // Compares addresses, so a rebuilt mesh with equal contents would fail.
    EXPECT_EQ(EveryModel(), first);
    EXPECT_EQ(ModelLibrary::built_count(), built);
    // One mesh per model: no two requests share a slot by mistake.
    std::vector<const Mesh*> sorted = first;
    // Sorting brings equal addresses next to each other, where adjacent_find sees them. Two null
    // entries would count as a repeat too.
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
}

// Tiers clamp at both ends, unlike map themes, which wrap. Equal pointers show that no extra mesh
// is built for the odd index.
TEST(ModelLibrary, ATierOutOfRangeShowsTheNearestOne) {
    EXPECT_EQ(ModelLibrary::Unit(true, animal_type::animal, -3),
              ModelLibrary::Unit(true, animal_type::animal, 0));
    EXPECT_EQ(ModelLibrary::Unit(true, animal_type::human, 99),
              ModelLibrary::Unit(true, animal_type::human, kEvolutionCount - 1));
}

TEST(ModelLibrary, TheSceneryModelsAreDrawable) {
    ExpectDrawable(ModelLibrary::Tile(), "tile");
    ExpectDrawable(ModelLibrary::LitTile(), "lit tile");
    ExpectDrawable(ModelLibrary::Gift(), "gift");
    for (int theme = 0; theme < ModelLibrary::kMapThemes; ++theme) {
        const std::string t = " of theme " + std::to_string(theme);
        ExpectDrawable(ModelLibrary::Ground(theme), "ground" + t);
        for (PropKind kind : {PropKind::rock, PropKind::tree, PropKind::bush})
            ExpectDrawable(ModelLibrary::Prop(kind, theme),
                           "prop " + std::to_string(static_cast<int>(kind)) + t);
    }
    for (bool side : {true, false}) ExpectDrawable(ModelLibrary::Arrow(side), "arrow");
}

// A new map shows at once under the units: no two neighbouring maps share a field colour,
// and map indices past the themes wrap round instead of showing nothing.
TEST(ModelLibrary, EachMapThemeHasAFieldOfItsOwnAndIndicesWrap) {
    for (int theme = 1; theme < ModelLibrary::kMapThemes; ++theme)
        EXPECT_NE(ModelLibrary::Ground(theme)->colors, ModelLibrary::Ground(theme - 1)->colors)
            << theme;
    EXPECT_EQ(ModelLibrary::Ground(ModelLibrary::kMapThemes), ModelLibrary::Ground(0));
    // -1 must reach the last theme. The % operator alone would leave it at -1, since C++
    // remainders take the sign of the dividend.
    EXPECT_EQ(ModelLibrary::Prop(PropKind::tree, -1),
              ModelLibrary::Prop(PropKind::tree, ModelLibrary::kMapThemes - 1));
}

TEST(ModelLibrary, TheLitTileShowsOverThePlainOneAndTheArrowPointsForward) {
    EXPECT_GT(ModelLibrary::LitTile()->bounds_max().y, ModelLibrary::Tile()->bounds_max().y);
    // Tiles stay thin above the ground, so that units' feet rest on them.
    EXPECT_LT(ModelLibrary::LitTile()->bounds_max().y, 0.5f);
    // The ground's top is at y = 0, the height at which unit models have their lowest point.
    EXPECT_NEAR(ModelLibrary::Ground()->bounds_max().y, 0, 1e-5f);
    const Mesh& arrow = *ModelLibrary::Arrow(true);
    // Forward is +z: the tip must reach more than 0.1 further from the origin than the tail. A
    // span from -0.4 to 0.6 passes, as 0.6 > 0.5.
    EXPECT_GT(arrow.bounds_max().z, -arrow.bounds_min().z + 0.1f);
    EXPECT_NE(ModelLibrary::Arrow(true)->colors, ModelLibrary::Arrow(false)->colors);
}

TEST(MeshBuilder, TheSameCallsBuildTheSameMesh) {
    auto build = [] {
        MeshBuilder b("twice");
        b.Box({0, 1, 0}, {1, 2, 1}, {1, 0, 0, 1}, Quat::Euler({10, 20, 30}));
        b.Column({}, 0.5f, 0, 1, 5, {0, 1, 0, 1});
        b.Ball({0, 3, 0}, {1, 1, 1}, {0, 0, 1, 1});
        return b.Finish();
    };
    // Both results are compared exactly, without a tolerance, so any dependence on state left from
    // the first build would show.
    const MeshPtr a = build(), b = build();
    EXPECT_EQ(a->positions, b->positions);
    EXPECT_EQ(a->normals, b->normals);
    EXPECT_EQ(a->indices, b->indices);
    ExpectDrawable(a, "built");
}

TEST(MeshBuilder, SolidsHaveTheirFacesAndNoEmptyTriangles) {
    // `build` is a plain function pointer, so the lambdas below cannot capture anything.
    struct Case {
        const char* name;
        void (*build)(MeshBuilder&);
        std::size_t triangles;
    };
    // Counts follow from the faces: a box has 6 * 2; the cone has 4 sides and 4 base triangles;
    // the prism has 6 * 2 on its sides and 6 on each cap.
    const Case cases[] = {
        {"box",
         [](MeshBuilder& b) {
             b.Box({}, {1, 1, 1}, {});
         },
         12},
        {"cone of 4", [](MeshBuilder& b) { b.Column({}, 1, 0, 1, 4, {}); }, 8},
        {"prism of 6", [](MeshBuilder& b) { b.Column({}, 1, 1, 1, 6, {}); }, 24},
        // The poles' bands keep one triangle of each quad.
        {"ball",
         [](MeshBuilder& b) {
             // Eight segments round: the two pole bands give 8 triangles each and the two middle
             // bands 8 quads each, 48 in all.
             b.Ball({}, {1, 1, 1}, {});
         },
         8 * 2 + 8 * 2 * 2},
        {"flat box",
         [](MeshBuilder& b) {
             // With no height the four sides have no area and are dropped, leaving the top and
             // bottom at two triangles each.
             b.Box({}, {1, 0, 1}, {});
         },
         4},
        // What lies inside another box, or on its surface facing into it, is left out.
        {"box in a box",
         [](MeshBuilder& b) {
             b.Box({}, {2, 2, 2}, {});
             // Its corners lie about 0.43 from its centre, so however it is turned it reaches no
             // further than 0.64 from the origin, well inside the outer box's 1.
             b.Box({0.2f, 0, 0}, {0.5f, 0.5f, 0.5f}, {}, Quat::Euler({30, 40, 0}));
         },
         12},
        {"cone in a box",
         [](MeshBuilder& b) {
             // The inner solid is added first here, so hiding it cannot depend on the enclosing
             // box being known already.
             b.Column({}, 0.5f, 0, 0.5f, 4, {});
             b.Box({}, {2, 2, 2}, {});
         },
         12},
        {"two boxes side by side",
         [](MeshBuilder& b) {
             // The boxes meet at x = 0 and each loses the face there: 24 - 2 * 2 = 20.
             b.Box({-0.5f, 0, 0}, {1, 1, 1}, {});
             b.Box({0.5f, 0, 0}, {1, 1, 1}, {});
         },
         20},
        {"a box standing on a box",
         [](MeshBuilder& b) {
             b.Box({}, {2, 2, 2}, {});
             // Its bottom is at 1.25 - 0.25 = 1, on the lower box's top, and goes. The lower top
             // stays whole though partly covered: 24 - 2 = 22.
             b.Box({0, 1.25f, 0}, {0.5f, 0.5f, 0.5f}, {});
         },
         22},
        // Sticking out, or on a surface facing out, it shows; only its bottom, inside, goes.
        {"a box through a box's top",
         [](MeshBuilder& b) {
             b.Box({}, {2, 2, 2}, {});
             // It spans y from 0.75 to 1.25. The sides cross the surface at 1 and are kept whole,
             // not cut.
             b.Box({0, 1, 0}, {0.5f, 0.5f, 0.5f}, {});
         },
         22},
        {"a box flush inside a box's side",
         [](MeshBuilder& b) {
             b.Box({}, {2, 2, 2}, {});
             // Its right face is at 0.75 + 0.25 = 1, level with the outer side and facing the same
             // way, so its two triangles stay beside the outer 12.
             b.Box({0.75f, 0, 0}, {0.5f, 0.5f, 0.5f}, {});
         },
         14},
    };
    for (const Case& c : cases) {
        MeshBuilder b(c.name);
        c.build(b);
        const MeshPtr mesh = b.Finish();
        EXPECT_EQ(mesh->triangle_count(), c.triangles) << c.name;
        ExpectDrawable(mesh, c.name);
    }
}

}  // namespace
}  // namespace mf
