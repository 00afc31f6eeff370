// The SPSS writer of a build without ReadStat: every request fails with one
// sentence saying so, before anything is written.
#include "platform/Exceptions.h"
#include "tables/Sav.h"

namespace tables {

bool SavAvailable() {
    return false;
}

void WriteSav(const TTable& /*table*/, platform::TStream& /*stream*/) {
    throw platform::EStreamError(kSavUnavailable);
}

} // namespace tables
