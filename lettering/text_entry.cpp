#include "lettering/lettering.hpp"

namespace lettering {

void Lettering() {}

}  // namespace lettering
