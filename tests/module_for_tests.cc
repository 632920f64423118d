// A shared module for the tests of the module loader: one exported function,
// whose answer tells that it is this function that was found, and no other.
extern "C" __attribute__((visibility("default"))) int kestrin_module_for_tests(int x) {
  return 3 * x + 1;
}
