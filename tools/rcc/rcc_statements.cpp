// Resource statements with a syntax of their own. Each adds its compiled form to the script.
#include "rcc.h"

namespace rcc {

StatementHandler FindStatement(const std::string&) { return nullptr; }

}  // namespace rcc
