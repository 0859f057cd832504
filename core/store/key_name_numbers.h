// The numbers that the names of an INI section's keys end in, for lists whose keys
// are a base name and a number ("PluginID3", "Installfiles12"). A count such a list's
// file claims may run to billions; asking for every number below it would read the
// file that many times, while the section's names say which numbers can name a key.
#pragma once

#include <algorithm>
#include <vector>

// The numbers from `low` to `high` that the names in `names` (each ended by a NUL,
// the list by a second) end in, ascending, each once. A name of more than ten
// trailing digits names no number in range.
template <class Char>
std::vector<long long> KeyNameNumbers(const Char* names, long long low, long long high) {
    std::vector<long long> numbers;
    for (const Char* name = names; *name != 0;) {
        const Char* end = name;
        while (*end != 0) ++end;
        const Char* digits = end;
        while (digits > name && digits[-1] >= Char('0') && digits[-1] <= Char('9')) --digits;
        if (digits != end && end - digits <= 10) {
            long long n = 0;
            for (const Char* d = digits; d < end; ++d) n = n * 10 + (*d - Char('0'));
            if (n >= low && n <= high) numbers.push_back(n);
        }
        name = end + 1;
    }
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}
