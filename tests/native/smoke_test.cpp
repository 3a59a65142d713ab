#include <gtest/gtest.h>

#include "common/errors.h"

TEST(Errors, InOutErrorNamesTheRunTimeText) {
  EXPECT_EQ(EInOutError(EInOutError::ReadBeyondEnd).Message(), "Read beyond end of file");
  EXPECT_EQ(EInOutError(1234).Message(), "I/O error 1234");
  EXPECT_EQ(EInOutError(2).Code(), 2);
}
