/*
 * Counts the bins of many drops by cutting one generator sequence into equal consecutive
 * stretches, one per lane, and advancing all lanes together. count_drops computes each lane's
 * starting state, picks the routine for the requested width, then hands the drops left over to
 * count_one_by_one, which continues where the last lane ends. The width-specific routines pass
 * through count_streams, which turns the height into a template argument, to count_lanes, which
 * does the counting. All of them add into the same DropCounts, so the order in which lanes finish
 * does not affect the totals.
 */
#include "model/streams.h"

#include <algorithm>
#include <cstring>

namespace model {

namespace {

// Drops done by the plain loop: the remainder that does not fill every stream.
void count_one_by_one(Generator& g, std::int32_t height, std::uint64_t drops, DropCounts& out) {
    // `height` must be at most 9, since `rights` can reach it and indexes the ten bins directly.
    for (std::uint64_t i = 0; i < drops; ++i) {
        std::uint32_t rights = 0;
        for (std::int32_t step = 0; step < height; ++step) {
            rights += g.draw(2);
        }
        ++out[rights];
    }
}

// Vectors of 32-bit states, and of bytes the same size.
template <int Bytes>
struct Vectors {
    using u32 [[gnu::vector_size(Bytes)]] = std::uint32_t;
    using u8 [[gnu::vector_size(Bytes)]] = std::uint8_t;
};

// Four vectors of streams, each stream making `per_stream` drops from its own state. A drop's
// bin is its number of steps to the right (draw(2) is the state's top bit), so each stream adds
// up top bits. The four vectors' bins, at most 9, are packed as the bytes of one vector and
// counted per bin in byte counters, emptied before they could overflow. Four independent
// vectors hide the latency of the multiplication.
template <int Height, int Bytes>
[[gnu::always_inline]] inline void count_lanes(const std::uint32_t* states,
                                               std::uint64_t per_stream, DropCounts& out) {
    using u32 = typename Vectors<Bytes>::u32;
    using u8 = typename Vectors<Bytes>::u8;
    // Each 32-bit state yields one byte of `packed`, so a vector of Bytes bytes holds the bins of
    // exactly Bytes streams.
    constexpr std::uint64_t streams = Bytes;  // four vectors of Bytes / 4 states
    u32 x[4];
    std::memcpy(x, states, sizeof x);
    // Adding a scalar to a zero vector copies it into every element.
    const u32 a = u32{} + Generator::multiplier;
    const u32 c = u32{} + Generator::increment;
    for (std::uint64_t done = 0; done < per_stream;) {
        // A byte counter gains at most one per drop, so 255 drops are the most it can take without
        // wrapping to 0.
        const std::uint64_t batch = std::min<std::uint64_t>(255, per_stream - done);
        u8 bins[Height] = {};  // bin Height is what the others leave
        for (std::uint64_t i = 0; i < batch; ++i) {
            u32 rights[4] = {};
#pragma GCC unroll 9
            for (int step = 0; step < Height; ++step) {
#pragma GCC unroll 4
                for (int v = 0; v < 4; ++v) {
                    // The state advances before its top bit is read, so the starting states are
                    // those from before a lane's first draw. Unsigned elements wrap modulo 2^32.
                    x[v] = x[v] * a + c;
                    rights[v] += x[v] >> 31;
                }
            }
            // Counts of 3, 5, 0 and 9 in the same element of the four vectors pack into
            // 0x09000503. No count exceeds 9, so none spills into its neighbour's byte.
            const u32 packed = rights[0] | rights[1] << 8 | rights[2] << 16 | rights[3] << 24;
            u8 bytes;
            std::memcpy(&bytes, &packed, sizeof bytes);
#pragma GCC unroll 9
            for (int k = 0; k < Height; ++k) {
                // A match is all ones: minus one.
                bins[k] -= (u8)(bytes == (u8{} + static_cast<std::uint8_t>(k)));
            }
        }
        // The batch made batch * streams drops, each in one bin from 0 to Height, so bin Height
        // needs no comparison of its own. With 16 streams and 255 drops each, 4080 in all, 4000
        // found in the lower bins leave 80 for it.
        std::uint64_t counted = 0;
        for (int k = 0; k < Height; ++k) {
            std::uint8_t each[Bytes];
            std::memcpy(each, &bins[k], sizeof each);
            std::uint64_t sum = 0;
            for (std::uint8_t n : each) {
                sum += n;
            }
            out[static_cast<std::size_t>(k)] += sum;
            counted += sum;
        }
        out[Height] += batch * streams - counted;
        done += batch;
    }
}

template <int Bytes>
[[gnu::always_inline]] inline void count_streams(std::uint32_t* states, std::int32_t height,
                                                 std::uint64_t per_lane, DropCounts& out) {
    // A height known at compile time lets the step and bin loops unroll completely. Other heights
    // count nothing.
    switch (height) {
        case 1:
            count_lanes<1, Bytes>(states, per_lane, out);
            break;
        case 2:
            count_lanes<2, Bytes>(states, per_lane, out);
            break;
        case 3:
            count_lanes<3, Bytes>(states, per_lane, out);
            break;
        case 4:
            count_lanes<4, Bytes>(states, per_lane, out);
            break;
        case 5:
            count_lanes<5, Bytes>(states, per_lane, out);
            break;
        case 6:
            count_lanes<6, Bytes>(states, per_lane, out);
            break;
        case 7:
            count_lanes<7, Bytes>(states, per_lane, out);
            break;
        case 8:
            count_lanes<8, Bytes>(states, per_lane, out);
            break;
        case 9:
            count_lanes<9, Bytes>(states, per_lane, out);
            break;
        default:
            break;
    }
}

// Sizes the array of starting states in count_drops, so it must be no less than the largest value
// lanes returns.
constexpr int max_lanes = 64;

// These numbers must equal the Bytes argument that the routine for the same width gives
// count_streams.
int lanes(VectorWidth width) {
    switch (width) {
        case VectorWidth::avx512:
            return 64;  // four vectors of 16 states
        case VectorWidth::avx2:
            return 32;  // of 8
        case VectorWidth::plain:
            break;
    }
    return 16;  // of 4
}

void count_streams_plain(std::uint32_t* states, std::int32_t height, std::uint64_t per_lane,
                         DropCounts& out) {
    count_streams<16>(states, height, per_lane, out);
}

#if defined(__x86_64__) || defined(__i386__)
#define GALTON_X86 1
// Only this function and what is inlined into it may use AVX2 instructions, which is why the
// templates above are always_inline. It must run only on a processor that has them.
[[gnu::target("avx2")]] void count_streams_avx2(std::uint32_t* states, std::int32_t height,
                                                std::uint64_t per_lane, DropCounts& out) {
    count_streams<32>(states, height, per_lane, out);
}

[[gnu::target("avx512f,avx512bw")]] void count_streams_avx512(std::uint32_t* states,
                                                              std::int32_t height,
                                                              std::uint64_t per_lane,
                                                              DropCounts& out) {
    count_streams<64>(states, height, per_lane, out);
}
#endif

}  // namespace

std::string_view name(VectorWidth width) {
    switch (width) {
        case VectorWidth::avx512:
            return "avx512";
        case VectorWidth::avx2:
            return "avx2";
        case VectorWidth::plain:
            break;
    }
    return "plain";
}

bool supported(VectorWidth width) {
#ifdef GALTON_X86
    switch (width) {
        case VectorWidth::avx512:
            // Both are needed: the 512-bit operations on bytes belong to AVX-512BW, not to the
            // foundation set.
            return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
        case VectorWidth::avx2:
            return __builtin_cpu_supports("avx2");
        case VectorWidth::plain:
            return true;
    }
#endif
    return width == VectorWidth::plain;
}

VectorWidth best_vector_width() {
    // Tried from widest to narrowest; the static is initialised on the first call and reused
    // afterwards.
    static const VectorWidth best = supported(VectorWidth::avx512) ? VectorWidth::avx512
                                    : supported(VectorWidth::avx2) ? VectorWidth::avx2
                                                                   : VectorWidth::plain;
    return best;
}

std::uint64_t draws_of(std::int32_t height, std::uint64_t drops) {
    // The test comes before the cast, which would turn a negative height into a huge count.
    return height <= 0 ? 0 : static_cast<std::uint64_t>(height) * drops;
}

// `start` is a copy, so the caller's generator does not move.
DropCounts count_drops(Generator start, std::int32_t height, std::uint64_t drops,
                       VectorWidth width) {
    DropCounts out{};
    if (height < 1 || height > 9) {
        return out;
    }
    const int n = lanes(width);
    // 1000 drops on 64 lanes give 15 per lane, 960 in all, and leave 40 for the plain loop. With
    // fewer drops than lanes, everything goes to that loop.
    const std::uint64_t per_lane = drops / static_cast<std::uint64_t>(n);
    if (per_lane > 0) {
        // Lane l starts where drop l * per_lane starts.
        const Generator::Step lane_step = Generator::Step::of(draws_of(height, per_lane));
        alignas(64) std::uint32_t states[max_lanes];
        std::uint32_t state = start.state;
        for (int l = 0; l < n; ++l) {
            // Stored before the jump, so lane 0 starts at `start` itself. At height 9 with 15
            // drops per lane, each jump skips 135 draws.
            states[l] = state;
            state = lane_step.apply(state);
        }
        switch (width) {
#ifdef GALTON_X86
            case VectorWidth::avx512:
                count_streams_avx512(states, height, per_lane, out);
                break;
            case VectorWidth::avx2:
                count_streams_avx2(states, height, per_lane, out);
                break;
#endif
            default:
                count_streams_plain(states, height, per_lane, out);
                break;
        }
        // After n jumps, `state` stands just past the last lane's final draw, where the first
        // leftover drop begins.
        start.state = state;
    }
    count_one_by_one(start, height, drops - per_lane * static_cast<std::uint64_t>(n), out);
    return out;
}

}  // namespace model
