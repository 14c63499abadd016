// String tables built in memory for tests that need a few localized texts.
#ifndef FOUNDATION_TEXT_TESTS_STRINGTABLETESTDATA_H
#define FOUNDATION_TEXT_TESTS_STRINGTABLETESTDATA_H

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

// A string table holding the given texts; the ids must come ascending.
inline std::vector<char>
MakeStringTable(std::vector<std::pair<std::uint32_t, std::string>> const& texts) {
  std::vector<char> table(8 + 8 * texts.size());
  std::int32_t const count = static_cast<std::int32_t>(texts.size());
  std::memcpy(table.data() + 4, &count, 4);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    std::uint32_t const offset = static_cast<std::uint32_t>(table.size());
    std::memcpy(table.data() + 8 + 8 * i, &texts[i].first, 4);
    std::memcpy(table.data() + 12 + 8 * i, &offset, 4);
    table.insert(table.end(), texts[i].second.begin(), texts[i].second.end());
    table.push_back(0);
  }
  return table;
}

#endif
