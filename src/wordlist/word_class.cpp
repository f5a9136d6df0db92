/*
 * Tallies a list's words by class in one walk, judging each by its last byte alone.
 */
#include "wordlist/word_class.h"

#include "wordlist/word_list.h"

namespace keldo {

ClassCounts countClasses(const WordList& words) {
    ClassCounts counts;
    // Words are numbered from 1 to count() inclusive; an empty list leaves all four counts zero.
    for (int i = 1; i <= words.count(); ++i) {
        switch (classOf(words.word(i))) {
        case WordClass::plain: ++counts.plain; break;
        case WordClass::excluded: ++counts.excluded; break;
        case WordClass::lead: ++counts.lead; break;
        case WordClass::tail: ++counts.tail; break;
        }
    }
    return counts;
}

}  // namespace keldo
