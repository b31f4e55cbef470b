// Reading the data of a chart page in tests: the JSON text of its data elements, and the
// items of an array in it. Enough for the pages that the program writes (no nesting beyond
// arrays of arrays, no commas in strings of the arrays read).
#ifndef DATMEND_TESTS_SUPPORT_PAGE_JSON_H_
#define DATMEND_TESTS_SUPPORT_PAGE_JSON_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace datmend::testing {

// The text of the page's JSON element `id`.
inline std::string page_data(const std::string& page, std::string_view id) {
  const std::string open = "<script type=\"application/json\" id=\"" + std::string(id) + "\">";
  const size_t start = page.find(open);
  if (start == std::string::npos) return "";
  const size_t begin = start + open.size();
  return page.substr(begin, page.find("</script>", begin) - begin);
}

inline size_t count_of(std::string_view text, std::string_view part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// The items of the JSON array that begins at `at` (its "["), as their text, one level deep;
// `at` moves past its "]". Strings keep their quotes.
inline std::vector<std::string> json_items(std::string_view json, size_t* at) {
  std::vector<std::string> items;
  std::string item;
  size_t i = *at + 1;
  for (; i < json.size() && json[i] != ']'; ++i) {
    if (json[i] == ',') {
      items.push_back(item);
      item.clear();
    } else {
      item += json[i];
    }
  }
  if (!item.empty()) items.push_back(item);
  *at = i + 1;
  return items;
}

inline std::vector<std::string> json_array(std::string_view json, std::string_view key) {
  size_t at = json.find("\"" + std::string(key) + "\":[");
  if (at == std::string_view::npos) return {"no " + std::string(key)};
  at += key.size() + 3;
  return json_items(json, &at);
}

inline std::vector<std::vector<std::string>> json_arrays(std::string_view json,
                                                         std::string_view key) {
  size_t at = json.find("\"" + std::string(key) + "\":[");
  std::vector<std::vector<std::string>> arrays;
  if (at == std::string_view::npos) return arrays;
  at += key.size() + 4;
  while (json[at] == '[') {
    arrays.push_back(json_items(json, &at));
    if (json[at] == ',') ++at;
  }
  return arrays;
}

}  // namespace datmend::testing

#endif  // DATMEND_TESTS_SUPPORT_PAGE_JSON_H_
