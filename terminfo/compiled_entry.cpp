/*
 * Checks a compiled terminfo entry once, then answers lookups by capability name straight from its
 * bytes. Parse walks the sections in file order, records where each starts and how many values it
 * holds, and gives up when one would run past the end; the lookups lean on those bounds and check
 * just the index and the string offset. Flag, Number and String ask FindStandardCapability first
 * and turn to the extended names only when the name is not a standard one. The string views handed
 * out point into the entry's own bytes, so they last no longer than the entry does.
 */
#include "terminfo/compiled_entry.h"

#include <utility>

#include "terminfo/names.h"

namespace morvel::terminfo {
namespace {

// The magic numbers of the two formats: numbers in two bytes, or in four.
constexpr unsigned kLegacyMagic = 0432;
constexpr unsigned kWideMagic = 01036;

constexpr int kAbsent = -1;

// Low byte first: the bytes 1A 01 read as 0x11A. The cast through unsigned char keeps a byte of
// 0x80 or more from spreading its sign into the high bits. The caller makes sure that at + 1 is
// inside.
unsigned Short(const std::string& bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]) |
         (static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 1])) << 8);
}

// A number as the format stores it: an unsigned short, or a signed int in
// the wide format; -1 when absent or cancelled (-2 in the file).
int NumberValue(const std::string& bytes, std::size_t at, std::size_t width) {
  if (width == 2) {
    const unsigned value = Short(bytes, at);
    return value >= 0xFFFE ? kAbsent : static_cast<int>(value);
  }
  const unsigned value = Short(bytes, at) | (Short(bytes, at + 2) << 16);
  return value >= 0xFFFFFFFEu ? kAbsent : static_cast<int>(value);
}

// The string at `offset` of a table of `size` bytes at `table`, if it is
// one: an offset inside the table, and a NUL before the table's end.
std::optional<std::size_t> StringOffset(const std::string& bytes, unsigned offset,
                                        std::size_t table, std::size_t size) {
  if (offset == 0xFFFF || offset == 0xFFFE || offset >= size) return std::nullopt;
  // A search that finds no NUL gives npos, which lies past the table's end too, so one comparison
  // covers both cases.
  if (bytes.find('\0', table + offset) >= table + size) return std::nullopt;
  return table + offset;
}

}  // namespace

std::optional<CompiledEntry> CompiledEntry::Parse(std::string bytes) {
  constexpr std::size_t kHeader = 12;
  if (bytes.size() < kHeader || bytes.size() > kMaxEntrySize) return std::nullopt;
  const unsigned magic = Short(bytes, 0);
  if (magic != kLegacyMagic && magic != kWideMagic) return std::nullopt;
  CompiledEntry e;
  e.numberWidth_ = magic == kWideMagic ? 4 : 2;
  const std::size_t namesSize = Short(bytes, 2);
  e.flags_.count = Short(bytes, 4);
  e.numbers_.count = Short(bytes, 6);
  e.strings_.count = Short(bytes, 8);
  e.tableSize_ = Short(bytes, 10);
  // Counts of 0xFFFF and the like are no entry's.
  for (const std::size_t count :
       {namesSize, e.flags_.count, e.numbers_.count, e.strings_.count, e.tableSize_}) {
    if (count >= 0x8000) return std::nullopt;
  }
  std::size_t at = kHeader;
  // Names() reads up to the first NUL with no length to stop it, so there must be one inside the
  // names section.
  if (namesSize == 0 || bytes.find('\0', at) >= at + namesSize) return std::nullopt;
  at += namesSize;
  e.flags_.at = at;
  at += e.flags_.count;
  // With 5 bytes of names and 2 flags the flags end at 12 + 5 + 2 = 19, so the numbers start at
  // 20.
  at += at % 2;  // the numbers start on an even byte
  e.numbers_.at = at;
  at += e.numbers_.count * e.numberWidth_;
  e.strings_.at = at;
  at += e.strings_.count * 2;
  e.table_ = at;
  at += e.tableSize_;
  // One check covers all the sections, as each starts where the one before it ended. No value is
  // read from them before this point.
  if (at > bytes.size()) return std::nullopt;

  // The extended capabilities, when the entry has them: their values, then
  // the offsets of their strings and of their names in one table, whose
  // names follow the strings.
  at += at % 2;
  constexpr std::size_t kExtendedHeader = 10;
  // Fewer than ten bytes left over are no extended header: the entry then keeps its standard
  // capabilities, and the extended counts stay 0.
  if (at + kExtendedHeader <= bytes.size()) {
    e.extendedFlags_.count = Short(bytes, at);
    e.extendedNumbers_.count = Short(bytes, at + 2);
    e.extendedStrings_.count = Short(bytes, at + 4);
    e.extendedTableSize_ = Short(bytes, at + 8);
    for (const std::size_t count : {e.extendedFlags_.count, e.extendedNumbers_.count,
                                    e.extendedStrings_.count, e.extendedTableSize_}) {
      if (count >= 0x8000) return std::nullopt;
    }
    at += kExtendedHeader;
    e.extendedFlags_.at = at;
    at += e.extendedFlags_.count;
    at += at % 2;
    e.extendedNumbers_.at = at;
    at += e.extendedNumbers_.count * e.numberWidth_;
    e.extendedStrings_.at = at;
    at += e.extendedStrings_.count * 2;
    e.extendedNames_.at = at;
    // Each extended capability has one name, in the order flags, numbers, strings.
    e.extendedNames_.count =
        e.extendedFlags_.count + e.extendedNumbers_.count + e.extendedStrings_.count;
    at += e.extendedNames_.count * 2;
    e.extendedTable_ = at;
    at += e.extendedTableSize_;
    if (at > bytes.size()) return std::nullopt;
    // The names start where the strings that are there end.
    for (std::size_t i = 0; i < e.extendedStrings_.count; ++i) {
      const auto offset = StringOffset(bytes, Short(bytes, e.extendedStrings_.at + 2 * i),
                                       e.extendedTable_, e.extendedTableSize_);
      // The + 1 is for the NUL: the strings "ab" and "c" put the names 3 + 2 = 5 bytes into the
      // table. Absent strings take no room.
      if (offset) e.extendedNamesBase_ += bytes.find('\0', *offset) - *offset + 1;
    }
  }
  e.bytes_ = std::move(bytes);
  return e;
}

std::string_view CompiledEntry::Names() const { return std::string_view(bytes_.data() + 12); }

bool CompiledEntry::FlagAt(std::size_t index) const {
  // Read as signed, the bytes 0xFF and 0xFE are -1 and -2, so an absent or cancelled flag is false
  // like a zero one.
  return index<flags_.count&& static_cast<signed char>(bytes_[flags_.at + index])> 0;
}

int CompiledEntry::NumberAt(const Section& numbers, std::size_t index) const {
  // An entry may hold fewer values than there are standard capabilities; those past its count are
  // absent.
  if (index >= numbers.count) return kAbsent;
  return NumberValue(bytes_, numbers.at + index * numberWidth_, numberWidth_);
}

std::optional<std::string_view> CompiledEntry::StringAt(const Section& offsets, std::size_t table,
                                                        std::size_t tableSize,
                                                        std::size_t index) const {
  if (index >= offsets.count) return std::nullopt;
  const auto offset = StringOffset(bytes_, Short(bytes_, offsets.at + 2 * index), table, tableSize);
  if (!offset) return std::nullopt;
  return std::string_view(bytes_.data() + *offset);
}

std::optional<std::size_t> CompiledEntry::FindExtended(std::size_t first, std::size_t count,
                                                       std::string_view name) const {
  const std::size_t base = extendedTable_ + extendedNamesBase_;
  const std::size_t size =
      extendedTableSize_ > extendedNamesBase_ ? extendedTableSize_ - extendedNamesBase_ : 0;
  for (std::size_t i = 0; i < count; ++i) {
    const auto offset =
        StringOffset(bytes_, Short(bytes_, extendedNames_.at + 2 * (first + i)), base, size);
    if (offset && std::string_view(bytes_.data() + *offset) == name) return i;
  }
  return std::nullopt;
}

bool CompiledEntry::Flag(std::string_view capname) const {
  // A standard name of another kind ends the lookup here: Flag("cols") is false, whatever the
  // extended names hold.
  if (const auto standard = FindStandardCapability(capname)) {
    return standard->kind == Kind::Flag && FlagAt(standard->index);
  }
  const auto i = FindExtended(0, extendedFlags_.count, capname);
  return i && static_cast<signed char>(bytes_[extendedFlags_.at + *i]) > 0;
}

int CompiledEntry::Number(std::string_view capname) const {
  if (const auto standard = FindStandardCapability(capname)) {
    return standard->kind == Kind::Number ? NumberAt(numbers_, standard->index) : kAbsent;
  }
  const auto i = FindExtended(extendedFlags_.count, extendedNumbers_.count, capname);
  return i ? NumberAt(extendedNumbers_, *i) : kAbsent;
}

std::optional<std::string_view> CompiledEntry::String(std::string_view capname) const {
  if (const auto standard = FindStandardCapability(capname)) {
    if (standard->kind != Kind::String) return std::nullopt;
    return StringAt(strings_, table_, tableSize_, standard->index);
  }
  const auto i =
      FindExtended(extendedFlags_.count + extendedNumbers_.count, extendedStrings_.count, capname);
  if (!i) return std::nullopt;
  return StringAt(extendedStrings_, extendedTable_, extendedTableSize_, *i);
}

}  // namespace morvel::terminfo
