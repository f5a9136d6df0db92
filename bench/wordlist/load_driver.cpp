// A program that only loads a word list, for measuring a whole load from outside (time, peak
// memory) beside other programs:
//   wordlist-load DIR                     loads DIR/KELDO.DAT and prints its count
//   wordlist-load --list FILE [--lf]      loads FILE as keldo --list does (any number of words)
//   wordlist-load --make long|dictionary|million DIR   writes one of the benchmark lists into DIR
#include <cstdio>
#include <cstring>
#include <string>

#include "base/run_error.h"
#include "run/error_table.h"
#include "bench_lists.h"
#include "wordlist/word_list.h"

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--make") == 0) {
        if (std::strcmp(argv[2], "long") == 0) {
            keldo::bench::writeLongLineList(argv[3]);
        } else if (std::strcmp(argv[2], "dictionary") == 0) {
            keldo::bench::writeDictionaryList(argv[3]);
        } else if (std::strcmp(argv[2], "million") == 0) {
            keldo::bench::writeMillionWordList(argv[3]);
        } else {
            return 2;
        }
        return 0;
    }
    keldo::ListSource source;
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "--list") == 0) {
        source.file = argv[2];
        source.rules.lfEndsItems = argc == 4 && std::strcmp(argv[3], "--lf") == 0;
    } else if (argc == 2) {
        source.directory = argv[1];
    } else {
        std::fprintf(stderr, "usage: wordlist-load DIR | wordlist-load --list FILE [--lf] | "
                             "wordlist-load --make long|dictionary|million DIR\n");
        return 2;
    }
    try {
        keldo::OpenFile listFile;
        const keldo::WordList words = keldo::loadWordList(listFile, source);
        std::printf("%d words\n", words.count());
    } catch (const keldo::RunError& error) {
        std::printf("%s: %s\n", std::string(keldo::errorText(error.number)).c_str(), error.detail.c_str());
        return 1;
    }
    return 0;
}
