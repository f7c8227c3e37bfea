#pragma once

namespace mf {

// An inspector tag for buttons; it has no members and no effect at run time.
struct ButtonAttribute {};

}  // namespace mf
