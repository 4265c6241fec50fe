// The PostgreSQL store's pool: a call that finds every connection busy fails with a store error
// once its wait is over, instead of waiting as long as the busy one takes; the busy call still
// finishes, and the pool serves again afterwards.
#include <gtest/gtest.h>

#include <future>
#include <string>

#include "PgCluster.h"
#include "store/PgConnection.h"
#include "store/PgStore.h"

namespace {

TEST(PgStorePoolTest, CallWithNoConnectionFreeFailsAndPoolRecovers) {
    CPgCluster& cluster = CPgCluster::Shared();
    ASSERT_TRUE(cluster.CreateDatabase("pool_test")) << cluster.Problem();
    const std::string uri = cluster.Uri("pool_test");
    CPgStore store(uri, 1, std::chrono::milliseconds(50));
    const std::uint64_t before = store.TablesVersion();

    // A session of its own locks the table every version read goes through, so the store's one
    // connection stays busy until the lock is let go.
    CPgConnection locker(uri);
    locker.Exec("BEGIN");
    locker.Exec("LOCK TABLE changes IN ACCESS EXCLUSIVE MODE");
    std::future<std::uint64_t> busy =
        std::async(std::launch::async, [&store] { return store.TablesVersion(); });
    for (;;) {
        const CPgResult waiting = locker.Run(
            "SELECT count(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock' AND "
            "datname = current_database()");
        if (waiting.Int(0, 0) > 0) break;
        ASSERT_NE(busy.wait_for(std::chrono::milliseconds(10)), std::future_status::ready)
            << "the version read did not wait on the lock";
    }

    EXPECT_THROW(store.FindAccount("ann"), CStoreError);

    locker.Exec("COMMIT");
    EXPECT_EQ(busy.get(), before);
    EXPECT_FALSE(store.FindAccount("ann").has_value());
}

}  // namespace
