// SPDX-License-Identifier: GPL-3.0-or-later
// Placeholder until the decoder is written: nothing is decoded.
#include "morse/key_decoder.h"

namespace kl {

KeyDecoder::KeyDecoder(int language) : language_(language) {}
void KeyDecoder::reset(int language) {
  text_.clear();
  open_.clear();
  characters_.clear();
  language_ = language;
}
void KeyDecoder::mark(std::int64_t, std::int64_t upUs) { lastUpUs_ = upUs; }
void KeyDecoder::silence(std::int64_t) {}
std::optional<std::int64_t> KeyDecoder::nextDecisionUs() const { return std::nullopt; }
const std::string& KeyDecoder::text() const { return text_; }
const std::vector<DecodedCharacter>& KeyDecoder::characters() const { return characters_; }
const std::string& KeyDecoder::openPattern() const { return open_; }
double KeyDecoder::lettersPerMinute() const { return 0; }

}  // namespace kl
