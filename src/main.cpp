/*
 * Passes the command line to talmira::run, whose result becomes the exit status.
 */
#include "run/run.h"

int main(int argc, char** argv) { return talmira::run(argc, argv); }
