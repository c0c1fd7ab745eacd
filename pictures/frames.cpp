#include "pictures/pictures.hpp"

namespace pictures {

void PlaceFrame() {}

}  // namespace pictures
