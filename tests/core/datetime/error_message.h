#pragma once

#include <string>

namespace velmora::testing {

// The message of the error of class E that call raises, or a note saying what happened instead,
// so a table row shows both a wrong class and a wrong text in its failure.
template <class E, class Call>
std::string MessageOf(Call&& call) {
  try {
    call();
  } catch (const E& error) {
    return error.what();
  } catch (const std::exception& other) {
    return std::string("<other error: ") + other.what() + ">";
  }
  return "<no error>";
}

}  // namespace velmora::testing
