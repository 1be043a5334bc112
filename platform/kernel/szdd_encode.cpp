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
// the window before it, and is entered where the last item of the one before it ends.
constexpr std::int64_t kSegment = 1 << 20;
// How far past a round the parse looks before it settles the round's items: far enough that
// the choices near its end are the ones a parse of the whole input would make.
constexpr std::int64_t kLookahead = 1024;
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
    // Matches positions from start on; the window before start (the blanks, or input) is taken
    // in first.
    Matcher(std::span<const std::uint8_t> data, std::int64_t start)
        : m_data(data),
          m_nEnd(std::int64_t(data.size())),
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

// The item that step and distance choose at position i.
std::uint32_t ItemAt(std::span<const std::uint8_t> data, std::int64_t i, unsigned step,
                     unsigned distance) {
    if (step == 1) {
        return data[std::size_t(i)];
    }
    return kMatchItem | step << 12 | (unsigned(i - distance + kStart) & kMask);
}

// The parse with the fewest bits from every position of [base, horizon) to horizon, items that
// run past it costing nothing more: step[i] is the length of the item to take at i.
void ChooseSteps(std::int64_t base, std::int64_t horizon, const std::uint8_t* length,
                 std::uint32_t* cost, std::uint8_t* step) {
    // Past the horizon nothing more is paid: the cost array holds zeros there.
    std::fill_n(cost + (horizon - base), kMaxMatch + 1, 0u);
    for (std::int64_t i = horizon - 1; i >= base; --i) {
        const std::uint32_t* const after = cost + (i - base);
        std::uint32_t best = kLiteralBits + after[1];
        std::uint8_t choice = 1;
        for (unsigned n = kMinMatch; n <= length[i - base]; ++n) {
            // On a tie the longer match, which leaves less for what follows.
            const std::uint32_t c = kMatchBits + after[n];
            if (c <= best) {
                best = c;
                choice = std::uint8_t(n);
            }
        }
        cost[i - base] = best;
        step[i - base] = choice;
    }
}

// A segment's choices at every one of its positions: the item a parse that reaches the position
// takes there. Where the parse enters the segment is known only once the segment before it is
// written (its last item may run past the border), so every position has its choice.
struct SegmentParse {
    std::int64_t nStart = 0;
    std::vector<std::uint8_t> steps;
    std::vector<std::uint16_t> distances;
};

// The choices of one segment [start, end). Each round's parse looks a lookahead past the round,
// and past the segment's end too, so that its choices near the end are those of a parse of the
// whole input.
void ParseSegment(std::span<const std::uint8_t> data, std::int64_t start, std::int64_t end,
                  SegmentParse& parse) {
    const std::int64_t size = std::int64_t(data.size());
    const std::int64_t matchEnd = std::min(size, end + kLookahead);
    Matcher matcher(data, start);
    const std::int64_t room = kBlock + kLookahead;
    const auto length = std::make_unique<std::uint8_t[]>(room);
    const auto distance = std::make_unique<std::uint16_t[]>(room);
    const auto cost = std::make_unique<std::uint32_t[]>(room + kMaxMatch + 1);
    const auto step = std::make_unique<std::uint8_t[]>(room);
    parse.nStart = start;
    parse.steps.reserve(std::size_t(end - start));
    parse.distances.reserve(std::size_t(end - start));
    std::int64_t matched = start;  // matches are known for [block, matched)
    for (std::int64_t block = start; block < end; block += kBlock) {
        const std::int64_t to = std::min(end, block + kBlock);
        const std::int64_t horizon = std::min(matchEnd, to + kLookahead);
        if (block > start) {
            // The lookahead of the round before is the beginning of this one.
            std::memmove(length.get(), length.get() + kBlock, std::size_t(matched - block));
            std::memmove(distance.get(), distance.get() + kBlock,
                         std::size_t(matched - block) * sizeof(std::uint16_t));
        }
        while (matched < horizon) {
            const std::int64_t until = std::min(horizon, matched + kBlock);
            matcher.FindMatches(matched, until, length.get() + (matched - block),
                                distance.get() + (matched - block));
            matched = until;
        }
        ChooseSteps(block, horizon, length.get(), cost.get(), step.get());
        parse.steps.insert(parse.steps.end(), step.get(), step.get() + (to - block));
        parse.distances.insert(parse.distances.end(), distance.get(),
                               distance.get() + (to - block));
    }
}

// Writes the items of a segment from where the parse enters it; returns where its last item
// ends, which may be past the segment's end, and so where the next segment is entered.
std::int64_t WriteSegment(std::span<const std::uint8_t> data, const SegmentParse& parse,
                          std::int64_t entry, GroupWriter& writer) {
    const std::int64_t end = parse.nStart + std::int64_t(parse.steps.size());
    std::int64_t at = entry;
    while (at < end) {
        const std::size_t k = std::size_t(at - parse.nStart);
        writer.Item(ItemAt(data, at, parse.steps[k], parse.distances[k]));
        at += parse.steps[k];
    }
    return at;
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
                   std::vector<SegmentParse>& parses) {
    const std::int64_t size = std::int64_t(data.size());
    const auto run = [&](std::int64_t k) {
        const std::int64_t start = (first + k) * kSegment;
        ParseSegment(data, start, std::min(size, start + kSegment), parses[std::size_t(k)]);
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
    std::int64_t entry = 0;  // where the parse enters the next segment
    for (std::int64_t first = 0; first < segments; first += wave) {
        const std::int64_t count = std::min(wave, segments - first);
        std::vector<SegmentParse> parses(static_cast<std::size_t>(count));
        ParseSegments(data, first, count, parses);
        for (const SegmentParse& parse : parses) {
            entry = WriteSegment(data, parse, entry, writer);
        }
    }
    out.resize(std::size_t(writer.End() - out.data()));
    return true;
}

}  // namespace win::szdd
