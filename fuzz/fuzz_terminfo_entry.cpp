// Feeds the terminfo reader arbitrary bytes as a compiled entry, and the
// expansion of controls arbitrary control strings. A TERMINFO directory may
// be anyone's, so its files are not trusted. Checked: no crash or sanitizer
// report; every capability of an entry that parses can be looked up, its
// strings lie inside the entry and end there; every expansion ends before any
// NUL byte, however the control is written.
//
// Input: the entry's bytes, then, after the first 0xFF 0xFF pair, a control
// to expand (the entry's own strings are expanded too).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "terminfo/compiled_entry.h"
#include "terminfo/names.h"
#include "terminfo/parameters.h"

namespace {

using namespace morvel::terminfo;

void Check(bool holds) {
  if (!holds) std::abort();
}

void ExpandEveryWay(std::string_view control) {
  static constexpr int kArguments[][kParameterCount] = {
      {0, 0, 0, 0, 0, 0, 0, 0, 0}, {23, 79, 1, 2, 3, 4, 5, 6, 7}, {-1, 65536, 0, 0, 0, 0, 0, 0, 9}};
  for (const auto& arguments : kArguments) {
    StaticVariables statics{};
    const std::string expanded = ExpandParameters(control, arguments, statics);
    Check(expanded.find('\0') == std::string::npos);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find("\xFF\xFF");
  const std::string_view entryBytes = input.substr(0, split);
  if (split != std::string_view::npos) ExpandEveryWay(input.substr(split + 2));

  const auto entry = CompiledEntry::Parse(std::string(entryBytes));
  if (!entry) return 0;
  Check(entry->Names().size() < entryBytes.size());
  for (std::size_t i = 0; i < kStandardCapabilityCount; ++i) {
    const std::string_view name = StandardCapabilityName(i);
    entry->Flag(name);
    entry->Number(name);
    if (const auto value = entry->String(name)) {
      Check(value->size() < entryBytes.size());
      ExpandEveryWay(*value);
    }
  }
  for (const char* name : {"Ss", "Se", "RGB", "Tc", "XT", "Smulx", "U8", "Ms", ""}) {
    entry->Flag(name);
    entry->Number(name);
    if (const auto value = entry->String(name)) ExpandEveryWay(*value);
  }
  return 0;
}
