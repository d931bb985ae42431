#include <cstdio>

int main()
{
    std::puts("racetiming: the application shell is not built yet; the data layer and its tests are.");
    return 0;
}
