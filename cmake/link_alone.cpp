// The entry of an executable that links one layer whole against the layers
// below it, so that the link names any call the layer makes upwards.
int main() { return 0; }
