#pragma once

#include <string>
#include <vector>

namespace veltrane {

// The toneless pinyin readings of one Han character, lower case ASCII ("wang"): the reading ICU's
// Han-to-Latin transliteration gives, then the other readings of the characters that are read two
// ways, surnames above all (单 shan / dan, 曾 zeng / ceng, 解 xie / jie). A reading with ü is also
// given with v, as people type it ("lv"). Anything that is not a Han character has no reading.
// Readings are kept once made; safe from any thread.
class PinyinReadings {
public:
    static std::vector<std::string> of(char32_t character);
    static bool isHan(char32_t character);
};

} // namespace veltrane
