// The host program's machine root on the host's file system: a folder that is, or
// may become, a machine root. A folder holding other files is refused unless it
// already is one, so that a mistyped --root never scatters files into a user's folder.
#pragma once

#include <string>

// The file the host program leaves in every machine root it sets up.
extern const char kMachineRootMarker[];

// Makes `root` ready to serve as a machine root: creates it when missing and leaves
// the marker in it. False with the reason in *error when it cannot be used: it is a
// file, a file lies in its path, it cannot be created or written, or it holds other
// files and no machine root.
bool PrepareMachineRoot(const std::string& root, std::string* error);
