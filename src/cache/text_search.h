// The byte search under the text probe: where a pattern first occurs in a
// buffer, with or without folding ASCII case, at close to the speed at which
// the buffer can be read from memory.
#ifndef OVELIN_CACHE_TEXT_SEARCH_H_
#define OVELIN_CACHE_TEXT_SEARCH_H_

#include <cstddef>
#include <string_view>

namespace ovelin {

// The first position in [data, data + size) where pattern occurs, or nullptr;
// nullptr for an empty pattern. With fold_case, the data's A-Z are read as
// a-z, so a pattern in lower case matches any mix of capitals (other bytes,
// and the pattern's own, must match exactly). The data is never written.
const char* FindText(const char* data, std::size_t size, std::string_view pattern, bool fold_case);

// FindText looks at this many positions at a time, the most the processor
// allows. Tests run every width the processor has, to the same results.
enum class SearchWidth { k1 = 1, k16 = 16, k32 = 32 };
bool HasSearchWidth(SearchWidth width);
const char* FindTextWith(SearchWidth width, const char* data, std::size_t size,
                         std::string_view pattern, bool fold_case);

}  // namespace ovelin

#endif  // OVELIN_CACHE_TEXT_SEARCH_H_
