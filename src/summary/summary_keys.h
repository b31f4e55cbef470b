// The keys of a flight's summary, from summary_keys.def: the flight log's columns in order
// and the members of the pages' JSON, each with what it holds and in which unit.
#ifndef DATMEND_SUMMARY_SUMMARY_KEYS_H_
#define DATMEND_SUMMARY_SUMMARY_KEYS_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace datmend {

enum class SummaryKind : uint8_t { kText, kInteger, kTenths, kSeconds };

enum class SummaryUnit : uint8_t {
  kNone,
  kEngineTemp,
  kOatTemp,
  kEngineRate,
  kFuelFlow,
  kFuel,
  kVolts,
  kInhg,
  kRpm,
  kSeconds,
};

// SummaryKey::EGT_max and so on, in the order of the list.
enum class SummaryKey : uint8_t {
#define SUMMARY_KEY(key, kind, unit, heading) key,
#include "summary/summary_keys.def"
#undef SUMMARY_KEY
};

struct SummaryKeyInfo {
  std::string_view name;
  SummaryKind kind;
  SummaryUnit unit;
  std::string_view heading;
};

// The words of the list. SECONDS is both a kind and a unit; each word carries both
// meanings and the list's position picks one.
namespace summary_key_words {
struct Word {
  SummaryKind kind = SummaryKind::kText;
  SummaryUnit unit = SummaryUnit::kNone;
};
inline constexpr Word TEXT{SummaryKind::kText};
inline constexpr Word INTEGER{SummaryKind::kInteger};
inline constexpr Word TENTHS{SummaryKind::kTenths};
inline constexpr Word SECONDS{SummaryKind::kSeconds, SummaryUnit::kSeconds};
inline constexpr Word NONE{};
inline constexpr Word ENGINE_TEMP{.unit = SummaryUnit::kEngineTemp};
inline constexpr Word OAT_TEMP{.unit = SummaryUnit::kOatTemp};
inline constexpr Word ENGINE_RATE{.unit = SummaryUnit::kEngineRate};
inline constexpr Word FUEL_FLOW{.unit = SummaryUnit::kFuelFlow};
inline constexpr Word FUEL{.unit = SummaryUnit::kFuel};
inline constexpr Word VOLTS{.unit = SummaryUnit::kVolts};
inline constexpr Word INHG{.unit = SummaryUnit::kInhg};
inline constexpr Word RPM{.unit = SummaryUnit::kRpm};
}  // namespace summary_key_words

inline constexpr std::array SUMMARY_KEYS = {
#define SUMMARY_KEY(key, kind_word, unit_word, heading)                                      \
  SummaryKeyInfo{#key, summary_key_words::kind_word.kind, summary_key_words::unit_word.unit, \
                 heading},
#include "summary/summary_keys.def"
#undef SUMMARY_KEY
};

inline constexpr size_t SUMMARY_KEY_COUNT = SUMMARY_KEYS.size();

constexpr const SummaryKeyInfo& key_info(SummaryKey key) {
  return SUMMARY_KEYS[static_cast<size_t>(key)];
}

}  // namespace datmend

#endif  // DATMEND_SUMMARY_SUMMARY_KEYS_H_
