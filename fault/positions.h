#pragma once

// Every place in the program that can raise a fault, with its fixed code
// position. Kept in one list so that no two places share a value and a report
// always points at the same place from run to run.

#include "fault/fault.h"

namespace morvel::fault_at {

// models: the segment of the recession models
inline constexpr CodePosition kNormalCdfPower{0x0F3A, 0x02B6};
inline constexpr CodePosition kIndexBStore{0x0F3A, 0x0134};
inline constexpr CodePosition kIndexAStore{0x0F3A, 0x01C8};
inline constexpr CodePosition kProbabilityBStore{0x0F3A, 0x0162};
inline constexpr CodePosition kProbabilityAStore{0x0F3A, 0x01F2};

// dialogue: the calculator driver and the entry routines
inline constexpr CodePosition kSpreadStore{0x0C81, 0x00E4};
inline constexpr CodePosition kAskNumberStore{0x0C81, 0x03A2};
inline constexpr CodePosition kConversionOverflow{0x0C81, 0x0512};
inline constexpr CodePosition kRadixOverflow{0x0C81, 0x0548};
inline constexpr CodePosition kTypeMarkInteger{0x0C81, 0x05A6};
inline constexpr CodePosition kTypeMarkLong{0x0C81, 0x05C0};
inline constexpr CodePosition kTypeMarkCurrency{0x0C81, 0x05DA};

}  // namespace morvel::fault_at
