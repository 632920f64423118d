// Fixed-length, blank-padded texts: the one text type of the converter.
//
// Every text the converter keeps (the line text, field entries, file names,
// the city) has a fixed capacity. Storing a shorter text pads it with blanks
// on the right; storing a longer one keeps its first N characters. Only the
// space character counts as a blank when a text is trimmed: tabs and NUL
// bytes are ordinary characters.
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string_view>

namespace kestrin {

/// Number of characters up to and including the last one that is not a
/// space; 0 for an empty or all-blank text.
std::size_t trimmed_length(std::string_view text);

/// `text` without its trailing spaces.
inline std::string_view trimmed(std::string_view text) {
  return text.substr(0, trimmed_length(text));
}

/// 1-based position of the first occurrence of `searched` in `text`, or 0
/// when there is none. Case matters. An empty `searched` is never found.
std::size_t find_text(std::string_view text, std::string_view searched);

/// True when the texts differ once the shorter is padded with blanks.
bool texts_differ(std::string_view a, std::string_view b);

template <std::size_t N>
struct FixedText {
  static constexpr std::size_t kCapacity = N;
  std::array<char, N> chars;

  FixedText() { chars.fill(' '); }
  explicit FixedText(std::string_view source) { store(source); }

  /// Pads with blanks or cuts to N characters.
  void store(std::string_view source) {
    const std::size_t n = source.size() < N ? source.size() : N;
    for (std::size_t i = 0; i < n; ++i) chars[i] = source[i];
    for (std::size_t i = n; i < N; ++i) chars[i] = ' ';
  }
  void clear() { chars.fill(' '); }

  /// All N characters, padding included.
  std::string_view view() const { return {chars.data(), N}; }
  /// The text without its trailing blanks.
  std::string_view trimmed() const { return kestrin::trimmed(view()); }
};

/// The pieces one after another with nothing between them, padded or cut to N.
template <std::size_t N>
void join_into(FixedText<N>& target, std::initializer_list<std::string_view> pieces) {
  std::size_t at = 0;
  for (std::string_view piece : pieces) {
    for (char c : piece) {
      if (at == N) return;
      target.chars[at++] = c;
    }
  }
  for (; at < N; ++at) target.chars[at] = ' ';
}

/// Removes the leading blanks and adds as many at the end.
template <std::size_t N>
void left_justify(FixedText<N>& target) {
  std::size_t lead = 0;
  while (lead < N && target.chars[lead] == ' ') ++lead;
  if (lead == 0 || lead == N) return;
  for (std::size_t i = lead; i < N; ++i) target.chars[i - lead] = target.chars[i];
  for (std::size_t i = N - lead; i < N; ++i) target.chars[i] = ' ';
}

using LineText = FixedText<1024>;
using FileNameText = FixedText<255>;

}  // namespace kestrin
