// Counting many drops at once: the drops are split into streams that each start at their own
// place in the generator's sequence (found by jumping ahead), and the streams advance side by
// side in the processor's vector registers. The counts are exactly those of drop_one, drop
// after drop, from the same generator state.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "model/generator.h"

namespace model {

using DropCounts = std::array<std::uint64_t, 10>;

// The widths the counting can run at; `plain` is portable C++ for any processor.
enum class VectorWidth { plain, avx2, avx512 };

std::string_view name(VectorWidth width);
bool supported(VectorWidth width);
// The widest that this processor runs, checked once.
VectorWidth best_vector_width();

// The bins of `drops` drops of height `height`, the first drawing from `start`: what
// classer_lache adds up over drops 1 to `drops`. Heights outside 1 to 9 count nothing.
// `width` must be supported.
DropCounts count_drops(Generator start, std::int32_t height, std::uint64_t drops,
                       VectorWidth width = best_vector_width());

// The draws `drops` drops of height `height` make: none when the height is 0 or less.
std::uint64_t draws_of(std::int32_t height, std::uint64_t drops);

}  // namespace model
