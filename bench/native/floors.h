#pragma once
// The floors of the native cases: the least that the same work can cost, written plainly and
// kept from being optimised away (benchmark::DoNotOptimize hides the inputs and uses the
// results, so the compiler can neither hoist a pass out of the loop nor delete it).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "host_interface/host_records.h"

namespace bench {

// One pass over the values: each read once and folded into a sum, vectorised.
void PlainPass(benchmark::State& state, const std::vector<std::uint32_t>& values);

// The stores of a decoded reply without its rules: every field that the decoder writes gets a
// value taken straight from a frame byte.
void ReplyStores(benchmark::State& state, toran::TObjectRec& object, const std::uint8_t* frame);

// The bytes of a request frame copied from the record: the address up to its zero byte, the
// number and the fixed fields, with the exchange time and the count stored back.
void FrameBytes(benchmark::State& state, toran::TObjectRec& object, double now);

// A text put together from a caption and a suffix in a buffer kept between calls.
void CaptionAndSuffix(benchmark::State& state, const toran::TObjectRec& object, int index,
                      std::string_view suffix);

}  // namespace bench
