// The message rings of the websocket servers: the text ring grows and keeps
// order, the binary ring keeps only the newest message when full.
#include <string>

#include "advCircularBufferString.h"
#include "testSupport.h"

// Fills the text ring and the binary ring past their room, then reads them back by index, where 0
// is the oldest message kept. A full text ring doubles its capacity, a full binary ring drops what
// it held, and both count the event in GetOverflow. Each test builds its own ring, so the tests
// share no state.
TEST(advCircularBufferString, GrowsInsteadOfLosingATextAndKeepsTheOrder)
{
    advCircularBufferString ring(25);
    for (int i = 1; i <= 26; ++i)
        ring.Add(wxString::Format("t%d", i));
    EXPECT_EQ(ring.GetCount(), 26);
    EXPECT_EQ(ring.GetCapacity(), 50);
    EXPECT_EQ(ring.GetOverflow(), 1);
    wxString text;
    ASSERT_TRUE(ring.Get(text, 0));
    EXPECT_EQ(text, "t1");
    ASSERT_TRUE(ring.Get(text, 25));
    EXPECT_EQ(text, "t26");
    EXPECT_FALSE(ring.Get(text, 26));
    EXPECT_FALSE(ring.Get(text, -1));
}

TEST(advCircularBufferString, GrowsAcrossTheWrapWithTheOrderKept)
{
    // Cases around the wrap: the head moved on, then the ring filled.
    for (int cut : {1, 3, 4})
    {
        SCOPED_TRACE(cut);
        advCircularBufferString ring(5);
        int next = 0;
        for (int i = 0; i < 4; ++i)
            ring.Add(wxString::Format("%d", next++));
        // Moves the head before the ring fills. With a cut of 3 only "3" remains of "0" to "3"; a
        // cut of 4 leaves the ring empty with its head moved on.
        ring.Cut(cut);
        int first = cut;
        while (ring.GetOverflow() == 0)
            ring.Add(wxString::Format("%d", next++));
        // One more after the growth, to check that the write position is right in the enlarged
        // storage.
        ring.Add(wxString::Format("%d", next++));
        ASSERT_EQ(ring.GetCount(), next - first);
        for (int i = 0; i < ring.GetCount(); ++i)
        {
            wxString text;
            ASSERT_TRUE(ring.Get(text, i));
            EXPECT_EQ(text, wxString::Format("%d", first + i));
        }
        EXPECT_EQ(ring.GetCapacity(), 10);
    }
}

TEST(advCircularBufferString, CutAndClear)
{
    advCircularBufferString ring(4);
    ring.Add("a");
    ring.Add("b");
    ring.Add("c");
    EXPECT_TRUE(ring.Cut(2));
    wxString text;
    ASSERT_TRUE(ring.Get(text, 0));
    EXPECT_EQ(text, "c");
    // Cutting more than the one message left is allowed: it empties the ring and still returns
    // true.
    EXPECT_TRUE(ring.Cut(10));
    EXPECT_EQ(ring.GetCount(), 0);
    ring.Add("d");
    EXPECT_TRUE(ring.Clear());
    EXPECT_EQ(ring.GetCount(), 0);
}

TEST(advCircularBufferString, ACapacityBelowTwoIsAMisuse)
{
    // Must stand before the ring, whose constructor raises the assertion that is counted.
    AssertCounter asserts;
    advCircularBufferString ring(1);
    EXPECT_EQ(asserts.Count(), 1);
    EXPECT_EQ(ring.GetCapacity(), 1);
    ring.Add("a"); // grows at once
    EXPECT_EQ(ring.GetCount(), 1);
    EXPECT_EQ(ring.GetOverflow(), 1);
}

TEST(advCircularBufferBinary, AFullRingKeepsOnlyTheNewestMessage)
{
    advCircularBufferBinary ring(25, 0x100000);
    for (int i = 1; i <= 25; ++i)
    {
        const std::string message = "m" + std::to_string(i);
        ring.Add(message.data(), message.size());
    }
    EXPECT_EQ(ring.GetCount(), 1);
    // One slot stays free: 24 messages fill a ring of 25, so m25 overflows it, throws out the 24
    // and stays alone.
    EXPECT_EQ(ring.GetOverflow(), 1);
    const unsigned char* data = nullptr;
    size_t length = 0;
    ASSERT_TRUE(ring.Get(0, data, length));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), length), "m25");
    EXPECT_FALSE(ring.Get(1, data, length));
    // The length was 3 after the good read; a failed Get sets it to 0.
    EXPECT_EQ(length, 0u);
}

TEST(advCircularBufferBinary, KeepsMessagesLongerThanItsSlots)
{
    advCircularBufferBinary ring(3, 4);
    const std::string longer(100, 'x');
    ring.Add("ab", 2);
    ring.Add(longer.data(), longer.size());
    EXPECT_EQ(ring.GetCount(), 2);
    const unsigned char* data = nullptr;
    size_t length = 0;
    ASSERT_TRUE(ring.Get(1, data, length));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), length), longer);
    ASSERT_TRUE(ring.Get(0, data, length));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), length), "ab");
    ring.Cut(1);
    EXPECT_EQ(ring.GetCount(), 1);
}
