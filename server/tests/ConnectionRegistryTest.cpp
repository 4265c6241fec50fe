// The cap on open connections: at the cap the connection that has waited longest for a request
// makes room, a busy one never does, and with every connection busy a new one is refused.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "http/ConnectionRegistry.h"

namespace {

class CFakeConnection : public CWaitingConnection {
public:
    void Evict() override { evicted = true; }
    bool evicted = false;
};

}  // namespace

TEST(ConnectionRegistry, AtTheCapTheLongestWaitingMakesRoomAndBusyOnesNever) {
    CConnectionRegistry registry(3);
    std::vector<std::shared_ptr<CFakeConnection>> c;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(registry.Admit());
        c.push_back(std::make_shared<CFakeConnection>());
    }
    registry.StartWaiting(c[1]);  // idle longest
    registry.StartWaiting(c[0]);
    // c[2] is busy with a request.

    EXPECT_TRUE(registry.Admit());
    EXPECT_TRUE(c[1]->evicted);
    EXPECT_FALSE(c[0]->evicted);
    EXPECT_EQ(registry.Open(), 3u);
    registry.Closed(*c[1]);  // its room was given away already
    EXPECT_EQ(registry.Open(), 3u);

    // c[0] starts a request: now all are busy, and a newcomer is refused.
    registry.StopWaiting(*c[0]);
    EXPECT_FALSE(registry.Admit());
    EXPECT_FALSE(c[0]->evicted);
    EXPECT_FALSE(c[2]->evicted);

    // Waiting again puts it at the back of the line: the newest waiter goes last.
    auto d = std::make_shared<CFakeConnection>();
    registry.StartWaiting(c[2]);
    registry.StartWaiting(c[0]);
    EXPECT_TRUE(registry.Admit());
    EXPECT_TRUE(c[2]->evicted);
    EXPECT_FALSE(c[0]->evicted);

    registry.Closed(*c[0]);
    EXPECT_EQ(registry.Open(), 2u);
    EXPECT_TRUE(registry.Admit());
    EXPECT_EQ(registry.Open(), 3u);
}
