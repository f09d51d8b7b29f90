#include "storage.h"

namespace slatewise::server {

std::unique_ptr<Storage> open_storage(const std::string& database) {
  if (database.starts_with("postgresql://") || database.starts_with("postgres://"))
    return open_postgres_storage(database);
  return open_sqlite_storage(database);
}

}  // namespace slatewise::server
