#include "shell/shell.hpp"

namespace shell {

// The version screen comes with the shape capture.
void VersionScreen() {}

}  // namespace shell
