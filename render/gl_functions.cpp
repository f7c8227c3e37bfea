/*
 * Fills the table of entry points by asking the given loader for each function by name, stopping
 * at the first one it cannot supply.
 */
#include "render/gl_functions.h"

namespace mf {

bool Gl::Load(GlProcLoader loader, std::string& error) {
    if (loader == nullptr) {
        error = "no OpenGL function loader was given";
        return false;
    }
// For ActiveTexture this asks for "glActiveTexture"; the return leaves Load itself, with the
// pointers found earlier still set.
#define MF_GL_LOAD(type, name)                                                           \
    name = reinterpret_cast<type>(loader("gl" #name));                                   \
    if (name == nullptr) {                                                               \
        error = "the OpenGL context lacks gl" #name " (OpenGL 3.3 or ES 3.0 is needed)"; \
        return false;                                                                    \
    }
    MF_GL_FUNCTIONS(MF_GL_LOAD)
#undef MF_GL_LOAD
    return true;
}

}  // namespace mf
