// Failures the tool reports to its user: Error for bad input or output, UsageError for bad options.
#ifndef STY_TOOLS_STYLIZE_ERROR_H_
#define STY_TOOLS_STYLIZE_ERROR_H_

#include <stdexcept>

namespace sty::tool {

struct Error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace sty::tool

#endif  // STY_TOOLS_STYLIZE_ERROR_H_
