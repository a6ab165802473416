#pragma once
// Long walks along the game's linked records (the heap's block lists, the
// lines of a text) are bound by waiting: each link's address comes from a
// load at the link before it. A LinkMemory keeps, on the host, the links the
// last walks of a few lists met, each with the words at it that decide the
// next link (a block header's flags and size, a record's next word). Where a
// walk is at a remembered link and RDRAM still holds those words there, the
// next link is the remembered one: the same link, already checked, that the
// caller's own step would find from the same words, so the host can read on
// without waiting. Anywhere else the caller steps and checks as before and
// the memory is written afresh from there. Whoever changed a list since, a
// walk visits exactly the links RDRAM gives. One walk of a memory runs at a
// time: what a walk does at its links must not walk the same memory.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "halden/translated.h"

namespace translated::support {

// Words: how many words from each link decide the next one (1 or 2).
template <std::size_t Words>
class LinkMemory {
    static_assert(Words == 1 || Words == 2);
    struct Link {
        mips::gpr at;
        std::uint64_t words;
    };

public:
    // Word i (0 or 1) of a link's remembered words, as the game reads it.
    static std::uint32_t word(std::uint64_t words, std::size_t i) {
        std::uint32_t w[2];
        std::memcpy(w, &words, sizeof w);
        return w[i];
    }

    class Walk {
    public:
        // At the walk's next link `at`, reached by the links before it and
        // checked for its Words words: whether the link after it is known,
        // to be taken from next() in place of the caller's own step.
        [[gnu::always_inline]] bool known(std::uint8_t* rdram, mips::gpr at) {
            const std::size_t i = index_++;
            const std::uint64_t words = words_at(rdram, at);
            // The words further on are asked for now; they arrive while this
            // link is compared and visited.
            if (i + ahead < count_) __builtin_prefetch(mips::host_address(rdram, links_[i + ahead].at));
            if (i < count_ && links_[i].at == at && links_[i].words == words) return i + 1 < count_;
            list_->resize(i);
            list_->push_back({at, words});
            links_ = list_->data();
            count_ = list_->size();
            return false;
        }
        // The link after the one known() last answered true for.
        [[gnu::always_inline]] mips::gpr next() const { return links_[index_].at; }

        // Goes on over the remembered links from the walk's next one while
        // RDRAM still holds their words, the link after each is known and
        // pass(at, words) holds: links at which the caller's visit would do
        // nothing but step. The links are compared a group at a time, in far
        // fewer host steps a link than known() and the caller's visit take.
        // Gives how many were passed;
        // the walk then stands at the first link not passed, for known() as
        // usual, and link() names the links passed over. pass must only look.
        template <class Pass>
        [[gnu::always_inline]] std::size_t pass_over(std::uint8_t* rdram, Pass pass) {
            const std::size_t from = index_;
            // The last remembered link has no known link after it.
            const std::size_t last = count_ == 0 ? 0 : count_ - 1;
            std::size_t i = from;
            while (i + group <= last) {
                if (i + ahead < count_) __builtin_prefetch(mips::host_address(rdram, links_[i + ahead].at));
                // Counted as integers, not as a chain of bools, which the
                // compiler may keep in memory.
                unsigned misses = 0;
                for (std::size_t j = i; j < i + group; ++j) {
                    const std::uint64_t words = words_at(rdram, links_[j].at);
                    misses += static_cast<unsigned>(words != links_[j].words) + static_cast<unsigned>(!pass(links_[j].at, words));
                }
                if (misses != 0) break;
                i += group;
            }
            while (i < last && words_at(rdram, links_[i].at) == links_[i].words && pass(links_[i].at, links_[i].words))
                ++i;
            index_ = i;
            return i - from;
        }
        // The walk's link i, one of those it has passed or is at.
        [[gnu::always_inline]] mips::gpr link(std::size_t i) const { return links_[i].at; }

    private:
        friend class LinkMemory;
        explicit Walk(std::vector<Link>* list) : list_(list), links_(list->data()), count_(list->size()) {}
        static constexpr std::size_t ahead = 16;
        static constexpr std::size_t group = 8;
        [[gnu::always_inline]] static std::uint64_t words_at(std::uint8_t* rdram, mips::gpr at) {
            std::uint64_t words = 0;
            std::memcpy(&words, mips::host_address(rdram, at), 4 * Words);
            return words;
        }
        std::vector<Link>* list_;
        // The list's links as the walk last changed them, held apart so that
        // the compiler keeps them in registers.
        const Link* links_;
        std::size_t count_;
        std::size_t index_ = 0;
    };

    // A walk of the list whose first link is first, in the RDRAM at rdram.
    // The list walked longest ago makes room for a new one.
    Walk walk(std::uint8_t* rdram, mips::gpr first) {
        ++clock_;
        List* oldest = &lists_[0];
        for (List& l : lists_) {
            if (l.rdram == rdram && !l.links.empty() && l.links.front().at == first) {
                l.walked = clock_;
                return Walk(&l.links);
            }
            if (l.walked < oldest->walked) oldest = &l;
        }
        oldest->rdram = rdram;
        oldest->walked = clock_;
        oldest->links.clear();
        return Walk(&oldest->links);
    }

private:
    struct List {
        std::uint8_t* rdram = nullptr;
        std::uint64_t walked = 0;
        std::vector<Link> links;
    };
    static constexpr std::size_t lists = 4;
    std::array<List, lists> lists_;
    std::uint64_t clock_ = 0;
};

}  // namespace translated::support
