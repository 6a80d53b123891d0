// A PostgreSQL connection keeps the statements it runs with values prepared, so they are planned
// once, not at every request; something that ends them costs at most one failed statement.
#include <gtest/gtest.h>

#include <stdexcept>

#include "postgres_cluster.hpp"
#include "sql_database.hpp"

namespace tovra::testing {
namespace {

using server::SqlStatement;

std::int64_t prepared_count(server::SqlDatabase& db) {
  return db.run("SELECT count(*) FROM pg_prepared_statements").at(0).integer(0);
}

TEST(PostgresStatements, StatementsWithValuesArePreparedOncePerConnectionAndAgainWhenEnded) {
  PostgresCluster cluster;
  auto db = server::open_sql_database(cluster.url());
  const std::string add = "SELECT ? + 1", join = "SELECT ? || '-' || ?";
  // Alone and in a batch naming the same statement twice, each with answers of its own.
  EXPECT_EQ(db->run(add, {std::int64_t{41}}).at(0).integer(0), 42);
  auto answers = db->run_all({{add, {std::int64_t{1}}}, {join, {"a", "b"}}, {add, {std::int64_t{2}}}, {join, {"c", "d"}}});
  ASSERT_EQ(answers.size(), 4u);
  EXPECT_EQ(answers[0].at(0).integer(0), 2);
  EXPECT_EQ(answers[1].at(0).text(0), "a-b");
  EXPECT_EQ(answers[2].at(0).integer(0), 3);
  EXPECT_EQ(answers[3].at(0).text(0), "c-d");
  EXPECT_EQ(prepared_count(*db), 2);
  db->run(add, {std::int64_t{5}});
  EXPECT_EQ(prepared_count(*db), 2);

  // A statement that fails to prepare is not taken for prepared: fixed, it runs.
  EXPECT_THROW(db->run("SELECT ? + no_such_column", {std::int64_t{1}}), std::runtime_error);
  EXPECT_THROW(db->run_all({{"SELECT ? + no_such_column", {std::int64_t{1}}}}), std::runtime_error);
  EXPECT_EQ(prepared_count(*db), 2);

  for (bool batch : {false, true}) {
    SCOPED_TRACE(batch ? "in a batch" : "alone");
    db->run("DEALLOCATE ALL");
    auto once = [&] {
      return batch ? db->run_all({SqlStatement{add, {std::int64_t{9}}}}).at(0) : db->run(add, {std::int64_t{9}});
    };
    EXPECT_THROW(once(), std::runtime_error);
    EXPECT_EQ(once().at(0).integer(0), 10);
  }
}

}  // namespace
}  // namespace tovra::testing
