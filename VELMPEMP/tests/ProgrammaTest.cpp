#include <gtest/gtest.h>
TEST(Vuoto, Niente) {}
