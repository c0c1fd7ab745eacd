#include "lettering/lettering.hpp"

namespace lettering {

void Erasing() {}

}  // namespace lettering
