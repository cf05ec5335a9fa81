#include "history/fetch/api_answer.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "history/dates.h"
#include "history/rate_series.h"

namespace morvel::history {
namespace {

using Json = nlohmann::json;

// The member `name` of `object` as a string, when it is one.
const std::string* StringMember(const Json& object, const char* name) {
  const auto found = object.find(name);
  if (found == object.end() || !found->is_string()) return nullptr;
  return found->get_ptr<const std::string*>();
}

// Why an observation's date and value cannot be a line of the series; empty
// when they can.
std::string ObservationProblem(const Json& observation) {
  if (!observation.is_object()) return "not an object";
  const std::string* date = StringMember(observation, "date");
  const std::string* value = StringMember(observation, "value");
  if (date == nullptr || value == nullptr) return "no date or no value";
  if (!ParseIsoDate(*date)) return "\"" + Printable(*date, 40) + "\" is not a date (YYYY-MM-DD)";
  try {
    ParseValue(*value);
  } catch (const std::exception& error) {
    return error.what();
  }
  return {};
}

}  // namespace

CheckedSeries CheckApiAnswer(const Answer& answer, std::string_view series) {
  const Json json = Json::parse(answer.body, nullptr, false);
  if (std::string problem = TransferProblem(answer); !problem.empty()) {
    if (answer.failure.empty() && json.is_object()) {
      if (const std::string* message = StringMember(json, "error_message")) {
        problem += ": " + Printable(*message);
      }
    }
    return {{}, problem};
  }
  if (json.is_discarded()) return {{}, "the API's answer is not JSON"};
  const auto observations = json.is_object() ? json.find("observations") : json.end();
  if (!json.is_object() || observations == json.end() || !observations->is_array()) {
    return {{}, "the API's answer has no list of observations"};
  }
  // An answer holds at most the API's limit of observations; one that holds
  // fewer than the series has would be taken for a shorter series.
  if (const auto count = json.find("count"); count != json.end() && count->is_number_unsigned() &&
                                             count->get<std::uint64_t>() > observations->size()) {
    return {{},
            "the API's answer holds " + std::to_string(observations->size()) + " of " +
                std::to_string(count->get<std::uint64_t>()) + " observations"};
  }
  std::string csv = "observation_date," + std::string(series) + "\n";
  std::size_t number = 0;
  for (const Json& observation : *observations) {
    ++number;
    if (const std::string problem = ObservationProblem(observation); !problem.empty()) {
      return {{}, "observation " + std::to_string(number) + ": " + problem};
    }
    csv += *StringMember(observation, "date") + "," + *StringMember(observation, "value") + "\n";
  }
  const std::string problem = SeriesTextProblem(
      csv, [](std::size_t line) { return "observation " + std::to_string(line - 1); });
  if (!problem.empty()) return {{}, problem};
  return {csv, {}};
}

}  // namespace morvel::history
