#include "cards/cards.hpp"

namespace cards {

void SaveCard() {}

}  // namespace cards
