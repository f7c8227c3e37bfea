#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "app/window/window_host.h"
#include "app/window/window_options.h"
#include "engine/profile_store.h"
#include "platform/key_value_store.h"
#include "scene/scene_content.h"

namespace mf {

// The parts of a session in the window, in the order main runs them; tests run them too.

// The host's options that follow from the command line, the same in the desktop window and
// the page: seed, sounds, the clock and ads of scripts and recordings, the local ad network.
// The window's size and the renderer's settings are the caller's.
WindowHostOptions HostOptionsFor(const WindowOptions& options);

// Gives the game its profile and content; a profile on disk also keeps the analytics and the
// messaging client's record in its folder.
void UseProfile(WindowHost& host, ProfileStore::Opened& profile, const std::string& data_folder,
                SceneContent& content);

// Plays a scenario script (a file, or - for standard input) with the sim's commands, dumps
// to `out`. The mouse and touch stay out of the game meanwhile; a window closed during the
// script ends it early. The exit status: 0, 2 for a script that cannot be read or a bad
// line, 1 for a store line that cannot be saved (`persistent`: saves must succeed).
int PlayScript(WindowHost& host, KeyValueStore& store, bool persistent, const std::string& file,
               std::ostream& out, std::ostream& err);

// The player's turn: display frames until the window is closed or Escape pressed.
void PlayUntilClosed(WindowHost& host);

// Steps and draws `frames` more frames as fast as they go, then writes the last as a PNG.
// 0, or 1 with the reason on `err`.
int TakeScreenshot(WindowHost& host, int64_t frames, const std::string& path, std::ostream& err);

// The commit at quit, for anything written since the last frame's. False (and the reason on
// `err`) when the profile file could not take it.
bool SaveAtQuit(KeyValueStore& store, bool persistent, std::ostream& err);

}  // namespace mf
