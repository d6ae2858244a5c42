// The notebook example: a text file appended line by line and a RANDOM-file address book.
#include "notebook.h"
#include "run/program.h"

int main(int argc, char** argv) {
  return runtime_main(argc, argv, notebook_main,
                      "the notebook example: a text file of notes and a RANDOM-file address book");
}
