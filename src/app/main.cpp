/*
 * Hands the arguments to runProgram and returns its result as exit code.
 */
#include "program.h"

int main(int argc, char **argv)
{
    return notella::runProgram(argc, argv);
}
