// tvdbf: a command-line tool over the table engine.
#include <cstdio>
#include <cstring>

int main(int argc, char* argv[]) {
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0) {
    std::fprintf(stderr, "usage: tvdbf COMMAND TABLE [ARGS...]\n");
    return 2;
  }
  std::fprintf(stderr, "tvdbf: unknown command %s\n", argv[1]);
  return 2;
}
