#include "cli/zcl_main.h"

#include "output/messages.h"

int zclMain(int argc, char** argv) {
  PrintLine("velmar");
  return 0;
}
