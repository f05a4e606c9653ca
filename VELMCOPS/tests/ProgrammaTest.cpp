// VELMCOPS run offscreen on a small company through the UI script driver.
#include <gtest/gtest.h>
