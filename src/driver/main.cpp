/*
 * Hands the command line to mainEntry and returns its status.
 */
#include "driver/run.h"

int main(int argc, char** argv) { return takeoff::driver::mainEntry(argc, argv); }
