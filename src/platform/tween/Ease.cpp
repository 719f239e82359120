/*
 * Turns an easing curve and a progress value into eased progress by running the matching tweeny
 * curve from 0 to 1, and converts curves to and from their text names. The switch in evaluate()
 * and the name table list the same enumerators separately, so a new curve needs an entry in both.
 * Nothing here changes at run time, and every function depends on its arguments alone.
 */
#include "platform/tween/Ease.h"

#include <cstddef>
#include <cstdint>
#include <tweeny/easing.h>

namespace gb {
namespace {

// A template because each tweeny curve is an object of its own type. The bounds 0 and 1 make the
// result a fraction that the caller applies to its own range: InQuad at t = 0.5 gives 0.25,
// OutQuad gives 0.75.
template <class Curve>
float run(const Curve& c, float t) {
  return c.run(t, 0.0f, 1.0f);
}

struct Entry {
  Ease ease;
  std::string_view name;
};
// Read in both directions by linear search, so each curve and each name may appear only once; a
// second entry would never be found.
constexpr Entry kNames[] = {
    {Ease::Linear, "Linear"},         {Ease::InQuad, "InQuad"},         {Ease::OutQuad, "OutQuad"},
    {Ease::InOutQuad, "InOutQuad"},   {Ease::InCubic, "InCubic"},       {Ease::OutCubic, "OutCubic"},
    {Ease::InOutCubic, "InOutCubic"}, {Ease::InQuart, "InQuart"},       {Ease::OutQuart, "OutQuart"},
    {Ease::InOutQuart, "InOutQuart"}, {Ease::InQuint, "InQuint"},       {Ease::OutQuint, "OutQuint"},
    {Ease::InOutQuint, "InOutQuint"}, {Ease::InSine, "InSine"},         {Ease::OutSine, "OutSine"},
    {Ease::InOutSine, "InOutSine"},   {Ease::InExpo, "InExpo"},         {Ease::OutExpo, "OutExpo"},
    {Ease::InOutExpo, "InOutExpo"},   {Ease::InCirc, "InCirc"},         {Ease::OutCirc, "OutCirc"},
    {Ease::InOutCirc, "InOutCirc"},   {Ease::InBack, "InBack"},         {Ease::OutBack, "OutBack"},
    {Ease::InOutBack, "InOutBack"},   {Ease::InElastic, "InElastic"},   {Ease::OutElastic, "OutElastic"},
    {Ease::InOutElastic, "InOutElastic"}, {Ease::InBounce, "InBounce"}, {Ease::OutBounce, "OutBounce"},
    {Ease::InOutBounce, "InOutBounce"},
};

}  // namespace

float evaluate(Ease ease, float t) {
  using E = tweeny::easing;
  // The ends are answered without the curve, so a finished tween lands exactly on its end value
  // whatever rounding the curve's formula has, and progress outside 0..1 is held at the nearer
  // end.
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  switch (ease) {
    case Ease::Linear: return run(E::linear, t);
    case Ease::InQuad: return run(E::quadraticIn, t);
    case Ease::OutQuad: return run(E::quadraticOut, t);
    case Ease::InOutQuad: return run(E::quadraticInOut, t);
    case Ease::InCubic: return run(E::cubicIn, t);
    case Ease::OutCubic: return run(E::cubicOut, t);
    case Ease::InOutCubic: return run(E::cubicInOut, t);
    case Ease::InQuart: return run(E::quarticIn, t);
    case Ease::OutQuart: return run(E::quarticOut, t);
    case Ease::InOutQuart: return run(E::quarticInOut, t);
    case Ease::InQuint: return run(E::quinticIn, t);
    case Ease::OutQuint: return run(E::quinticOut, t);
    case Ease::InOutQuint: return run(E::quinticInOut, t);
    case Ease::InSine: return run(E::sinusoidalIn, t);
    case Ease::OutSine: return run(E::sinusoidalOut, t);
    case Ease::InOutSine: return run(E::sinusoidalInOut, t);
    case Ease::InExpo: return run(E::exponentialIn, t);
    case Ease::OutExpo: return run(E::exponentialOut, t);
    case Ease::InOutExpo: return run(E::exponentialInOut, t);
    case Ease::InCirc: return run(E::circularIn, t);
    case Ease::OutCirc: return run(E::circularOut, t);
    case Ease::InOutCirc: return run(E::circularInOut, t);
    case Ease::InBack: return run(E::backIn, t);
    case Ease::OutBack: return run(E::backOut, t);
    case Ease::InOutBack: return run(E::backInOut, t);
    case Ease::InElastic: return run(E::elasticIn, t);
    case Ease::OutElastic: return run(E::elasticOut, t);
    case Ease::InOutElastic: return run(E::elasticInOut, t);
    case Ease::InBounce: return run(E::bounceIn, t);
    case Ease::OutBounce: return run(E::bounceOut, t);
    case Ease::InOutBounce: return run(E::bounceInOut, t);
  }
  // Reached only by a value that is no enumerator, such as a cast integer; it then moves linearly,
  // which agrees with the name easeName() gives it.
  return t;
}

// The view points at a string literal in the table, so it stays valid for the whole run of the
// program.
std::string_view easeName(Ease ease) {
  for (auto& e : kNames)
    if (e.ease == ease) return e.name;
  return "Linear";
}

// The match is exact and case-sensitive: "OutQuad" is found, "outquad" gives nullopt.
std::optional<Ease> easeFromName(std::string_view name) {
  for (auto& e : kNames)
    if (e.name == name) return e.ease;
  return std::nullopt;
}

}  // namespace gb
