// Identifiers: random version-4 UUIDs as 36 lower-case hyphenated characters,
// drawn from the system's secure random source.
#pragma once

#include <string>
#include <string_view>

namespace quorvel {

// A new identifier such as "1b9d6bcd-bbfd-4b2d-9b5d-ab8dfbbd4bed". Cannot fail:
// the kernel's random source blocks only before it is seeded at boot.
std::string new_id();

// True when `text` has the form new_id produces (any version digit, lower-case
// hexadecimal, hyphens at 8, 13, 18 and 23).
bool is_identifier(std::string_view text);

// True when `text` has exactly the form new_id produces: an identifier whose
// version digit is 4 and whose variant digit is 8, 9, a or b.
bool is_random_identifier(std::string_view text);

}  // namespace quorvel
