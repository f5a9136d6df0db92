// The page's address as a command line: ?at=12:34:56&lf=1&encoding=utf-8&append=1&out=party.txt
// is keldo --at=12:34:56 --lf --encoding=utf-8 --append -- party.txt, so that the page takes
// exactly what the program's option parser takes and refuses what it refuses.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "run/option_table.h"

namespace keldo {

// The arguments that the query part of an address (with or without its "?") stands for, in its
// order: each name=value as --name=value; a name with the value 1, or with none, as --name (the
// options without a value, such as lf and append: "lf=0" leaves the option out); out=NAME as
// the output file name after "--", whatever it holds. Names and values are URL-decoded
// ("%20" and "+" are blanks).
std::vector<std::string> argumentsFromQuery(std::string_view query);

// One parameter of a query: as written ("at=12%3A34"), its name and value decoded, and whether it
// had a value at all ("lf" has none).
struct QueryParameter {
    std::string_view written;
    std::string name;
    std::string value;
    bool valued = false;
};

// The parameters of `query` (with or without its "?"), in its order; empty ones ("&&") left out.
std::vector<QueryParameter> queryParameters(std::string_view query);

// The query that `parameters` make, as they were written: "?at=12%3A34&lf", or empty for none.
std::string queryOf(const std::vector<QueryParameter>& parameters);

// Whether a parameter of `query` stands for the option `key`, as --NAME stands for it on the
// command line: by its long name, or by a beginning of it that begins no other option's
// ("form=csv" is --format=csv).
bool asksFor(std::string_view query, OptionKey key);

}  // namespace keldo
