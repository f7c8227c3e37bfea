#pragma once

// A step the frame runs for every body, pair or contact, folded into its caller in the
// WebAssembly build. There a call costs more than natively (V8 checks the stack on entry and
// arguments travel through memory), and the linker's inliner leaves such steps out as too big
// by its measure. Natively the compiler's own choice stands: the macros are empty there.
// MF_WASM_OUTLINE keeps the rare part of such a step (a body that moved) a call of its own, so
// that the folded part stays small.
#if defined(__EMSCRIPTEN__)
#define MF_WASM_INLINE [[gnu::always_inline]]
#define MF_WASM_OUTLINE [[gnu::noinline]]
#else
#define MF_WASM_INLINE
#define MF_WASM_OUTLINE
#endif
