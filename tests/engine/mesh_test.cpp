/*
 * Checks that a mesh can tell whether it is fit to draw, and that its bounds are right. The fault
 * cases each start from a fresh copy of one valid triangle and spoil a single thing, so the
 * refusal can only come from that fault. The error text must name both the fault and the mesh.
 */
#include "platform/mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace mf {
namespace {

Mesh OneTriangle() {
    Mesh mesh;
    mesh.name = "triangle";
    mesh.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    mesh.colors = {{}, {}, {}};
    mesh.indices = {0, 1, 2};
    return mesh;
}

TEST(Mesh, AWholeTriangleIsWellFormed) {
    std::string error;
    EXPECT_TRUE(OneTriangle().WellFormed(error)) << error;
}

TEST(Mesh, EachFaultARendererWouldTripOnIsNamed) {
    struct Case {
        const char* fault;
        std::function<void(Mesh&)> spoil;
        const char* message;
    };
    // The number after "at" is a place in the index list for indices, but a vertex for positions
    // and normals. Indices 0, 1, 3 with three vertices fail at place 2, as the highest valid index
    // is 2.
    const Case cases[] = {
        {"no triangles", [](Mesh& m) { m.indices.clear(); }, "0 indices"},
        {"a partial triangle", [](Mesh& m) { m.indices.push_back(0); }, "4 indices"},
        {"an index past the end", [](Mesh& m) { m.indices[2] = 3; }, "index out of range at 2"},
        {"a normal too few", [](Mesh& m) { m.normals.pop_back(); }, "2 normals"},
        {"a colour too many", [](Mesh& m) { m.colors.push_back({}); }, "4 colours"},
        {"a position not a number",
         [](Mesh& m) { m.positions[1].y = std::numeric_limits<float>::quiet_NaN(); },
         "position not finite at vertex 1"},
        {"an infinite position",
         [](Mesh& m) { m.positions[2].x = std::numeric_limits<float>::infinity(); },
         "position not finite at vertex 2"},
        {"a normal twice too long",
         [](Mesh& m) {
             m.normals[0] = {0, 0, 2};
         },
         "normal not unit length at vertex 0"},
        {"a zero normal", [](Mesh& m) { m.normals[1] = {}; }, "normal not unit length at vertex 1"},
    };
    for (const Case& c : cases) {
        Mesh mesh = OneTriangle();
        c.spoil(mesh);
        std::string error;
        EXPECT_FALSE(mesh.WellFormed(error)) << c.fault;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.fault << ": " << error;
        EXPECT_NE(error.find("'triangle'"), std::string::npos) << c.fault << ": " << error;
    }
}

TEST(Mesh, BoundsHoldEveryPosition) {
    Mesh mesh = OneTriangle();
    // Vertex 1 now sets the lowest x and the highest y and z; the other corners, at x 0 and z 0,
    // set the rest.
    mesh.positions[1] = {-2, 5, 3};
    EXPECT_EQ(mesh.bounds_min(), (Vec3{-2, 0, 0}));
    EXPECT_EQ(mesh.bounds_max(), (Vec3{0, 5, 3}));
    EXPECT_EQ(Mesh{}.bounds_max(), Vec3{});
}

}  // namespace
}  // namespace mf
