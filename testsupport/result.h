#pragma once

#include <gtest/gtest.h>

#include "platform/core/result.h"

// Takes a result's value into *out: an assertion that fails with the reason
// (leaving *out empty) when the result is a failure.
//     ASSERT_TRUE(takeValue(file.images(0), &images));
template <class T>
testing::AssertionResult takeValue(platform::Result<T> result, T* out)
{
    if (!result) {
        *out = T();
        return testing::AssertionFailure() << result.error().toStdString();
    }
    *out = std::move(*result);
    return testing::AssertionSuccess();
}
