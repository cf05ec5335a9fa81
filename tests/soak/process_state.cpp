/*
 * Takes two facts about a live process from text files under /proc, opening the file afresh on
 * each call, and gives nothing where the file cannot be read or parsed.
 */
#include "process_state.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace morvel::soak {

std::optional<pid_t> OnlyChild(pid_t parent) {
  const std::string id = std::to_string(parent);
  std::ifstream in("/proc/" + id + "/task/" + id + "/children");
  long child = 0;
  if (!(in >> child)) return std::nullopt;
  long another = 0;
  if (in >> another) return std::nullopt;
  return static_cast<pid_t>(child);
}

std::optional<char> ProcessState(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The name, in parentheses, may hold anything: the state follows the last ')'.
  const std::size_t close = stat.rfind(')');
  // In "7 (sh) S 1" the ')' is at 5 and the letter at 7.
  if (close == std::string::npos || close + 2 >= stat.size()) return std::nullopt;
  return stat[close + 2];
}

}  // namespace morvel::soak
