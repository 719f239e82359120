#include <cstdio>

int main() {
  std::puts("glimmerbox");
  return 0;
}
