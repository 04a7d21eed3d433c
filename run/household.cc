// Several exports into one folder.
#include "run/household.h"

namespace ledgrix {

int RunIntoFolder(const ParsedArguments&, const CharsetTable*, std::vector<ExportJob>&) {
  return Refuse({"Option --into is not ready yet"});
}

}  // namespace ledgrix
