// The program's entry point.
#include <string>
#include <vector>

#include "platform/system.h"
#include "run/conversion_run.h"

int main(int argc, char** argv) {
  // The words in UTF-8 on every system, with the null pointer that ends argv.
  std::vector<std::string> words = ledgrix::ProgramArguments(argc, argv);
  std::vector<char*> pointers;
  for (std::string& word : words) pointers.push_back(word.data());
  pointers.push_back(nullptr);
  return ledgrix::ConversionRun(static_cast<int>(words.size()), pointers.data());
}
