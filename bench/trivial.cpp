// A trivial C++ program, linked statically: the least any program costs to
// start and end on this machine, against which a small deck is timed.
int main() { return 0; }
