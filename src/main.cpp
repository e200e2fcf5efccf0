#include "lib.hpp"

int main() { return kelmora::run(); }
