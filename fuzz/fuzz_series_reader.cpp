// Reads arbitrary bytes as a rate series, whole, a byte at a time and in
// pieces of a length the input chooses, and aborts when the three differ:
// the usual line of a download has a path of its own, which pieces of one
// byte never take, so the general path is the other side of every line.
// Nothing may crash, hang or read outside the bytes either way.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "history/input_error.h"
#include "history/rate_series.h"

namespace {

using morvel::history::InputError;
using morvel::history::RateSeries;
using morvel::history::SeriesReader;

// What reading gave, as text: the fault's message, or every figure kept.
std::string Outcome(std::string_view bytes, std::size_t piece) {
  SeriesReader reader("fuzz.csv");
  try {
    for (std::size_t at = 0; at < bytes.size(); at += piece) reader.Feed(bytes.substr(at, piece));
    const RateSeries series = reader.Finish();
    std::string text = std::to_string(series.lines) + " " + std::to_string(series.observations) +
                       " " + std::to_string(series.first) + " " + std::to_string(series.last);
    for (const auto& week : series.weeks) {
      text += " " + std::to_string(week.week) + ":" + std::to_string(week.count) + ":" +
              std::to_string(week.sum);
    }
    return text;
  } catch (const InputError& error) {
    return std::string("fault ") + error.what();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t piece = 1 + data[0] % 64;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string whole = Outcome(bytes, bytes.size() + 1);
  if (Outcome(bytes, 1) != whole || Outcome(bytes, piece) != whole) std::abort();
  return 0;
}
