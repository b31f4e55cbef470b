// JSON text for the data of the chart pages. The data lands inside <script> elements of an
// HTML page, so a "<" inside a string is written as \u003c: no text of the data can close
// the element or open a comment in it.
#ifndef DATMEND_PAGES_JSON_TEXT_H_
#define DATMEND_PAGES_JSON_TEXT_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace datmend {

// Appends `text` as a JSON string with its quotes. Text from data files is 8-bit and not
// always UTF-8: valid UTF-8 sequences pass as they are, every other byte above 127 is read
// as the Latin-1 character of that number, so the page always holds valid UTF-8.
void append_json_string(std::string& out, std::string_view text);

void append_json_number(std::string& out, int64_t value);

// "\"key\":", the key being plain text.
inline void append_json_key(std::string& out, std::string_view key) {
  out += '"';
  out += key;
  out += "\":";
}

}  // namespace datmend

#endif  // DATMEND_PAGES_JSON_TEXT_H_
