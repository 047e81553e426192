#pragma once

#include "StandInTestInstallation.h"
#include "TestOAuth.h"

#include <gtest/gtest.h>

// The installation's settings point at the test OAuth relay and vendors and at the recording opener before any part
// of the program reads them, whichever test of a test program runs first.
class TOAuthTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        TStandInTestInstallation::Get();
        TTestOAuth::Shared();
    }
};

inline ::testing::Environment* const cOAuthTestEnvironment =
    ::testing::AddGlobalTestEnvironment(new TOAuthTestEnvironment);
