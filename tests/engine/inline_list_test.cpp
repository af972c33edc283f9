// The inline list against std::vector as its model: any sequence of the
// operations the game uses leaves the same entries in the same order, across
// the step from inline entries to the heap and back, through copies and
// moves; and up to N entries really are inside the list.
#include "engine/core/InlineList.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

using ish::InlineList;

namespace {

using List = InlineList<int, 3>;

// Going through begin() and end() means every comparison with the model also checks the list's own
// iteration.
std::vector<int> contents(const List& l) { return std::vector<int>(l.begin(), l.end()); }

// Compares the address of the first entry with the list object's own bytes. The range is
// half-open, so an address just past the object counts as outside, as a heap block does.
bool held_inside(const List& l) {
    const auto* at = reinterpret_cast<const unsigned char*>(l.data());
    const auto* self = reinterpret_cast<const unsigned char*>(&l);
    return at >= self && at < self + sizeof(List);
}

}  // namespace

TEST(InlineList, AnySequenceOfOperationsMatchesAVector) {
    // The seed is fixed, so each run of the test plays the same 200 sequences. The trail text
    // names the steps taken so far, which is enough to replay a failing sequence by hand.
    std::mt19937 random(7);
    for (int run = 0; run < 200; ++run) {
        List list;
        std::vector<int> model;
        std::string trail;
        for (int step = 0; step < 40; ++step) {
            const int value = static_cast<int>(random() % 1000);
            switch (random() % 8) {
                case 0:
                case 1:
                    list.push_back(value);
                    model.push_back(value);
                    trail += " push";
                    break;
                case 2: {
                    // Sizes run from 0 to 6, on both sides of the three inline entries, so a
                    // resize may cross the limit either way.
                    const std::size_t n = random() % 7;
                    list.resize(n);
                    model.resize(n);
                    trail += " resize " + std::to_string(n);
                    break;
                }
                case 3: {
                    std::vector<int> given(random() % 6, value);
                    list = given;
                    model = given;
                    trail += " assign " + std::to_string(given.size());
                    break;
                }
                case 4: {
                    const List copy(list);  // the copy, then the original
                    EXPECT_EQ(contents(copy), model) << trail << " copy";
                    List other;
                    other = copy;
                    // The model is left alone here and in the next case: a round trip through
                    // copies and moves must change nothing, while the list moved from must end up
                    // empty.
                    list = std::move(other);
                    EXPECT_TRUE(other.empty()) << trail << " moved from";
                    trail += " copy+move";
                    break;
                }
                case 5: {
                    List moved(std::move(list));
                    EXPECT_EQ(list.size(), 0U) << trail;
                    list = moved;
                    trail += " move-construct";
                    break;
                }
                case 6:
                    list.emplace_back(value);
                    model.emplace_back(value);
                    trail += " emplace";
                    break;
                default:
                    // back() on an empty vector is undefined, so an empty list skips the write.
                    if (!model.empty()) {
                        list[model.size() - 1] = value;
                        model.back() = value;
                    }
                    trail += " write";
                    break;
            }
            ASSERT_EQ(contents(list), model) << trail;
            ASSERT_EQ(list.size(), model.size()) << trail;
            ASSERT_EQ(list.empty(), model.empty()) << trail;
            // Tested in both directions: with three entries or fewer, none included, data() must
            // point into the object, so a list that shrinks has to come back from the heap.
            ASSERT_EQ(held_inside(list), model.size() <= 3) << trail;
        }
        if (!model.empty() && list.size() == model.size()) {
            // Changing one entry while the size stays equal shows that == compares the entries
            // too.
            List same(model);
            EXPECT_TRUE(same == list);
            same[0] += 1;
            EXPECT_FALSE(same == list);
        }
    }
}

TEST(InlineList, ResizedNewEntriesAreEmptyOnBothSidesOfTheInlineLimit) {
    // Entries left behind by a longer list must not come back on growing.
    List list{1, 2, 3};
    // Shrinking to one may leave 2 and 3 in the inline slots; growing again must read 0 there.
    list.resize(1);
    list.resize(3);
    EXPECT_EQ(contents(list), (std::vector<int>{1, 0, 0}));
    // Five entries go to the heap, two come back inside with 4 and 5 kept, and growing to five
    // crosses the limit again with three zeros.
    list = std::vector<int>{4, 5, 6, 7, 8};
    list.resize(2);
    EXPECT_TRUE(held_inside(list));
    list.resize(5);
    EXPECT_EQ(contents(list), (std::vector<int>{4, 5, 0, 0, 0}));
    EXPECT_FALSE(held_inside(list));
}
