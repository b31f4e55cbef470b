// Small helpers on text that do not depend on the C library's locale.
#ifndef DATMEND_BASE_TEXT_H_
#define DATMEND_BASE_TEXT_H_

namespace datmend {

// The white space of C's isspace in the "C" locale: space, \t, \n, \v, \f and \r.
constexpr bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// ASCII letters to lower case; every other byte as it is.
constexpr char lower_ascii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace datmend

#endif  // DATMEND_BASE_TEXT_H_
