#include <cstdio>
int main() {
    std::puts("gearwick-sim: not built yet");
    return 2;
}
