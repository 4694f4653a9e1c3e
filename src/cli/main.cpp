#include <cstdio>
int main() {
    std::puts("gearwick-cli: not built yet");
    return 2;
}
