// SPDX-License-Identifier: GPL-3.0-or-later
// The frames of the starter disk: each is built by the frame tool's tile
// builder from a corner tile and edge tiles drawn here (lines, dots,
// hearts, stars, holly, flowers, waves), so that users can make theirs the
// same way.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "programs/frame/frame_art.hpp"

namespace frames {

struct StarterFrame {
  std::string name;   // base name of the ".rnd" file, at most 8 characters
  std::string title;  // what it shows, for the list of sources
  FrameTiles tiles;
  Bitmap frame;
};

// Every starter frame with its tiles and the frame built from them.
std::vector<StarterFrame> StarterFrames();

// Writes the starter frames as out/a/rand/NAME.rnd and appends their
// names (relative to out) to `files` and a paragraph about them to
// `sources`. With a previews folder, also writes rand.png there, a sheet
// of all frames. False with a reason when a file cannot be written.
bool WriteStarterFrames(const std::filesystem::path& out, const std::filesystem::path& previews,
                        std::vector<std::string>& files, std::string& sources, std::string& error);

}  // namespace frames
