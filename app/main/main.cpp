/*
 * Hands the arguments to runKassolto and returns its exit code.
 */
#include "main/kassolto_app.h"

int main(int argc, char** argv) { return kassolto::runKassolto(argc, argv); }
