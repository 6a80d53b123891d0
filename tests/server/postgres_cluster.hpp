#pragma once
// A throw-away PostgreSQL cluster of Debian's postgresql package: initdb into a temporary folder,
// the server on a free loopback port, stopped and removed at the end. As root it runs as the
// package's "postgres" user, since PostgreSQL refuses to run as root. Throws when it can't start.
#include <sys/types.h>

#include <string>

#include "../native/temp_folder.hpp"

namespace tovra::testing {

class PostgresCluster {
 public:
  PostgresCluster();
  ~PostgresCluster();
  PostgresCluster(const PostgresCluster&) = delete;
  PostgresCluster& operator=(const PostgresCluster&) = delete;

  // A libpq address of the cluster's default database.
  const std::string& url() const { return url_; }

 private:
  TempFolder folder_;
  pid_t pid_ = -1;
  std::string url_;
};

}  // namespace tovra::testing
