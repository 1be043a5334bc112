#include "platform/kernel/szdd_encode.h"

#include <sched.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <memory>
#include <system_error>
#include <thread>

namespace win::szdd {
namespace {

constexpr std::uint8_t kHeaderStart[9] = {'S', 'Z', 'D', 'D', 0x88, 0xF0, 0x27, 0x33, 'A'};
constexpr std::size_t kHeaderBytes = 14;
constexpr std::int64_t kWindow = 4096;
constexpr unsigned kMask = kWindow - 1;
constexpr unsigned kStart = kWindow - 16;  // window position of the first byte
constexpr unsigned kMinMatch = 3;
constexpr unsigned kMaxMatch = 18;
// Never the whole window: a match then never reads the position it is about to write.
constexpr std::int64_t kMaxDistance = kWindow - 1;
constexpr std::uint32_t kLiteralBits = 9;
constexpr std::uint32_t kMatchBits = 17;
// Positions matched and parsed per round; the parse of a round ends where its last item ends.
constexpr std::int64_t kBlock = 1 << 16;
// A match is compared eight bytes at a time, so up to 25 bytes are read from its start.
constexpr std::int64_t kReadAhead = 32;
// Input parsed independently, and so on several cores at once; each segment first takes in
// the window before it, so it loses almost nothing to the cut.
constexpr std::int64_t kSegment = 1 << 20;
constexpr std::int64_t kMaxThreads = 8;
constexpr unsigned kHashBits = 15;
// Nodes visited per insertion; a walk is rarely longer on text.
constexpr int kMaxTreeSteps = 24;
constexpr std::int64_t kNoPosition = std::numeric_limits<std::int64_t>::min() / 2;

unsigned MatchLength(const std::uint8_t* a, const std::uint8_t* b, unsigned limit) {
    for (unsigned n = 0; n < limit; n += 8) {
        std::uint64_t x, y;
        std::memcpy(&x, a + n, 8);
        std::memcpy(&y, b + n, 8);
        if (const std::uint64_t diff = x ^ y; diff != 0) {
            const unsigned same = std::endian::native == std::endian::little
                                      ? unsigned(std::countr_zero(diff)) / 8
                                      : unsigned(std::countl_zero(diff)) / 8;
            return std::min(n + same, limit);
        }
    }
    return limit;
}

// Positions are virtual: 0 is the first input byte, negative ones are the blanks that fill
// the window before it. The block being matched is copied into a scratch buffer together with
// the window before it, so that blanks and input read alike.
class Matcher {
  public:
    // Matches positions from start on, none running past end; the window before start (the
    // blanks, or input) is taken in first.
    Matcher(std::span<const std::uint8_t> data, std::int64_t start, std::int64_t end)
        : m_data(data),
          m_nEnd(end),
          m_scratch(new std::uint8_t[kWindow + kBlock + kReadAhead]),
          m_head(new std::int64_t[1u << kHashBits]),
          m_tree(new std::int64_t[2 * kWindow]) {
        std::fill_n(m_head.get(), 1u << kHashBits, kNoPosition);
        Load(start);
        for (std::int64_t v = start - kMaxDistance; v < start; ++v) {
            Insert(v, kMaxMatch);
        }
    }

    // Longest match at every position of [from, to): length (0 when below the minimum) and
    // distance back. Positions are matched in increasing order, one block after the other.
    void FindMatches(std::int64_t from, std::int64_t to, std::uint8_t* length,
                     std::uint16_t* distance) {
        Load(from);
        for (std::int64_t i = from; i < to; ++i) {
            const unsigned limit = unsigned(std::min<std::int64_t>(kMaxMatch, m_nEnd - i));
            length[i - from] = 0;
            distance[i - from] = 0;
            if (limit < kMinMatch) {
                continue;
            }
            const std::int64_t found = Insert(i, limit);
            if (found != kNoPosition) {
                // The tree's order only steers the search; the length is what the bytes say.
                const unsigned n = MatchLength(At(found), At(i), limit);
                if (n >= kMinMatch) {
                    length[i - from] = std::uint8_t(n);
                    distance[i - from] = std::uint16_t(i - found);
                }
            }
        }
    }

  private:
    const std::uint8_t* At(std::int64_t v) const { return m_scratch.get() + (v - m_nBase); }

    static unsigned Hash(const std::uint8_t* p) {
        const std::uint32_t v = std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
        return (v * 2654435761u) >> (32 - kHashBits);
    }

    // Inserts position v into the binary tree of its hash, whose nodes are the positions of
    // the window ordered by the bytes that follow them, and returns the position of the
    // longest match met on the way down (kNoPosition when none reaches the minimum). A node
    // that matches in full is replaced by v, which then takes over its subtrees.
    std::int64_t Insert(std::int64_t v, unsigned limit) {
        const std::uint8_t* const here = At(v);
        const unsigned h = Hash(here);
        std::int64_t node = m_head[h];
        m_head[h] = v;
        std::int64_t* left = &m_tree[2 * (v & kMask)];       // where a smaller node goes
        std::int64_t* right = &m_tree[2 * (v & kMask) + 1];  // where a larger node goes
        unsigned leftLength = 0;
        unsigned rightLength = 0;
        unsigned best = kMinMatch - 1;
        std::int64_t bestAt = kNoPosition;
        for (int tries = kMaxTreeSteps;; --tries) {
            if (tries == 0 || v - node > kMaxDistance) {
                *left = *right = kNoPosition;
                break;
            }
            std::int64_t* const pair = &m_tree[2 * (node & kMask)];
            const std::uint8_t* const there = At(node);
            unsigned n = std::min(leftLength, rightLength);
            n += MatchLength(there + n, here + n, limit - n);
            if (n > best) {
                best = n;
                bestAt = node;
            }
            if (n == limit) {
                *left = pair[0];
                *right = pair[1];
                break;
            }
            if (there[n] < here[n]) {
                *left = node;
                left = &pair[1];
                node = *left;
                leftLength = n;
            } else {
                *right = node;
                right = &pair[0];
                node = *right;
                rightLength = n;
            }
        }
        return bestAt;
    }

    // Copies virtual positions [from - window, from + block + read-ahead) into the scratch.
    void Load(std::int64_t from) {
        m_nBase = from - kWindow;
        const std::int64_t end = std::int64_t(m_data.size());
        for (std::int64_t v = m_nBase, k = 0; k < kWindow + kBlock + kReadAhead;) {
            if (v < 0) {
                const std::int64_t n = std::min(-v, kWindow + kBlock + kReadAhead - k);
                std::memset(m_scratch.get() + k, ' ', std::size_t(n));
                v += n, k += n;
            } else if (v < end) {
                const std::int64_t n = std::min(end - v, kWindow + kBlock + kReadAhead - k);
                std::memcpy(m_scratch.get() + k, m_data.data() + v, std::size_t(n));
                v += n, k += n;
            } else {
                std::memset(m_scratch.get() + k, 0, std::size_t(kWindow + kBlock + kReadAhead - k));
                break;
            }
        }
    }

    std::span<const std::uint8_t> m_data;
    std::int64_t m_nEnd;
    std::unique_ptr<std::uint8_t[]> m_scratch;
    std::int64_t m_nBase = 0;
    std::unique_ptr<std::int64_t[]> m_head;
    std::unique_ptr<std::int64_t[]> m_tree;  // each position's two subtrees
};

// An item of the parse: a literal byte, or kMatchItem | length << 12 | window position.
constexpr std::uint32_t kMatchItem = 1u << 31;

// Writes control groups: one control byte, then eight items, bit i (from the lowest) set for
// a literal.
class GroupWriter {
  public:
    explicit GroupWriter(std::uint8_t* out) : m_pOut(out) {}
    void Literal(std::uint8_t byte) {
        StartItem();
        *m_pControl |= std::uint8_t(1u << m_nBit++);
        *m_pOut++ = byte;
    }
    void Match(unsigned position, unsigned length) {
        StartItem();
        ++m_nBit;
        *m_pOut++ = std::uint8_t(position);
        *m_pOut++ = std::uint8_t((position >> 4 & 0xF0) | (length - kMinMatch));
    }
    void Item(std::uint32_t item) {
        if (item & kMatchItem) {
            Match(item & kMask, item >> 12 & 0x1F);
        } else {
            Literal(std::uint8_t(item));
        }
    }
    std::uint8_t* End() const { return m_pOut; }

  private:
    void StartItem() {
        if (m_nBit == 8) {
            m_pControl = m_pOut++;
            *m_pControl = 0;
            m_nBit = 0;
        }
    }
    std::uint8_t* m_pOut;
    std::uint8_t* m_pControl = nullptr;
    unsigned m_nBit = 8;
};

// The parse of [from, to) with the fewest bits, items that run past `to` costing nothing
// more; appends its items and returns where the last one ends.
std::int64_t ParseBlock(std::span<const std::uint8_t> data, std::int64_t base, std::int64_t from,
                        std::int64_t to, const std::uint8_t* length, const std::uint16_t* distance,
                        std::uint32_t* cost, std::uint8_t* step,
                        std::vector<std::uint32_t>& items) {
    // Past `to` nothing more is paid: the cost array holds zeros there.
    std::fill_n(cost + (to - base), kMaxMatch + 1, 0u);
    for (std::int64_t i = to - 1; i >= from; --i) {
        const std::uint32_t* const after = cost + (i - base);
        std::uint32_t best = kLiteralBits + after[1];
        std::uint8_t choice = 1;
        for (unsigned n = kMinMatch; n <= length[i - base]; ++n) {
            const std::uint32_t c = kMatchBits + after[n];
            if (c < best) {
                best = c;
                choice = std::uint8_t(n);
            }
        }
        cost[i - base] = best;
        step[i - base] = choice;
    }
    std::int64_t i = from;
    while (i < to) {
        const unsigned n = step[i - base];
        if (n == 1) {
            items.push_back(data[std::size_t(i)]);
        } else {
            const std::int64_t source = i - distance[i - base];
            items.push_back(kMatchItem | n << 12 | (unsigned(source + kStart) & kMask));
        }
        i += n;
    }
    return i;
}

// The items of one segment [start, end): its parse ends exactly at its end, so that segments
// are parsed independently and their items simply follow each other.
void ParseSegment(std::span<const std::uint8_t> data, std::int64_t start, std::int64_t end,
                  std::vector<std::uint32_t>& items) {
    Matcher matcher(data, start, end);
    const auto length = std::make_unique<std::uint8_t[]>(kBlock);
    const auto distance = std::make_unique<std::uint16_t[]>(kBlock);
    const auto cost = std::make_unique<std::uint32_t[]>(kBlock + kMaxMatch + 1);
    const auto step = std::make_unique<std::uint8_t[]>(kBlock);
    std::int64_t parsed = start;
    for (std::int64_t block = start; block < end; block += kBlock) {
        const std::int64_t to = std::min(end, block + kBlock);
        matcher.FindMatches(block, to, length.get(), distance.get());
        if (parsed < to) {
            parsed = ParseBlock(data, block, parsed, to, length.get(), distance.get(), cost.get(),
                                step.get(), items);
        }
    }
}

// The cores this process may run on (a container or taskset may allow fewer than there are).
std::int64_t CoresAvailable() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        return CPU_COUNT(&set);
    }
    return std::thread::hardware_concurrency();
}

// Segments parsed side by side, a few at a time, on the machine's cores; a thread that cannot
// be started leaves its segment to the calling thread.
void ParseSegments(std::span<const std::uint8_t> data, std::int64_t first, std::int64_t count,
                   std::vector<std::vector<std::uint32_t>>& items) {
    const std::int64_t size = std::int64_t(data.size());
    const auto run = [&](std::int64_t k) {
        const std::int64_t start = (first + k) * kSegment;
        ParseSegment(data, start, std::min(size, start + kSegment), items[std::size_t(k)]);
    };
    std::vector<std::thread> threads;
    std::int64_t k = 1;
    for (; k < count; ++k) {
        try {
            threads.emplace_back(run, k);
        } catch (const std::system_error&) {
            break;
        }
    }
    run(0);
    for (; k < count; ++k) {
        run(k);
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
}

}  // namespace

std::size_t MaxEncodedSize(std::size_t size) {
    return kHeaderBytes + size + (size + 7) / 8;
}

bool Encode(std::span<const std::uint8_t> data, std::uint8_t missingChar,
            std::vector<std::uint8_t>& out) {
    if (data.size() > kMaxEncodable) {
        return false;
    }
    const std::size_t start = out.size();
    out.resize(start + MaxEncodedSize(data.size()));
    std::uint8_t* header = out.data() + start;
    std::memcpy(header, kHeaderStart, sizeof kHeaderStart);
    header[9] = missingChar;
    for (int i = 0; i < 4; ++i) {
        header[10 + i] = std::uint8_t(std::uint64_t(data.size()) >> (8 * i));
    }
    GroupWriter writer(header + kHeaderBytes);
    const std::int64_t segments = (std::int64_t(data.size()) + kSegment - 1) / kSegment;
    const std::int64_t wave = std::clamp<std::int64_t>(CoresAvailable(), 1, kMaxThreads);
    for (std::int64_t first = 0; first < segments; first += wave) {
        const std::int64_t count = std::min(wave, segments - first);
        std::vector<std::vector<std::uint32_t>> items(static_cast<std::size_t>(count));
        ParseSegments(data, first, count, items);
        for (const std::vector<std::uint32_t>& segment : items) {
            for (const std::uint32_t item : segment) {
                writer.Item(item);
            }
        }
    }
    out.resize(std::size_t(writer.End() - out.data()));
    return true;
}

}  // namespace win::szdd
