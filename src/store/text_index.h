// A set of distinct texts, each with a dense id, that can be probed with any
// substring of a longer text in constant time once the longer text's prefix
// hashes are known.
//
// The index keeps views only: every text added must outlive the index (the
// store adds views of message fields, which never move).
#ifndef CORVANE_STORE_TEXT_INDEX_H
#define CORVANE_STORE_TEXT_INDEX_H

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// The polynomial hash of a text (h = h * base + byte + 1, modulo 2^64).
std::uint64_t text_hash(std::string_view text);

// The hashes of every prefix of one text, from which the hash of any
// substring follows with two multiplications.
struct prefix_hashes {
  std::vector<std::uint64_t> prefix;  // prefix[i]: hash of the first i bytes
  std::vector<std::uint64_t> power;   // power[i]: base^i

  // Computes the prefix hashes of `text`; reuses the vectors' storage.
  void assign(std::string_view text);

  // text_hash of text.substr(begin, end - begin).
  // REQUIRES: begin <= end <= size of the text given to assign().
  std::uint64_t of(std::size_t begin, std::size_t end) const {
    return prefix[end] - prefix[begin] * power[end - begin];
  }
};

struct text_index {
  static constexpr std::uint32_t none = UINT32_MAX;

  // The id of `text`, or `none` when the index does not hold it.
  // REQUIRES: hash == text_hash(text).
  std::uint32_t find(std::string_view text, std::uint64_t hash) const;
  std::uint32_t find(std::string_view text) const { return find(text, text_hash(text)); }

  // The id of `text`, adding it with the next free id when new; `added`
  // tells which happened.
  std::uint32_t insert(std::string_view text, bool& added);

  std::size_t size() const { return texts.size(); }

  // A slot holds id + 1 (0: free) and the upper half of the mixed hash, so
  // most probes that miss never touch the text.
  struct slot {
    std::uint32_t id_plus_one = 0;
    std::uint32_t check = 0;
  };

  std::vector<std::string_view> texts;  // by id
  std::vector<slot> slots;              // open addressing, size a power of two

 private:
  // Makes room for every text at most half full and moves the slots over.
  void grow();
  void place(std::uint32_t id, std::uint32_t check);
};

#endif
