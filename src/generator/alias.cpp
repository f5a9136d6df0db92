#include "generator/alias.h"

namespace keldo {

std::string Alias::text() const { return lead + " " + tail; }
Alias composeAlias(const WordList&, RandomSource&) { return {}; }
void requirePairableWords(const WordList&) {}

}  // namespace keldo
