#include "printing/printing.hpp"

namespace printing {

void PrintMenu() {}

}  // namespace printing
