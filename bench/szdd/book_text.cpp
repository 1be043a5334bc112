/*
 * Builds a vocabulary of random words, then strings them into indented lines until the size is
 * reached, all from one fixed-seed generator, so reordering its draws changes the text.
 */
#include "bench/szdd/book_text.h"

#include <random>
#include <string>

namespace bench {

std::vector<std::uint8_t> MakeBookText(std::size_t size) {
    std::mt19937 random(1994);
    std::vector<std::string> words(2000);
    for (auto& word : words) {
        for (std::size_t n = 2 + random() % 9; n > 0; --n) {
            word.push_back(char('a' + random() % 26));
        }
    }
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<std::uint8_t> text;
    text.reserve(size + 128);
    while (text.size() < size) {
        text.insert(text.end(), 4 * (random() % 4), ' ');
        for (std::size_t width = 0; width < 60 + random() % 20;) {
            double u = unit(random);
            // The fourth power favours low indexes: u = 0.5 gives 0.0625 * 2000 = 125, so half the
            // draws share 125 words.
            const std::string& word = words[std::size_t(u * u * u * u * double(words.size()))];
            text.insert(text.end(), word.begin(), word.end());
            text.push_back(random() % 9 == 0 ? ',' : ' ');
            width += word.size() + 1;
        }
        text.push_back('\n');
    }
    text.resize(size);
    return text;
}

}  // namespace bench
