#include "platform/platform.h"
#include "run/run.h"

int main(int argc, char** argv) { return talmira::run(talmira::programArguments(argc, argv)); }
