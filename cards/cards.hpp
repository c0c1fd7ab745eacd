// Stored cards: loading, saving and address labelling.
#pragma once

namespace cards {

void LoadCard();  // F4
void SaveCard();  // F5

}  // namespace cards
