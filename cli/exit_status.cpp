#include "cli/exit_status.h"

namespace cli {

int exitStatus(Outcome outcome) {
    switch (outcome) {
    case Outcome::Published: return 0;
    case Outcome::Salvaged: return kExitSalvaged;
    case Outcome::Failed: return kExitFailure;
    }
    return kExitFailure;
}

}  // namespace cli
