#include "foundation/small_matrix.h"

#include <gtest/gtest.h>

namespace {

GSMatrix Make(std::size_t rows, std::size_t columns, std::initializer_list<double> values)
{
    GSMatrix m;
    EXPECT_TRUE(m.Resize(rows, columns));
    std::size_t i = 0;
    for (double v : values)
        m.values[i++] = v;
    return m;
}

void ExpectNear(const GSMatrix& actual, const GSMatrix& expected, double tolerance = 1e-9)
{
    ASSERT_EQ(actual.rows, expected.rows);
    ASSERT_EQ(actual.columns, expected.columns);
    for (std::size_t i = 0; i < actual.rows; ++i)
        for (std::size_t j = 0; j < actual.columns; ++j)
            EXPECT_NEAR(actual.at(i, j), expected.at(i, j), tolerance) << "(" << i << ", " << j << ")";
}

GSMatrix Identity(std::size_t n)
{
    GSMatrix m;
    m.Resize(n, n);
    return m;
}

TEST(GSMatrix, ResizeAcceptsOneToFourAndStartsFromIdentity)
{
    GSMatrix m;
    EXPECT_FALSE(m.Resize(0, 3));
    EXPECT_FALSE(m.Resize(5, 1));
    ASSERT_TRUE(m.Resize(3, 3));
    ExpectNear(m, Make(3, 3, {1, 0, 0, 0, 1, 0, 0, 0, 1}));
    m.SetValues(1.0f, 2, 3u, 4.0, 5, 6, 7, 8, 9);
    EXPECT_EQ(m.at(2, 1), 8.0);
    EXPECT_FALSE(m.Resize(2, 0));
    EXPECT_EQ(m.rows, 3u) << "a refused size changes nothing";
    ASSERT_TRUE(m.Resize(2, 3));
    ExpectNear(m, Make(2, 3, {0, 0, 0, 0, 0, 0}));
}

TEST(GSMatrix, ProductTransposeDeterminantAndCofactors)
{
    const GSMatrix a = Make(2, 3, {1, 2, 3, 4, 5, 6});
    const GSMatrix b = Make(3, 2, {7, 8, 9, 10, 11, 12});
    ExpectNear(a.Multiply(b), Make(2, 2, {58, 64, 139, 154}));
    ExpectNear(a.Transpose(), Make(3, 2, {1, 4, 2, 5, 3, 6}));

    EXPECT_DOUBLE_EQ(Make(2, 2, {1, 2, 3, 4}).Determinant(), -2.0);
    EXPECT_DOUBLE_EQ(Make(3, 3, {2, 0, 1, 1, 3, 2, 1, 1, 2}).Determinant(), 6.0);
    EXPECT_DOUBLE_EQ(Make(4, 4, {1, 0, 2, -1, 3, 0, 0, 5, 2, 1, 4, -3, 1, 0, 5, 0}).Determinant(), 30.0);
    EXPECT_EQ(a.Determinant(), 0.0) << "not square";

    ExpectNear(Make(2, 2, {1, 2, 3, 4}).Cofactors(), Make(2, 2, {4, -3, -2, 1}));
    ExpectNear(Make(1, 1, {5}).Cofactors(), Make(1, 1, {1}));
}

TEST(GSMatrix, InverseOfRegularMatrices)
{
    GSMatrix inverse;
    ASSERT_TRUE(Make(2, 2, {1, 2, 3, 4}).Inverse(inverse));
    ExpectNear(inverse, Make(2, 2, {-2, 1, 1.5, -0.5}));

    const GSMatrix m = Make(4, 4, {1, 0, 2, -1, 3, 0, 0, 5, 2, 1, 4, -3, 1, 0, 5, 0});
    ASSERT_TRUE(m.Inverse(inverse));
    ExpectNear(m.Multiply(inverse), Identity(4));

    // Small elements give a determinant below the threshold although the matrix is regular.
    const GSMatrix small = Make(3, 3, {1e-5, 2e-6, 0, 0, 1e-5, 0, 3e-6, 0, 1e-5});
    ASSERT_TRUE(small.Inverse(inverse));
    ExpectNear(small.Multiply(inverse), Identity(3));
}

TEST(GSMatrix, NonSquareMatricesGetTheirPseudoInverse)
{
    const GSMatrix tall = Make(3, 2, {1, 2, 3, 4, 5, 7});
    GSMatrix pseudo;
    ASSERT_TRUE(tall.Inverse(pseudo));
    ASSERT_EQ(pseudo.rows, 2u);
    ASSERT_EQ(pseudo.columns, 3u);
    ExpectNear(pseudo.Multiply(tall), Identity(2));
    GSMatrix normal;
    ASSERT_TRUE(tall.Transpose().Multiply(tall).Inverse(normal));
    ExpectNear(pseudo, normal.Multiply(tall.Transpose()));

    const GSMatrix wide = tall.Transpose();
    ASSERT_TRUE(wide.Inverse(pseudo));
    ExpectNear(wide.Multiply(pseudo), Identity(2));
}

TEST(GSMatrix, MatricesWithoutFullRankFailInsteadOfLoopingForever)
{
    const GSMatrix cases[] = {
        Make(2, 2, {1, 2, 2, 4}),
        Make(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9}),
        Make(4, 4, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
        Make(3, 2, {1, 2, 2, 4, 3, 6}),
        Make(2, 4, {1, 2, 3, 4, 2, 4, 6, 8}),
        Make(1, 1, {0}),
    };
    for (const auto& m : cases) {
        GSMatrix out = Make(1, 1, {42});
        EXPECT_FALSE(m.Inverse(out)) << m.rows << " x " << m.columns;
        EXPECT_EQ(out.values[0], 42.0) << "the output is left alone";
    }
    GSMatrix out;
    EXPECT_FALSE(GSMatrix().Inverse(out)) << "an unsized matrix";
}

} // namespace
