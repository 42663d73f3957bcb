// The link tests' rig (a command queue, worker and TCP client against the fake
// device on 127.0.0.1), built into this test program for the page's device test.
#include "tests/link/LinkRig.cpp"
