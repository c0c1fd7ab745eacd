#include "cards/cards.hpp"

namespace cards {

void LoadCard() {}

}  // namespace cards
