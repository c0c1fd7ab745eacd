#include "pictures/pictures.hpp"

namespace pictures {

void PlacePictures() {}

}  // namespace pictures
