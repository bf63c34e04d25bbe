// The RATIO menu: eleven commands for each of the three weights, as one table.
#include <cstdint>
#include <string>
#include <utility>

#include "lessons/lesson_state.h"
#include "lessons/random_groups.h"
#include "runtime/runtime.h"

namespace kl {
namespace {

template <std::int16_t LessonState::*Weight, std::int16_t Value>
void setWeight(platform::WindowId) {
  lesson.*Weight = Value;
}

// PREFIX0_ON .. PREFIX10_ON, setting the weight to 0 .. 10.
template <std::int16_t LessonState::*Weight, std::int16_t... Values>
void bindWeightFamily(const char* prefix, std::integer_sequence<std::int16_t, Values...>) {
  (bindHandler(prefix + std::to_string(Values) + "_ON", &setWeight<Weight, Values>), ...);
}

}  // namespace

void bindRatioHandlers() {
  constexpr auto weights = std::make_integer_sequence<std::int16_t, 11>{};
  bindWeightFamily<&LessonState::lettersRatio>("LEX", weights);
  bindWeightFamily<&LessonState::numbersRatio>("NUX", weights);
  bindWeightFamily<&LessonState::symbolsRatio>("SYX", weights);
}

}  // namespace kl
