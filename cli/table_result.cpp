#include "cli/table_result.h"

namespace cli {

const char* statusName(TableResult::Status status) {
    switch (status) {
    case TableResult::Status::Published: return "published";
    case TableResult::Status::Salvaged: return "salvaged";
    case TableResult::Status::Failed: return "failed";
    case TableResult::Status::Skipped: return "skipped";
    }
    return "failed";
}

Outcome outcomeOf(TableResult::Status status) {
    switch (status) {
    case TableResult::Status::Published: case TableResult::Status::Skipped: return Outcome::Published;
    case TableResult::Status::Salvaged: return Outcome::Salvaged;
    case TableResult::Status::Failed: return Outcome::Failed;
    }
    return Outcome::Failed;
}

}  // namespace cli
